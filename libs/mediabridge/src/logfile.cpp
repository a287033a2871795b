/*
 * Gathers log lines in m_batch and writes them to the current file on commit. append opens the
 * file when none is open and changes to a new one at the size limit. m_batch and m_bytesWritten
 * have no lock, so append and commit must stay on one thread; m_fd is atomic and m_nameMutex
 * guards the file name, so that other threads can read these.
 */
#include "logfile.h"

#include "logmanager.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace mediabridge {

namespace {

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on with the rest. An error other
        // than EINTR drops what is left.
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

LogFile::LogFile(LogManager &manager)
    : m_manager(manager)
{
}

LogFile::~LogFile()
{
    close();
}

void LogFile::append(const char *data, size_t size)
{
    // A file that cannot be opened drops the line; the next line tries again.
    if (m_fd.load(std::memory_order_relaxed) < 0 && !open())
        return;
    if (LogManager::kMaxFileSize != 0 && m_bytesWritten >= LogManager::kMaxFileSize) {
        // The batch still belongs to the old file and must be written before its descriptor is
        // closed.
        commit();
        close();
        m_bytesWritten = 0;
        if (!open())
            return;
    }
    // The size counts the line, not the extra line break after it.
    m_bytesWritten += size > 0 ? size - 1 : 0;
    m_batch.append(data, size);
}

void LogFile::commit()
{
    if (m_batch.empty())
        return;
    if (const auto hook = m_manager.BeforeWriteHook())
        hook();
    const int fd = m_fd.load(std::memory_order_relaxed);
    if (fd >= 0)
        writeAll(fd, m_batch.data(), m_batch.size());
    m_batch.clear();
}

void LogFile::appendAtCrash(const char *data, size_t size)
{
    // Bypasses m_batch and takes no lock. The acquire pairs with the release store in open.
    const int fd = m_fd.load(std::memory_order_acquire);
    if (fd >= 0)
        writeAll(fd, data, size);
}

void LogFile::reportDropped(uint64_t lines)
{
    std::string line = LogManager::Prefix(LogWarning);
    LogManager::AppendTime(line, m_manager.Now());
    line += "(tid: ";
    LogManager::AppendThreadId(line);
    line += ")\nlog queue full: ";
    line += std::to_string(lines);
    line += " lines dropped\n\n";
    // Goes through append, so the notice counts toward the file size like other lines.
    append(line.data(), line.size());
}

std::string LogFile::FileName()
{
    std::lock_guard<std::mutex> lock(m_nameMutex);
    return m_fileName;
}

bool LogFile::open()
{
    const std::string folder = m_manager.Folder();
    std::string name = folder.empty() ? std::string("./") : folder;
    char stamp[32];
    const std::time_t now = m_manager.Now();
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    name += "/tmsdk_";
    name += stamp;
    name += ".log";
    // Two openings within one second give the same name; O_APPEND then continues that file instead
    // of overwriting it.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    m_fd.store(fd, std::memory_order_release);
    std::lock_guard<std::mutex> lock(m_nameMutex);
    m_fileName = name;
    return true;
}

void LogFile::close()
{
    // The field becomes -1 before the descriptor is closed, so a later load does not pick up a
    // closed number.
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

} // namespace mediabridge
