#include "logfilesink.h"

#include "loglinetime.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

} // namespace

LogFileSink *LogFileSink::open(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return fd < 0 ? nullptr : new LogFileSink(fd, path);
}

LogFileSink::LogFileSink(int fd, const QString &path)
    : m_fd(fd)
    , m_path(path)
{
}

LogFileSink::~LogFileSink()
{
    ::close(m_fd);
}

void LogFileSink::append(const char *data, size_t size)
{
    m_batch.append(data, size);
}

void LogFileSink::commit()
{
    writeAll(m_fd, m_batch.data(), m_batch.size());
    m_batch.clear();
}

void LogFileSink::appendAtCrash(const char *data, size_t size)
{
    writeAll(m_fd, data, size);
}

void LogFileSink::reportDropped(uint64_t lines)
{
    LogLineTime::appendLocalMilliseconds(m_batch);
    m_batch += " [warning] log queue full: ";
    m_batch += std::to_string(lines);
    m_batch += " lines dropped\n";
}
