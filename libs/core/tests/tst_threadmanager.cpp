// The worker thread pair: a request crosses to the worker's thread and its
// result comes back to the manager's.

#include "threadmanager.h"
#include "threadworker.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

class TestThreadManager : public QObject
{
    Q_OBJECT

private slots:
    void requestRunsOnWorkerThread();
    void workerGoesWithTheThread();
    void destroyedWhileRunning();
    void destroyedNeverStarted();
};

void TestThreadManager::requestRunsOnWorkerThread()
{
    ThreadManager manager;
    QVERIFY(!manager.thread()->isRunning());
    // The worker must already belong to the thread before it starts; otherwise its slots would run
    // on the test's thread.
    QCOMPARE(manager.worker()->thread(), manager.thread());

    QThread *ranOn = nullptr;
    // A direct connection runs the lambda on whichever thread emits, so ranOn records where the
    // result was produced. It is connected before the spy, so it is set by the time the spy has
    // the signal.
    connect(manager.worker(), &ThreadWorker::resultReady, manager.worker(),
            [&ranOn]() { ranOn = QThread::currentThread(); }, Qt::DirectConnection);
    QSignalSpy results(manager.worker(), &ThreadWorker::resultReady);

    manager.thread()->start();
    emit manager.sigStartThread(QStringLiteral("{\"any\":1}"));
    QVERIFY(results.wait(5000));
    QCOMPARE(results.first().first().toJsonObject(), QJsonObject());
    QCOMPARE(ranOn, manager.thread());

    manager.thread()->quit();
    QVERIFY(manager.thread()->wait(5000));
}

// Ending the thread alone must delete the worker, while the manager still exists.
void TestThreadManager::workerGoesWithTheThread()
{
    ThreadManager manager;
    QPointer<ThreadWorker> worker = manager.worker();
    manager.thread()->start();
    manager.thread()->quit();
    QVERIFY(manager.thread()->wait(5000));
    QTRY_VERIFY(worker.isNull());
}

void TestThreadManager::destroyedWhileRunning()
{
    auto *manager = new ThreadManager;
    QPointer<ThreadWorker> worker = manager->worker();
    manager->thread()->start();
    QTRY_VERIFY(manager->thread()->isRunning());
    // The destructor has to stop the thread and delete the worker before it returns, as the next
    // check doesn't wait.
    delete manager;
    QVERIFY(worker.isNull());
}

// A thread that never ran never emits finished(), so the worker's deletion can't depend on that
// signal here.
void TestThreadManager::destroyedNeverStarted()
{
    auto *manager = new ThreadManager;
    QPointer<ThreadWorker> worker = manager->worker();
    delete manager;
    QVERIFY(worker.isNull());
}

// A QCoreApplication is enough: the tests need an event loop but no widgets.
QTEST_GUILESS_MAIN(TestThreadManager)
#include "tst_threadmanager.moc"
