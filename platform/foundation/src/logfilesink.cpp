#include "logfilesink.h"

#include "loglinetime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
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

// How far back a torn tail's line may begin: the longest line the pipeline writes is
// shorter. A file with no line end that far back is no torn log file: left alone.
constexpr off_t kMaxTornBytes = 4 * 1024 * 1024;

// Cuts a torn last line off the file open on fd, when no other process holds it.
// Returns whether it cut.
bool cutTornTail(int fd)
{
    struct stat status{};
    if (::fstat(fd, &status) != 0 || status.st_size <= 0)
        return false;
    char last = '\n';
    if (::pread(fd, &last, 1, status.st_size - 1) != 1 || last == '\n')
        return false;
    // A live writer (a sink of another process) holds a shared lock: its file is not ours.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    off_t end = status.st_size;
    const off_t lowest = end > kMaxTornBytes ? end - kMaxTornBytes : 0;
    char block[4096];
    off_t cut = -1;
    while (end > lowest && cut < 0) {
        const off_t from = end - lowest > off_t(sizeof block) ? end - off_t(sizeof block) : lowest;
        const ssize_t n = ::pread(fd, block, size_t(end - from), from);
        if (n <= 0)
            break;
        for (ssize_t i = n - 1; i >= 0; --i) {
            if (block[i] == '\n') {
                cut = from + i + 1;
                break;
            }
        }
        end = from;
    }
    // Without a line end: a torn first line goes whole, anything longer stays.
    if (cut < 0 && lowest == 0)
        cut = 0;
    const bool cutDone = cut >= 0 && ::ftruncate(fd, cut) == 0;
    ::flock(fd, LOCK_UN);
    return cutDone;
}

// Opens for appending, cuts a torn tail an earlier writer left, and marks the file as
// written by a live process (a shared lock, until the descriptor is closed).
int openForAppend(const QString &path)
{
    // Read too: the tail is looked at before anything is appended.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return fd;
    cutTornTail(fd);
    ::flock(fd, LOCK_SH | LOCK_NB);
    return fd;
}

} // namespace

int LogFileSink::repairTornFiles(const QString &folder, const QString &nameFilter)
{
    int cut = 0;
    const QStringList names = QDir(folder).entryList({nameFilter}, QDir::Files | QDir::NoSymLinks);
    for (const QString &name : names) {
        const int fd = ::open(QFile::encodeName(QDir(folder).filePath(name)).constData(),
                              O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (cutTornTail(fd))
            ++cut;
        ::close(fd);
    }
    return cut;
}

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
