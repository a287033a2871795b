// Event texts of the TRTC proxies, byte for byte, delivered on the simulated
// engine's callback thread, with their log entries and the publishing retries.

#include "asyncinvoke.h"
#include "mbtestsupport.h"
#include "retryregistry.h"
#include "trtcsimulator.h"
#include "txcallbackproxy.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace mediabridge;
using trtc::ITRTCCloudCallback;
using trtc::sim::SimulatedCloud;
using trtc::sim::TrtcSimulator;

namespace {

using Fire = std::function<void(ITRTCCloudCallback *)>;

// One row of the event table: a callback to make on a proxy and what must come of it. The same
// rows are run through the plain proxy on a cloud's thread and through AmendingProxy directly.
struct EventCase {
    const char *tag;
    const char *event; // the receiver operation, without "on"
    // Works on the callback interface, so it does not matter which proxy it is given or which
    // thread runs it.
    Fire fire;
    QByteArray text;
    // The level can depend on the arguments: onMissCustomCmdMsg logs Info for code 0 and Error for
    // -2, and onScreenCapturePaused logs Info for reason 0 and Error for 1. That is why some
    // events have two rows. It does not hold for every failure: onEnterRoom with -3301 stays at
    // Info.
    const char *level;
};

// Only the first entry is written, as a single object, though the count says 3. With count 0 the
// object is left out and the count stays; with a null list both are left out, whatever count was
// passed.
const trtc::TRTCQualityInfo kThreeRemote[] = {{"a", 2}, {"b", 3}, {"c", 4}};
// In contrast to the quality and volume lists, every local stream is written, as an array. The two
// entries differ in size, bitrate and stream type, so a repeated first entry would be noticed.
const trtc::TRTCLocalStatistics kTwoLocal[] = {{640, 360, 15, 500, 48000, 64, 0}, {320, 180, 15, 100, 48000, 64, 1}};
// As with the quality list, the event holds only the first user next to the full count of 2.
// Without entries the user object is left out, but here a null list still leaves userVolumesCount
// at 0.
const trtc::TRTCVolumeInfo kVolumes[] = {{"1001", 40}, {"1002", 70}};
// The snapshot row passes this buffer, and eventTexts() compares its address, so it has to be an
// object that lives as long as the test program.
char kImage[16] = {1, 2, 3, 4};

// Fills the fields by name, so the row does not depend on the order in which the structure
// declares them. The user id points to a literal and stays valid after the return.
trtc::TRTCRemoteStatistics oneRemote()
{
    trtc::TRTCRemoteStatistics r;
    r.userId = "1001";
    r.finalLoss = 1;
    r.width = 1280;
    r.height = 720;
    r.frameRate = 30;
    r.videoBitrate = 1200;
    r.audioSampleRate = 48000;
    r.audioBitrate = 64;
    r.jitterBufferDelay = 80;
    r.streamType = 2;
    return r;
}

// The list is built once and returned by reference, so the data functions can hand out plain
// indexes and the test bodies can look the row up again. A new callback is covered by both table
// tests as soon as it has a row here.
const QList<EventCase> &cases()
{
    static const QList<EventCase> list = {
        {"error", "Error", [](ITRTCCloudCallback *c) { c->onError(-1308, "启动失败", nullptr); },
         R"({"errCode":-1308,"errMsg":"启动失败","sdkType":1})", "Error"},
        {"warning without message", "Warning", [](ITRTCCloudCallback *c) { c->onWarning(1103, nullptr, nullptr); },
         R"({"sdkType":1,"warningCode":1103,"warningMsg":""})", "Error"},
        {"enter room failed", "EnterRoom", [](ITRTCCloudCallback *c) { c->onEnterRoom(-3301); },
         R"({"result":-3301,"sdkType":1})", "Info"},
        {"exit room", "ExitRoom", [](ITRTCCloudCallback *c) { c->onExitRoom(0); }, R"({"reason":0,"sdkType":1})",
         "Info"},
        {"switch role failed", "SwitchRole", [](ITRTCCloudCallback *c) { c->onSwitchRole(-1, "no"); },
         R"({"errCode":-1,"errMsg":"no","sdkType":1})", "Info"},
        {"connect other room", "ConnectOtherRoom", [](ITRTCCloudCallback *c) { c->onConnectOtherRoom("u9", 0, nullptr); },
         R"({"errCode":0,"errMsg":"","sdkType":1,"userId":"u9"})", "Info"},
        {"disconnect other room", "DisconnectOtherRoom", [](ITRTCCloudCallback *c) { c->onDisconnectOtherRoom(3, "x"); },
         R"({"errCode":3,"errMsg":"x","sdkType":1})", "Info"},
        {"user id null", "RemoteUserEnterRoom", [](ITRTCCloudCallback *c) { c->onRemoteUserEnterRoom(nullptr); },
         R"({"sdkType":1,"userId":""})", "Info"},
        {"user id raw utf-8", "RemoteUserEnterRoom", [](ITRTCCloudCallback *c) { c->onRemoteUserEnterRoom("张老师\"1\""); },
         "{\"sdkType\":1,\"userId\":\"张老师\\\"1\\\"\"}", "Info"},
        {"remote user leaves", "RemoteUserLeaveRoom", [](ITRTCCloudCallback *c) { c->onRemoteUserLeaveRoom("1001", 1); },
         R"({"reason":1,"sdkType":1,"userId":"1001"})", "Info"},
        {"video available", "UserVideoAvailable", [](ITRTCCloudCallback *c) { c->onUserVideoAvailable("1001", true); },
         R"({"available":true,"sdkType":1,"userId":"1001"})", "Info"},
        {"sub stream gone", "UserSubStreamAvailable",
         [](ITRTCCloudCallback *c) { c->onUserSubStreamAvailable("1001", false); },
         R"({"available":false,"sdkType":1,"userId":"1001"})", "Info"},
        {"audio available", "UserAudioAvailable", [](ITRTCCloudCallback *c) { c->onUserAudioAvailable("1001", true); },
         R"({"available":true,"sdkType":1,"userId":"1001"})", "Info"},
        {"first video frame", "FirstVideoFrame", [](ITRTCCloudCallback *c) { c->onFirstVideoFrame("1001", 0, 640, 360); },
         R"({"height":360,"sdkType":1,"streamType":0,"userId":"1001","width":640})", "Info"},
        {"first audio frame", "FirstAudioFrame", [](ITRTCCloudCallback *c) { c->onFirstAudioFrame("1001"); },
         R"({"sdkType":1,"userId":"1001"})", "Info"},
        {"first local video frame", "SendFirstLocalVideoFrame",
         [](ITRTCCloudCallback *c) { c->onSendFirstLocalVideoFrame(2); }, R"({"sdkType":1,"streamType":2})", "Info"},
        {"first local audio frame", "SendFirstLocalAudioFrame",
         [](ITRTCCloudCallback *c) { c->onSendFirstLocalAudioFrame(); }, R"({"sdkType":1})", "Info"},
        {"quality with three remotes", "NetworkQuality",
         [](ITRTCCloudCallback *c) { c->onNetworkQuality({"me", 1}, kThreeRemote, 3); },
         R"({"localQuality":{"quality":1,"userId":"me"},"remoteQuality":{"quality":2,"userId":"a"},"remoteQualityCount":3,"sdkType":1})",
         "Info"},
        {"quality without list", "NetworkQuality", [](ITRTCCloudCallback *c) { c->onNetworkQuality({nullptr, 5}, nullptr, 3); },
         R"({"localQuality":{"quality":5,"userId":""},"sdkType":1})", "Info"},
        {"quality with empty list", "NetworkQuality",
         [](ITRTCCloudCallback *c) { c->onNetworkQuality({"me", 1}, kThreeRemote, 0); },
         R"({"localQuality":{"quality":1,"userId":"me"},"remoteQualityCount":0,"sdkType":1})", "Info"},
        {"statistics, two local streams", "Statistics",
         [](ITRTCCloudCallback *c) {
             // The seven numbers are all different, so two swapped fields would show in the text.
             trtc::TRTCStatistics s;
             s.upLoss = 1;
             s.downLoss = 2;
             s.appCpu = 3;
             s.systemCpu = 4;
             s.rtt = 5;
             s.receivedBytes = 6;
             s.sentBytes = 7;
             // The remote list is left unset, and the expected text has no remote key at all.
             s.localStatisticsArray = kTwoLocal;
             s.localStatisticsArraySize = 2;
             c->onStatistics(s);
         },
         R"({"appCpu":3,"downLoss":2,"localStatisticsArray":[{"audioBitrate":64,"audioSampleRate":48000,"frameRate":15,"height":360,"streamType":0,"videoBitrate":500,"width":640},{"audioBitrate":64,"audioSampleRate":48000,"frameRate":15,"height":180,"streamType":1,"videoBitrate":100,"width":320}],"localStatisticsArraySize":2,"receivedBytes":6,"rtt":5,"sdkType":1,"sentBytes":7,"systemCpu":4,"upLoss":1})",
         "Verbose"},
        {"statistics, one remote stream", "Statistics",
         [](ITRTCCloudCallback *c) {
             static const trtc::TRTCRemoteStatistics remote = oneRemote();
             trtc::TRTCStatistics s;
             // A valid pointer with size 0: the text must then have neither the local array nor
             // its size.
             s.localStatisticsArray = kTwoLocal;
             s.localStatisticsArraySize = 0;
             s.remoteStatisticsArray = &remote;
             // The remote array is written without a size key of its own, where the local one
             // comes with localStatisticsArraySize.
             s.remoteStatisticsArraySize = 1;
             c->onStatistics(s);
         },
         R"({"appCpu":0,"downLoss":0,"receivedBytes":0,"remoteStatisticsArray":[{"audioBitrate":64,"audioSampleRate":48000,"finalLoss":1,"frameRate":30,"height":720,"jitterBufferDelay":80,"streamType":2,"userId":"1001","videoBitrate":1200,"width":1280}],"rtt":0,"sdkType":1,"sentBytes":0,"systemCpu":0,"upLoss":0})",
         "Verbose"},
        {"connection lost", "ConnectionLost", [](ITRTCCloudCallback *c) { c->onConnectionLost(); }, R"({"sdkType":1})",
         "Error"},
        {"trying to reconnect", "TryToReconnect", [](ITRTCCloudCallback *c) { c->onTryToReconnect(); },
         R"({"sdkType":1})", "Error"},
        {"connection recovery", "ConnectionRecovery", [](ITRTCCloudCallback *c) { c->onConnectionRecovery(); },
         R"({"sdkType":1})", "Info"},
        {"speed test, float rates", "SpeedTest",
         [](ITRTCCloudCallback *c) {
             trtc::TRTCSpeedTestResult r;
             r.ip = "10.0.0.1";
             r.quality = 2;
             // The float is widened to double before it is written, so 0.1f appears as
             // 0.10000000149011612 and not as 0.1. The zero below keeps its decimal point and
             // becomes 0.0.
             r.upLostRate = 0.1f;
             r.downLostRate = 0.0f;
             r.rtt = 35;
             c->onSpeedTest(r, 2, 5);
         },
         R"({"currentResult":{"downLostRate":0.0,"ip":"10.0.0.1","quality":2,"rtt":35,"upLostRate":0.10000000149011612},"finishedCount":2,"sdkType":1,"totalCount":5})",
         "Info"},
        {"camera ready", "CameraDidReady", [](ITRTCCloudCallback *c) { c->onCameraDidReady(); }, R"({"sdkType":1})",
         "Info"},
        {"microphone ready", "MicDidReady", [](ITRTCCloudCallback *c) { c->onMicDidReady(); }, R"({"sdkType":1})", "Info"},
        {"voice volume, two users", "UserVoiceVolume", [](ITRTCCloudCallback *c) { c->onUserVoiceVolume(kVolumes, 2, 90); },
         R"({"sdkType":1,"totalVolume":90,"userVolumes":{"userId":"1001","volume":40},"userVolumesCount":2})", "Info"},
        {"voice volume, null list", "UserVoiceVolume", [](ITRTCCloudCallback *c) { c->onUserVoiceVolume(nullptr, 0, 0); },
         R"({"sdkType":1,"totalVolume":0,"userVolumesCount":0})", "Info"},
        {"voice volume, no entries", "UserVoiceVolume", [](ITRTCCloudCallback *c) { c->onUserVoiceVolume(kVolumes, 0, 7); },
         R"({"sdkType":1,"totalVolume":7,"userVolumesCount":0})", "Info"},
        {"device change", "DeviceChange", [](ITRTCCloudCallback *c) { c->onDeviceChange("mic-1", 0, 1); },
         R"({"deviceId":"mic-1","sdkType":1,"state":1,"type":0})", "Info"},
        {"test mic volume", "TestMicVolume", [](ITRTCCloudCallback *c) { c->onTestMicVolume(33); },
         R"({"sdkType":1,"volume":33})", "Info"},
        {"test speaker volume", "TestSpeakerVolume", [](ITRTCCloudCallback *c) { c->onTestSpeakerVolume(44); },
         R"({"sdkType":1,"volume":44})", "Info"},
        {"capture volume changed", "AudioDeviceCaptureVolumeChanged",
         [](ITRTCCloudCallback *c) { c->onAudioDeviceCaptureVolumeChanged(50, true); },
         R"({"muted":true,"sdkType":1,"volume":50})", "Info"},
        {"playout volume changed", "AudioDevicePlayoutVolumeChanged",
         [](ITRTCCloudCallback *c) { c->onAudioDevicePlayoutVolumeChanged(60, false); },
         R"({"muted":false,"sdkType":1,"volume":60})", "Info"},
        {"custom command", "RecvCustomCmdMsg",
         [](ITRTCCloudCallback *c) { c->onRecvCustomCmdMsg("1001", 7, 3, reinterpret_cast<const uint8_t *>("hi"), 2); },
         R"({"cmdID":7,"message":"hi","messageSize":2,"sdkType":1,"seq":3,"userId":"1001"})", "Info"},
        {"custom command without payload", "RecvCustomCmdMsg",
         [](ITRTCCloudCallback *c) { c->onRecvCustomCmdMsg("1001", 7, 4, nullptr, 5); },
         R"({"cmdID":7,"sdkType":1,"seq":4,"userId":"1001"})", "Info"},
        {"custom command missed", "MissCustomCmdMsg", [](ITRTCCloudCallback *c) { c->onMissCustomCmdMsg("1001", 7, 0, 2); },
         R"({"cmdID":7,"errCode":0,"missed":2,"sdkType":1,"userId":"1001"})", "Info"},
        {"custom command missed, error", "MissCustomCmdMsg",
         [](ITRTCCloudCallback *c) { c->onMissCustomCmdMsg("1001", 7, -2, 2); },
         R"({"cmdID":7,"errCode":-2,"missed":2,"sdkType":1,"userId":"1001"})", "Error"},
        {"sei with zero byte", "RecvSEIMsg",
         [](ITRTCCloudCallback *c) { c->onRecvSEIMsg("1001", reinterpret_cast<const uint8_t *>("a\0b"), 3); },
         R"({"message":"a\u0000b","messageSize":3,"sdkType":1,"userId":"1001"})", "Info"},
        {"sei empty", "RecvSEIMsg",
         [](ITRTCCloudCallback *c) { c->onRecvSEIMsg("1001", reinterpret_cast<const uint8_t *>(""), 0); },
         R"({"sdkType":1,"userId":"1001"})", "Info"},
        {"sei not utf-8", "RecvSEIMsg",
         [](ITRTCCloudCallback *c) { c->onRecvSEIMsg("1001", reinterpret_cast<const uint8_t *>("\xff{"), 2); },
         "{\"message\":\"\xef\xbf\xbd{\",\"messageSize\":2,\"sdkType\":1,\"userId\":\"1001\"}", "Info"},
        {"start publishing", "StartPublishing", [](ITRTCCloudCallback *c) { c->onStartPublishing(0, ""); },
         R"({"errCode":0,"errMsg":"","sdkType":1})", "Info"},
        {"stop publishing failed", "StopPublishing", [](ITRTCCloudCallback *c) { c->onStopPublishing(-1, "x"); },
         R"({"errCode":-1,"errMsg":"x","sdkType":1})", "Error"},
        {"stop cdn", "StopPublishCDNStream", [](ITRTCCloudCallback *c) { c->onStopPublishCDNStream(0, nullptr); },
         R"({"errCode":0,"errMsg":"","sdkType":1})", "Info"},
        {"mix set failed", "SetMixTranscodingConfig", [](ITRTCCloudCallback *c) { c->onSetMixTranscodingConfig(9, "bad"); },
         R"({"errCode":9,"errMsg":"bad","sdkType":1})", "Error"},
        {"screen covered", "ScreenCaptureCovered", [](ITRTCCloudCallback *c) { c->onScreenCaptureCovered(); },
         R"({"sdkType":1})", "Info"},
        {"screen started", "ScreenCaptureStarted", [](ITRTCCloudCallback *c) { c->onScreenCaptureStarted(); },
         R"({"sdkType":1})", "Info"},
        {"screen paused by user", "ScreenCapturePaused", [](ITRTCCloudCallback *c) { c->onScreenCapturePaused(0); },
         R"({"reason":0,"sdkType":1})", "Info"},
        {"screen paused otherwise", "ScreenCapturePaused", [](ITRTCCloudCallback *c) { c->onScreenCapturePaused(1); },
         R"({"reason":1,"sdkType":1})", "Error"},
        {"screen resumed", "ScreenCaptureResumed", [](ITRTCCloudCallback *c) { c->onScreenCaptureResumed(0); },
         R"({"reason":0,"sdkType":1})", "Info"},
        {"screen stopped", "ScreenCaptureStoped", [](ITRTCCloudCallback *c) { c->onScreenCaptureStoped(2); },
         R"({"reason":2,"sdkType":1})", "Error"},
        {"snapshot", "SnapshotComplete",
         [](ITRTCCloudCallback *c) { c->onSnapshotComplete("1001", 1, kImage, sizeof kImage, 2, 2, 2); },
         R"({"data":"","format":2,"height":2,"length":16,"sdkType":1,"streamType":1,"userId":"1001","width":2})", "Info"},
        {"record begins", "LocalRecordBegin", [](ITRTCCloudCallback *c) { c->onLocalRecordBegin(0, "/tmp/r.mp4"); },
         R"({"errCode":0,"sdkType":1,"storagePath":"/tmp/r.mp4"})", "Info"},
        {"recording", "LocalRecording", [](ITRTCCloudCallback *c) { c->onLocalRecording(5, nullptr); },
         R"({"duration":5,"sdkType":1,"storagePath":""})", "Info"},
        {"record failed", "LocalRecordComplete", [](ITRTCCloudCallback *c) { c->onLocalRecordComplete(-1, "/tmp/r.mp4"); },
         R"({"errCode":-1,"sdkType":1,"storagePath":"/tmp/r.mp4"})", "Error"},
    };
    return list;
}

// A proxy kind of someone else's: its extensions may change the object, so its texts
// are written from the JSON object; where it changes nothing they are the same bytes.
class AmendingProxy : public TxCallbackProxy
{
public:
    // Adds a key to this one event. As keys are sorted, "amended" comes out before "sdkType",
    // which is how otherProxyKindsWriteFromTheObject() expects it.
    void extendOnFirstAudioFrame(void *, Json *event) override
    {
        // There may be no object to change, so the pointer is tested before it is used.
        if (event)
            (*event)["amended"] = true;
    }
};

} // namespace

// One shared cloud, one sub cloud and one log directory serve all tests, while receiver, log level
// and retry state are reset around each. A test sends a callback through fire(), which runs it on
// the cloud's own thread and returns once it has been handled; after that the receiver and the log
// can be read. Since the log grows over the run, tests look at its last entry or count from a
// number taken beforehand.
class TestEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Logging is started before the clouds exist, so the log directory is in use from the first
    // callback on.
    void initTestCase()
    {
        QVERIFY(m_logDir.isValid());
        LogManager::instance().Start(m_logDir.path().toUtf8().constData(), LogVerbose);
        // The casts give access to deliver() and callbackThreadId(), which the tests need from the
        // simulated cloud.
        m_cloud = static_cast<SimulatedCloud *>(trtc::sharedCloud());
        m_sub = static_cast<SimulatedCloud *>(m_cloud->createSubCloud());
        QVERIFY(m_sub);
        // Each cloud has its own proxy; the type of the proxy is what marks the sub room's events,
        // as subRoomTextsAreMarked() shows.
        m_cloud->addCallback(&m_proxy);
        m_sub->addCallback(&m_subProxy);
    }

    void init()
    {
        m_receiver.clear();
        // Hooks capture local variables of the test that set them by reference, so one left over
        // from an earlier test must not be called again.
        m_receiver.onDeliver = nullptr;
        // Some tests detach the receiver and leave it so; this restores it for the next one.
        m_proxy.setAvCallback(&m_receiver);
        m_subProxy.setAvCallback(&m_receiver);
        // Called again for each test because statisticsLogOnlyAtVerbose() lowers the level to
        // Info, and the statistics rows need Verbose.
        LogManager::instance().Start(m_logDir.path().toUtf8().constData(), LogVerbose);
    }

    void cleanup()
    {
        // Pending retries are dropped first, so that none from this test can be counted or run in
        // the next one.
        AsyncInvoke::destroyInstance();
        // Records outlive a test in the registry: withoutReceiverNoBookkeeping() ends with one
        // still in place. Left there, it would make a failed start in a later test post a retry.
        RetryRegistry::instance().Remove("StartPublishing");
        RetryRegistry::instance().Remove("StartPublishCDNStream");
    }

    void cleanupTestCase()
    {
        // The proxy is taken off while the cloud still exists; the proxies themselves are members
        // of this object and outlast the clouds.
        m_cloud->removeCallback(&m_proxy);
        trtc::destroySharedCloud();
        LogManager::instance().ResetForTesting();
    }

    // The row holds just the index, which spares the function object and the structure from being
    // registered as test data types.
    void eventTexts_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).tag) << i;
    }
    void eventTexts()
    {
        QFETCH(int, index);
        const EventCase &c = cases().at(index);
        // The proxy method, and with it the log header, carries the "on"; the receiver gets the
        // name without it.
        const QString name = QStringLiteral("on") + QLatin1String(c.event);
        fire(m_cloud, name, c.fire);

        const auto events = m_receiver.events();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().name, QLatin1String(c.event));
        QCOMPARE(events.first().text, c.text);
        // Delivery happens directly on the thread that made the callback, so a receiver must
        // expect to be called outside the main thread.
        QVERIFY(events.first().thread == m_cloud->callbackThreadId());
        // The same address must arrive, so the pixels are handed over without a copy. In the JSON
        // text the data key is empty, and the picture travels only through this pointer.
        if (name == QLatin1String("onSnapshotComplete"))
            QVERIFY(events.first().image == kImage);

        // The log may hold entries of the same callback from earlier rows; fire() has waited for
        // this one, so it is the last.
        const auto logged = readLog(m_logDir.path(), QStringLiteral("TxCallbackProxy::") + name);
        QVERIFY(!logged.isEmpty());
        QCOMPARE(logged.last().level, QLatin1String(c.level));
        // The logged parameters are the very text that was delivered, not a second rendering of
        // the event.
        QCOMPARE(logged.last().text, QStringLiteral(" params: ") + QString::fromUtf8(c.text));
    }

    // Runs the same rows again, so both ways of writing a text are held to the same bytes.
    void otherProxyKindsWriteFromTheObject_data() { eventTexts_data(); }
    void otherProxyKindsWriteFromTheObject()
    {
        QFETCH(int, index);
        const EventCase &c = cases().at(index);
        AmendingProxy proxy;
        RecordingAvCallback receiver;
        proxy.setAvCallback(&receiver);
        // Called straight on the proxy without a cloud, so everything happens on this thread and
        // the result can be read at once.
        c.fire(&proxy);
        const auto events = receiver.events();
        QCOMPARE(events.size(), 1);
        // The event name is a plain character pointer; == would compare addresses instead of
        // letters.
        const bool amended = qstrcmp(c.event, "FirstAudioFrame") == 0;
        QCOMPARE(events.first().text, amended ? QByteArray(R"({"amended":true,"sdkType":1,"userId":"1001"})") : c.text);
    }

    void subRoomTextsAreMarked()
    {
        fire(m_cloud, "onRemoteUserEnterRoom", [](ITRTCCloudCallback *c) { c->onRemoteUserEnterRoom("1001"); });
        // The same callback with the same argument as on the main cloud, so the only difference
        // left is the mark. It is sorted in between "sdkType" and "userId".
        fire(m_sub, "onRemoteUserEnterRoom", [](ITRTCCloudCallback *c) { c->onRemoteUserEnterRoom("1001"); });
        fire(m_sub, "onUserVideoAvailable", [](ITRTCCloudCallback *c) { c->onUserVideoAvailable("1001", true); });
        const auto events = m_receiver.events();
        QCOMPARE(events.size(), 3);
        QCOMPARE(events.at(0).text, QByteArray(R"({"sdkType":1,"userId":"1001"})"));
        QCOMPARE(events.at(1).text, QByteArray(R"({"sdkType":1,"subCloud":true,"userId":"1001"})"));
        QCOMPARE(events.at(2).text, QByteArray(R"({"available":true,"sdkType":1,"subCloud":true,"userId":"1001"})"));
        QVERIFY(events.at(1).thread == m_sub->callbackThreadId());
        // Each cloud has its own callback thread, so events of the two rooms can reach one
        // receiver at the same time.
        QVERIFY(m_sub->callbackThreadId() != m_cloud->callbackThreadId());

        const auto logged = readLog(m_logDir.path(), QStringLiteral("TxCallbackProxy::onRemoteUserEnterRoom"));
        // Both rooms log under the same method name. The calls were made one after the other, so
        // the last entry belongs to the sub room.
        QVERIFY(logged.size() >= 2);
        QCOMPARE(logged.last().text, QStringLiteral(R"( params: {"sdkType":1,"subCloud":true,"userId":"1001"})"));
    }

    // Whether the entry is written before or after the receiver runs differs between events and is
    // fixed here for two of each kind.
    void deliverFirstOrLogFirst_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("loggedBeforeDelivery");
        QTest::newRow("error: delivered, then logged") << "onError" << false;
        QTest::newRow("sei: delivered, then logged") << "onRecvSEIMsg" << false;
        QTest::newRow("connection lost: logged first") << "onConnectionLost" << true;
        QTest::newRow("enter room: logged first") << "onEnterRoom" << true;
    }
    void deliverFirstOrLogFirst()
    {
        QFETCH(QString, event);
        QFETCH(bool, loggedBeforeDelivery);
        const QString function = QStringLiteral("TxCallbackProxy::") + event;
        // Earlier tests have logged the same callbacks, so the entries are counted from here.
        const int before = readLog(m_logDir.path(), function).size();
        // Stays at -1 if the receiver is not called, which fits neither expectation. It is atomic
        // because the callback thread writes it and the test thread reads it.
        std::atomic<int> seenInLog{-1};
        // Reads the log from inside the delivery: one new entry means it was logged first, none
        // means the log comes after.
        m_receiver.onDeliver = [&](const QString &, const char *) {
            seenInLog = readLog(m_logDir.path(), function).size() - before;
        };
        fire(m_cloud, event, [event](ITRTCCloudCallback *c) {
            if (event == QLatin1String("onError"))
                c->onError(1, "e", nullptr);
            else if (event == QLatin1String("onRecvSEIMsg"))
                c->onRecvSEIMsg("1", reinterpret_cast<const uint8_t *>("m"), 1);
            else if (event == QLatin1String("onConnectionLost"))
                c->onConnectionLost();
            else
                c->onEnterRoom(100);
        });
        QCOMPARE(seenInLog.load(), loggedBeforeDelivery ? 1 : 0);
        // After the callback there must be exactly one new entry in both orders.
        QCOMPARE(readLog(m_logDir.path(), function).size() - before, 1);
    }

    // Without a receiver the event text does not appear in the log either. The entry says "
    // m_pAvCallback: 0" at level Error, and once a receiver is set the usual parameters are back.
    void noReceiverOnlyLogs()
    {
        m_proxy.setAvCallback(nullptr);
        const int before = readLog(m_logDir.path(), "TxCallbackProxy::onWarning").size();
        fire(m_cloud, "onWarning", [](ITRTCCloudCallback *c) { c->onWarning(5, "w", nullptr); });
        QCOMPARE(m_receiver.count(), 0);
        const auto logged = readLog(m_logDir.path(), "TxCallbackProxy::onWarning");
        QCOMPARE(logged.size(), before + 1);
        QCOMPARE(logged.last().level, QStringLiteral("Error"));
        QCOMPARE(logged.last().text, QStringLiteral(" m_pAvCallback: 0"));

        m_proxy.setAvCallback(&m_receiver);
        fire(m_cloud, "onWarning", [](ITRTCCloudCallback *c) { c->onWarning(5, "w", nullptr); });
        QCOMPARE(m_receiver.events("Warning").size(), 1);
        QCOMPARE(readLog(m_logDir.path(), "TxCallbackProxy::onWarning").last().text,
                 QStringLiteral(R"( params: {"sdkType":1,"warningCode":5,"warningMsg":"w"})"));
    }

    void statisticsLogOnlyAtVerbose()
    {
        // Starting again in the same directory changes the level while the earlier entries stay
        // readable, so the counts below remain comparable.
        LogManager::instance().Start(m_logDir.path().toUtf8().constData(), LogInfo);
        const int before = readLog(m_logDir.path(), "TxCallbackProxy::onStatistics").size();
        const int enteredBefore = readLog(m_logDir.path(), "TxCallbackProxy::onEnterRoom").size();
        fire(m_cloud, "onStatistics", [](ITRTCCloudCallback *c) { c->onStatistics(trtc::TRTCStatistics()); });
        // The control: an event logged at Info must still add an entry, which shows that the log
        // is working and only the statistics were held back.
        fire(m_cloud, "onEnterRoom", [](ITRTCCloudCallback *c) { c->onEnterRoom(-1); });
        // The level affects the log alone; the receiver gets both events.
        QCOMPARE(m_receiver.count(), 2);
        QCOMPARE(readLog(m_logDir.path(), "TxCallbackProxy::onStatistics").size(), before);
        QCOMPARE(readLog(m_logDir.path(), "TxCallbackProxy::onEnterRoom").size(), enteredBefore + 1);
    }

    void aThrowingReceiverStaysOnTheEngineThread()
    {
        // An exception that left the callback would end the engine's thread and the program with
        // it, so the proxy has to catch it.
        m_receiver.onDeliver = [](const QString &, const char *) { throw std::runtime_error("receiver bug"); };
        fire(m_cloud, "onEnterRoom", [](ITRTCCloudCallback *c) { c->onEnterRoom(1); });
        m_receiver.onDeliver = nullptr;
        // A second event on the same thread shows that the thread survived the exception.
        fire(m_cloud, "onExitRoom", [](ITRTCCloudCallback *c) { c->onExitRoom(0); });
        QCOMPARE(m_receiver.events("ExitRoom").size(), 1);
        // The exception's text ends up in the entry of the event during which it was thrown.
        QVERIFY(readLog(m_logDir.path(), "TxCallbackProxy::onEnterRoom").last().text.contains("receiver bug"));
    }

    // ---- publishing retries ----

    void failedStartIsRetriedOnceAfter500ms()
    {
        // Written by the thread that runs the retry and polled by the test thread.
        std::atomic<int> runs{0};
        std::atomic<qint64> ranAfterMs{0};
        // Not atomic itself. It is written before runs is increased and read only after runs has
        // been seen as 1, and that order makes the access well defined.
        std::thread::id ranOn;
        QElapsedTimer clock;
        RetryRecord record;
        record.SetText("{\"streamId\":\"s1\"}");
        // Captures the locals by reference, so the action must not run after this function has
        // ended; the counter goes up last, when the other two values are in place.
        record.SetAction([&] {
            ranAfterMs = clock.elapsed();
            ranOn = std::this_thread::get_id();
            ++runs;
        });
        // The key is the operation's name without "on". The record is moved in, so the local one
        // must not be used afterwards.
        RetryRegistry::instance().Put("StartPublishing", std::move(record));

        // Started before the failure is reported, so the measured time includes the delivery and
        // cannot come out shorter than the delay itself.
        clock.start();
        fire(m_cloud, "onStartPublishing", [](ITRTCCloudCallback *c) { c->onStartPublishing(-1, "refused"); });
        // The receiver is told of the failure in spite of the planned retry.
        QCOMPARE(m_receiver.events("StartPublishing").size(), 1);
        QCOMPARE(readLog(m_logDir.path(), "TxCallbackProxy::onStartPublishing").last().level, QStringLiteral("Error"));
        // Read directly after the callback, while the delay is still running, so the retry has
        // been posted but has not run yet.
        QCOMPARE(AsyncInvoke::instance()->PendingCount(), size_t(1));
        QTRY_COMPARE_WITH_TIMEOUT(runs.load(), 1, 10000);
        // Only the lower limit is checked, as a busy machine may run the action later; the wait
        // above allows up to ten seconds.
        QVERIFY2(ranAfterMs >= TxCallbackProxy::kRetryDelayMs, qPrintable(QString::number(ranAfterMs)));
        // The retry runs on another thread than the engine's callbacks, so the delay does not hold
        // up further events.
        QVERIFY(ranOn != m_cloud->callbackThreadId());
        QCOMPARE(AsyncInvoke::instance()->PendingCount(), size_t(0));
        // Running the action does not use up the record; it stays for a further failure until a
        // success is reported.
        QVERIFY(RetryRegistry::instance().Contains("StartPublishing"));

        // Success removes the record: a later failure is not retried.
        fire(m_cloud, "onStartPublishing", [](ITRTCCloudCallback *c) { c->onStartPublishing(0, ""); });
        QVERIFY(!RetryRegistry::instance().Contains("StartPublishing"));
        fire(m_cloud, "onStartPublishing", [](ITRTCCloudCallback *c) { c->onStartPublishing(-1, "again"); });
        QCOMPARE(AsyncInvoke::instance()->PendingCount(), size_t(0));
        QCOMPARE(runs.load(), 1);
    }

    // A failure with nothing registered under the key is delivered as usual and leaves the queue
    // empty.
    void failedCdnStartWithoutRecordPostsNothing()
    {
        fire(m_cloud, "onStartPublishCDNStream", [](ITRTCCloudCallback *c) { c->onStartPublishCDNStream(-1, "x"); });
        QCOMPARE(m_receiver.events("StartPublishCDNStream").size(), 1);
        QCOMPARE(AsyncInvoke::instance()->PendingCount(), size_t(0));
    }

    // Retries depend on a receiver being set. Without one, a failure posts nothing although a
    // record exists, and a success does not remove that record.
    void withoutReceiverNoBookkeeping()
    {
        RetryRecord record;
        record.SetAction([] {});
        RetryRegistry::instance().Put("StartPublishCDNStream", std::move(record));
        m_proxy.setAvCallback(nullptr);
        fire(m_cloud, "onStartPublishCDNStream", [](ITRTCCloudCallback *c) { c->onStartPublishCDNStream(-1, "x"); });
        QCOMPARE(AsyncInvoke::instance()->PendingCount(), size_t(0));
        fire(m_cloud, "onStartPublishCDNStream", [](ITRTCCloudCallback *c) { c->onStartPublishCDNStream(0, ""); });
        QVERIFY(RetryRegistry::instance().Contains("StartPublishCDNStream"));
    }

private:
    // Fires one engine callback on the cloud's thread and waits until it was handled.
    void fire(SimulatedCloud *cloud, const QString &name, Fire call)
    {
        // Has to exist before deliver(), because the callback runs on another thread and its
        // signal could otherwise be emitted before anyone listens.
        QSignalSpy delivered(TrtcSimulator::instance(), &TrtcSimulator::callbackDelivered);
        cloud->deliver(name, std::move(call));
        // If the wait fails, QVERIFY marks the test as failed but leaves only this helper; the
        // calling test goes on with its next line.
        QVERIFY(waitDelivered(delivered, name));
    }

    // Shared by all tests of the run and deleted together with this object.
    QTemporaryDir m_logDir;
    SimulatedCloud *m_cloud = nullptr;
    SimulatedCloud *m_sub = nullptr;
    // Held as members so that they outlive the clouds, which keep pointers to them until
    // cleanupTestCase().
    TxCallbackProxy m_proxy;
    TxSubCloudCallbackProxy m_subProxy;
    RecordingAvCallback m_receiver;
};

// No widgets are used here, so a QCoreApplication is enough; it supplies the event loop that the
// waits on signals need.
QTEST_GUILESS_MAIN(TestEvents)
#include "tst_mediabridge_events.moc"
