// The Agora variant: engine creation and release, the calls of its working
// operations as the simulated engine records them, the constant answers, and its
// event texts.

#include "agorasdkwrapper.h"
#include "agorasimulator.h"
#include "mbtestsupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mediabridge;
using agora::sim::AgoraSimulator;

namespace {

// Lists the recorded calls in the order the engine got them, so comparing the result with a list
// checks both which calls were made and their order. It covers everything since the last
// clearCalls() or reset(), whichever wrapper made the call.
QStringList methods()
{
    QStringList names;
    for (const auto &call : AgoraSimulator::instance()->calls())
        names << call.method;
    return names;
}

// Gives the arguments of the latest call of `method`. A call that never came yields an empty map,
// whose values read as 0, false or empty text, so a check against such a value does not by itself
// prove that the call was made.
QVariantMap lastCall(const QString &method)
{
    const auto calls = AgoraSimulator::instance()->calls(method);
    return calls.isEmpty() ? QVariantMap() : calls.last().args;
}

} // namespace

// Each test works on the wrapper that init() made and looks at two records: the simulator's call
// list shows what went down to the engine, and m_receiver shows what came back up as event text.
// The simulator is one shared instance, so its state has to be reset between tests.
class TestAgora : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and before every data row, so each row has a
    // new wrapper and engine.
    void init()
    {
        // Events an earlier test left queued for this thread are handed out now, before the reset,
        // and cannot turn up in the middle of the next test.
        QCoreApplication::sendPostedEvents();
        AgoraSimulator::instance()->reset();
        // The receiver is a member and lives through all tests, so texts of the previous one have
        // to be dropped here.
        m_receiver.clear();
        m_engine = new AgoraSdkWrapper(R"({"appId":"app-1"})");
        m_engine->Initialize(nullptr);
        // Creating the wrapper already records calls such as "initialize". They are dropped so
        // that methods() starts empty and a test sees its own calls only.
        AgoraSimulator::instance()->clearCalls();
    }

    // Runs after failed tests too. Deleting a null pointer does nothing, so a test may delete the
    // wrapper itself as long as it then sets m_engine to null or to a new wrapper.
    void cleanup()
    {
        delete m_engine;
        m_engine = nullptr;
    }

    void constructionInitialisesTheEngine_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("appId");
        QTest::newRow("appId") << QByteArray(R"({"appId":"abc"})") << "abc";
        // QByteArray() is null, unlike an empty QByteArray(""); the test turns it into a null
        // pointer for the constructor.
        QTest::newRow("null request") << QByteArray() << "";
        QTest::newRow("bad request: engine all the same") << QByteArray("{appId") << "";
        // A number is not converted to text: the appId stays empty, the same result as for a
        // request that cannot be parsed.
        QTest::newRow("wrong type") << QByteArray(R"({"appId":5})") << "";
    }
    void constructionInitialisesTheEngine()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, appId);
        // The wrapper from init() has to go first: only then can engine() be null, and the engine
        // seen later can only come from the construction below.
        delete m_engine;
        QVERIFY(!AgoraSimulator::instance()->engine());
        QCOMPARE(lastCall("release").value("sync").toBool(), false);
        // The counter already includes the engine that init() made, so the test compares the
        // difference and not an absolute number.
        const int created = AgoraSimulator::instance()->enginesCreated();
        m_engine = new AgoraSdkWrapper(request.isNull() ? nullptr : request.constData());
        QCOMPARE(AgoraSimulator::instance()->enginesCreated(), created + 1);
        QVERIFY(AgoraSimulator::instance()->engine());
        QCOMPARE(AgoraSimulator::instance()->engine()->appId(), appId);
        QCOMPARE(lastCall("initialize").value("eventHandler").toBool(), true);
    }

    void enterRoom()
    {
        m_engine->SetAvCallback(&m_receiver);
        // The spy has to exist before EnterRoom: the answer comes from another thread, and an
        // announcement made before the spy is connected would be missed.
        QSignalSpy delivered(AgoraSimulator::instance(), &AgoraSimulator::callbackDelivered);
        QCOMPARE(m_engine->EnterRoom(R"({"userId":1001,"channelId":"c1"})"), 0);
        const QVariantMap join = lastCall("joinChannel");
        QCOMPARE(join.value("token").toString(), QString(""));
        QCOMPARE(join.value("channelId").toString(), QStringLiteral("c1"));
        QCOMPARE(join.value("info").toString(), QString(""));
        QCOMPARE(join.value("uid").toUInt(), 1001u);
        // The return value 0 comes before the join is confirmed. The success event follows on the
        // engine's thread, so the receiver is read only after this wait.
        QVERIFY(waitDelivered(delivered, "onJoinChannelSuccess"));
        const auto events = m_receiver.events("EnterRoom");
        QCOMPARE(events.size(), 1);
        // The whole text is compared, so the alphabetical key order and the lack of spaces count
        // as much as the values. reJoin is 0 for a first join; eventTexts() shows the same event
        // with 1 after a rejoin.
        QCOMPARE(events.first().text, QByteArray(R"({"elapsed":42,"reJoin":0,"result":1,"sdkType":2,"userId":1001})"));
        // The receiver is called directly on the engine's callback thread and not handed over to
        // the thread that called EnterRoom. A receiver therefore has to guard its own data, as
        // RecordingAvCallback does with its mutex.
        QVERIFY(events.first().thread == AgoraSimulator::instance()->engine()->callbackThreadId());
        QVERIFY(events.first().thread != std::this_thread::get_id());
    }

    // The rows cover both ways a request can fail: text that is not JSON, and JSON whose field has
    // the wrong type.
    void badRequestsCallNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("enter, not JSON") << "EnterRoom" << QByteArray("{");
        // Digits inside quotes are still text: "1001" is refused and not converted to the number
        // 1001.
        QTest::newRow("enter, userId text") << "EnterRoom" << QByteArray(R"({"userId":"1001"})");
        QTest::newRow("local preview") << "StartLocalPreview" << QByteArray(R"({"renderWnd":"x"})");
        QTest::newRow("remote view") << "StartRemoteView" << QByteArray("nope");
        // A userId that is present but null is refused like any other wrong type.
        QTest::newRow("stop remote view") << "StopRemoteView" << QByteArray(R"({"userId":null})");
    }
    void badRequestsCallNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, request);
        // Starts at the success value, so if the lambda below did not run, the check for -1 would
        // fail.
        int result = 0;
        // The test object lives in the current thread, so the lambda is called directly and has
        // finished when invokeMethod returns. That makes capturing `result` and `request` by
        // reference sound.
        QVERIFY(QMetaObject::invokeMethod(this, [&] {
            if (operation == "EnterRoom")
                result = m_engine->EnterRoom(request.constData());
            else if (operation == "StartLocalPreview")
                result = m_engine->StartLocalPreview(request.constData());
            else if (operation == "StartRemoteView")
                result = m_engine->StartRemoteView(request.constData());
            else
                result = m_engine->StopRemoteView(request.constData());
        }));
        QCOMPARE(result, -1);
        // init() cleared the list, so an empty one shows that the request was refused before the
        // engine was touched at all.
        QVERIFY(AgoraSimulator::instance()->calls().isEmpty());
    }

    void videoWindows_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<qlonglong>("view");
        // Window 0 is a valid request, not an error: the canvas is still set up, with view 0, but
        // video is not enabled.
        QTest::newRow("local preview without window") << "local" << QByteArray(R"({"renderWnd":0,"userId":5})")
                                                      << QStringList{"setupLocalVideo"} << 0LL;
        // With a real window, enableVideo has to come before setupLocalVideo; the expected list
        // fixes that order.
        QTest::newRow("local preview in a window") << "local" << QByteArray(R"({"renderWnd":1234,"userId":5})")
                                                   << QStringList{"enableVideo", "setupLocalVideo"} << 1234LL;
        QTest::newRow("remote view never enables video") << "remote" << QByteArray(R"({"renderWnd":1234,"userId":5})")
                                                         << QStringList{"setupRemoteVideo"} << 1234LL;
    }
    void videoWindows()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, request);
        QFETCH(QStringList, calls);
        QFETCH(qlonglong, view);
        const int result = operation == "local" ? m_engine->StartLocalPreview(request.constData())
                                                : m_engine->StartRemoteView(request.constData());
        QCOMPARE(result, 0);
        // The full list is compared, so an additional call fails the row as well, for example
        // enableVideo for a remote view.
        QCOMPARE(methods(), calls);
        // The canvas call is the last one in every row; enableVideo, where expected, comes before
        // it and carries no canvas.
        const QVariantMap canvas = lastCall(calls.last());
        QCOMPARE(canvas.value("view").toLongLong(), view);
        // No request names a render mode, so the wrapper itself supplies this value, the same for
        // local and remote views.
        QCOMPARE(canvas.value("renderMode").toInt(), 2);
        QCOMPARE(canvas.value("uid").toUInt(), 5u);
        // contains() is needed here, because value() would give an empty result for a missing key
        // and for an empty channelId alike.
        QVERIFY(!canvas.contains("channelId"));
    }

    void stopOperations()
    {
        QCOMPARE(m_engine->StopRemoteView(R"({"userId":7})"), 0);
        // Stopping a remote view is done by muting that user's video stream; no canvas call is
        // made. The whole map is compared, so the uid and the flag have to be the only arguments.
        QCOMPARE(lastCall("muteRemoteVideoStream"), (QVariantMap{{"uid", 7u}, {"mute", true}}));
        // These three operations take nothing from their request, and a null pointer is accepted.
        QCOMPARE(m_engine->StopLocalPreview(nullptr), 0);
        QCOMPARE(m_engine->StopScreenCapture(nullptr), 0);
        QCOMPARE(m_engine->ExitRoom(nullptr), 0);
        // One list for the whole test: each operation makes exactly one engine call, in the order
        // the operations were called.
        QCOMPARE(methods(), (QStringList{"muteRemoteVideoStream", "stopPreview", "stopScreenCapture", "leaveChannel"}));
    }

    void constantAnswers()
    {
        // The buffer and length get known contents first, so the checks below can show that
        // GetDevicesList changes neither, although it answers 0.
        char buffer[8] = "keep";
        int length = 8;
        QCOMPARE(m_engine->GetDevicesList(buffer, &length), 0);
        QCOMPARE(length, 8);
        QCOMPARE(QByteArray(buffer), QByteArray("keep"));
        QCOMPARE(m_engine->GetScreenCaptureSources(nullptr, nullptr), 0);
        QCOMPARE(m_engine->StartLocalAudio("{}"), 0);
        QCOMPARE(m_engine->SetCurrentMicDevice("mic"), 0);
        // The constant answers are not uniform: StartLocalAudio above gives 0 without any engine
        // call, while these give -1. A caller cannot read 0 as proof that something was done.
        QCOMPARE(m_engine->UpdateRemoteView("{}"), -1);
        QCOMPARE(m_engine->SwitchRole("{}"), -1);
        QCOMPARE(m_engine->StartSpeedTest("{}"), -1);
        QCOMPARE(m_engine->HasSubChannel(), false);
        QCOMPARE(m_engine->SendSEIMsg("{}"), false);
        QCOMPARE(m_engine->GetCurrentSpeakerDeviceMute(), false);
        m_engine->ShowDebugView(1);
        m_engine->SetIntParam(3);
        // Covers every call above at once: none of them reached the engine.
        QVERIFY(AgoraSimulator::instance()->calls().isEmpty());
    }

    void eventTexts()
    {
        m_engine->SetAvCallback(&m_receiver);
        auto *engine = AgoraSimulator::instance()->engine();
        // One spy serves all the waits. waitDelivered searches everything seen so far, which works
        // because each callback name occurs once in this test; a repeated name would be satisfied
        // by its first arrival.
        QSignalSpy delivered(AgoraSimulator::instance(), &AgoraSimulator::callbackDelivered);
        engine->error(17, QString());
        QVERIFY(waitDelivered(delivered, "onError"));
        engine->warning(104, QStringLiteral("弱网"));
        QVERIFY(waitDelivered(delivered, "onWarning"));
        // A rejoin has no event name of its own: it arrives as EnterRoom with reJoin set to 1.
        engine->rejoinChannelSuccess("c1", 1001, 300);
        QVERIFY(waitDelivered(delivered, "onRejoinChannelSuccess"));
        engine->userJoined(2002, 10);
        QVERIFY(waitDelivered(delivered, "onUserJoined"));
        engine->userOffline(2002, 1);
        QVERIFY(waitDelivered(delivered, "onUserOffline"));

        // The byte counts and bit rates below run from 1 to 12 without a repeat, so two of them
        // swapped in the wrapper would show in the text.
        agora::rtc::RtcStats stats;
        stats.duration = 61;
        stats.txBytes = 1;
        stats.rxBytes = 2;
        stats.txAudioBytes = 3;
        stats.txVideoBytes = 4;
        stats.rxAudioBytes = 5;
        stats.rxVideoBytes = 6;
        stats.txKBitRate = 7;
        stats.rxKBitRate = 8;
        stats.rxAudioKBitRate = 9;
        stats.txAudioKBitRate = 10;
        stats.rxVideoKBitRate = 11;
        stats.txVideoKBitRate = 12;
        stats.lastmileDelay = 13;
        stats.txPacketLossRate = 14;
        // The largest unsigned 16-bit value has to come out as 65535; read as a signed 16-bit
        // number it would become -1.
        stats.rxPacketLossRate = 65535;
        stats.userCount = 2;
        stats.cpuAppUsage = 0.5;
        // A whole number in this field is still written with a decimal part, as 12.0, while the
        // integer fields have none.
        stats.cpuTotalUsage = 12;
        stats.gatewayRtt = -1;
        stats.memoryAppUsageRatio = 0.1;
        stats.memoryTotalUsageRatio = 0.25;
        stats.memoryAppUsageInKbytes = 2048;
        // Has to be set before ExitRoom, because the leave event carries these figures.
        AgoraSimulator::instance()->setLeaveStats(stats);
        QCOMPARE(m_engine->ExitRoom(nullptr), 0);
        QVERIFY(waitDelivered(delivered, "onLeaveChannel"));

        QStringList texts;
        for (const auto &e : m_receiver.events())
            texts << e.name + " " + QString::fromUtf8(e.text);
        // The adjacent literals of the ExitRoom entry have no comma between them and join into one
        // text; a comma there would split the entry. Its reason and sdkType are not among the
        // figures set above: the wrapper adds them.
        QCOMPARE(texts, (QStringList{
            R"(Error {"errCode":17,"errMsg":"","sdkType":2})",
            R"(Warning {"sdkType":2,"warningCode":104,"warningMsg":"弱网"})",
            R"(EnterRoom {"elapsed":300,"reJoin":1,"result":1,"sdkType":2,"userId":1001})",
            R"(RemoteUserEnterRoom {"elapsed":10,"sdkType":2,"userId":2002})",
            R"(RemoteUserLeaveRoom {"reason":1,"sdkType":2,"userId":2002})",
            R"(ExitRoom {"cpuAppUsage":0.5,"cpuTotalUsage":12.0,"duration":61,"gatewayRtt":-1,"lastmileDelay":13,)"
            R"("memoryAppUsageInKbytes":2048,"memoryAppUsageRatio":0.1,"memoryTotalUsageRatio":0.25,"reason":0,)"
            R"("rxAudioBytes":5,"rxAudioKBitRate":9,"rxBytes":2,"rxKBitRate":8,"rxPacketLossRate":65535,)"
            R"("rxVideoBytes":6,"rxVideoKBitRate":11,"sdkType":2,"txAudioBytes":3,"txAudioKBitRate":10,"txBytes":1,)"
            R"("txKBitRate":7,"txPacketLossRate":14,"txVideoBytes":4,"txVideoKBitRate":12,"userCount":2})",
        }));
    }

    // init() sets no callback, so the wrapper gets an engine event with nobody to pass it to. It
    // has to drop the event and not call through a missing receiver.
    void noReceiverNoText()
    {
        QSignalSpy delivered(AgoraSimulator::instance(), &AgoraSimulator::callbackDelivered);
        AgoraSimulator::instance()->engine()->userJoined(1, 1);
        QVERIFY(waitDelivered(delivered, "onUserJoined"));
        QCOMPARE(m_receiver.count(), 0);
    }

    void aFreshEngineAfterRelease()
    {
        auto *first = AgoraSimulator::instance()->engine();
        // The tag is copied while the engine still exists. Comparing addresses would not do, since
        // a new engine may be placed where the old one was.
        const QString firstTag = first->tag();
        delete m_engine;
        m_engine = new AgoraSdkWrapper(nullptr);
        QVERIFY(AgoraSimulator::instance()->engine());
        QVERIFY(AgoraSimulator::instance()->engine()->tag() != firstTag);
    }

    // Each wrapper owns the engine it made: a second one gets an engine of its
    // own, and the first going away releases only its own.
    void eachWrapperOwnsItsEngine()
    {
        auto *first = AgoraSimulator::instance()->engine();
        const int created = AgoraSimulator::instance()->enginesCreated();
        // A local object, so it is destroyed when the test returns, before cleanup() runs. From
        // here on engine() gives the newer engine.
        AgoraSdkWrapper second(R"({"appId":"app-2"})");
        auto *secondEngine = AgoraSimulator::instance()->engine();
        QCOMPARE(AgoraSimulator::instance()->enginesCreated(), created + 1);
        QVERIFY(secondEngine != first);
        QCOMPARE(secondEngine->appId(), QStringLiteral("app-2"));

        const QString firstTag = first->tag();
        delete m_engine;
        // Keeps cleanup() from deleting the same wrapper a second time.
        m_engine = nullptr;
        // `second` is still alive at this point, so the single release has to carry the first
        // engine's tag.
        const auto releases = AgoraSimulator::instance()->calls("release");
        QCOMPARE(releases.size(), 1);
        QCOMPARE(releases.first().engine, firstTag);
        QCOMPARE(AgoraSimulator::instance()->engine(), secondEngine);

        AgoraSimulator::instance()->clearCalls();
        // The remaining wrapper has to go on working after the other is gone, and its call has to
        // reach its own engine.
        QCOMPARE(second.ExitRoom(nullptr), 0);
        QCOMPARE(AgoraSimulator::instance()->calls("leaveChannel").size(), 1);
        QCOMPARE(AgoraSimulator::instance()->calls("leaveChannel").first().engine, secondEngine->tag());
    }

private:
    // Owned by the test object: made by init(), deleted by cleanup() or by a test that replaces
    // it.
    AgoraSdkWrapper *m_engine = nullptr;
    RecordingAvCallback m_receiver;
};

QTEST_GUILESS_MAIN(TestAgora)
#include "tst_mediabridge_agora.moc"
