#include "logmanager.h"

#include "logfile.h"
#include "logpipeline.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace mediabridge {

namespace {

const char *const kPrefixes[] = {"Verbose: ", "Debug: ", "Info: ", "Warning: ", "Error: ", "Fatal: "};
// Every entry ends with its line break and the writer's extra one.
constexpr std::string_view kEntryEnd = "\n\n";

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

const char *LogManager::Prefix(int level)
{
    return kPrefixes[level];
}

void LogManager::Start(const char *folderUtf8, int threshold)
{
    m_threshold.store(threshold, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(m_configMutex);
    m_folder = folderToSystemCodePage(folderUtf8);
    if (m_running.load())
        return;
    m_file = new LogFile(*this);
    m_sink.store(LogPipeline::instance().addSink(m_file), std::memory_order_release);
    m_running.store(true, std::memory_order_release);
}

bool LogManager::Enabled(int level)
{
    return level >= instance().m_threshold.load(std::memory_order_relaxed) && level <= LogFatal;
}

void LogManager::MarkEngineThread()
{
    thread_local bool marked = false;
    if (!marked) {
        LogPipeline::setThreadWhenFull(LogPipeline::WhenFull::Drop);
        marked = true;
    }
}

void LogManager::Write(int level, const std::string &text, bool withTime, bool withThreadId)
{
    if (!m_running.load(std::memory_order_acquire) || level < m_threshold.load(std::memory_order_relaxed)
        || level > LogFatal || level < 0)
        return;
    thread_local std::string header;
    header.assign(kPrefixes[level]);
    if (withTime)
        AppendTime(header, Now());
    if (withThreadId) {
        header += "(tid: ";
        AppendThreadId(header);
        header += ')';
    }
    if (withTime || withThreadId)
        header += '\n';
    LogPipeline::instance().post(m_sink.load(std::memory_order_relaxed), header, text, kEntryEnd);
}

void LogManager::WriteEntry(int level, const std::string &entry, size_t headerLength)
{
    if (!m_running.load(std::memory_order_acquire) || level < m_threshold.load(std::memory_order_relaxed)
        || level > LogFatal || level < 0)
        return;
    const std::string_view all(entry);
    LogPipeline::instance().post(m_sink.load(std::memory_order_relaxed), all.substr(0, headerLength),
                                 all.substr(headerLength), kEntryEnd);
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
    if (m_running.load(std::memory_order_acquire))
        LogPipeline::instance().flush();
}

std::string LogManager::Folder()
{
    std::lock_guard<std::mutex> lock(m_configMutex);
    return m_folder;
}

std::function<void()> LogManager::BeforeWriteHook()
{
    std::lock_guard<std::mutex> lock(m_configMutex);
    return m_beforeWrite;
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
    LogFile *file = nullptr;
    int sink = -1;
    {
        std::lock_guard<std::mutex> lock(m_configMutex);
        m_running.store(false);
        sink = m_sink.exchange(-1);
        file = m_file;
        m_file = nullptr;
    }
    if (sink >= 0)
        LogPipeline::instance().removeSink(sink);
    delete file;
    m_threshold.store(kDefaultThreshold);
    std::lock_guard<std::mutex> lock(m_configMutex);
    m_folder.clear();
    m_clock = nullptr;
    m_hasClock.store(false);
    m_beforeWrite = nullptr;
}

std::string LogManager::CurrentFileNameForTesting()
{
    std::lock_guard<std::mutex> lock(m_configMutex);
    return m_file ? m_file->FileName() : std::string();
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
    text += LogManager::Prefix(level);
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
    m_headerLength = text.size();
}

LogEntry::~LogEntry()
{
    LogManager::instance().WriteEntry(m_level, m_stream.text(), m_headerLength);
}

} // namespace mediabridge
