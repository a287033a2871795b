#pragma once

#include "foundation_export.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Where the pipeline's writer thread puts the lines of one log file.
class FOUNDATION_EXPORT LogSink
{
public:
    virtual ~LogSink();

    // Writer thread: one finished line, as posted. The sink may keep it until commit().
    virtual void append(const char *data, size_t size) = 0;
    // Writer thread: the end of a batch; what append() kept goes to the file now.
    virtual void commit() = 0;
    // A fatal signal is ending the process and no batch is under way: one line straight
    // to the file. Only async-signal-safe calls (write(2)); no allocation, no lock.
    virtual void appendAtCrash(const char *data, size_t size) = 0;
    // Writer thread: `lines` lines meant for this sink were dropped by full queues.
    virtual void reportDropped(uint64_t lines) = 0;
};

// The one road from the producing threads to the log files (the run's log, Mediabridge's
// log). A thread that logs formats and redacts its line and puts it into a queue of its
// own: a bounded ring that only it writes and only the writer reads, so threads never
// share a lock, a counter or a wait for the disk. Each line is stamped with the
// monotonic clock as it is queued; the writer merges the queues by stamp, taking a line
// once the clock has moved a little past it, so a line posted after another (on the
// same thread, or on a thread that saw the other posted) follows it in the file; lines
// posted at the same moment on unrelated threads come in either order. The writer
// wakes on a short timer and writes what it gathered in one call per file; it also
// writes everything at exit, on a fatal signal and when asked (flush()). Each thread
// that logs gets a stack of its own for the signal handlers, so a thread that overflowed
// its stack still has its lines, and every other thread's, written.
//
// A full queue: a thread marked WhenFull::Drop (the engines' callback threads) drops the
// line, counts it and goes on; the writer then reports the count in the sink's file.
// Any other thread waits until the writer has made room.
class FOUNDATION_EXPORT LogPipeline
{
public:
    enum class WhenFull { Wait, Drop };
    enum class Redaction { Mask, None };

    // Lines reach their file within about this long.
    static constexpr int kFlushIntervalMs = 10;
    // After this long without a line the writer sleeps until the next line.
    static constexpr int kIdleBeforeSleepMs = 2000;
    // Bytes of one thread's queue (memory is touched only as the queue fills).
    static constexpr size_t kQueueBytes = 1024 * 1024;
    static constexpr int kMaxSinks = 16;

    static LogPipeline &instance();

    // Registers a sink (not owned); the id to post to, or -1 when all ids are taken.
    int addSink(LogSink *sink);
    // Writes what was posted for the sink, then forgets it: the caller may delete it.
    void removeSink(int id);

    // Queues one line: head, text and tail as given. With Redaction::Mask the text is
    // masked by SecretMatcher first (once, here on the posting thread); head and tail
    // hold only what the writer of the line made itself (times, levels, names).
    void post(int sink, std::string_view head, std::string_view text, std::string_view tail,
              Redaction redaction = Redaction::Mask);

    // Returns once every line posted before the call is in its file.
    void flush();

    // The policy of the calling thread when its queue is full (Wait until marked).
    static void setThreadWhenFull(WhenFull policy);

    // Lines dropped by full queues since the process started.
    uint64_t droppedLines() const;
    // Lines handed to their files since the process started (every sink): a line
    // counted here is in its file, even if the process is killed the next moment.
    uint64_t linesWritten() const;

    // Whether the writer sleeps until the next line (after kIdleBeforeSleepMs without one).
    bool writerSleeping() const;

    // Async-signal-safe: puts every queued line into its file, with no allocation, no
    // free and errno as it found it. The pipeline's own fatal signal handlers call it;
    // so does a crash reporter before it copies the log. It may run again later (the
    // process went on), and a second thread's call waits for the one under way.
    static void flushAtCrash();
    // Async-signal-safe, as flushAtCrash: writes every queued line, then this one
    // straight into the sink's file (a line a fatal-signal handler has to say).
    static void postAtCrash(int sink, const char *line, size_t size);

    struct Private; // the implementation, named here for its signal handlers

private:
    LogPipeline();
    ~LogPipeline() = delete; // lives until the process ends: threads may log to the very end
    Private *d;
};
