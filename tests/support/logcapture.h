#pragma once

// Collects the log lines written while it lives (from any thread), then puts
// the previous message handler back. Lines still reach that handler. One at a
// time; a thread that logs while it goes is safe (its line is simply not kept).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogCapture
{
public:
    // Only lines of this category ("tamso.metricpost") when one is given.
    explicit LogCapture(const QByteArray &category = QByteArray());
    ~LogCapture();

    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    QStringList lines(QtMsgType type) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    struct Line
    {
        QtMsgType type;
        QString text;
    };

    QByteArray m_category;
    QList<Line> m_lines;
};
