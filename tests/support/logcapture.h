#pragma once

// Collects the log lines written while it lives (from any thread), then puts
// the previous message handler back. Lines still reach that handler. One at a
// time; threads that log must have ended before it goes.

#include <QByteArray>
#include <QMutex>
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
    mutable QMutex m_mutex;
    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
};
