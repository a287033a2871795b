#include "logmanager.h"

#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace mediabridge {

namespace {

const char *const kPrefixes[] = {"Verbose: ", "Debug: ", "Info: ", "Warning: ", "Error: ", "Fatal: "};

// Emptied line buffers go back to the callers in turn, the one the writer read
// longest ago first: lines it has just read would have to be taken back from its
// core's cache while a caller holds the queue lock. One that grew past the cap in
// a burst is given back to the allocator instead.
constexpr size_t kRestingBuffers = 6;
constexpr size_t kMaxRestingCapacity = 1024 * 1024;

std::string folderToSystemCodePage(const char *utf8)
{
    // The system code page of this platform is UTF-8: the folder passes unchanged.
    return utf8 ? std::string(utf8) : std::string();
}

} // namespace

LogManager &LogManager::instance()
{
    // Never deleted: engine threads may log up to the very end of the process.
    static LogManager *manager = new LogManager;
    return *manager;
}

void LogManager::Start(const char *folderUtf8, int threshold)
{
    m_threshold.store(threshold, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(m_configMutex);
        m_folder = folderToSystemCodePage(folderUtf8);
    }
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_writer.joinable())
        return;
    m_stopWriter = false;
    m_running.store(true);
    m_writer = std::thread([this] { writerLoop(); });
}

bool LogManager::Enabled(int level)
{
    return level >= instance().m_threshold.load(std::memory_order_relaxed) && level <= LogFatal;
}

void LogManager::Write(int level, const std::string &text, bool withTime, bool withThreadId)
{
    if (!m_running.load(std::memory_order_acquire) || level < m_threshold.load(std::memory_order_relaxed)
        || level > LogFatal || level < 0)
        return;
    std::string header = kPrefixes[level];
    if (withTime)
        AppendTime(header, Now());
    if (withThreadId) {
        header += "(tid: ";
        AppendThreadId(header);
        header += ')';
    }
    if (withTime || withThreadId)
        header += '\n';
    bool wake;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue += header;
        m_queue += text;
        m_queue += '\n';
        m_queueLengths.push_back(uint32_t(header.size() + text.size() + 1));
        ++m_queuedCount;
        // The first line wakes an idle writer; a full batch ends its gathering.
        wake = m_writerWaiting && (m_queueLengths.size() == 1 || m_queueLengths.size() == kWriterBatchLines);
    }
    if (wake)
        m_wake.notify_one();
}

void LogManager::Printf(int level, const char *format, ...)
{
    if (!Enabled(level) || !format)
        return;
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), size_t(length));
    }
    va_end(args);
    if (text.empty())
        return;
    Write(level, text, true, true);
}

void LogManager::Flush()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    if (!m_writer.joinable())
        return;
    const uint64_t target = m_queuedCount;
    ++m_flushWaiters;
    m_wake.notify_one();
    m_written.wait(lock, [&] { return m_writtenCount >= target || m_stopWriter; });
    --m_flushWaiters;
}

void LogManager::writerLoop()
{
    std::string batch;
    std::vector<uint32_t> lengths;
    std::string resting[kRestingBuffers];
    size_t nextResting = 0;
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;) {
        m_writerWaiting = true;
        m_wake.wait(lock, [this] { return m_stopWriter || !m_queueLengths.empty(); });
        if (!m_stopWriter && m_flushWaiters == 0 && m_queueLengths.size() < kWriterBatchLines) {
            m_wake.wait_for(lock, std::chrono::milliseconds(kWriterGatherMs), [this] {
                return m_stopWriter || m_flushWaiters > 0 || m_queueLengths.size() >= kWriterBatchLines;
            });
        }
        m_writerWaiting = false;
        if (m_queueLengths.empty() && m_stopWriter)
            break;
        // Take the waiting lines out and write them without the lock, so a caller
        // that logs never waits for the disk.
        batch.swap(m_queue);
        lengths.swap(m_queueLengths);
        lock.unlock();
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> config(m_configMutex);
            hook = m_beforeWrite;
        }
        if (hook)
            hook();
        size_t offset = 0;
        for (uint32_t length : lengths) {
            writeLine(batch.data() + offset, length);
            offset += length;
        }
        if (m_file)
            std::fflush(m_file);
        const size_t written = lengths.size();
        batch.clear();
        lengths.clear();
        if (batch.capacity() > kMaxRestingCapacity)
            std::string().swap(batch);
        batch.swap(resting[nextResting]);
        nextResting = (nextResting + 1) % kRestingBuffers;
        lock.lock();
        m_writtenCount += written;
        m_written.notify_all();
    }
    lock.unlock();
    closeFile();
}

void LogManager::writeLine(const char *line, size_t length)
{
    if (!m_file && !openFile())
        return;
    if (kMaxFileSize != 0 && m_bytesWritten >= kMaxFileSize) {
        closeFile();
        m_bytesWritten = 0;
        if (!openFile())
            return;
    }
    m_bytesWritten += length;
    // Only the writer thread touches the file.
    fwrite_unlocked(line, 1, length, m_file);
    fputc_unlocked('\n', m_file);
}

bool LogManager::openFile()
{
    if (m_file)
        return true;
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(m_configMutex);
        folder = m_folder;
    }
    std::string name = folder.empty() ? std::string("./") : folder;
    char stamp[32];
    const std::time_t now = Now();
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    name += "/tmsdk_";
    name += stamp;
    name += ".log";
    m_file = std::fopen(name.c_str(), "ab");
    if (m_file) {
        std::lock_guard<std::mutex> lock(m_configMutex);
        m_fileName = name;
    }
    return m_file != nullptr;
}

void LogManager::closeFile()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

std::time_t LogManager::Now()
{
    if (!m_hasClock.load(std::memory_order_acquire))
        return std::time(nullptr);
    std::function<std::time_t()> clock;
    {
        std::lock_guard<std::mutex> lock(m_configMutex);
        clock = m_clock;
    }
    return clock ? clock() : std::time(nullptr);
}

void LogManager::AppendTime(std::string &out, std::time_t when)
{
    // Formatting the local time is the dearest part of a header: once per second
    // and thread is enough.
    __attribute__((tls_model("initial-exec"))) thread_local std::time_t cachedSecond = -1;
    __attribute__((tls_model("initial-exec"))) thread_local char cached[32];
    if (when != cachedSecond) {
        std::tm local{};
        localtime_r(&when, &local);
        std::strftime(cached, sizeof cached, "%Y-%m-%d %H:%M:%S", &local);
        cachedSecond = when;
    }
    out += cached;
}

void LogManager::AppendThreadId(std::string &out)
{
    thread_local const std::string id = std::to_string(syscall(SYS_gettid));
    out += id;
}

void LogManager::SetClockForTesting(std::function<std::time_t()> clock)
{
    std::lock_guard<std::mutex> lock(m_configMutex);
    m_clock = std::move(clock);
    m_hasClock.store(bool(m_clock), std::memory_order_release);
}

void LogManager::SetBeforeWriteHookForTesting(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(m_configMutex);
    m_beforeWrite = std::move(hook);
}

void LogManager::ResetForTesting()
{
    std::thread writer;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_running.store(false);
        m_stopWriter = true;
        writer.swap(m_writer);
    }
    m_wake.notify_all();
    if (writer.joinable())
        writer.join();
    std::lock_guard<std::mutex> queueLock(m_queueMutex);
    m_queue.clear();
    m_queueLengths.clear();
    m_queuedCount = m_writtenCount = 0;
    m_stopWriter = false;
    m_bytesWritten = 0;
    m_threshold.store(kDefaultThreshold);
    std::lock_guard<std::mutex> lock(m_configMutex);
    m_folder.clear();
    m_fileName.clear();
    m_clock = nullptr;
    m_hasClock.store(false);
    m_beforeWrite = nullptr;
}

std::string LogManager::CurrentFileNameForTesting()
{
    std::lock_guard<std::mutex> lock(m_configMutex);
    return m_fileName;
}

LogStream &LogStream::operator<<(const char *text)
{
    if (text)
        text_() += text;
    return *this;
}

LogStream &LogStream::operator<<(const void *pointer)
{
    // As the standard stream prints a pointer: 0 for null, else hexadecimal.
    if (!pointer) {
        text_() += '0';
        return *this;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(pointer));
    text_() += buffer;
    return *this;
}

LogStream &LogStream::operator<<(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    text_() += buffer;
    return *this;
}

LogEntry::LogEntry(const char *file, const char *function, int line, int level, bool showThread)
    : m_level(level)
{
    std::string &text = m_stream.text();
    LogManager::AppendTime(text, LogManager::instance().Now());
    if (showThread) {
        text += "(thread: ";
        LogManager::AppendThreadId(text);
        text += ')';
    }
    text += ": ";
    if (file) {
        text += file;
        text += ':';
    }
    if (function) {
        text += function;
        text += ':';
    }
    if (line >= 0) {
        text += std::to_string(line);
        text += ':';
    }
    text += '\n';
}

LogEntry::~LogEntry()
{
    LogManager::instance().Write(m_level, m_stream.text(), false, false);
}

} // namespace mediabridge
