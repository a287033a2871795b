#include "logfilesink.h"

#include "loglinetime.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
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

int openForAppend(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

} // namespace

LogFileSink *LogFileSink::open(const QString &path, uint64_t maxBytes)
{
    const int fd = openForAppend(path);
    if (fd < 0)
        return nullptr;
    // A file kept from an earlier run counts towards the limit.
    struct stat status{};
    const uint64_t bytes = ::fstat(fd, &status) == 0 ? uint64_t(status.st_size) : 0;
    return new LogFileSink(fd, path, maxBytes, bytes);
}

QString LogFileSink::rolledPath(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    return suffix.isEmpty() ? stem + QStringLiteral(".1") : stem + QStringLiteral(".1.") + suffix;
}

LogFileSink::LogFileSink(int fd, const QString &path, uint64_t maxBytes, uint64_t bytes)
    : m_fd(fd)
    , m_path(path)
    , m_maxBytes(maxBytes)
    , m_bytes(bytes)
{
}

LogFileSink::~LogFileSink()
{
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void LogFileSink::append(const char *data, size_t size)
{
    if (m_maxBytes != 0 && m_bytes >= m_maxBytes)
        rollOver();
    else if (m_fd.load(std::memory_order_relaxed) < 0)
        m_fd.store(openForAppend(m_path), std::memory_order_release);
    m_bytes += size;
    m_batch.append(data, size);
}

void LogFileSink::commit()
{
    const int fd = m_fd.load(std::memory_order_relaxed);
    if (fd >= 0)
        writeAll(fd, m_batch.data(), m_batch.size());
    m_batch.clear();
}

void LogFileSink::rollOver()
{
    commit();
    const int old = m_fd.exchange(-1);
    if (old >= 0)
        ::close(old);
    std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(rolledPath(m_path)).constData());
    // A file that cannot be opened again drops the lines; the next one tries again.
    m_fd.store(openForAppend(m_path), std::memory_order_release);
    m_bytes = 0;
}

void LogFileSink::appendAtCrash(const char *data, size_t size)
{
    const int fd = m_fd.load(std::memory_order_acquire);
    if (fd >= 0)
        writeAll(fd, data, size);
}

void LogFileSink::reportDropped(uint64_t lines)
{
    std::string line;
    LogLineTime::appendLocalMilliseconds(line);
    line += " [warning] log queue full: ";
    line += std::to_string(lines);
    line += " lines dropped\n";
    append(line.data(), line.size());
}
