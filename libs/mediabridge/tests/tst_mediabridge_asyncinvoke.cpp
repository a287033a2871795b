// Timed tasks (delay, count, endless repetition, head-of-line order, front
// insertion, clear) and the keyed retry registry.

#include "asyncinvoke.h"
#include "mbtestsupport.h"
#include "retryregistry.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QtTest>

#include <atomic>

using namespace mediabridge;

namespace {

// What ran, in order, and when (ms after the recorder was made).
class RunLog
{
public:
    // The clock starts with the object, so a log has to be made before the task is posted;
    // otherwise the recorded times would come out too short for the delay checks.
    RunLog() { m_clock.start(); }
    // The returned action keeps a plain pointer to this log. The log therefore has to outlive
    // every task that may still run, which is why tests wait, drain or clear before they end.
    AsyncInvoke::Action action(const QString &name)
    {
        return [this, name] {
            QMutexLocker lock(&m_mutex);
            m_names.append(name);
            m_times.append(m_clock.elapsed());
            m_threads.append(std::this_thread::get_id());
        };
    }
    QStringList names() const
    {
        QMutexLocker lock(&m_mutex);
        return m_names;
    }
    QList<qint64> times() const
    {
        QMutexLocker lock(&m_mutex);
        return m_times;
    }
    // Goes through names(), so the worker may add an entry at the same moment without harm.
    int count() const { return names().size(); }
    // An index without an entry gives a default id, which stands for no thread.
    std::thread::id thread(int i) const
    {
        QMutexLocker lock(&m_mutex);
        return m_threads.value(i);
    }

private:
    mutable QMutex m_mutex;
    QElapsedTimer m_clock;
    QStringList m_names;
    QList<qint64> m_times;
    QList<std::thread::id> m_threads;
};

// Posts a marker behind everything waiting and waits until it ran: every task
// ahead of it has then been dealt with.
bool drain(AsyncInvoke &worker, int timeoutMs = 10000)
{
    QSemaphore done;
    // The marker goes to the back, and the worker does not let a later task overtake an earlier
    // one, so its run means that the tasks ahead are finished or dropped.
    worker.Post([&] { done.release(); }, 1, 1, false);
    return done.tryAcquire(1, timeoutMs);
}

} // namespace

// The tests share one worker through instance(). Actions run on its thread and write into a
// RunLog, which the test thread polls.
class TestAsyncInvoke : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Ends the worker together with its list after every test, so the next one begins with a new
    // worker and no leftover tasks.
    void cleanup() { AsyncInvoke::destroyInstance(); }

    void zeroDelayRunsAtOnceOnTheWorker()
    {
        RunLog log;
        AsyncInvoke::instance()->Post(log.action("now"), 0, 5, false);
        QTRY_COMPARE(log.count(), 1);
        QVERIFY(log.thread(0) != std::this_thread::get_id());
        // The wait above ends with the first run. Draining gives the worker the chance to run the
        // task again, so a wrongly used count of 5 would show in the next line.
        QVERIFY(drain(*AsyncInvoke::instance()));
        QCOMPARE(log.names(), QStringList{"now"}); // count is not used for a zero delay
        QCOMPARE(AsyncInvoke::instance()->PendingCount(), size_t(0));
    }

    void delayAndCount_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("count");
        QTest::newRow("500 ms once") << 500 << 1;
        QTest::newRow("200 ms three times") << 200 << 3;
    }
    void delayAndCount()
    {
        QFETCH(int, delayMs);
        QFETCH(int, count);
        RunLog log;
        AsyncInvoke::instance()->Post(log.action("task"), delayMs, count, false);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(), count, 10000);
        // Reaching the count is not enough: the marker behind the task shows that no further run
        // follows.
        QVERIFY(drain(*AsyncInvoke::instance()));
        QCOMPARE(log.count(), count);
        // Run i may not start before delayMs * (i + 1): with 200 ms and three runs that is 200,
        // 400 and 600 ms. There is no upper bound, since a busy machine may run late.
        const auto times = log.times();
        for (int i = 0; i < count; ++i)
            QVERIFY2(times.at(i) >= qint64(delayMs) * (i + 1), qPrintable(QString::number(times.at(i))));
    }

    void endlessUntilCleared()
    {
        RunLog log;
        // A count of -1 repeats the task until the list is cleared or the worker stops.
        AsyncInvoke::instance()->Post(log.action("tick"), 20, -1, false);
        // Asks for at least 5, because the count may jump past 5 between two looks.
        QTRY_VERIFY_WITH_TIMEOUT(log.count() >= 5, 10000);
        AsyncInvoke::instance()->Clear();
        // A run that had already begun when Clear was called may still finish. The first drain
        // lets it, so `ran` is the final number, and the second would reveal a task that goes on.
        QVERIFY(drain(*AsyncInvoke::instance()));
        const int ran = log.count();
        QVERIFY(drain(*AsyncInvoke::instance()));
        QCOMPARE(log.count(), ran);
    }

    void countZeroNeverRuns()
    {
        RunLog log;
        AsyncInvoke::instance()->Post(log.action("never"), 10, 0, false);
        // An empty action must not be called, since that would throw. The drain behind it shows
        // that the worker gets past it.
        AsyncInvoke::instance()->Post(AsyncInvoke::Action(), 10, 1, false);
        QVERIFY(drain(*AsyncInvoke::instance()));
        QCOMPARE(log.count(), 0);
    }

    void headOfLineOrder()
    {
        RunLog log;
        QElapsedTimer clock;
        clock.start();
        AsyncInvoke::instance()->Post(log.action("slow"), 1000, 1, false);
        AsyncInvoke::instance()->Post(log.action("quick"), 0, 1, false);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(), 2, 10000);
        QCOMPARE(log.names(), (QStringList{"slow", "quick"}));
        // The second task has no delay of its own but still runs only after the 1000 ms of the
        // task ahead: the list is worked off strictly from its head, not by due time.
        QVERIFY(log.times().at(1) >= 1000);
    }

    void frontInsertionGoesAhead()
    {
        RunLog log;
        AsyncInvoke::instance()->Post(log.action("waiting"), 300, 1, false);
        // The last argument puts the task at the front. The worker may already be waiting for the
        // 300 ms task, so it has to notice the new head and not sleep on.
        AsyncInvoke::instance()->Post(log.action("urgent"), 0, 1, true);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(), 2, 10000);
        QCOMPARE(log.names(), (QStringList{"urgent", "waiting"}));
    }

    void clearWhileATaskWaits()
    {
        RunLog log;
        AsyncInvoke::instance()->Post(log.action("waiting"), 300, 1, false);
        AsyncInvoke::instance()->Post(log.action("behind"), 0, 1, false);
        AsyncInvoke::instance()->Clear();
        // The count drops to 0 at once, even if the worker is just waiting for the first of these
        // tasks.
        QCOMPARE(AsyncInvoke::instance()->PendingCount(), size_t(0));
        // Well past the first task's due time.
        RunLog later;
        // Its 600 ms are twice the cleared task's 300 ms, so a task that survived Clear would have
        // run by the time this one does. The second log keeps the two apart.
        AsyncInvoke::instance()->Post(later.action("after"), 600, 1, false);
        QTRY_COMPARE_WITH_TIMEOUT(later.count(), 1, 10000);
        QCOMPARE(log.count(), 0);
    }

    void postAndClearDoNotWaitForAWaitingTask()
    {
        RunLog log;
        AsyncInvoke::instance()->Post(log.action("far"), 5000, 1, false);
        // A task still counts as pending while the worker waits for its due time.
        QTRY_VERIFY(AsyncInvoke::instance()->PendingCount() == 1);
        // The worker sleeps towards the due time without holding the list's lock.
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 100; ++i)
            AsyncInvoke::instance()->Post(log.action("more"), 5000, 1, false);
        AsyncInvoke::instance()->Clear();
        // If Post or Clear had to wait for the sleeping worker, a single call could take close to
        // 5000 ms; all 101 together have to stay under 1000.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(log.count(), 0);
    }

    // The worker must not hold the list's lock while it runs an action: the inner Post comes from
    // the worker's own thread and would otherwise block on that lock forever.
    void anActionMayPost()
    {
        RunLog log;
        auto worker = AsyncInvoke::instance();
        worker->Post([&, worker] {
            log.action("outer")();
            worker->Post(log.action("inner"), 0, 1, false);
        }, 0, 1, false);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(), 2, 10000);
    }

    void aThrowingActionDoesNotStopTheWorker()
    {
        RunLog log;
        // An exception that leaves a thread's function ends the whole program, so the worker has
        // to catch it around each action and go on with the next task.
        AsyncInvoke::instance()->Post([] { throw std::runtime_error("boom"); }, 0, 1, false);
        AsyncInvoke::instance()->Post(log.action("after"), 0, 1, false);
        QTRY_COMPARE(log.count(), 1);
    }

    void stopDoesNotWaitForEndlessTasks()
    {
        RunLog log;
        auto worker = AsyncInvoke::instance();
        worker->Post(log.action("tick"), 10, -1, false);
        QTRY_VERIFY(log.count() >= 1);
        // Has to return although the task would repeat forever. The worker has stopped by then, so
        // the count read next can no longer change.
        AsyncInvoke::destroyInstance();
        const int ran = log.count();
        // A stopped worker drops what is posted to it: the task neither waits in the list nor
        // runs.
        worker->Post(log.action("after stop"), 0, 1, false);
        QCOMPARE(worker->PendingCount(), size_t(0));
        QCOMPARE(log.count(), ran);
        // A new worker comes with the next use.
        QVERIFY(AsyncInvoke::instance() != worker);
    }

    // ---- retry registry ----

    void registryGetOfAMissingKey()
    {
        auto &registry = RetryRegistry::instance();
        // The registry is shared by the whole program, so the key is removed first to be sure it
        // is missing.
        registry.Remove("StartPublishing");
        RetryRecord out;
        // The record is filled beforehand, so a failed Get that cleared or replaced its text or
        // action would be noticed.
        out.SetText("kept");
        bool ran = false;
        out.SetAction([&] { ran = true; });
        QVERIFY(!registry.Get("StartPublishing", &out));
        QCOMPARE(QString::fromUtf8(out.Text()), QStringLiteral("kept"));
        out.GetAction()();
        QVERIFY(ran);
        registry.Remove("StartPublishing"); // nothing there: nothing happens
        QVERIFY(!registry.Contains("StartPublishing"));
    }

    void registryPutReplacesAndPostedCopiesStayValid()
    {
        auto &registry = RetryRegistry::instance();
        QStringList ran;
        QMutex mutex;
        auto file = [&](const std::string &text) {
            RetryRecord record;
            record.SetText(text);
            // `text` is captured by value because the parameter is gone when the action runs
            // later; `ran` and `mutex` are locals of the test and outlive it.
            record.SetAction([&, text] {
                QMutexLocker lock(&mutex);
                ran << QString::fromStdString(text);
            });
            registry.Put("StartPublishing", std::move(record));
        };
        file("{\"streamId\":\"first\"}");
        RetryRecord first;
        QVERIFY(registry.Get("StartPublishing", &first));
        // The record handed out only refers to its text and does not own it, so the text is read
        // here, before the next Put replaces the entry.
        QVERIFY(!first.OwnsText());
        QCOMPARE(QString::fromUtf8(first.Text()), QStringLiteral("{\"streamId\":\"first\"}"));
        // The posted action is a copy of its own. The 50 ms leave time to file the second record
        // before it runs.
        AsyncInvoke::instance()->Post(first.GetAction(), 50, 1, false);

        file("{\"streamId\":\"second\"}");
        RetryRecord second;
        QVERIFY(registry.Get("StartPublishing", &second));
        QCOMPARE(QString::fromUtf8(second.Text()), QStringLiteral("{\"streamId\":\"second\"}"));
        QVERIFY(drain(*AsyncInvoke::instance()));
        QMutexLocker lock(&mutex);
        // Only the first action ran: replacing the entry neither changed the posted copy nor ran
        // the new action.
        QCOMPARE(ran, QStringList{"{\"streamId\":\"first\"}"});
        lock.unlock();
        registry.Remove("StartPublishing");
    }

    void recordText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("owns");
        QTest::addColumn<bool>("hasText");
        QTest::newRow("copied") << QByteArray("{}") << true << true << true;
        // Copying an empty text stores nothing: Text() is then null, not a pointer to an empty
        // string.
        QTest::newRow("empty copy: no text") << QByteArray("") << true << false << false;
        QTest::newRow("referred to") << QByteArray("{}") << false << false << true;
    }
    void recordText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, copy);
        QFETCH(bool, owns);
        QFETCH(bool, hasText);
        RetryRecord record;
        record.SetText(text.constData(), copy);
        QCOMPARE(record.OwnsText(), owns);
        QCOMPARE(record.Text() != nullptr, hasText);
        if (hasText)
            QCOMPARE(QByteArray(record.Text()), text);
        // A different address proves a real copy, so the caller's buffer may go away afterwards.
        // Without copying, it has to live as long as the record is read.
        if (copy && hasText)
            QVERIFY(record.Text() != text.constData());
    }
};

QTEST_GUILESS_MAIN(TestAsyncInvoke)
#include "tst_mediabridge_asyncinvoke.moc"
