// The media operations as this system's callers drive them through the facade on
// the TRTC engine: the live-class driver's link-mic sequences, the real-time
// wrapper's views and volume, and the rule that a value of the wrong JSON type
// answers -1 while the call is still made with what was read and the defaults.

#include "mbenginecase.h"
#include "mediabridge.h"

#include <functional>

#include <QtTest>

using trtc::sim::TrtcSimulator;

// Needed for the FacadeCall data column; it must stay outside any namespace and ahead of the first
// addColumn with this type.
Q_DECLARE_METATYPE(std::function<int(Mediabridge *)>)

namespace {
using FacadeCall = std::function<int(Mediabridge *)>;
}

class TestCallers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Initialize may itself call the room client, so the journal is cleared afterwards and the
    // tests see only their own calls. A failed Initialize fails init(), and Qt Test then skips the
    // test function.
    void init()
    {
        QCoreApplication::sendPostedEvents();
        TrtcSimulator::instance()->reset();
        QCOMPARE(Mediabridge::GetInstance()->Initialize(R"({"sdkType":1})"), 0);
        TrtcSimulator::instance()->clearCalls();
    }
    void cleanup() { Mediabridge::GetInstance()->Uninitialize(nullptr); }
    void cleanupTestCase() { Mediabridge::DestroyInstance(); }

    // Plays one whole link-mic turn and compares the journal once at the end, so the order of the
    // calls is checked along with their values. Seven requests lead to eight calls, since the last
    // one stops two things.
    void studentJoinsAndLeavesTheLink()
    {
        Mediabridge *bridge = Mediabridge::GetInstance();
        bridge->SwitchRole(R"({"role":20,"channelType":1})");
        bridge->StartLocalAudio(R"({"channelType":1})");
        bridge->StartLocalPreview(R"({"renderWnd":321})");
        bridge->MuteLocalVideo(R"({"mute":true})");
        bridge->MuteLocalVideo(R"({"mute":false})");
        bridge->SwitchRole(R"({"role":21,"channelType":1})");
        // The stopLocalAudio flag makes one request into two calls: first the preview is stopped,
        // then the microphone.
        bridge->StopLocalPreview(R"({"stopLocalAudio":true})");
        // The extra parentheses keep the commas of the list from being taken as separate macro
        // arguments.
        QCOMPARE(journal(), (QStringList{"main.switchRole(role=20)", "main.startLocalAudio(quality=2)",
                                         "main.startLocalPreview(view=321)", "main.muteLocalVideo(mute=true)",
                                         "main.muteLocalVideo(mute=false)", "main.switchRole(role=21)",
                                         "main.stopLocalPreview()", "main.stopLocalAudio()"}));
    }

    // The columns hold the call, its answer and the journal. A wrong value never stops the call;
    // what was read before it is kept, and the rest goes out with defaults.
    void wrongTypeAnswersMinusOneAndStillCalls_data()
    {
        QTest::addColumn<FacadeCall>("call");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");

        // renderWnd is read before userId, so 1234 is kept while the user stays empty.
        QTest::newRow("remote view, userId 7")
            << FacadeCall([](Mediabridge *b) { return b->StartRemoteView(R"({"renderWnd":1234,"userId":7})"); }) << -1
            << QStringList{"main.startRemoteView(streamType=0,userId=,view=1234)"};
        QTest::newRow("remote view update, window as text")
            << FacadeCall([](Mediabridge *b) { return b->UpdateRemoteView(R"({"userId":"t1","renderWnd":"9"})"); }) << -1
            << QStringList{"main.updateRemoteView(streamType=0,userId=t1,view=0)"};
        // The call goes to the main room, because the text "2" is not taken as channel 2.
        QTest::newRow("remote view removed, channelType as text")
            << FacadeCall([](Mediabridge *b) { return b->StopRemoteView(R"({"userId":"t1","channelType":"2"})"); }) << -1
            << QStringList{"main.stopRemoteView(streamType=0,userId=t1)"};
        // The text "2" happens to match the default quality 2, so the journal alone would look
        // like a success. Only the -1 shows that the value was refused.
        QTest::newRow("local audio, quality as text")
            << FacadeCall([](Mediabridge *b) { return b->StartLocalAudio(R"({"quality":"2"})"); }) << -1
            << QStringList{"main.startLocalAudio(quality=2)"};
        QTest::newRow("role as text")
            << FacadeCall([](Mediabridge *b) { return b->SwitchRole(R"({"role":"20"})"); }) << -1
            << QStringList{"main.switchRole(role=21)"};
        // The number 1 is not accepted as true, so the call goes out unmuted.
        QTest::newRow("video mute as a number")
            << FacadeCall([](Mediabridge *b) { return b->MuteLocalVideo(R"({"mute":1})"); }) << -1
            << QStringList{"main.muteLocalVideo(mute=false)"};
        // An explicit null counts as a wrong type and not as a missing key: the volume is 100 in
        // both cases, but the answer here is -1, where a missing key gives 0.
        QTest::newRow("playout volume as null")
            << FacadeCall([](Mediabridge *b) { return b->SetAudioPlayoutVolume(R"({"volume":null})"); }) << -1
            << QStringList{"main.setAudioPlayoutVolume(volume=100)"};
        // "renderWnd" is read before "userId", whatever the order in the text.
        QTest::newRow("teacher's screen, userId 7")
            << FacadeCall([](Mediabridge *b) { return b->StartRemoteSubStreamView(R"({"userId":7,"renderWnd":5})"); })
            << -1 << QStringList{"main.startRemoteView(streamType=2,userId=,view=5)"};
        // sdkAppId was read before the error and is kept. userSig is empty because the request has
        // none.
        QTest::newRow("speed test, userId 1001")
            << FacadeCall([](Mediabridge *b) { return b->StartSpeedTest(R"({"sdkAppId":9,"userId":1001})"); }) << -1
            << QStringList{"main.startSpeedTest(sdkAppId=9,userId=,userSig=)"};
        // The device tests answer what the device manager answers, also then.
        QTest::newRow("microphone test, interval as text")
            << FacadeCall([](Mediabridge *b) { return b->StartMicDeviceTest(R"({"interval":"3000"})"); }) << 0
            << QStringList{"main.startMicDeviceTest(interval=300)"};
    }
    // The call runs before journal() is read, and both are compared in full, so an additional or
    // missing call fails just as a wrong answer does.
    void wrongTypeAnswersMinusOneAndStillCalls()
    {
        QFETCH(FacadeCall, call);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        QCOMPARE(call(Mediabridge::GetInstance()), result);
        QCOMPARE(journal(), calls);
    }
};

QTEST_GUILESS_MAIN(TestCallers)
#include "tst_mediabridge_callers.moc"
