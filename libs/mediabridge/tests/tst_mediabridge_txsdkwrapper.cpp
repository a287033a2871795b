// The TRTC engine core: logging set-up, room entry with its defaults as the
// simulated room client records them, room exit, the entry answer on the engine's
// thread, and retries that never outlive their engine.

#include "asyncinvoke.h"
#include "mbtestsupport.h"
#include "retryregistry.h"
#include "trtcsimulator.h"
#include "txcallbackproxy.h"
#include "txsdkwrapper.h"

#include <QSemaphore>

#include <cinttypes>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace mediabridge;
using trtc::sim::RecordedCall;
using trtc::sim::SimulatedCloud;
using trtc::sim::TrtcSimulator;

namespace {

// Answers the arguments of the newest recorded call of `method`. With no such call it gives an
// empty map, so a check on a missing call compares against a default value instead of reading the
// last element of an empty list.
QVariantMap lastCall(const QString &method)
{
    const auto calls = TrtcSimulator::instance()->calls(method);
    return calls.isEmpty() ? QVariantMap() : calls.last().args;
}

// Names of all recorded calls, oldest first. Comparing the whole list checks order and absence at
// once: an extra or swapped call makes it differ.
QStringList methods()
{
    QStringList names;
    for (const auto &call : TrtcSimulator::instance()->calls())
        names << call.method;
    return names;
}

// Waits until everything posted to the worker so far has been dealt with.
bool drainWorker()
{
    // The semaphore starts with no permits, so the wait below blocks this thread until the worker
    // has run the posted task. After 10 seconds it gives up and answers false, which callers check
    // with QVERIFY.
    QSemaphore done;
    AsyncInvoke::instance()->Post([&] { done.release(); }, 1, 1, false);
    return done.tryAcquire(1, 10000);
}

} // namespace

// Each test gets a fresh engine over a reset simulator. The test object owns `m_engine` through a
// raw pointer, so a test that replaces the engine must leave a live one or nullptr behind, because
// cleanup deletes whatever it finds there.
class TestTxSdkWrapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The folder is made once, with the test object. If that failed, no log check in this
        // class would mean anything.
        QVERIFY(m_logDir.isValid());
        // Announcements of the previous test's engine are not this test's.
        QCoreApplication::sendPostedEvents();
        // The order matters: queued events are delivered first, then the simulator and the
        // receiver forget what they recorded, and only then is the new engine made. Resetting
        // earlier would let leftovers of the previous test into this one's records.
        TrtcSimulator::instance()->reset();
        m_receiver.clear();
        m_engine = new TxSdkWrapper;
        // Level 2 is given because several tests read "Info" entries back. With the default
        // threshold of 4 only errors would reach the file, and those entries would be missing.
        const QByteArray request = "{\"logPath\":\"" + m_logDir.path().toUtf8() + "\",\"tmLogLevel\":2}";
        m_engine->Initialize(request.constData());
    }

    void cleanup()
    {
        // The engine goes before the worker and the log. Deleting nullptr does nothing, so tests
        // that have already dropped their engine need no special case here.
        delete m_engine;
        m_engine = nullptr;
        AsyncInvoke::destroyInstance();
        // Each test starts its own log (a second Start would keep the open file).
        LogManager::instance().ResetForTesting();
        // `m_logDir` serves the whole class, so its folder is emptied by removing it and making it
        // again under the same path. Without the second step the next test would start with a log
        // path that does not exist.
        QDir(m_logDir.path()).removeRecursively();
        QDir().mkpath(m_logDir.path());
    }

    // LOGDIR is a placeholder, since the temporary folder exists only once the test body runs. The
    // "wrong type" row has a usable folder but a text as its level, and still expects no logging
    // at all: one bad key switches off the whole set-up.
    void initializeSetsUpLogging_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("logging");
        QTest::newRow("no logPath") << QByteArray(R"({"txLogLevel":1})") << false;
        QTest::newRow("not JSON") << QByteArray("{logPath") << false;
        QTest::newRow("wrong type") << QByteArray(R"({"logPath":"LOGDIR","txLogLevel":"1"})") << false;
        QTest::newRow("logPath") << QByteArray(R"({"logPath":"LOGDIR","txLogLevel":1})") << true;
    }
    void initializeSetsUpLogging()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, logging);
        // The engine from init has already started a log in `m_logDir`. Both are dropped so that
        // the request of this row alone decides whether and where logging runs.
        delete m_engine;
        m_engine = nullptr;
        LogManager::instance().ResetForTesting();
        QTemporaryDir dir;
        request.replace("LOGDIR", dir.path().toUtf8());
        const QString previous = QDir::currentPath();
        // With the temporary folder as current directory, a log opened under a relative path would
        // land there too, where the readLog call below would find it. This gives the rows without
        // logging something to fail on.
        QDir::setCurrent(dir.path());
        // Forgets the calls of init's engine, which had a log folder of its own, so that the
        // counts below can be exact.
        TrtcSimulator::instance()->clearCalls();

        m_engine = new TxSdkWrapper;
        m_engine->Initialize(request.constData());
        QCOMPARE(TrtcSimulator::instance()->calls("setLogDirPath").size(), logging ? 1 : 0);
        QCOMPARE(TrtcSimulator::instance()->calls("setLogLevel").size(), logging ? 1 : 0);
        if (logging) {
            QCOMPARE(lastCall("setLogDirPath").value("path").toString(), dir.path());
            QCOMPARE(lastCall("setLogLevel").value("level").toInt(), 1);
        }
        // The library's own log runs only with a folder, and then lets errors only
        // (threshold 4 when "tmLogLevel" is absent) through.
        m_engine->EnterRoom("{}");
        LogManager::instance().Write(LogError, "an error", false, false);
        // The entries are read now but judged only after the engine, the log and the current
        // directory have been put back, because a failing check returns from the test at once.
        const auto records = readLog(dir.path());
        delete m_engine;
        m_engine = nullptr;
        LogManager::instance().ResetForTesting();
        QDir::setCurrent(previous);
        if (logging) {
            // Two conditions together: each entry must be an error, which proves that the "Info"
            // entry of EnterRoom was held back, and the message written above must be among them,
            // which proves that the log was running.
            bool written = false;
            for (const auto &r : records) {
                QCOMPARE(r.level, QStringLiteral("Error"));
                written = written || r.text == QStringLiteral("Error: an error");
            }
            QVERIFY(written);
        } else {
            QVERIFY(records.isEmpty());
        }
    }

    // `expected` lists arguments that must match and says nothing about others; `absent` lists
    // keys that must not be recorded. A text the request leaves out is therefore expected to be
    // missing, not empty.
    void enterRoom_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QStringList>("absent");

        // Without a roomId the room number is 4294967295, the largest 32-bit unsigned value. It
        // also stays in place when a group name identifies the room, as the next rows show.
        const QVariantMap defaults{{"sdkAppId", 0u}, {"roomId", 4294967295u}, {"role", 21}, {"scene", 1}};
        const QStringList allTexts{"userId", "userSig", "strRoomId", "streamId", "userDefineRecordId",
                                   "privateMapKey", "businessInfo"};
        QTest::newRow("empty request: defaults") << QByteArray("{}") << 0 << defaults << allTexts;
        QTest::newRow("null request counts as {}") << QByteArray() << 0 << defaults << allTexts;
        // A failed parse changes the answer but not the call: the result is -1, and the room is
        // still entered with the defaults.
        QTest::newRow("not JSON still enters with defaults") << QByteArray("{\"roomId\":") << -1 << defaults << allTexts;
        QTest::newRow("array: no keys, no error") << QByteArray("[1,2]") << 0 << defaults << allTexts;

        // The plain group name "g1" is passed on wrapped in an object, {"strGroupId":"g1"}, while
        // the room number keeps its default.
        QVariantMap group = defaults;
        group.insert("businessInfo", R"({"strGroupId":"g1"})");
        QTest::newRow("group identity without roomId") << QByteArray(R"({"businessInfo":"g1"})") << 0 << group
                                                        << QStringList{"userId", "strRoomId"};
        // A given roomId decides alone: 12345 is passed on and the group name in the same request
        // is left out of the call.
        QVariantMap room = defaults;
        room.insert("roomId", 12345u);
        QTest::newRow("roomId wins over businessInfo")
            << QByteArray(R"({"roomId":12345,"businessInfo":"g1"})") << 0 << room << QStringList{"businessInfo"};

        QVariantMap wrapper{{"sdkAppId", 1400000001u}, {"roomId", 4294967295u}, {"role", 21}, {"scene", 1},
                            {"userId", "s1"}, {"userSig", "SIG"}, {"businessInfo", "{\"strGroupId\":\"@TGS#grp\"}"}};
        QTest::newRow("the real-time wrapper's request")
            << QByteArray("{\"sdkAppId\":1400000001,\"userId\":\"s1\",\"role\":21,\"userSig\":\"SIG\",\"businessInfo\":\"@TGS#grp\"}")
            << 0 << wrapper << QStringList{"privateMapKey", "streamId"};

        // Each value differs from its default where there is one, so a key that is not read shows
        // up. The request's "appScene" is recorded as "scene", here 0 instead of 1.
        QVariantMap all{{"sdkAppId", 7u}, {"roomId", 9u}, {"role", 20}, {"scene", 0}, {"userId", "u"},
                        {"userSig", "s"}, {"streamId", "st"}, {"userDefineRecordId", "rec"}, {"privateMapKey", "pmk"}};
        QTest::newRow("every key")
            << QByteArray(R"({"sdkAppId":7,"roomId":9,"role":20,"streamId":"st","userId":"u","userSig":"s",)"
                          R"("userDefineRecordId":"rec","privateMapKey":"pmk","appScene":0})")
            << 0 << all << QStringList{"businessInfo"};

        // Traced: sdkAppId 5 is read, then the text "12" fails as a roomId and reading ends. The
        // room number stays 4294967295, role stays 21 although 20 was asked for, businessInfo is
        // not set, and the result is -1.
        QVariantMap partial = defaults;
        partial.insert("sdkAppId", 5u);
        QTest::newRow("wrong type stops reading, still enters")
            << QByteArray(R"({"sdkAppId":5,"roomId":"12","businessInfo":"g1","role":20})") << -1 << partial
            << QStringList{"businessInfo"};
        // Numbers are converted leniently: 12.9 becomes 12 and true becomes 1, both with result 0.
        // A text in place of a number is an error, as the row above shows.
        QVariantMap truncated = defaults;
        truncated.insert("roomId", 12u);
        truncated.insert("role", 1);
        QTest::newRow("fractions cut, true counts as 1") << QByteArray(R"({"roomId":12.9,"role":true})") << 0
                                                         << truncated << QStringList{"businessInfo"};
        QTest::newRow("a number where a text is expected")
            << QByteArray(R"({"userId":1001})") << -1 << defaults << QStringList{"userId"};
    }
    void enterRoom()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QVariantMap, expected);
        QFETCH(QStringList, absent);
        TrtcSimulator::instance()->clearCalls();

        // A null QByteArray still hands out a pointer to an empty string, so the null request has
        // to be turned into nullptr by hand.
        QCOMPARE(m_engine->EnterRoom(request.isNull() ? nullptr : request.constData()), result);
        const auto calls = TrtcSimulator::instance()->calls("enterRoom");
        // Checked for the rows with result -1 as well: a faulty request enters the room exactly
        // once, too.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().cloud, QStringLiteral("main"));
        const QVariantMap args = calls.first().args;
        // A key missing from the recorded arguments yields an invalid variant, which does not
        // equal the expected value, so missing arguments fail here as wrong ones do.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(args.value(it.key()), it.value());
        for (const QString &key : absent)
            QVERIFY2(!args.contains(key), qPrintable(key));
        QVERIFY(TrtcSimulator::instance()->calls("enableSmallVideoStream").isEmpty());
    }

    void enterRoomPushesTheSmallStreamFirst()
    {
        TrtcSimulator::instance()->clearCalls();
        QCOMPARE(m_engine->EnterRoom(R"({"pushSmallVideo":true,"roomId":3})"), 0);
        // The full list is compared because the order is the point: the small stream has to be set
        // up before the room is entered.
        QCOMPARE(methods(), (QStringList{"enableSmallVideoStream", "enterRoom"}));
        const QVariantMap small = lastCall("enableSmallVideoStream");
        QCOMPARE(small.value("enable").toBool(), true);
        QCOMPARE(small.value("videoResolution").toInt(), 56);
        QCOMPARE(small.value("resMode").toInt(), 0);
        QCOMPARE(small.value("videoFps").toUInt(), 15u);
        QCOMPARE(small.value("videoBitrate").toUInt(), 100u);
        QCOMPARE(small.value("minVideoBitrate").toUInt(), 0u);
        QCOMPARE(small.value("enableAdjustRes").toBool(), false);

        // An explicit false behaves like a missing key: the small stream call is left out
        // entirely, not made with enable=false.
        TrtcSimulator::instance()->clearCalls();
        m_engine->EnterRoom(R"({"pushSmallVideo":false})");
        QCOMPARE(methods(), QStringList{"enterRoom"});
    }

    void enterRoomLogNeverShowsSecrets_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain")
            << QByteArray(R"({"userId":"s1","userSig":"SECRET-SIG","privateMapKey":"SECRET-PMK","roomId":5})")
            << QStringLiteral(R"( ret: 0 params: {"userId":"s1","userSig":"***","privateMapKey":"***","roomId":5})");
        QTest::newRow("spaces and escapes")
            << QByteArray("{\"userSig\" : \"SECRET-\\\"SIG\\\"\", \"roomId\":5}")
            << QStringLiteral(R"( ret: 0 params: {"userSig" : "***", "roomId":5})");
        QTest::newRow("not JSON, cut short") << QByteArray("{\"userSig\":\"SECRET-SIG")
                                               << QStringLiteral(R"( ret: -1 params: {"userSig":"***")");
        QTest::newRow("key written with escapes")
            << QByteArray(R"({"user\u0053ig":"SECRET-SIG","roomId":5})")
            << QStringLiteral(R"( ret: 0 params: {"roomId":5,"userSig":"***"})");
    }
    void enterRoomLogNeverShowsSecrets()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, logged);
        m_engine->EnterRoom(request.constData());
        const auto records = readLog(m_logDir.path(), "TxSdkWrapper::EnterRoom");
        QVERIFY(!records.isEmpty());
        QCOMPARE(records.last().level, QStringLiteral("Info"));
        QCOMPARE(records.last().text, logged);
        // Reads the raw bytes of each log file, not just the EnterRoom entry, so a secret that
        // slipped into some other entry is caught as well.
        for (const QString &path : logFiles(m_logDir.path())) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(!file.readAll().contains("SECRET"));
        }
    }

    // A positive outcome is the time entry took in milliseconds, a negative one an error. Both
    // reach the receiver as "result" in the same event.
    void entryOutcomeArrivesOnTheEngineThread_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::newRow("entered after 120 ms") << 120;
        QTest::newRow("refused") << -3301;
    }
    void entryOutcomeArrivesOnTheEngineThread()
    {
        QFETCH(int, outcome);
        TrtcSimulator::instance()->setEnterRoomResult(outcome);
        m_engine->SetAvCallback(&m_receiver);
        // The spy must exist before EnterRoom is called; the answer comes from another thread and
        // could otherwise be signalled before anyone listens.
        QSignalSpy delivered(TrtcSimulator::instance(), &TrtcSimulator::callbackDelivered);
        QCOMPARE(m_engine->EnterRoom(R"({"roomId":1})"), 0);
        QVERIFY(waitDelivered(delivered, "onEnterRoom"));
        const auto events = m_receiver.events("EnterRoom");
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().text, QByteArray(R"({"result":)" + QByteArray::number(outcome) + R"(,"sdkType":1})"));
        // The receiver is called directly on the room client's callback thread, not passed on to
        // the test's thread. Real receivers must expect the same and guard their own data.
        QVERIFY(events.first().thread == TrtcSimulator::instance()->sharedCloud()->callbackThreadId());
        QVERIFY(events.first().thread != std::this_thread::get_id());
    }

    void exitRoom()
    {
        m_engine->SetAvCallback(&m_receiver);
        QSignalSpy delivered(TrtcSimulator::instance(), &TrtcSimulator::callbackDelivered);
        QCOMPARE(m_engine->ExitRoom(nullptr), 0);
        QCOMPARE(TrtcSimulator::instance()->calls("exitRoom").size(), 1);
        QVERIFY(waitDelivered(delivered, "onExitRoom"));
        QCOMPARE(m_receiver.events("ExitRoom").first().text, QByteArray(R"({"reason":0,"sdkType":1})"));
        // The argument is logged but not interpreted: text that is not JSON still answers 0. In
        // the log, a null argument appears as a single space after " params: ".
        QCOMPARE(m_engine->ExitRoom("not read"), 0);
        const auto records = readLog(m_logDir.path(), "TxSdkWrapper::ExitRoom");
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).text, QStringLiteral(" params:  "));
        QCOMPARE(records.at(1).text, QStringLiteral(" params: not read"));
    }

    void setAvCallbackIsLogged()
    {
        m_engine->SetAvCallback(&m_receiver);
        const auto records = readLog(m_logDir.path(), "TxSdkWrapper::SetAvCallback");
        QVERIFY(!records.isEmpty());
        // Builds the addresses the way the log entry writes them: "0x", then lower-case
        // hexadecimal digits without padding.
        const QString proxy = QString::asprintf("0x%" PRIxPTR, reinterpret_cast<uintptr_t>(m_engine->callbackProxy()));
        const QString receiver = QString::asprintf("0x%" PRIxPTR, reinterpret_cast<uintptr_t>(&m_receiver));
        QCOMPARE(records.last().text, QStringLiteral(" m_pTxCallbackProxy: ") + proxy + " callback: " + receiver);
        QVERIFY(m_engine->callbackProxy()->avCallback() == &m_receiver);
    }

    void theEngineOwnsTheSharedCloud()
    {
        QVERIFY(TrtcSimulator::instance()->sharedCloud());
        QCOMPARE(TrtcSimulator::instance()->sharedCloud()->registeredCallbackCount(), 1);
        // The counter is a running total, so it is noted before the engine is replaced. One more
        // afterwards means that the new engine made its own cloud instead of finding the old one.
        const int created = TrtcSimulator::instance()->sharedCloudsCreated();
        delete m_engine;
        m_engine = nullptr;
        QVERIFY(!TrtcSimulator::instance()->sharedCloud());
        m_engine = new TxSdkWrapper;
        QCOMPARE(TrtcSimulator::instance()->sharedCloudsCreated(), created + 1);
        m_engine->SetIntParam(42);
        QCOMPARE(m_engine->intParam(), 42);
    }

    void retryRunsWhileItsEngineLives()
    {
        m_engine->SetAvCallback(&m_receiver);
        // ExitRoom stands in for the publishing start: its call is easy to see.
        m_engine->FileRetry("StartPublishing", "{}", &TmAvBase::ExitRoom);
        QVERIFY(RetryRegistry::instance().Contains("StartPublishing"));
        // Cleared after filing, so the single exitRoom call awaited below can come only from the
        // retry. It runs later on the worker, which is why the check polls.
        TrtcSimulator::instance()->clearCalls();
        failPublishingStart();
        QTRY_COMPARE_WITH_TIMEOUT(TrtcSimulator::instance()->calls("exitRoom").size(), 1, 10000);
        RetryRegistry::instance().Remove("StartPublishing");
    }

    void retryNeverRunsAfterItsEngineIsGone()
    {
        m_engine->SetAvCallback(&m_receiver);
        m_engine->FileRetry("StartPublishing", "{}", &TmAvBase::ExitRoom);
        failPublishingStart();
        // Exactly one pending task shows that the retry was queued and has not run yet. Without
        // this, finding no exitRoom call at the end would prove nothing.
        QCOMPARE(AsyncInvoke::instance()->PendingCount(), size_t(1));

        // Replaced before the retry is due (as Initialize with "reset" does).
        delete m_engine;
        QVERIFY(!RetryRegistry::instance().Contains("StartPublishing"));
        m_engine = new TxSdkWrapper;
        TrtcSimulator::instance()->clearCalls();
        // An absent call can be checked only once the worker has passed the moment when the old
        // retry was due; looking sooner would succeed even if the retry were still to come.
        QVERIFY(drainWorker());
        QVERIFY(TrtcSimulator::instance()->calls("exitRoom").isEmpty());
    }

private:
    // Plays a refused publishing start through the simulated cloud and waits until the callback
    // has been delivered, so the retry has been triggered when this returns. A failed QVERIFY
    // leaves only this helper; the calling test carries on, though marked as failed.
    void failPublishingStart()
    {
        QSignalSpy delivered(TrtcSimulator::instance(), &TrtcSimulator::callbackDelivered);
        TrtcSimulator::instance()->sharedCloud()->deliver(
            "onStartPublishing", [](trtc::ITRTCCloudCallback *c) { c->onStartPublishing(-1, "refused"); });
        QVERIFY(waitDelivered(delivered, "onStartPublishing"));
    }

    QTemporaryDir m_logDir;
    TxSdkWrapper *m_engine = nullptr;
    // The engine is handed this object's address, so it has to outlive the engine; as a member it
    // does, because cleanup deletes the engine after each test.
    RecordingAvCallback m_receiver;
};

// No test here shows a window, so the variant without a GUI application is enough. The event loop
// it provides is still needed for the spies and the polling checks.
QTEST_GUILESS_MAIN(TestTxSdkWrapper)
#include "tst_mediabridge_txsdkwrapper.moc"
