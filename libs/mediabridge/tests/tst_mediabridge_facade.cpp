// The facade's rules: answers without an engine, the choice of engine by "sdkType",
// an existing engine kept without "reset", the calling convention, receivers passed
// on only by Initialize, and nothing thrown across the boundary.

#include "asyncinvoke.h"
#include "agorasimulator.h"
#include "mbtestsupport.h"
#include "mediabridge.h"
#include "trtcsimulator.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using trtc::sim::TrtcSimulator;
using agora::sim::AgoraSimulator;

namespace {

// None also covers the case where both simulated engines exist at once.
enum class Engine { None, Trtc, Agora };

// Asks the simulators rather than the facade, so the tests see which engine was really created.
// Trtc or Agora is returned only when the other one is absent, so a match after a reset also
// proves that the old engine is gone.
Engine currentEngine()
{
    const bool trtc = TrtcSimulator::instance()->sharedCloud() != nullptr;
    const bool agora = AgoraSimulator::instance()->engine() != nullptr;
    if (trtc && !agora)
        return Engine::Trtc;
    if (agora && !trtc)
        return Engine::Agora;
    return Engine::None;
}

} // namespace

// Lets QVariant hold an Engine, which addColumn and QFETCH need for the "engine" column. The macro
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Engine)

class TestFacade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before each test function and again before each data row.
    void init()
    {
        // Events still queued from the previous test are delivered before the simulators and
        // receivers are emptied, so they cannot show up in the next test's counts.
        QCoreApplication::sendPostedEvents();
        TrtcSimulator::instance()->reset();
        AgoraSimulator::instance()->reset();
        m_first.clear();
        m_second.clear();
    }

    // Runs even when a failed QCOMPARE has left the test early, so an engine or receiver does not
    // carry over into the next row.
    void cleanup() { Mediabridge::GetInstance()->Uninitialize(nullptr); }

    void cleanupTestCase() { Mediabridge::DestroyInstance(); }

    void withoutEngine_data()
    {
        QTest::addColumn<int>("index");
        const auto &calls = noEngineCalls();
        // A row stores only the index, since a plain int needs no metatype for the std::function
        // check. The test looks the check up in the same static list.
        for (int i = 0; i < calls.size(); ++i)
            QTest::newRow(calls.at(i).first) << i;
    }
    void withoutEngine()
    {
        QFETCH(int, index);
        QVERIFY(noEngineCalls().at(index).second(*Mediabridge::GetInstance()));
        // A call that fails for lack of an engine must not create one as a side effect either.
        QCOMPARE(currentEngine(), Engine::None);
    }

    void initialize_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<Engine>("engine");
        // A default QByteArray is null, which the test turns into a nullptr argument, whereas the
        // "{}" row passes a real string.
        QTest::newRow("null request counts as {}: TRTC") << QByteArray() << 0 << Engine::Trtc;
        QTest::newRow("empty object: TRTC") << QByteArray("{}") << 0 << Engine::Trtc;
        QTest::newRow("sdkType 1") << QByteArray(R"({"sdkType":1,"logPath":""})") << 0 << Engine::Trtc;
        QTest::newRow("sdkType 2") << QByteArray(R"({"sdkType":2,"appId":"a1"})") << 0 << Engine::Agora;
        QTest::newRow("sdkType 3") << QByteArray(R"({"sdkType":3})") << -1 << Engine::None;
        QTest::newRow("not JSON") << QByteArray("sdkType=1") << -1 << Engine::None;
        QTest::newRow("sdkType of the wrong type") << QByteArray(R"({"sdkType":"1"})") << -1 << Engine::None;
        QTest::newRow("reset of the wrong type") << QByteArray(R"({"reset":1})") << -1 << Engine::None;
        // An array is valid JSON but has no keys, so the 2 inside it does not select Agora and the
        // default engine is created.
        QTest::newRow("not an object: defaults") << QByteArray("[2]") << 0 << Engine::Trtc;
    }
    void initialize()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(Engine, engine);
        auto *bridge = Mediabridge::GetInstance();
        QCOMPARE(bridge->Initialize(request.isNull() ? nullptr : request.constData()), result);
        QCOMPARE(currentEngine(), engine);
        // EnterRoom serves as a probe of the facade's own state: it gives 0 when Initialize left
        // an engine and -1 when it did not.
        QCOMPARE(bridge->EnterRoom("{}"), engine == Engine::None ? -1 : 0);
    }

    void existingEngineIsKeptWithoutReset()
    {
        auto *bridge = Mediabridge::GetInstance();
        // Engines are counted as a difference from this starting value, so the test does not rely
        // on the counter beginning at zero.
        const int agoraEngines = AgoraSimulator::instance()->enginesCreated();
        QCOMPARE(bridge->Initialize(R"({"sdkType":2})"), 0);
        // Asking for type 1 while Agora exists still returns 0, but Agora stays and the counter
        // has risen by one, not two.
        QCOMPARE(bridge->Initialize(R"({"sdkType":1})"), 0);
        QCOMPARE(currentEngine(), Engine::Agora);
        QCOMPARE(AgoraSimulator::instance()->enginesCreated(), agoraEngines + 1);

        QCOMPARE(bridge->Initialize(R"({"sdkType":1,"reset":true})"), 0);
        QCOMPARE(currentEngine(), Engine::Trtc);
        // Taken after the TRTC engine exists, so a further Initialize of the same type must leave
        // the count unchanged.
        const int clouds = TrtcSimulator::instance()->sharedCloudsCreated();
        QCOMPARE(bridge->Initialize(R"({"sdkType":1})"), 0);
        QCOMPARE(TrtcSimulator::instance()->sharedCloudsCreated(), clouds);

        // A reset to an unknown engine leaves none.
        QCOMPARE(bridge->Initialize(R"({"sdkType":3,"reset":true})"), -1);
        // The old engine is given up even though the new type is refused, so a failed reset does
        // not fall back to the TRTC engine that was running.
        QCOMPARE(currentEngine(), Engine::None);
        QCOMPARE(bridge->EnterRoom("{}"), -1);
    }

    void receiversReachTheEngineOnlyThroughInitialize()
    {
        auto *bridge = Mediabridge::GetInstance();
        bridge->SetAvCallback(&m_first);
        QCOMPARE(bridge->Initialize(nullptr), 0);
        // Set after Initialize, so the running engine goes on reporting to m_first: user 1001
        // arrives there and m_second stays at 0.
        bridge->SetAvCallback(&m_second);
        remoteUserEnters("1001");
        QCOMPARE(m_first.events("RemoteUserEnterRoom").size(), 1);
        QCOMPARE(m_second.count(), 0);

        // The reset builds a new engine, which receives the receiver set last. User 1002 therefore
        // reaches m_second, while m_first keeps its single event.
        QCOMPARE(bridge->Initialize(R"({"reset":true})"), 0);
        remoteUserEnters("1002");
        QCOMPARE(m_second.events("RemoteUserEnterRoom").size(), 1);
        QCOMPARE(m_second.events("RemoteUserEnterRoom").first().text, QByteArray(R"({"sdkType":1,"userId":"1002"})"));
        QCOMPARE(m_first.events("RemoteUserEnterRoom").size(), 1);
    }

    void roomThroughTheFacade()
    {
        auto *bridge = Mediabridge::GetInstance();
        bridge->SetAvCallback(&m_first);
        QCOMPARE(bridge->Initialize(R"({"sdkType":1})"), 0);
        // The spy must exist before EnterRoom, or a callback delivered early would be missed and
        // the wait would fail.
        QSignalSpy delivered(TrtcSimulator::instance(), &TrtcSimulator::callbackDelivered);
        QCOMPARE(bridge->EnterRoom(R"({"sdkAppId":1400000001,"userId":"s1","role":21,"userSig":"x","businessInfo":"g1"})"), 0);
        QVERIFY(waitDelivered(delivered, "onEnterRoom"));
        // The text is compared byte for byte, so the order of the keys and the added sdkType are
        // part of what is checked.
        QCOMPARE(m_first.events("EnterRoom").first().text, QByteArray(R"({"result":120,"sdkType":1})"));

        // Leaving drops the pending publishing retries.
        mediabridge::AsyncInvoke::instance()->Post([] {}, 10000, 1, false);
        QCOMPARE(bridge->ExitRoom(nullptr), 0);
        // Read straight after ExitRoom with no wait between, so the tasks must be gone by the time
        // that call returns.
        QCOMPARE(mediabridge::AsyncInvoke::instance()->PendingCount(), size_t(0));
        QVERIFY(waitDelivered(delivered, "onExitRoom"));
    }

    void uninitializeDropsTheEngineAndTheWorker()
    {
        auto *bridge = Mediabridge::GetInstance();
        bridge->SetAvCallback(&m_first);
        QCOMPARE(bridge->Initialize(nullptr), 0);
        // Keeps hold of the old worker, so that its pending count can be read after Uninitialize
        // and it can be compared with what instance() returns then.
        auto worker = mediabridge::AsyncInvoke::instance();
        worker->Post([] {}, 10000, -1, false);
        QCOMPARE(bridge->Uninitialize("ignored"), 0);
        QCOMPARE(currentEngine(), Engine::None);
        QCOMPARE(worker->PendingCount(), size_t(0));
        QVERIFY(mediabridge::AsyncInvoke::instance() != worker);
        // The receiver was dropped too: a new engine has none until set again.
        QCOMPARE(bridge->Initialize(nullptr), 0);
        remoteUserEnters("1003");
        // remoteUserEnters has already waited for the delivery, so zero means that the event was
        // not passed on, not that it is still under way.
        QCOMPARE(m_first.count(), 0);
    }

    void companionChannelAbsent()
    {
        auto *bridge = Mediabridge::GetInstance();
        QCOMPARE(bridge->StartApplication("{}"), false);
        QCOMPARE(bridge->SendAppIpcMsg("{}"), -1);
        // The answers must be the same with an engine present, and a null request must be accepted
        // in both calls.
        QCOMPARE(bridge->Initialize(nullptr), 0);
        QCOMPARE(bridge->StartApplication(nullptr), false);
        QCOMPARE(bridge->SendAppIpcMsg(nullptr), -1);
    }

    void aThrowingReceiverDoesNotStopTheEngine()
    {
        auto *bridge = Mediabridge::GetInstance();
        bridge->SetAvCallback(&m_first);
        QCOMPARE(bridge->Initialize(nullptr), 0);
        // Throws for this one event only, so other callbacks still pass through the receiver
        // normally.
        m_first.onDeliver = [](const QString &name, const char *) {
            if (name == QLatin1String("RemoteUserEnterRoom"))
                throw std::runtime_error("receiver bug");
        };
        remoteUserEnters("1004");
        m_first.onDeliver = nullptr;
        remoteUserEnters("1005");
        // Just the event for 1005 is expected: the delivery for 1004 ended in the exception and is
        // not counted as recorded.
        QCOMPARE(m_first.events("RemoteUserEnterRoom").size(), 1);
        QCOMPARE(m_first.events("RemoteUserEnterRoom").first().text, QByteArray(R"({"sdkType":1,"userId":"1005"})"));
    }

    void oneInstanceForAllThreads()
    {
        // Without an existing instance the threads compete to create it; otherwise they would
        // merely read a finished one.
        Mediabridge::DestroyInstance();
        std::atomic<bool> go{false};
        Mediabridge *seen[8] = {};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            // The index is captured by value because the loop goes on changing i. Each thread
            // writes its own slot, and the slots are read only after join, so the array needs no
            // lock.
            threads.emplace_back([&, i] {
                // Holds the threads until all eight have been started, which makes their first
                // calls overlap as far as possible.
                while (!go.load()) {
                }
                seen[i] = Mediabridge::GetInstance();
            });
        }
        go = true;
        for (auto &t : threads)
            t.join();
        for (auto *instance : seen)
            QCOMPARE(instance, Mediabridge::GetInstance());
    }

private:
    // Needs a live TRTC engine, since sharedCloud() is used unchecked; call it only after an
    // Initialize that chose TRTC. A failing QVERIFY here marks the test as failed but returns only
    // from this helper, so the caller runs on.
    void remoteUserEnters(const QString &userId)
    {
        QSignalSpy delivered(TrtcSimulator::instance(), &TrtcSimulator::callbackDelivered);
        TrtcSimulator::instance()->sharedCloud()->remoteUserEnterRoom(userId);
        QVERIFY(waitDelivered(delivered, "onRemoteUserEnterRoom"));
    }

    using Check = std::function<bool(Mediabridge &)>;
    // Pairs a row name with a check that returns true when the facade gives its no-engine answer.
    // To cover another method, add an entry here; the data rows follow the size of the list.
    static const QList<QPair<const char *, Check>> &noEngineCalls()
    {
        // Static, so the lambda can use it without a capture.
        static char buffer[8] = "keep";
        static const QList<QPair<const char *, Check>> calls = {
            {"EnterRoom", [](Mediabridge &m) { return m.EnterRoom("{}") == -1; }},
            {"ExitRoom", [](Mediabridge &m) { return m.ExitRoom(nullptr) == -1; }},
            {"StartLocalPreview", [](Mediabridge &m) { return m.StartLocalPreview("{}") == -1; }},
            {"StopLocalPreview", [](Mediabridge &m) { return m.StopLocalPreview(nullptr) == -1; }},
            {"StartRemoteView", [](Mediabridge &m) { return m.StartRemoteView("{}") == -1; }},
            {"GetAudioPlayoutVolume", [](Mediabridge &m) { return m.GetAudioPlayoutVolume("{}") == -1; }},
            {"SwitchRole", [](Mediabridge &m) { return m.SwitchRole(R"({"role":20})") == -1; }},
            {"HasSubChannel", [](Mediabridge &m) { return m.HasSubChannel() == false; }},
            {"SendSEIMsg", [](Mediabridge &m) { return m.SendSEIMsg(R"({"msg":"x"})") == false; }},
            {"SendCustomCmdMsg", [](Mediabridge &m) { return m.SendCustomCmdMsg("{}") == false; }},
            {"GetDevicesList leaves the buffer",
             [](Mediabridge &m) {
                 int length = 8;
                 // All three must hold: the call fails, the length is still 8 and the text is
                 // still "keep", so neither output is touched.
                 return m.GetDevicesList(buffer, &length) == -1 && length == 8 && QByteArray(buffer) == "keep";
             }},
            {"SetCurrentMicDevice", [](Mediabridge &m) { return m.SetCurrentMicDevice("mic-0") == -1; }},
            {"GetCurrentMicDeviceVolume", [](Mediabridge &m) { return m.GetCurrentMicDeviceVolume() == -1; }},
            {"SetCurrentSpeakerVolume", [](Mediabridge &m) { return m.SetCurrentSpeakerVolume(50) == -1; }},
            {"GetCurrentSpeakerDeviceMute", [](Mediabridge &m) { return m.GetCurrentSpeakerDeviceMute() == false; }},
            {"StopSpeedTest", [](Mediabridge &m) { return m.StopSpeedTest() == -1; }},
            {"SetMixTranscodingConfig", [](Mediabridge &m) { return m.SetMixTranscodingConfig("{}") == -1; }},
            {"ShowDebugView does nothing",
             [](Mediabridge &m) {
                 // There is no result to compare, so the check passes once the call returns
                 // without an exception.
                 m.ShowDebugView(1);
                 return true;
             }},
            {"SetRenderLocalVideoCallback does nothing",
             [](Mediabridge &m) {
                 m.SetRenderLocalVideoCallback(nullptr);
                 return true;
             }},
            {"SwitchBigSmallStream", [](Mediabridge &m) { return m.SwitchBigSmallStream("{}") == -1; }},
        };
        return calls;
    }

    RecordingAvCallback m_first;
    RecordingAvCallback m_second;
};

QTEST_GUILESS_MAIN(TestFacade)
#include "tst_mediabridge_facade.moc"
