#pragma once
// Mediabridge's own log file. Entries come from any thread; callers only format and
// queue them, one writer thread puts them on disk. Nothing is written before Start.

#include "jsontext.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace mediabridge {

enum LogLevel { LogVerbose = 0, LogDebug = 1, LogInfo = 2, LogWarning = 3, LogError = 4, LogFatal = 5 };

class LogManager
{
public:
    static constexpr uint64_t kMaxFileSize = 10485760; // a new file from 10 MiB on
    static constexpr int kDefaultThreshold = LogError;
    // The writer gathers lines for up to this long (or this many) before it writes,
    // so a burst of entries costs one wake-up and one flush, not one per line.
    static constexpr int kWriterGatherMs = 2;
    static constexpr size_t kWriterBatchLines = 512;

    static LogManager &instance();

    // Sets the threshold and the folder (used from the next file opened) and starts
    // the writer thread once.
    void Start(const char *folderUtf8, int threshold);
    // Callers test this before they build an entry.
    static bool Enabled(int level);
    void Write(int level, const std::string &text, bool withTime, bool withThreadId);
    void Printf(int level, const char *format, ...) __attribute__((format(printf, 3, 4)));

    // Blocks until every entry queued before the call is in the file.
    void Flush();
    int Threshold() const { return m_threshold.load(std::memory_order_relaxed); }

    // Test hooks: the clock for file names and entry times; a call the writer makes
    // before it writes a batch (outside the queue lock); back to the state before Start.
    void SetClockForTesting(std::function<std::time_t()> clock);
    void SetBeforeWriteHookForTesting(std::function<void()> hook);
    void ResetForTesting();
    std::string CurrentFileNameForTesting();

    // Parts of an entry header, shared with the stream entries.
    std::time_t Now();
    static void AppendTime(std::string &out, std::time_t when);
    static void AppendThreadId(std::string &out);

private:
    LogManager() = default;
    ~LogManager() = delete; // lives until the process ends
    void writerLoop();
    void writeLine(const char *line, size_t length);
    bool openFile();
    void closeFile();

    std::atomic<int> m_threshold{kDefaultThreshold};
    std::atomic<bool> m_running{false};

    // Queue: finished lines appended by callers to one buffer (with each line's
    // length), taken out whole by the writer, which hands back an emptied buffer.
    // No line is allocated by one thread and freed by another.
    std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    std::string m_queue;
    std::vector<uint32_t> m_queueLengths;
    uint64_t m_queuedCount = 0;
    uint64_t m_writtenCount = 0;
    bool m_stopWriter = false;
    bool m_writerWaiting = false;
    int m_flushWaiters = 0;
    std::thread m_writer;

    // Settings read by the writer.
    std::mutex m_configMutex;
    std::string m_folder;
    std::function<std::time_t()> m_clock;
    std::atomic<bool> m_hasClock{false};
    std::function<void()> m_beforeWrite;

    // Owned by the writer thread.
    std::FILE *m_file = nullptr;
    std::string m_fileName;
    uint64_t m_bytesWritten = 0;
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
