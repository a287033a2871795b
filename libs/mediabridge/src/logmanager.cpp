/*
 * Decides which log entries pass, builds their headers and posts header and text separately to the
 * pipeline, which feeds the sink registered by Start. Printf formats its text and goes through
 * Write, while LogEntry gathers streamed text and hands it to WriteEntry in its destructor. Until
 * Start has run, Accepts turns entries away. The threshold, sink number and running flag are
 * atomics, read without a lock on the logging paths; m_configMutex guards the folder, the clock
 * and the hook.
 */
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

// Null gives an empty folder, which LogFile::open turns into the current directory.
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

// There is no range check: the level must index the table, 0 to 5. Write and WriteLabeled make
// sure with Accepts; LogEntry's constructor passes its level on as given, so its creator must keep
// to the range.
const char *LogManager::Prefix(int level)
{
    return kPrefixes[level];
}

// A second call while running changes the threshold and the folder but keeps the file object; the
// new folder takes effect when the next file is opened.
void LogManager::Start(const char *folderUtf8, int threshold)
{
    m_threshold.store(threshold, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(m_configMutex);
    m_folder = folderToSystemCodePage(folderUtf8);
    if (m_running.load())
        return;
    m_file = new LogFile(*this);
    m_sink.store(LogPipeline::instance().addSink(m_file), std::memory_order_release);
    // Set last: a thread that sees true through the acquire load in Accepts also sees the sink
    // number, which is why the posts can load m_sink relaxed.
    m_running.store(true, std::memory_order_release);
}

// Looks at the threshold and not at the running flag, so it can say yes before Start; Accepts
// makes the full check.
bool LogManager::Enabled(int level)
{
    return level >= instance().m_threshold.load(std::memory_order_relaxed) && level <= LogFatal;
}

bool LogManager::Accepts(int level) const
{
    return m_running.load(std::memory_order_acquire) && level >= m_threshold.load(std::memory_order_relaxed)
        && level <= LogFatal && level >= 0;
}

void LogManager::MarkEngineThread()
{
    // The setting belongs to the thread, so the flag does too; repeated calls cost one test.
    thread_local bool marked = false;
    if (!marked) {
        LogPipeline::setThreadWhenFull(LogPipeline::WhenFull::Drop);
        marked = true;
    }
}

void LogManager::Write(int level, const std::string &text, bool withTime, bool withThreadId)
{
    if (!Accepts(level))
        return;
    // Kept per thread so that its capacity is reused from entry to entry.
    thread_local std::string header;
    header.assign(kPrefixes[level]);
    if (withTime)
        AppendTime(header, Now());
    if (withThreadId) {
        header += "(tid: ";
        AppendThreadId(header);
        header += ')';
    }
    // With a time or thread id the text starts on a line of its own; with neither it follows the
    // prefix directly.
    if (withTime || withThreadId)
        header += '\n';
    LogPipeline::instance().post(m_sink.load(std::memory_order_relaxed), header, text, kEntryEnd);
}

// The entry holds header and text in one string, split here at headerLength. That must not exceed
// the entry's size, or substr throws.
void LogManager::WriteEntry(int level, const std::string &entry, size_t headerLength)
{
    if (!Accepts(level))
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
    // vsnprintf uses up its argument list, so the measuring pass gets a copy and the second pass
    // the original.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        // One byte more for the terminator, which the assign leaves out. A length of zero or a
        // formatting error leaves the text empty, and nothing is logged.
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

// Returns a copy, so the caller runs the hook without holding m_configMutex.
std::function<void()> LogManager::BeforeWriteHook()
{
    std::lock_guard<std::mutex> lock(m_configMutex);
    return m_beforeWrite;
}

std::time_t LogManager::Now()
{
    // The flag spares the lock while no clock is set. A set clock is copied under the lock and
    // called after it is released, so the clock may itself use functions that take m_configMutex.
    if (!m_hasClock.load(std::memory_order_acquire))
        return std::time(nullptr);
    std::function<std::time_t()> clock;
    {
        std::lock_guard<std::mutex> lock(m_configMutex);
        clock = m_clock;
    }
    return clock ? clock() : std::time(nullptr);
}

namespace {

// The local time of `when` as "%Y-%m-%d %H:%M:%S" (19 characters). Formatting the
// local time is the dearest part of a header: once per second and thread is enough.
const char *timeText(std::time_t when)
{
    __attribute__((tls_model("initial-exec"))) thread_local std::time_t cachedSecond = -1;
    __attribute__((tls_model("initial-exec"))) thread_local char cached[32];
    if (when != cachedSecond) {
        std::tm local{};
        localtime_r(&when, &local);
        std::strftime(cached, sizeof cached, "%Y-%m-%d %H:%M:%S", &local);
        cachedSecond = when;
    }
    // Points into this thread's buffer, which a call for another second overwrites: copy the text
    // before calling again.
    return cached;
}

struct ThreadIdText
{
    char text[24];
    size_t length;
};

const ThreadIdText &threadIdText()
{
    __attribute__((tls_model("initial-exec"))) thread_local ThreadIdText id{{}, 0};
    // A length of 0 means the id has not been fetched yet; the system call is made once per
    // thread.
    if (id.length == 0)
        id.length = size_t(std::snprintf(id.text, sizeof id.text, "%ld", long(syscall(SYS_gettid))));
    return id;
}

// Copies without a bounds check and returns the new end, so that calls can be chained; the caller
// provides the room.
char *put(char *out, const char *text, size_t length)
{
    std::memcpy(out, text, length);
    return out + length;
}

} // namespace

void LogManager::AppendTime(std::string &out, std::time_t when)
{
    out += timeText(when);
}

void LogManager::AppendThreadId(std::string &out)
{
    const ThreadIdText &id = threadIdText();
    out.append(id.text, id.length);
}

void LogManager::SetClockForTesting(std::function<std::time_t()> clock)
{
    std::lock_guard<std::mutex> lock(m_configMutex);
    m_clock = std::move(clock);
    // An empty clock clears the flag, and Now returns to the system time.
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
        // New entries are turned away before the sink is taken down.
        m_running.store(false);
        sink = m_sink.exchange(-1);
        file = m_file;
        m_file = nullptr;
    }
    // Runs after the lock is released, because the file's own work calls Folder, Now and
    // BeforeWriteHook, which take the same mutex. The sink is removed before the file it points to
    // is deleted.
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

// Empty while there is no file object or it has not opened a file yet. This holds m_configMutex
// while taking the file's name mutex; LogFile::open has released the first before it takes the
// second, so the two cannot deadlock.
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
    // Six significant digits: 1234567.0 is written as 1.23457e+06.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    text_() += buffer;
    return *this;
}

namespace {

// Room for a header besides its file and function names: prefix, time, thread, line.
constexpr size_t kHeaderFixed = 10 + 19 + 9 + 24 + 4 + 12 + 3;

// Puts a stream entry's header at `out` (room enough: kHeaderFixed and the names);
// answers its end.
char *putHeader(char *out, const char *file, size_t fileLength, const char *function, size_t functionLength,
                int line, int level, bool showThread)
{
    const char *prefix = LogManager::Prefix(level);
    out = put(out, prefix, std::strlen(prefix));
    // The 19 characters are the fixed length of timeText's format for four-digit years.
    out = put(out, timeText(LogManager::instance().Now()), 19);
    if (showThread) {
        const ThreadIdText &id = threadIdText();
        out = put(out, "(thread: ", 9);
        out = put(out, id.text, id.length);
        *out++ = ')';
    }
    out = put(out, ": ", 2);
    if (file) {
        out = put(out, file, fileLength);
        *out++ = ':';
    }
    if (function) {
        out = put(out, function, functionLength);
        *out++ = ':';
    }
    if (line >= 0) {
        char digits[12];
        int n = 0;
        unsigned value = unsigned(line);
        // Digits come out lowest first, 42 as '2' then '4', and are copied backwards below. The do
        // loop runs once for 0, so that it prints a digit.
        do {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value);
        while (n > 0)
            *out++ = digits[--n];
        *out++ = ':';
    }
    *out++ = '\n';
    return out;
}

// A header's bytes: on the stack unless the names are long.
class HeaderBuffer
{
public:
    explicit HeaderBuffer(size_t room)
    {
        // A room of exactly 256 still fits the stack array. m_begin points into the object itself
        // or its string, so a copied buffer would point into the original.
        if (room > sizeof m_stack) {
            m_heap.resize(room);
            m_begin = &m_heap[0];
        }
    }
    char *begin() { return m_begin; }

private:
    char m_stack[256];
    std::string m_heap;
    char *m_begin = m_stack;
};

} // namespace

void LogManager::WriteLabeled(int level, const char *function, int line, std::string_view label, std::string_view text)
{
    if (!Accepts(level))
        return;
    // Header and label go in as the line's head: neither can carry a secret, and the
    // text is screened alone.
    const size_t functionLength = function ? std::strlen(function) : 0;
    // The label is counted in the room because it is copied into the same buffer after the header.
    HeaderBuffer buffer(kHeaderFixed + functionLength + label.size());
    char *head = buffer.begin();
    char *out = putHeader(head, nullptr, 0, function, functionLength, line, level, true);
    // The header ends with a line break, so the label opens the second line and the text follows
    // it.
    out = put(out, label.data(), label.size());
    LogPipeline::instance().post(m_sink.load(std::memory_order_relaxed), std::string_view(head, size_t(out - head)),
                                 text, kEntryEnd);
}

LogEntry::LogEntry(const char *file, const char *function, int line, int level, bool showThread)
    : m_level(level)
{
    // The header is put together in one buffer and appended once.
    const size_t fileLength = file ? std::strlen(file) : 0;
    const size_t functionLength = function ? std::strlen(function) : 0;
    HeaderBuffer buffer(kHeaderFixed + fileLength + functionLength);
    char *head = buffer.begin();
    char *out = putHeader(head, file, fileLength, function, functionLength, line, level, showThread);
    std::string &text = m_stream.text();
    text.append(head, size_t(out - head));
    // Marks where the streamed text begins, so that WriteEntry can post the header apart from it.
    m_headerLength = text.size();
}

// The entry is posted when the object dies, after the streaming is done. The level is checked at
// this point, so a rejected entry has still built its header.
LogEntry::~LogEntry()
{
    LogManager::instance().WriteEntry(m_level, m_stream.text(), m_headerLength);
}

} // namespace mediabridge
