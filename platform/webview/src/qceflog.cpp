/*
 * Routes log lines to one file through the process's log pipeline. setPath() swaps the registered
 * sink and write() posts to it, both under the same mutex, so a line never meets a half-switched
 * file. While no sink is registered, lines are dropped.
 */
#include "qceflog.h"

#include "logfilesink.h"
#include "logpipeline.h"

#include <QDateTime>
#include <QMutex>

#include <string>

namespace QCefLog {

namespace {

struct State
{
    QMutex mutex;
    QString path;
    LogFileSink *file = nullptr; // registered under `sink`
    int sink = -1;
};

State &state()
{
    static State *s = new State; // lines may come during exit
    return *s;
}

} // namespace

void setPath(const QString &path)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // The same path is skipped only while its file is open; after a failed open, calling again
    // with that path tries once more.
    if (path == s.path && (s.file || path.isEmpty()))
        return;
    if (s.sink >= 0)
        LogPipeline::instance().removeSink(s.sink); // writes what it holds first
    delete s.file;
    s.file = nullptr;
    s.sink = -1;
    s.path = path;
    if (path.isEmpty())
        return;
    s.file = LogFileSink::open(path, kMaxFileBytes);
    if (!s.file)
        return;
    s.sink = LogPipeline::instance().addSink(s.file);
    if (s.sink < 0) {
        delete s.file;
        s.file = nullptr;
    }
}

void write(const QString &line)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.sink < 0)
        return;
    const std::string head = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString() + ' ';
    const QByteArray text = line.toUtf8();
    LogPipeline::instance().post(s.sink, head, std::string_view(text.constData(), size_t(text.size())), "\n");
}

} // namespace QCefLog
