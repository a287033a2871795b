#pragma once

// Stands in for the desktop's own handlers while it lives: every address the
// code under test hands to QDesktopServices::openUrl with one of the given
// schemes lands here instead of in a browser or a program.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class DesktopCatcher : public QObject
{
    Q_OBJECT
public:
    explicit DesktopCatcher(const QStringList &schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                                           QStringLiteral("file")},
                            QObject *parent = nullptr);
    ~DesktopCatcher() override;

    QList<QUrl> opened;

signals:
    void urlOpened(const QUrl &url);

public slots:
    void open(const QUrl &url);

private:
    QStringList m_schemes;
};
