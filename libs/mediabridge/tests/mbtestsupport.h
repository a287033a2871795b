#pragma once
// Helpers of Mediabridge's tests: a receiver that records every event text with the
// thread it arrived on, and a reader of Mediabridge's log files that leaves out the
// time, thread id and line number of each header.

#include "avcallback.h"
#include "logmanager.h"
#include "txevents.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <functional>
#include <thread>

struct RecordedEvent {
    QString name;
    QByteArray text;
    std::thread::id thread;
    char *image = nullptr;
};

class RecordingAvCallback : public AvCallback
{
public:
#define MB_TEST_RECORD(Name) \
    void on##Name(const char *json) override { add(#Name, json, nullptr); }
#define MB_TEST_RECORD_IMAGE(Name) \
    void on##Name(const char *json, char *image) override { add(#Name, json, image); }
    MEDIABRIDGE_TX_EVENTS(MB_TEST_RECORD, MB_TEST_RECORD_IMAGE)
#undef MB_TEST_RECORD
#undef MB_TEST_RECORD_IMAGE

    QList<RecordedEvent> events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    QList<RecordedEvent> events(const QString &name) const
    {
        QList<RecordedEvent> matching;
        for (const auto &e : events()) {
            if (e.name == name)
                matching.append(e);
        }
        return matching;
    }
    int count() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events.size();
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_events.clear();
    }
    // Runs on the engine's thread before the event is recorded.
    std::function<void(const QString &name, const char *json)> onDeliver;

private:
    void add(const char *name, const char *json, char *image)
    {
        if (onDeliver)
            onDeliver(QString::fromLatin1(name), json);
        QMutexLocker lock(&m_mutex);
        m_events.append({QString::fromLatin1(name), QByteArray(json), std::this_thread::get_id(), image});
    }

    mutable QMutex m_mutex;
    QList<RecordedEvent> m_events;
};

// One entry of a log file: "Info", the function of its header (or empty) and the
// text below the header.
struct LogRecord {
    QString level;
    QString function;
    QString text;
};

inline QStringList logFiles(const QString &folder)
{
    QDir dir(folder);
    QStringList files = dir.entryList({QStringLiteral("tmsdk_*.log")}, QDir::Files, QDir::Name);
    for (auto &f : files)
        f = dir.filePath(f);
    return files;
}

// Entries of every log file in `folder`, after the writer wrote what was queued.
inline QList<LogRecord> readLog(const QString &folder)
{
    mediabridge::LogManager::instance().Flush();
    QList<LogRecord> records;
    static const QRegularExpression header(
        QStringLiteral("^(Verbose|Debug|Info|Warning|Error|Fatal): \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"
                       "(?:\\(thread: \\d+\\)|\\(tid: \\d+\\))?(?:: (?:(.*):\\d+:)?)?$"));
    for (const QString &path : logFiles(folder)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList entries = QString::fromUtf8(file.readAll()).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
        for (const QString &entry : entries) {
            const int lineBreak = entry.indexOf(QLatin1Char('\n'));
            const QString first = lineBreak < 0 ? entry : entry.left(lineBreak);
            const auto match = header.match(first);
            LogRecord record;
            if (match.hasMatch()) {
                record.level = match.captured(1);
                record.function = match.captured(2);
                record.text = lineBreak < 0 ? QString() : entry.mid(lineBreak + 1);
            } else {
                record.level = first.section(QLatin1Char(':'), 0, 0);
                record.text = entry;
            }
            records.append(record);
        }
    }
    return records;
}

inline QList<LogRecord> readLog(const QString &folder, const QString &function)
{
    QList<LogRecord> matching;
    for (const auto &r : readLog(folder)) {
        if (r.function == function)
            matching.append(r);
    }
    return matching;
}

// Waits until `spy` (on a simulator's callbackDelivered(engine, name)) has seen the
// event `name`; announcements of earlier events may still be on their way.
inline bool waitDelivered(QSignalSpy &spy, const QString &name, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        for (const auto &arguments : spy) {
            if (arguments.value(1).toString() == name)
                return true;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        spy.wait(int(left));
    }
}
