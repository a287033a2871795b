// The log pipeline: line order across threads, full queues, masking on the way in, and
// a file that holds every line logged before the process ended, however it ended.

#include "logpipeline.h"
#include "secretmatcher.h"
#include "systemlog.h"
#include "tempappenvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A sink that keeps its lines in memory; its commit can be held to stand for a disk
// that does not answer.
class MemorySink : public LogSink
{
public:
    void append(const char *data, size_t size) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending.append(data, size);
    }
    void commit() override
    {
        if (holdCommit.load()) {
            commitEntered.release();
            commitReleased.acquire();
        }
        std::lock_guard<std::mutex> lock(mutex);
        text += pending;
        pending.clear();
    }
    void appendAtCrash(const char *data, size_t size) override { text.append(data, size); }
    void reportDropped(uint64_t lines) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        dropped += lines;
        pending += "dropped " + std::to_string(lines) + "\n";
    }
    QStringList lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return QString::fromStdString(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::mutex mutex;
    std::string pending;
    std::string text;
    uint64_t dropped = 0;
    std::atomic<bool> holdCommit{false};
    QSemaphore commitEntered;
    QSemaphore commitReleased;
};

// A sink whose writes at a crash fail, as on a full disk: the failed write sets errno.
class FailingSink : public MemorySink
{
public:
    void appendAtCrash(const char *data, size_t size) override
    {
        MemorySink::appendAtCrash(data, size);
        const ssize_t ignored = ::write(-1, data, size);
        (void)ignored;
    }
};

struct ScopedSink
{
    explicit ScopedSink(MemorySink &sink) : id(LogPipeline::instance().addSink(&sink)) {}
    ~ScopedSink() { LogPipeline::instance().removeSink(id); }
    int id;
};

void post(int sink, const std::string &text)
{
    LogPipeline::instance().post(sink, "> ", text, "\n");
}

// Holds the writer in the commit of a file of its own, as a disk that does not answer
// would, until release() or the end of the scope.
class HeldWriter
{
public:
    HeldWriter() : m_scope(m_sink) {}
    ~HeldWriter() { release(); }
    bool hold()
    {
        m_sink.holdCommit = true;
        post(m_scope.id, "the line that holds the writer");
        return m_sink.commitEntered.tryAcquire(1, 10000);
    }
    void release()
    {
        if (m_sink.holdCommit.exchange(false))
            m_sink.commitReleased.release();
    }

private:
    MemorySink m_sink;
    ScopedSink m_scope;
};

// What a ping-pong of `rounds` turns leaves in the sink, turn after turn.
QStringList pingPongLines(int rounds)
{
    QStringList lines;
    for (int i = 0; i < rounds; ++i)
        lines << QStringLiteral("> ping %1").arg(i) << QStringLiteral("> pong %1").arg(i);
    return lines;
}

const char kChildSwitch[] = "--log-child";

// Each frame takes a kilobyte of the stack, so a small stack overflows in a moment.
volatile int g_depthLimit = INT_MAX;
__attribute__((noinline)) int overflowStack(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    frame[sizeof frame - 1] = char(depth);
    if (depth >= g_depthLimit)
        return frame[0];
    return overflowStack(depth + 1) + frame[sizeof frame - 1];
}

// A thread of its own (a small stack, with a wide guard below it) that logs a line and
// then overflows its stack.
void overflowOnAnotherThread()
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_attr_setguardsize(&attributes, 64 * 1024);
    pthread_t thread;
    pthread_create(&thread, &attributes, [](void *) -> void * {
        qWarning("line of the overflowing thread");
        overflowStack(0);
        return nullptr;
    }, nullptr);
    pthread_join(thread, nullptr);
}

// The child: starts the run's log in `folder`, logs `perThread` lines from each of four
// threads and one from the main thread, says so on stdout, then ends as `how` says.
int runChild(const QString &how, const QString &folder, int perThread)
{
    // A crash here is the test's intent: no core file.
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    if (!SystemLog::Instance().InitLog(folder))
        return 2;
    // A crash reporter flushed for a signal the process went on from.
    if (how == QLatin1String("flush, then segv"))
        LogPipeline::flushAtCrash();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, perThread] {
            for (int i = 0; i < perThread; ++i)
                qWarning("thread %d line %d", t, i);
        });
    }
    for (auto &thread : threads)
        thread.join();
    qWarning("last line before the end");
    std::printf("logged\n");
    std::fflush(stdout);
    if (how == QLatin1String("segv") || how == QLatin1String("flush, then segv"))
        std::raise(SIGSEGV);
    else if (how == QLatin1String("overflow"))
        overflowOnAnotherThread();
    else if (how == QLatin1String("abort"))
        std::abort();
    else if (how == QLatin1String("fatal"))
        qFatal("fatal line");
    else if (how == QLatin1String("exit"))
        return 0;
    // "wait": the parent ends this process with a signal.
    for (;;)
        pause();
}

} // namespace

class TestLogPipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesKeepTheOrderTheyWerePostedIn();
    void aLineAfterAnotherThreadsLineFollowsIt();
    void aLineAfterAQuickHandOffFollowsIt();
    void aLineWakesTheSleepingWriter();
    void aFullQueueDropsOnlyOnThreadsMarkedSoAndCountsIt();
    void otherThreadsWaitForRoomAndLoseNothing();
    void onlyTheTextIsMasked();
    void longLinesKeepTheirPlace();
    void aFlushAtCrashMayComeAgainAndKeepsErrno();
    void everyLineIsInTheFileWhenTheProcessEnds_data();
    void everyLineIsInTheFileWhenTheProcessEnds();
};

void TestLogPipeline::linesKeepTheOrderTheyWerePostedIn()
{
    MemorySink sink;
    ScopedSink scoped(sink);
    constexpr int kThreads = 6;
    constexpr int kLines = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                post(scoped.id, std::to_string(t) + " " + std::to_string(i));
        });
    }
    for (auto &thread : threads)
        thread.join();
    LogPipeline::instance().flush();

    const QStringList lines = sink.lines();
    QCOMPARE(lines.size(), kThreads * kLines);
    std::vector<int> next(kThreads, 0);
    for (const QString &line : lines) {
        const QStringList parts = line.mid(2).split(QLatin1Char(' '));
        const int t = parts.at(0).toInt();
        QCOMPARE(parts.at(1).toInt(), next[t]);
        ++next[t];
    }
}

void TestLogPipeline::aLineAfterAnotherThreadsLineFollowsIt()
{
    // A ping-pong between two threads: each line is posted after the other thread's
    // previous line, so the file must alternate.
    MemorySink sink;
    ScopedSink scoped(sink);
    QSemaphore pingTurn(1), pongTurn(0);
    constexpr int kRounds = 2000;
    std::thread ping([&] {
        for (int i = 0; i < kRounds; ++i) {
            pingTurn.acquire();
            post(scoped.id, "ping " + std::to_string(i));
            pongTurn.release();
        }
    });
    std::thread pong([&] {
        for (int i = 0; i < kRounds; ++i) {
            pongTurn.acquire();
            post(scoped.id, "pong " + std::to_string(i));
            pingTurn.release();
        }
    });
    ping.join();
    pong.join();
    LogPipeline::instance().flush();
    QCOMPARE(sink.lines(), pingPongLines(kRounds));
}

void TestLogPipeline::aLineAfterAQuickHandOffFollowsIt()
{
    // The same through a flag that the other thread spins on: the turn passes in well
    // under a microsecond, with no system call that would let the clock run on.
    MemorySink sink;
    ScopedSink scoped(sink);
    std::atomic<int> turn{0};
    constexpr int kRounds = 5000;
    auto player = [&](int me, const char *name) {
        for (int i = 0; i < kRounds; ++i) {
            // Yielding only after a while: both threads may share one busy core.
            for (int spins = 0; turn.load(std::memory_order_acquire) != 2 * i + me; ++spins) {
                if (spins > 2000)
                    std::this_thread::yield();
            }
            post(scoped.id, std::string(name) + " " + std::to_string(i));
            turn.store(2 * i + me + 1, std::memory_order_release);
        }
    };
    std::thread ping(player, 0, "ping");
    std::thread pong(player, 1, "pong");
    ping.join();
    pong.join();
    LogPipeline::instance().flush();
    QCOMPARE(sink.lines(), pingPongLines(kRounds));
}

void TestLogPipeline::aLineWakesTheSleepingWriter()
{
    MemorySink sink;
    ScopedSink scoped(sink);
    post(scoped.id, "before the sleep");
    LogPipeline::instance().flush();
    QTRY_VERIFY_WITH_TIMEOUT(LogPipeline::instance().writerSleeping(), LogPipeline::kIdleBeforeSleepMs + 10000);
    // Posted without a flush: only the writer, woken by the line, puts it in the file,
    // well before its sleep would have ended by itself (5 s).
    std::thread([&] { post(scoped.id, "after the sleep"); }).join();
    QTRY_COMPARE_WITH_TIMEOUT(sink.lines(), QStringList({"> before the sleep", "> after the sleep"}), 2000);
}

void TestLogPipeline::aFullQueueDropsOnlyOnThreadsMarkedSoAndCountsIt()
{
    MemorySink sink;
    ScopedSink scoped(sink);
    // The writer is stuck on the disk of another file.
    HeldWriter held;
    QVERIFY(held.hold());

    const std::string text(1000, 'x');
    const int posted = int(LogPipeline::kQueueBytes / 1000) * 3;
    const uint64_t droppedBefore = LogPipeline::instance().droppedLines();
    std::thread engine([&] {
        LogPipeline::setThreadWhenFull(LogPipeline::WhenFull::Drop);
        for (int i = 0; i < posted; ++i)
            post(scoped.id, text);
    });
    engine.join(); // it never waited for the writer
    const uint64_t dropped = LogPipeline::instance().droppedLines() - droppedBefore;
    QVERIFY(dropped > 0);

    held.release();
    LogPipeline::instance().flush();
    const QStringList lines = sink.lines();
    QCOMPARE(uint64_t(lines.size() - 1), uint64_t(posted) - dropped);
    QCOMPARE(sink.dropped, dropped);
    QVERIFY(lines.contains(QStringLiteral("dropped %1").arg(dropped)));
}

void TestLogPipeline::otherThreadsWaitForRoomAndLoseNothing()
{
    MemorySink sink;
    ScopedSink scoped(sink);
    const std::string text(1000, 'y');
    const int posted = int(LogPipeline::kQueueBytes / 1000) * 8;
    const uint64_t droppedBefore = LogPipeline::instance().droppedLines();
    std::thread worker([&] {
        for (int i = 0; i < posted; ++i)
            post(scoped.id, text);
    });
    worker.join();
    LogPipeline::instance().flush();
    QCOMPARE(sink.lines().size(), posted);
    QCOMPARE(LogPipeline::instance().droppedLines(), droppedBefore);
}

void TestLogPipeline::onlyTheTextIsMasked()
{
    MemorySink sink;
    ScopedSink scoped(sink);
    LogPipeline::instance().post(scoped.id, "token=head ", R"({"lgtk":"LoginT0ken","a":1})", " tail token=x\n");
    LogPipeline::instance().post(scoped.id, "", "plain text", "\n", LogPipeline::Redaction::None);
    LogPipeline::instance().flush();
    const QStringList lines = sink.lines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral(R"(token=head {"lgtk":"***","a":1} tail token=x)"));
    QCOMPARE(lines.at(1), QStringLiteral("plain text"));
}

void TestLogPipeline::longLinesKeepTheirPlace()
{
    MemorySink sink;
    ScopedSink scoped(sink);
    const std::string longText(LogPipeline::kQueueBytes, 'z');
    post(scoped.id, "before");
    post(scoped.id, longText);
    post(scoped.id, "after");
    LogPipeline::instance().flush();
    const QStringList lines = sink.lines();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("> before"));
    QCOMPARE(lines.at(1).size(), int(longText.size()) + 2);
    QCOMPARE(lines.at(2), QStringLiteral("> after"));
}

void TestLogPipeline::aFlushAtCrashMayComeAgainAndKeepsErrno()
{
    FailingSink sink;
    ScopedSink scoped(sink);
    // The writer is stuck on the disk of another file: only the crash flush writes.
    HeldWriter held;
    QVERIFY(held.hold());

    const std::string rounds[] = {"before the first crash flush", "before the second crash flush"};
    // Long lines take a road of their own past the queues.
    const std::string longLine(LogPipeline::kQueueBytes / 2, 'L');
    for (const std::string &line : rounds) {
        post(scoped.id, line);
        if (&line == &rounds[1])
            post(scoped.id, longLine);
        errno = ERANGE;
        LogPipeline::flushAtCrash();
        // The interrupted code finds errno as it left it, though a write failed.
        QCOMPARE(errno, ERANGE);
        QVERIFY2(sink.lines().contains(QStringLiteral("> ") + QString::fromStdString(line)), line.c_str());
    }

    held.release();
    LogPipeline::instance().flush();
    // What the crash flushes wrote, the writer does not write again.
    const QStringList lines = sink.lines();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("> before the first crash flush"));
    QCOMPARE(lines.at(1), QStringLiteral("> before the second crash flush"));
    QCOMPARE(lines.at(2).size(), int(longLine.size()) + 2);
}

void TestLogPipeline::everyLineIsInTheFileWhenTheProcessEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("killWith");
    QTest::addColumn<int>("perThread");
    QTest::newRow("SIGSEGV raised") << "segv" << 0 << 5000;
    QTest::newRow("SIGSEGV after a crash flush the process went on from") << "flush, then segv" << 0 << 5000;
    QTest::newRow("stack overflow on another thread") << "overflow" << 0 << 5000;
    QTest::newRow("abort") << "abort" << 0 << 5000;
    QTest::newRow("qFatal") << "fatal" << 0 << 5000;
    QTest::newRow("killed with SIGSEGV") << "wait" << int(SIGSEGV) << 5000;
    QTest::newRow("killed with SIGBUS") << "wait" << int(SIGBUS) << 200;
    QTest::newRow("ended with SIGTERM") << "wait" << int(SIGTERM) << 200;
    QTest::newRow("normal exit") << "exit" << 0 << 5000;
}

void TestLogPipeline::everyLineIsInTheFileWhenTheProcessEnds()
{
    QFETCH(QString, how);
    QFETCH(int, killWith);
    QFETCH(int, perThread);
    TempAppEnvironment env;
    const QString folder = env.filePath(QStringLiteral("log"));

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(kChildSwitch), how, folder, QString::number(perThread)});
    QVERIFY(child.waitForStarted());
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains("logged") && child.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
        child.waitForReadyRead(1000);
        output += child.readAllStandardOutput();
    }
    QVERIFY2(output.contains("logged"), output.constData());
    if (killWith)
        ::kill(pid_t(child.processId()), killWith);
    if (child.state() != QProcess::NotRunning)
        QVERIFY(child.waitForFinished(60000));
    if (how == QLatin1String("exit"))
        QCOMPARE(child.exitCode(), 0);
    else
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile file(folder + QLatin1Char('/') + files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::vector<int> next(4, 0);
    int last = -1;
    const QRegularExpression threadLine(QStringLiteral("\\[warning\\] thread (\\d) line (\\d+)$"));
    for (int i = 0; i < lines.size(); ++i) {
        const auto match = threadLine.match(lines.at(i));
        if (match.hasMatch()) {
            const int t = match.captured(1).toInt();
            QCOMPARE(match.captured(2).toInt(), next[t]);
            ++next[t];
        } else if (lines.at(i).endsWith(QLatin1String("last line before the end"))) {
            last = i;
        }
    }
    for (int t = 0; t < 4; ++t)
        QCOMPARE(next[t], perThread);
    QVERIFY2(last >= 0, "the last line is missing");
    if (how == QLatin1String("overflow"))
        QVERIFY(lines.last().endsWith(QLatin1String("[warning] line of the overflowing thread")));
    if (how == QLatin1String("fatal"))
        QVERIFY(lines.last().endsWith(QLatin1String("[fatal] fatal line")));
}

int main(int argc, char *argv[])
{
    if (argc == 5 && qstrcmp(argv[1], kChildSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
    }
    QCoreApplication app(argc, argv);
    TestLogPipeline test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logpipeline.moc"
