#pragma once
// Mediabridge's own log file. Entries come from any thread; callers only format and
// queue them into the process's log pipeline (LogPipeline), whose writer thread puts
// them on disk. Nothing is written before Start.

#include "jsontext.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace mediabridge {

enum LogLevel { LogVerbose = 0, LogDebug = 1, LogInfo = 2, LogWarning = 3, LogError = 4, LogFatal = 5 };

class LogFile;

class LogManager
{
public:
    static constexpr uint64_t kMaxFileSize = 10485760; // a new file from 10 MiB on
    static constexpr int kDefaultThreshold = LogError;

    static LogManager &instance();

    // Sets the threshold and the folder (used from the next file opened) and joins
    // the process's log pipeline once.
    void Start(const char *folderUtf8, int threshold);
    // Callers test this before they build an entry.
    static bool Enabled(int level);
    void Write(int level, const std::string &text, bool withTime, bool withThreadId);
    void Printf(int level, const char *format, ...) __attribute__((format(printf, 3, 4)));
    // A stream entry's text: its header (already carrying the level's prefix) and the
    // writer's text after it. Only the writer's text can carry a request's secrets.
    void WriteEntry(int level, const std::string &entry, size_t headerLength);

    // A stream entry whose text is `label` followed by `text`, as MB_LOG(level, function)
    // << label << text writes it (thread shown), without collecting it first: the
    // event proxies write one for every event.
    void WriteLabeled(int level, const char *function, int line, std::string_view label, std::string_view text);

    // Blocks until every entry queued before the call is in the file.
    void Flush();
    int Threshold() const { return m_threshold.load(std::memory_order_relaxed); }

    // The engines' callback threads never wait for the log: when their queue is full
    // a line is dropped and counted. Each proxy says so on its first event per thread.
    static void MarkEngineThread();

    // Test hooks: the clock for file names and entry times; a call the writer makes
    // before it writes a batch; back to the state before Start.
    void SetClockForTesting(std::function<std::time_t()> clock);
    void SetBeforeWriteHookForTesting(std::function<void()> hook);
    void ResetForTesting();
    std::string CurrentFileNameForTesting();

    // Parts of an entry header, shared with the stream entries.
    std::time_t Now();
    static void AppendTime(std::string &out, std::time_t when);
    static void AppendThreadId(std::string &out);
    static const char *Prefix(int level);

private:
    friend class LogFile;
    LogManager() = default;
    ~LogManager() = delete; // lives until the process ends
    std::string Folder();
    std::function<void()> BeforeWriteHook();
    // Running, and the level is a known one at or above the threshold.
    bool Accepts(int level) const;

    std::atomic<int> m_threshold{kDefaultThreshold};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_sink{-1};
    LogFile *m_file = nullptr; // the pipeline's sink for this log

    std::mutex m_configMutex;
    std::string m_folder;
    std::function<std::time_t()> m_clock;
    std::atomic<bool> m_hasClock{false};
    std::function<void()> m_beforeWrite;
};

// Text collected for one entry; formats numbers and pointers the way the standard
// stream does.
class LogStream
{
public:
    LogStream &operator<<(const char *text);
    LogStream &operator<<(const std::string &text) { text_() += text; return *this; }
    LogStream &operator<<(char c) { text_() += c; return *this; }
    LogStream &operator<<(bool value) { text_() += value ? '1' : '0'; return *this; }
    LogStream &operator<<(const void *pointer);
    LogStream &operator<<(double value);
    template <typename T, typename std::enable_if<std::is_integral<T>::value && !std::is_same<T, bool>::value
                                                      && !std::is_same<T, char>::value, int>::type = 0>
    LogStream &operator<<(T value)
    {
        text_() += std::to_string(value);
        return *this;
    }
    std::string &text() { return m_text.get(); }

private:
    std::string &text_() { return m_text.get(); }
    ScratchString m_text;
};

// A stream entry: header (time, thread, file, function, line) and the collected
// text, queued when the object ends.
class LogEntry
{
public:
    LogEntry(const char *file, const char *function, int line, int level, bool showThread);
    ~LogEntry();
    LogEntry(const LogEntry &) = delete;
    LogEntry &operator=(const LogEntry &) = delete;
    LogStream &stream() { return m_stream; }

private:
    int m_level;
    size_t m_headerLength = 0;
    LogStream m_stream;
};

} // namespace mediabridge

// One stream entry of `level` under the qualified operation name `function`,
// built only when the level passes.
#define MB_LOG(level, function) \
    if (!::mediabridge::LogManager::Enabled(level)) { \
    } else \
        ::mediabridge::LogEntry(nullptr, function, __LINE__, level, true).stream()

// The same without the thread part of the header.
#define MB_LOG_NO_THREAD(level, function) \
    if (!::mediabridge::LogManager::Enabled(level)) { \
    } else \
        ::mediabridge::LogEntry(nullptr, function, __LINE__, level, false).stream()
