// No exception leaves Mediabridge: an engine that throws gets the caller the
// no-engine answer, and every exception stopped at the facade leaves one error line
// in the library's own log and one under the tamso.mediabridge category.

#include "enginefactory.h"
#include "logmanager.h"
#include "mbtestsupport.h"
#include "mediabridge.h"
#include "trtcsimulator.h"
#include "txsdkwrapper.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <new>
#include <stdexcept>

using mediabridge::LogManager;
using trtc::sim::TrtcSimulator;

// Lets the function type travel through a data column and QFETCH. The macro must stand at global
// scope and before the first use of the type; the FacadeCall alias below names the same type and
// is covered by it.
Q_DECLARE_METATYPE(std::function<int(Mediabridge *)>)

namespace {

// The TRTC engine with a few operations that fail the way a bug or a vendor
// library could: a standard exception, an out-of-memory, something else entirely.
class ThrowingEngine : public mediabridge::TxSdkWrapper
{
public:
    int EnterRoom(const char *) override { throw std::runtime_error("room client gone"); }
    // An int has no common base with std::exception, so only a catch-all handler stops it. There
    // is no what() to report, which is why the expected line for this case ends without a cause.
    bool SendSEIMsg(const char *) override { throw 42; }
    void ShowDebugView(int) override { throw std::bad_alloc(); }
};

using FacadeCall = std::function<int(Mediabridge *)>;

} // namespace

class TestBoundary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Events left over from the previous row are delivered before the simulator is reset, so they
    // can't reach the new one. The log is restarted in the test's own directory, and the factory
    // is set before a test calls Initialize, where the engine is made.
    void init()
    {
        QCoreApplication::sendPostedEvents();
        TrtcSimulator::instance()->reset();
        LogManager::instance().ResetForTesting();
        LogManager::instance().Start(m_logDir.path().toUtf8().constData(), mediabridge::LogError);
        mediabridge::SetEngineFactoryForTesting([](int, const char *) -> std::unique_ptr<mediabridge::TmAvBase> {
            return std::make_unique<ThrowingEngine>();
        });
    }

    // The engine goes first, while its factory is still in place. Logging is reset before its
    // directory is deleted, and the directory is made again empty because the tests expect exactly
    // one record for an operation.
    void cleanup()
    {
        Mediabridge::GetInstance()->Uninitialize(nullptr);
        mediabridge::SetEngineFactoryForTesting({});
        LogManager::instance().ResetForTesting();
        QDir(m_logDir.path()).removeRecursively();
        QDir().mkpath(m_logDir.path());
    }

    void cleanupTestCase() { Mediabridge::DestroyInstance(); }

    // The answer depends on the return type: -1 for int and false, here 0, for bool. An operation
    // without a result has nothing to answer, so its lambda returns 0 itself and the row only
    // proves that control came back.
    void anOperationThatThrows_data()
    {
        QTest::addColumn<FacadeCall>("call");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("line");
        QTest::newRow("int operation, standard exception")
            << FacadeCall([](Mediabridge *m) { return m->EnterRoom("{}"); }) << -1
            << "Mediabridge::EnterRoom" << " stopped an exception: room client gone";
        QTest::newRow("bool operation, not a standard exception")
            << FacadeCall([](Mediabridge *m) { return int(m->SendSEIMsg("{}")); }) << 0
            << "Mediabridge::SendSEIMsg" << " stopped an exception";
        QTest::newRow("operation without a result, out of memory")
            << FacadeCall([](Mediabridge *m) { m->ShowDebugView(1); return 0; }) << 0
            << "Mediabridge::ShowDebugView" << " stopped an exception: std::bad_alloc";
    }
    void anOperationThatThrows()
    {
        QFETCH(FacadeCall, call);
        QFETCH(int, answer);
        QFETCH(QString, operation);
        QFETCH(QString, line);
        auto *bridge = Mediabridge::GetInstance();
        QCOMPARE(bridge->Initialize(nullptr), 0);

        // The expected warning must be announced before the call. Qt Test also fails the test if
        // it never arrives, so this line checks the category output while readLog() checks the
        // library's file.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(operation + line));
        QCOMPARE(call(bridge), answer);

        const auto records = readLog(m_logDir.path(), operation);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().level, QStringLiteral("Error"));
        QCOMPARE(records.first().text, line);
        // The engine is still there and still answers.
        QCOMPARE(bridge->StartLocalAudio("{}"), 0);
    }

    // Replaces the factory from init() with one that throws, so the failure happens while the
    // engine is being made. Initialize answers -1, and EnterRoom then answers -1 as well because
    // there is no engine to forward to.
    void anEngineThatCannotBeMade()
    {
        mediabridge::SetEngineFactoryForTesting([](int, const char *) -> std::unique_ptr<mediabridge::TmAvBase> {
            throw std::runtime_error("no engine library");
        });
        QTest::ignoreMessage(QtWarningMsg, "Mediabridge::Initialize failed: no engine library");
        QCOMPARE(Mediabridge::GetInstance()->Initialize(nullptr), -1);
        QCOMPARE(Mediabridge::GetInstance()->EnterRoom("{}"), -1);
        const auto records = readLog(m_logDir.path(), QStringLiteral("Mediabridge::Initialize"));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().text, QStringLiteral(" failed: no engine library"));
    }

private:
    // Lives as long as the test object, so cleanup() empties and recreates the directory instead
    // of replacing this member.
    QTemporaryDir m_logDir;
};

QTEST_GUILESS_MAIN(TestBoundary)
#include "tst_mediabridge_boundary.moc"
