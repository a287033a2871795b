#include "logpipeline.h"

#include "secretmatcher.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <linux/membarrier.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

LogSink::~LogSink() = default;

namespace {

constexpr size_t kRingMask = LogPipeline::kQueueBytes - 1;
static_assert((LogPipeline::kQueueBytes & kRingMask) == 0, "the queue size is a power of two");
// Lines longer than this skip the queues (a locked list instead): one such line must
// not fill a thread's queue.
constexpr size_t kLargeLine = LogPipeline::kQueueBytes / 4;
constexpr int kMaxProducers = 1024;
constexpr uint32_t kWrapMarker = 0xFFFFFFFFu;
constexpr uint64_t kNone = ~uint64_t(0);
// A fatal signal waits this long for a batch under way before it writes the rest itself.
constexpr int kCrashWaitMs = 300;
// Each logging thread's stack for the fatal-signal handlers (the crash reporter's too).
constexpr size_t kSignalStackBytes = 64 * 1024;
// A line is taken once the clock has gone this far past its stamp. Any line that
// happened before it was in its queue before its stamp was read, so by then it is
// seen too, whatever the cores' store buffers and clocks did meanwhile.
constexpr uint64_t kSettleNs = 50000;

const int kFlushSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP, SIGTERM, SIGINT};
constexpr int kFlushSignalCount = sizeof(kFlushSignals) / sizeof(kFlushSignals[0]);

struct RecordHeader
{
    uint32_t size; // bytes of the line that follows
    uint32_t sink;
    uint64_t stamp;
};
static_assert(sizeof(RecordHeader) == 16, "record header");

size_t recordBytes(size_t payload)
{
    return sizeof(RecordHeader) + ((payload + 7) & ~size_t(7));
}

// The order of lines across threads: the monotonic clock, one for all cores, read by
// each thread on its own (a shared counter would bounce its cache line between the
// engine threads with every line). A thread's own lines are queued in the order of
// their stamps; a line posted after another thread's line (after seeing it posted)
// reads the clock later, so it gets a later stamp.
uint64_t orderStamp()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

long currentTid()
{
    return syscall(SYS_gettid);
}

void sleepMicroseconds(long us)
{
    timespec ts{us / 1000000, (us % 1000000) * 1000};
    nanosleep(&ts, nullptr);
}

// A lock that a signal handler may test: a flag with the holder's thread id.
class SpinLock
{
public:
    void lock()
    {
        for (int spins = 0; !tryLock(); ++spins) {
            if (spins < 64)
                std::this_thread::yield();
            else
                sleepMicroseconds(50);
        }
    }
    bool tryLock()
    {
        long expected = 0;
        return m_owner.compare_exchange_strong(expected, currentTid(), std::memory_order_acquire);
    }
    void unlock() { m_owner.store(0, std::memory_order_release); }
    long owner() const { return m_owner.load(std::memory_order_acquire); }

private:
    std::atomic<long> m_owner{0};
};

// One thread's queue: only its owner writes lines, only the consumer takes them.
struct alignas(64) Producer
{
    std::atomic<uint64_t> head{0}; // written by the owner
    uint64_t knownTail = 0;        // the owner's last look at tail
    alignas(64) std::atomic<uint64_t> tail{0}; // written by the consumer
    alignas(64) std::atomic<bool> owned{false};
    std::atomic<bool> wakeAsked{false};
    std::atomic<uint64_t> dropped[LogPipeline::kMaxSinks] = {};
    char *ring = nullptr;
    SpinLock sharedLock; // only the shared producer: several threads write it in turn
};

struct LargeLine
{
    uint64_t stamp;
    uint32_t sink;
    std::string text;
};

// What the consumer knows of one source: the first line not yet taken.
struct Front
{
    uint64_t stamp = kNone;
    uint64_t at = 0;   // ring position of its header
    uint64_t head = 0; // the owner's head as last read
};

__attribute__((tls_model("initial-exec"))) thread_local LogPipeline::WhenFull t_whenFull = LogPipeline::WhenFull::Wait;

} // namespace

struct LogPipeline::Private
{
    alignas(64) std::atomic<bool> sleeping{false};
    // The writer announces its sleep with a fence on every thread of the process, so
    // that posting threads need none (see post()); false where the kernel has none.
    bool heavyFence = false;
    std::atomic<bool> anyDropped{false};
    std::atomic<uint64_t> linesWritten{0};
    std::atomic<bool> exiting{false};
    // The thread writing at a fatal signal, 0 when none: one at a time, and a fault
    // inside that flush does not start it again. Cleared after it, for a process that
    // goes on (a reporter that flushed before copying the file, a handled signal).
    std::atomic<long> crashFlushThread{0};

    std::atomic<LogSink *> sinks[kMaxSinks] = {};
    std::mutex sinkMutex;

    std::atomic<Producer *> producers[kMaxProducers] = {};
    std::atomic<int> producerCount{0};
    std::mutex producerMutex;
    Producer shared; // for threads that find no queue of their own

    SpinLock largeLock;
    std::deque<LargeLine> large;

    // Consumer side: whoever holds `consumer` (the writer, a flush, a fatal signal).
    SpinLock consumer;
    Front fronts[kMaxProducers + 1]; // the last one is the shared producer
    std::deque<LargeLine> largeTaken;
    // Long lines a fatal-signal flush already wrote: the first of largeTaken, and the
    // first of `large` (under largeLock). A crash frees nothing, so they stay in their
    // lists until a later drain takes them out, unwritten, in case the process goes on.
    size_t largeTakenWrittenAtCrash = 0;
    size_t largeWrittenAtCrash = 0;
    // Whether largeTaken held lines after the last drain: read without `consumer`.
    std::atomic<bool> largeLeft{false};
    uint32_t touchedSinks = 0;
    uint64_t reportedDrops[kMaxSinks] = {};

    // Writer thread.
    std::mutex wakeMutex;
    std::condition_variable wakeCondition;
    bool wake = false;

    // Lines of every sink copied to one file per process (tests audit them).
    int auditFd = -1;
    std::string auditBuffer;

    struct sigaction previous[kFlushSignalCount];
    bool installed[kFlushSignalCount] = {};

    Producer *producerAt(int index) { return index == kMaxProducers ? &shared : producers[index].load(std::memory_order_acquire); }

    Producer *claimProducer();
    void wakeWriter();
    void writerLoop();
    enum class Drain { Settled, Crash };
    size_t drain(Drain mode);
    void takeLarge();
    bool refreshEmptyFronts(int count);
    bool anyQueued(); // lines not written yet; safe without `consumer`
    bool refreshFront(int index, Producer *p);
    void deliver(uint32_t sink, const char *data, size_t size, Drain mode);
    void commitSinks();
    void reportDrops();
    void postLarge(int sink, std::string text);
    bool pushRecord(Producer *p, int sink, std::string_view head, std::string_view text, std::string_view tail,
                    size_t payload, bool mayWait);
    void installSignalHandlers();
};

namespace {

LogPipeline *g_pipeline = nullptr;
LogPipeline::Private *g_private = nullptr;

// A stack of the thread's own for signal handlers (each thread has its own setting).
// Without one, a thread that overflowed its stack has no room to run the fatal-signal
// handlers: the kernel ends the process with nothing flushed.
class SignalStack
{
public:
    ~SignalStack() { release(); }

    // Gives the thread a stack unless it has one (the crash reporter's, say).
    void ensure()
    {
        stack_t current{};
        if (m_memory || ::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
            return;
        void *memory = ::mmap(nullptr, kSignalStackBytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (memory == MAP_FAILED)
            return;
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = kSignalStackBytes;
        if (::sigaltstack(&stack, nullptr) != 0) {
            ::munmap(memory, kSignalStackBytes);
            return;
        }
        m_memory = memory;
    }

    // As the thread ends: the stack is switched off (unless another took its place)
    // before its memory goes.
    void release()
    {
        if (!m_memory)
            return;
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == m_memory) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
        }
        ::munmap(m_memory, kSignalStackBytes);
        m_memory = nullptr;
    }

private:
    void *m_memory = nullptr;
};

// The calling thread's queue; given back for another thread when the thread ends.
struct ProducerHandle
{
    Producer *producer = nullptr;
    bool ended = false;
    SignalStack signalStack;
    ~ProducerHandle()
    {
        ended = true;
        if (producer)
            producer->owned.store(false, std::memory_order_release);
        producer = nullptr;
        signalStack.release();
    }
};

__attribute__((tls_model("initial-exec"))) thread_local ProducerHandle t_producer;

void onFlushSignal(int signalNumber, siginfo_t *info, void *context);

} // namespace

Producer *LogPipeline::Private::claimProducer()
{
    std::lock_guard<std::mutex> lock(producerMutex);
    const int count = producerCount.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        Producer *p = producers[i].load(std::memory_order_relaxed);
        bool expected = false;
        if (p->owned.compare_exchange_strong(expected, true, std::memory_order_acquire))
            return p;
    }
    if (count == kMaxProducers)
        return nullptr;
    auto *p = new Producer;
    // Pages are touched as the ring is used: a quiet thread costs little memory.
    p->ring = static_cast<char *>(std::malloc(kQueueBytes));
    if (!p->ring) {
        delete p;
        return nullptr;
    }
    p->owned.store(true, std::memory_order_relaxed);
    producers[count].store(p, std::memory_order_release);
    producerCount.store(count + 1, std::memory_order_release);
    return p;
}

void LogPipeline::Private::wakeWriter()
{
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        wake = true;
    }
    wakeCondition.notify_one();
}

bool LogPipeline::Private::pushRecord(Producer *p, int sink, std::string_view head, std::string_view text,
                                      std::string_view tail, size_t payload, bool mayWait)
{
    const size_t total = recordBytes(payload);
    uint64_t h = p->head.load(std::memory_order_relaxed);
    // The consumer's position is read again only when the queue looks full: reading it
    // on every line would pull its cache line over while the writer drains.
    uint64_t t = p->knownTail;
    size_t pad = 0;
    for (int attempt = 0;; ++attempt) {
        const size_t toEnd = kQueueBytes - (h & kRingMask);
        pad = toEnd < total ? toEnd : 0;
        if (h + pad + total - t <= kQueueBytes)
            break;
        const uint64_t latest = p->tail.load(std::memory_order_acquire);
        if (latest != t) {
            t = p->knownTail = latest;
            continue;
        }
        if (!mayWait)
            return false;
        if (!p->wakeAsked.exchange(true, std::memory_order_relaxed) || attempt % 64 == 0)
            wakeWriter();
        sleepMicroseconds(100);
    }
    if (pad) {
        if (pad >= sizeof(RecordHeader)) {
            RecordHeader marker{kWrapMarker, 0, 0};
            std::memcpy(p->ring + (h & kRingMask), &marker, sizeof marker);
        }
        h += pad;
    }
    char *out = p->ring + (h & kRingMask);
    const RecordHeader header{uint32_t(payload), uint32_t(sink), orderStamp()};
    std::memcpy(out, &header, sizeof header);
    out += sizeof header;
    std::memcpy(out, head.data(), head.size());
    std::memcpy(out + head.size(), text.data(), text.size());
    std::memcpy(out + head.size() + text.size(), tail.data(), tail.size());
    p->head.store(h + total, std::memory_order_release);
    // A quarter full: the writer comes now rather than at its next tick.
    if (h + total - t > kQueueBytes / 4) {
        t = p->knownTail = p->tail.load(std::memory_order_acquire);
        if (h + total - t > kQueueBytes / 4 && !p->wakeAsked.load(std::memory_order_relaxed)
            && !p->wakeAsked.exchange(true, std::memory_order_relaxed))
            wakeWriter();
    }
    return true;
}

void LogPipeline::Private::postLarge(int sink, std::string text)
{
    largeLock.lock();
    large.push_back({orderStamp(), uint32_t(sink), std::move(text)});
    largeLock.unlock();
    wakeWriter();
}

bool LogPipeline::Private::refreshFront(int index, Producer *p)
{
    Front &f = fronts[index];
    uint64_t t = p->tail.load(std::memory_order_relaxed);
    if (t == f.head)
        f.head = p->head.load(std::memory_order_acquire);
    while (t < f.head) {
        const size_t offset = t & kRingMask;
        if (kQueueBytes - offset < sizeof(RecordHeader)) {
            t += kQueueBytes - offset;
            continue;
        }
        RecordHeader header;
        std::memcpy(&header, p->ring + offset, sizeof header);
        if (header.size == kWrapMarker) {
            t += kQueueBytes - offset;
            continue;
        }
        p->tail.store(t, std::memory_order_release);
        f.stamp = header.stamp;
        f.at = t;
        return true;
    }
    p->tail.store(t, std::memory_order_release);
    f.stamp = kNone;
    return false;
}

void LogPipeline::Private::deliver(uint32_t sinkIndex, const char *data, size_t size, Drain mode)
{
    if (sinkIndex >= uint32_t(kMaxSinks))
        return;
    LogSink *sink = sinks[sinkIndex].load(std::memory_order_acquire);
    if (!sink)
        return;
    if (mode == Drain::Crash) {
        sink->appendAtCrash(data, size);
        if (auditFd >= 0) {
            for (size_t done = 0; done < size;) {
                const ssize_t n = ::write(auditFd, data + done, size - done);
                if (n <= 0)
                    break;
                done += size_t(n);
            }
        }
        return;
    }
    sink->append(data, size);
    touchedSinks |= 1u << sinkIndex;
    if (auditFd >= 0)
        auditBuffer.append(data, size);
}

void LogPipeline::Private::takeLarge()
{
    largeLock.lock();
    for (size_t i = largeWrittenAtCrash; i < large.size(); ++i)
        largeTaken.push_back(std::move(large[i]));
    large.clear();
    largeWrittenAtCrash = 0;
    largeLock.unlock();
}

bool LogPipeline::Private::refreshEmptyFronts(int count)
{
    bool more = false;
    for (int i = 0; i < count; ++i) {
        if (fronts[i].stamp == kNone)
            more |= refreshFront(i, producerAt(i));
    }
    if (fronts[kMaxProducers].stamp == kNone)
        more |= refreshFront(kMaxProducers, &shared);
    return more;
}

bool LogPipeline::Private::anyQueued()
{
    const int count = producerCount.load(std::memory_order_acquire);
    for (int i = 0; i <= count; ++i) {
        Producer *p = i == count ? &shared : producerAt(i);
        if (p->head.load(std::memory_order_acquire) != p->tail.load(std::memory_order_acquire))
            return true;
    }
    return largeLeft.load(std::memory_order_acquire);
}

size_t LogPipeline::Private::drain(Drain mode)
{
    // Settled: the lines whose stamps the clock has left kSettleNs behind, in the order
    // of their stamps; a later round takes the rest. A crash writes all it finds.
    const uint64_t cutoff = mode == Drain::Crash ? kNone - 1 : orderStamp() - kSettleNs;
    if (mode != Drain::Crash) {
        // What a fatal-signal flush wrote and left in place goes now, unwritten.
        largeTaken.erase(largeTaken.begin(), largeTaken.begin() + ptrdiff_t(largeTakenWrittenAtCrash));
        largeTakenWrittenAtCrash = 0;
        takeLarge();
    }
    const int count = producerCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        refreshFront(i, producerAt(i));
    refreshFront(kMaxProducers, &shared);

    constexpr int kLargeSource = -2;
    size_t written = 0;
    for (;;) {
        // The earliest front, and the stamp of the one after it: the earliest source
        // runs on without another look until it passes that stamp.
        int best = -1;
        uint64_t bestStamp = kNone;
        uint64_t nextStamp = kNone;
        auto consider = [&](int source, uint64_t stamp) {
            if (stamp < bestStamp) {
                nextStamp = bestStamp;
                bestStamp = stamp;
                best = source;
            } else if (stamp < nextStamp) {
                nextStamp = stamp;
            }
        };
        for (int i = 0; i < count; ++i)
            consider(i, fronts[i].stamp);
        consider(kMaxProducers, fronts[kMaxProducers].stamp);
        // A crash leaves the long lines it writes in their list: nothing is freed there.
        if (largeTakenWrittenAtCrash < largeTaken.size())
            consider(kLargeSource, largeTaken[largeTakenWrittenAtCrash].stamp);

        if (bestStamp > cutoff) {
            // Queues seen empty may have lines now.
            if (mode != Drain::Crash)
                takeLarge();
            if (refreshEmptyFronts(count))
                continue;
            break;
        }
        if (best == kLargeSource) {
            const LargeLine &line = largeTaken[largeTakenWrittenAtCrash];
            deliver(line.sink, line.text.data(), line.text.size(), mode);
            if (mode == Drain::Crash)
                ++largeTakenWrittenAtCrash;
            else
                largeTaken.pop_front();
            ++written;
            continue;
        }
        Producer *p = producerAt(best);
        Front &f = fronts[best];
        const uint64_t runUntil = std::min(nextStamp, cutoff);
        do {
            const char *record = p->ring + (f.at & kRingMask);
            RecordHeader header;
            std::memcpy(&header, record, sizeof header);
            deliver(header.sink, record + sizeof header, header.size, mode);
            p->tail.store(f.at + recordBytes(header.size), std::memory_order_release);
            ++written;
        } while (refreshFront(best, p) && f.stamp <= runUntil);
    }

    largeLeft.store(largeTakenWrittenAtCrash < largeTaken.size(), std::memory_order_release);
    // At a crash the long lines not taken yet follow, if nobody is adding one.
    if (mode == Drain::Crash && largeLock.tryLock()) {
        for (; largeWrittenAtCrash < large.size(); ++largeWrittenAtCrash) {
            const LargeLine &line = large[largeWrittenAtCrash];
            deliver(line.sink, line.text.data(), line.text.size(), mode);
        }
        largeLock.unlock();
    }
    return written;
}

void LogPipeline::Private::commitSinks()
{
    for (int i = 0; i < kMaxSinks; ++i) {
        if (!(touchedSinks & (1u << i)))
            continue;
        if (LogSink *sink = sinks[i].load(std::memory_order_acquire))
            sink->commit();
    }
    touchedSinks = 0;
    if (auditFd >= 0 && !auditBuffer.empty()) {
        for (size_t done = 0; done < auditBuffer.size();) {
            const ssize_t n = ::write(auditFd, auditBuffer.data() + done, auditBuffer.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        auditBuffer.clear();
    }
}

void LogPipeline::Private::reportDrops()
{
    if (!anyDropped.exchange(false, std::memory_order_acq_rel))
        return;
    const int count = producerCount.load(std::memory_order_acquire);
    for (int s = 0; s < kMaxSinks; ++s) {
        uint64_t total = shared.dropped[s].load(std::memory_order_relaxed);
        for (int i = 0; i < count; ++i)
            total += producerAt(i)->dropped[s].load(std::memory_order_relaxed);
        if (total > reportedDrops[s]) {
            if (LogSink *sink = sinks[s].load(std::memory_order_acquire)) {
                sink->reportDropped(total - reportedDrops[s]);
                sink->commit();
            }
            reportedDrops[s] = total;
        }
    }
}

void LogPipeline::Private::writerLoop()
{
    int idleMs = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(wakeMutex);
            if (idleMs >= kIdleBeforeSleepMs) {
                // Announce the sleep, then look once more: a line posted meanwhile
                // either sees the flag (and wakes us) or is seen here.
                sleeping.store(true, std::memory_order_seq_cst);
                if (heavyFence)
                    syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
                // Not under `consumer`: a sink may log while a flush holds it, and
                // that line may want wakeMutex, held here.
                const bool lineSince = anyQueued();
                if (!lineSince)
                    wakeCondition.wait_for(lock, std::chrono::seconds(5), [this] { return wake; });
                sleeping.store(false, std::memory_order_relaxed);
            } else {
                wakeCondition.wait_for(lock, std::chrono::milliseconds(kFlushIntervalMs), [this] { return wake; });
            }
            wake = false;
        }
        consumer.lock();
        const size_t written = drain(Drain::Settled);
        commitSinks();
        linesWritten.fetch_add(written, std::memory_order_release);
        reportDrops();
        const int count = producerCount.load(std::memory_order_acquire);
        for (int i = 0; i < count; ++i)
            producerAt(i)->wakeAsked.store(false, std::memory_order_relaxed);
        consumer.unlock();
        idleMs = written ? 0 : idleMs + kFlushIntervalMs;
    }
}

namespace {

void onFlushSignal(int signalNumber, siginfo_t *, void *)
{
    // The interrupted code may read errno next (a handler before ours may return).
    const int savedErrno = errno;
    LogPipeline::flushAtCrash();
    LogPipeline::Private *d = g_private;
    for (int i = 0; i < kFlushSignalCount; ++i) {
        if (kFlushSignals[i] == signalNumber && d && d->installed[i]) {
            ::sigaction(signalNumber, &d->previous[i], nullptr);
            break;
        }
    }
    // Blocked while this handler runs: the previous handler (or the default action)
    // takes it as soon as we return.
    ::raise(signalNumber);
    errno = savedErrno;
}

void flushAtExit()
{
    if (!g_pipeline)
        return;
    g_private->exiting.store(true, std::memory_order_release);
    g_pipeline->flush();
}

} // namespace

void LogPipeline::Private::installSignalHandlers()
{
    struct sigaction action{};
    action.sa_sigaction = onFlushSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kFlushSignalCount; ++i) {
        struct sigaction current{};
        if (::sigaction(kFlushSignals[i], nullptr, &current) != 0)
            continue;
        // A signal the process ignores stays ignored; a request to end that someone
        // else handles is theirs (they end through exit(), which flushes).
        const bool request = kFlushSignals[i] == SIGTERM || kFlushSignals[i] == SIGINT;
        if (!(current.sa_flags & SA_SIGINFO)
            && (current.sa_handler == SIG_IGN || (request && current.sa_handler != SIG_DFL)))
            continue;
        if (::sigaction(kFlushSignals[i], &action, &previous[i]) == 0)
            installed[i] = true;
    }
}

LogPipeline::LogPipeline()
    : d(new Private)
{
    d->heavyFence = syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    d->shared.ring = static_cast<char *>(std::malloc(kQueueBytes));
    d->shared.owned.store(true);
    if (const char *audit = std::getenv("TAMSO_LOG_AUDIT_DIR"); audit && *audit) {
        const std::string path = std::string(audit) + "/lines-" + std::to_string(::getpid()) + ".log";
        d->auditFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
}

LogPipeline &LogPipeline::instance()
{
    static LogPipeline *pipeline = [] {
        auto *created = new LogPipeline;
        g_private = created->d;
        g_pipeline = created;
        created->d->installSignalHandlers();
        std::atexit(flushAtExit);
        std::thread([d = created->d] { d->writerLoop(); }).detach();
        return created;
    }();
    return *pipeline;
}

int LogPipeline::addSink(LogSink *sink)
{
    std::lock_guard<std::mutex> lock(d->sinkMutex);
    for (int i = 0; i < kMaxSinks; ++i) {
        if (!d->sinks[i].load(std::memory_order_relaxed)) {
            d->sinks[i].store(sink, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void LogPipeline::removeSink(int id)
{
    if (id < 0 || id >= kMaxSinks)
        return;
    flush();
    std::lock_guard<std::mutex> lock(d->sinkMutex);
    d->consumer.lock();
    d->sinks[id].store(nullptr, std::memory_order_release);
    d->consumer.unlock();
}

void LogPipeline::post(int sink, std::string_view head, std::string_view text, std::string_view tail,
                       Redaction redaction)
{
    if (sink < 0 || sink >= kMaxSinks || !d->sinks[sink].load(std::memory_order_relaxed))
        return;
    QByteArray masked;
    if (redaction == Redaction::Mask && SecretMatcher::mayHoldSecret(text.data(), text.size())) {
        masked = SecretMatcher::redact(QString::fromUtf8(text.data(), int(text.size()))).toUtf8();
        text = std::string_view(masked.constData(), size_t(masked.size()));
    }
    const size_t payload = head.size() + text.size() + tail.size();
    if (recordBytes(payload) > kLargeLine) {
        std::string line;
        line.reserve(payload);
        line.append(head).append(text).append(tail);
        d->postLarge(sink, std::move(line));
    } else {
        ProducerHandle &handle = t_producer;
        if (!handle.producer && !handle.ended) {
            handle.producer = d->claimProducer();
            handle.signalStack.ensure();
        }
        Producer *p = handle.producer;
        const bool mayWait = t_whenFull == WhenFull::Wait;
        bool queued;
        if (p) {
            queued = d->pushRecord(p, sink, head, text, tail, payload, mayWait);
        } else {
            d->shared.sharedLock.lock();
            queued = d->pushRecord(&d->shared, sink, head, text, tail, payload, mayWait);
            d->shared.sharedLock.unlock();
            p = &d->shared;
        }
        if (!queued) {
            p->dropped[sink].fetch_add(1, std::memory_order_relaxed);
            if (!d->anyDropped.load(std::memory_order_relaxed))
                d->anyDropped.store(true, std::memory_order_relaxed);
            return;
        }
    }
    // Either the writer about to sleep sees the line, or this sees it sleeping. A full
    // fence here would wait for the line's stores to leave the core with every line;
    // the writer's process-wide fence (membarrier) before it sleeps stands in for it.
    if (d->heavyFence)
        std::atomic_signal_fence(std::memory_order_seq_cst);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
    if (d->sleeping.load(std::memory_order_relaxed))
        d->wakeWriter();
    if (d->exiting.load(std::memory_order_relaxed))
        flush();
}

void LogPipeline::flush()
{
    // Every line posted before this call has a stamp before `posted`: once the clock has
    // left it kSettleNs behind, one settled drain takes them all.
    const uint64_t posted = orderStamp();
    while (orderStamp() - posted < kSettleNs)
        std::this_thread::yield();
    d->consumer.lock();
    const size_t written = d->drain(Private::Drain::Settled);
    d->commitSinks();
    d->linesWritten.fetch_add(written, std::memory_order_release);
    d->reportDrops();
    d->consumer.unlock();
}

void LogPipeline::setThreadWhenFull(WhenFull policy)
{
    t_whenFull = policy;
}

uint64_t LogPipeline::droppedLines() const
{
    uint64_t total = 0;
    const int count = d->producerCount.load(std::memory_order_acquire);
    for (int s = 0; s < kMaxSinks; ++s) {
        total += d->shared.dropped[s].load(std::memory_order_relaxed);
        for (int i = 0; i < count; ++i)
            total += d->producerAt(i)->dropped[s].load(std::memory_order_relaxed);
    }
    return total;
}

uint64_t LogPipeline::linesWritten() const
{
    return d->linesWritten.load(std::memory_order_acquire);
}

bool LogPipeline::writerSleeping() const
{
    return d->sleeping.load(std::memory_order_acquire);
}

void LogPipeline::flushAtCrash()
{
    Private *d = g_private;
    if (!d)
        return;
    const int savedErrno = errno;
    const long self = currentTid();
    // One flush at a time. A fault inside it (this thread again) goes on unwritten; a
    // fatal signal on another thread waits for the flush under way, then writes what
    // was posted since.
    for (int waitedMs = 0;; ++waitedMs) {
        long expected = 0;
        if (d->crashFlushThread.compare_exchange_strong(expected, self, std::memory_order_acq_rel))
            break;
        if (expected == self || waitedMs >= kCrashWaitMs) {
            errno = savedErrno;
            return;
        }
        sleepMicroseconds(1000);
    }
    // A batch under way on another thread ends in a moment; a stuck one (or this very
    // thread, crashed inside the writer) is not waited for.
    bool held = false;
    for (int waitedMs = 0; waitedMs < kCrashWaitMs; ++waitedMs) {
        if (d->consumer.tryLock()) {
            held = true;
            break;
        }
        if (d->consumer.owner() == self)
            break;
        sleepMicroseconds(1000);
    }
    d->drain(Private::Drain::Crash);
    if (held)
        d->consumer.unlock();
    d->crashFlushThread.store(0, std::memory_order_release);
    errno = savedErrno;
}

void LogPipeline::postAtCrash(int sink, const char *line, size_t size)
{
    Private *d = g_private;
    if (!d || sink < 0 || sink >= kMaxSinks)
        return;
    const int savedErrno = errno;
    // What was posted before comes first in the file.
    flushAtCrash();
    d->deliver(uint32_t(sink), line, size, Private::Drain::Crash);
    errno = savedErrno;
}
