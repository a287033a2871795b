// Every event map of the classroom, produced from the far side of each simulated
// vendor: exactly its keys with their value types, emitted on the vendor's thread
// and delivered queued to the receiver on the GUI thread, which deletes it. Then
// what produces nothing, the byte rules of stream metadata, the login chains and
// a manager that is gone.
#include "confhubtestsupport.h"
#include "cseatlink.h"
#include "eventoutlet.h"
#include "imsdkwrap.h"
#include "logcapture.h"
#include "mediabridge.h"
#include "rtchandler.h"
#include "rtmhander.h"
#include "tencentrtchandler.h"
#include "roomsendercheck.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <functional>

using agora::sim::AgoraSimulator;
using agora::sim::RtmSimulator;
using tim::sim::TimSimulator;
using trtc::sim::TrtcSimulator;

using FarAction = std::function<void()>;
// Qt Test keeps column values in QVariant, so addColumn and QFETCH need FarAction to be a
// registered metatype. The macro specialises a Qt template and therefore stands at global scope,
// ahead of the unnamed namespace.
Q_DECLARE_METATYPE(FarAction)

namespace {

// A row's vendor decides two expectations: which of the manager's two signals carries the event,
// and which thread must have emitted it. The first two values expect the Agora signal, the last
// two the Tencent one. Rows store it as an int, so the enum needs no metatype.
enum Vendor { AgoraRtc, AgoraRtm, TencentIm, TencentRtc };

constexpr unsigned kTeacherUid = 2002;
const std::string kTeacherRtm = "31";
const std::string kImTeacher = "im-teacher";
const std::string kTrtcTeacher = "trtc-teacher";

// The engine is looked up when a row's action runs, not when the row is built. The data functions
// run before the rooms are entered, so an engine pointer captured there would be taken too early.
agora::sim::RtcFarSide *rtcFar()
{
    return AgoraSimulator::instance()->engine()->farSide();
}

agora::sim::RtmFarSide *rtmFar()
{
    return RtmSimulator::instance()->farSide();
}

tim::sim::ImFarSide *imFar()
{
    return TimSimulator::instance()->farSide();
}

trtc::sim::SimulatedCloud *cloud()
{
    return TrtcSimulator::instance()->sharedCloud();
}

// The sender is a parameter because some events take their user from it and not from the text:
// "another went on" sends as 7005 and expects uid "7005".
void rtmChannel(const std::string &sender, const QString &text)
{
    rtmFar()->channelMessage(ClassData::kRtmChannel.toStdString(), sender, text.toStdString());
}

void imGroup(const QString &text)
{
    imFar()->groupMessage(ClassData::kImGroup.toStdString(), kImTeacher, text.toStdString());
}

// A link-mic command of the student sent on IM, whose result the service reports.
void imSend(const char *tag, int outcome)
{
    // The outcome is set before each send, so no row depends on what an earlier one left behind.
    // Rows with 0 expect the success event; rows with 6014 expect the failure event, or none for a
    // hang-up.
    TimSimulator::instance()->setOutcome(QStringLiteral("TIMMsgSendNewMsg"), outcome);
    ImSdkWrap &wrap = ImSdkWrap::Instance();
    const std::string message = wrap.getImCustomMessage("{}", "im-student");
    // The body is the same "{}" for every row, so the tag alone tells the sends apart: it selects
    // which result event comes back, and a tag such as "upMicrophone" yields none.
    wrap.msgSendNewMsg(kImTeacher.c_str(), message.c_str(), ImSdkWrap::ConvOneToOne, tag);
}

// A link-mic command of the student sent on the signalling service.
void rtmSend(int (CSeatlink::*send)(const char *, const char *), int state)
{
    RtmSimulator::instance()->setPeerSendState(state);
    (RtcManager::getInstance()->getStudentLive()->*send)("{}", kTeacherRtm.c_str());
}

// Gives the thread on which the chosen service makes its callbacks. The main test compares it with
// the thread that emitted the signal, which shows that the handler emits directly from the
// callback and that only the delivery is queued.
std::thread::id threadOf(Vendor vendor)
{
    switch (vendor) {
    case AgoraRtc:
        return AgoraSimulator::instance()->engine()->callbackThreadId();
    case AgoraRtm:
        return RtmSimulator::instance()->service()->callbackThreadId();
    case TencentIm:
        return TimSimulator::instance()->callbackThreadId();
    case TencentRtc:
        return cloud()->callbackThreadId();
    }
    // A default-constructed id belongs to no running thread, so a value outside the enum can't
    // match a real emitter.
    return {};
}

// Text that isn't a JSON object gives an empty list, which then differs from any row's non-empty
// textKeys. The result is sorted, so rows must list their keys in alphabetical order too.
QStringList jsonKeys(const QByteArray &text)
{
    QStringList keys = QJsonDocument::fromJson(text).object().keys();
    keys.sort();
    return keys;
}

// The same text has a different effect on each path: "metaData" from either engine's stream,
// "beginClass" from the signalling channel, and nothing at all from an IM group.
const QString kSwitchChannel = QStringLiteral(R"({"type":"SWITCH_CHANNEL","data":{"channel":1}})");

} // namespace

class TestConfhubEvents : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around every data row, not just around every test function,
    // so each row starts with a new fixture and its own room entry.
    void init();
    void cleanup();

    void everyEventFromTheFarSide_data();
    void everyEventFromTheFarSide();
    void nothingFromTheseEvents_data();
    void nothingFromTheseEvents();
    void agoraMetadataKeepsEveryByte_data();
    void agoraMetadataKeepsEveryByte();
    void tencentStreamMessageUnwrapped_data();
    void tencentStreamMessageUnwrapped();
    void handlerOnlyEvents();
    void everySignallingLoginJoinsTheChannel();
    void invitationStoresTheTeacherBeforeItsEvent();
    void noReceiverNoMap();
    void aCloudOutOfReachAndBack_data();
    void aCloudOutOfReachAndBack();
    void freedManagerHearsNothing();

private:
    // Both vendors' rooms entered, the recorder listening.
    void enterBothRooms();

    // Members are destroyed in reverse order of declaration, so the recorder goes before the
    // fixture here as well, the same order that cleanup uses.
    std::unique_ptr<ClassroomFixture> m_class;
    std::unique_ptr<EventRecorder> m_events;
};

void TestConfhubEvents::init()
{
    m_class.reset(new ClassroomFixture);
    Mediabridge::GetInstance()->Uninitialize(nullptr);
}

void TestConfhubEvents::cleanup()
{
    // The recorder listens to the manager, so it is dropped before the classroom is taken down.
    // Tests that have already reset it are fine, since resetting an empty pointer does nothing.
    m_events.reset();
    m_class.reset();
}

void TestConfhubEvents::enterBothRooms()
{
    // The recorder exists before the rooms are entered because the entry helper works with it.
    // Most tests then compare the whole recorded list without clearing it, so the list has to be
    // empty of the entry's own events when the helper returns.
    m_events.reset(new EventRecorder(RtcManager::getInstance()));
    // The leading :: picks the free function of the test support; without it the name would
    // resolve to this method.
    QVERIFY(::enterBothRooms(*m_events));
}

void TestConfhubEvents::everyEventFromTheFarSide_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<FarAction>("action");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantMap>("fields");
    // For the engine texts passed on whole: the keys the text under "jsonBytes" holds.
    QTest::addColumn<QStringList>("textKeys");

    // Values must be streamed in the order the columns were added. Rows that leave out fields
    // expect a map holding nothing but "type", which the test adds by itself.
    const auto row = [](const char *name, Vendor vendor, FarAction action, const char *type,
                        QVariantMap fields = {}, QStringList textKeys = {}) {
        QTest::newRow(name) << int(vendor) << action << QString::fromLatin1(type) << fields << textKeys;
    };

    // The audience engine.
    row("lastmile", AgoraRtc, [] { rtcFar()->lastmileQuality(3); }, "lastmileQuality",
        {{"networkQuality", 3}});
    // Of the local video states tried, 1 is the one that produces an event; 0, 2 and 3 appear
    // among the events that produce nothing.
    row("local capture started", AgoraRtc, [] { rtcFar()->localVideoStateChanged(1, 0); }, "localVideoStateChanged");
    row("joined", AgoraRtc, [] { rtcFar()->joinChannelSuccess("lecture-room", 901, 3); }, "joinChannelSuccess");
    row("left", AgoraRtc, [] { rtcFar()->leftChannel(agora::rtc::RtcStats()); }, "leaveChannel");
    row("connection lost", AgoraRtc, [] { rtcFar()->connectionLost(); }, "networkDisconnected");
    // The test compares value types strictly, so the uid is cast to uint: a map carrying it as an
    // int would fail even with the same number.
    row("user joined", AgoraRtc, [] { rtcFar()->userJoined(kTeacherUid, 5); }, "userJoined",
        {{"uid", uint(kTeacherUid)}});
    row("user offline", AgoraRtc, [] { rtcFar()->userOffline(kTeacherUid, 1); }, "userOffline",
        {{"uid", uint(kTeacherUid)}});
    // 4000000000 is larger than the greatest int, 2147483647. A handler that passed the uid
    // through a signed int would report -294967296, which the smaller uid of the other rows would
    // not reveal.
    row("uid above the int range", AgoraRtc, [] { rtcFar()->userJoined(4000000000u, 5); }, "userJoined",
        {{"uid", uint(4000000000u)}});
    row("remote video", AgoraRtc, [] { rtcFar()->remoteVideoStateChanged(kTeacherUid, 2, 6, 0); },
        "remoteVideoStateChanged", {{"uid", uint(kTeacherUid)}, {"state", 2}, {"reason", 6}});
    // The engine gives the old role first: (2, 1) must become oldRole 2 and newRole 1. The two
    // values differ so that a swap shows.
    row("client role", AgoraRtc, [] { rtcFar()->clientRoleChanged(2, 1); }, "clientRoleChanged",
        {{"newRole", 1}, {"oldRole", 2}});
    row("network quality", AgoraRtc, [] { rtcFar()->networkQuality(0, 1, 4); }, "networkQuality",
        {{"txQuality", 1}, {"rxQuality", 4}});
    // Both processor figures are set to different values, so the row proves that cpuOccupy carries
    // the total, 47.25, and not the application's own 12.5.
    row("statistics", AgoraRtc, [] {
        agora::rtc::RtcStats stats;
        stats.cpuAppUsage = 12.5;
        stats.cpuTotalUsage = 47.25;
        rtcFar()->rtcStats(stats);
    }, "cpuOccupy", {{"cpuOccupy", 47.25}});
    row("metadata", AgoraRtc, [] { rtcFar()->metadataReceived(kTeacherUid, kSwitchChannel.toStdString(), 7); },
        "metaData", {{"jsonBytes", kSwitchChannel.toUtf8()}});

    // The signalling service and the teacher's commands on it.
    row("kicked out", AgoraRtm, [] { rtmFar()->connectionStateChanged(5, 8); }, "kickOut");
    row("channel text", AgoraRtm, [] { rtmChannel(kTeacherRtm, R"({"type":"CHAT","data":{"text":"hi"}})"); },
        "rtmMessage", {{"jsonBytes", QByteArray(R"({"type":"CHAT","data":{"text":"hi"}})")}});
    // An empty text is still an event. The receiver gets the key with an empty byte array, not a
    // map without it.
    row("empty channel text", AgoraRtm, [] { rtmChannel(kTeacherRtm, QString()); }, "rtmMessage",
        {{"jsonBytes", QByteArray()}});
    // The text is passed on whole, but here jsonBytes is a QString, while "rtmMessage" and
    // "metaData" carry a QByteArray under the same key. Receivers rely on the type, so the strict
    // type check guards the difference.
    row("begin class", AgoraRtm, [] { rtmChannel(kTeacherRtm, kSwitchChannel); }, "beginClass",
        {{"jsonBytes", kSwitchChannel}});
    row("hand up delivered", AgoraRtm, [] { rtmSend(&CSeatlink::handsUp, 0); }, "multipleLinkHandsUpSucceed");
    row("hand up failed", AgoraRtm, [] { rtmSend(&CSeatlink::handsUp, 1); }, "multipleLinkHandsUpFailure");
    row("cancel delivered", AgoraRtm, [] { rtmSend(&CSeatlink::cancelHand, 0); }, "multipleLinkCancleHandsUpSucceed");
    row("cancel failed", AgoraRtm, [] { rtmSend(&CSeatlink::cancelHand, 1); }, "multipleLinkCancleHandsUpFailure");
    row("acceptance delivered", AgoraRtm, [] {
        RtmSimulator::instance()->setPeerSendState(0);
        RtcManager::getInstance()->getStudentLive()->agreeInteraction("{}", kTeacherRtm.c_str(), true);
    }, "singleLinkConnectOneselfSucceed");
    row("acceptance failed", AgoraRtm, [] {
        RtmSimulator::instance()->setPeerSendState(1);
        RtcManager::getInstance()->getStudentLive()->agreeInteraction("{}", kTeacherRtm.c_str(), true);
    }, "singleConnectOneselfFailed");
    // The map mixes sources: videoProportion is the text's wholeBodySize, interactionId comes from
    // its data object, and rtmUserid is the sender of the message, which the text doesn't hold.
    row("single invitation", AgoraRtm, [] {
        rtmFar()->peerMessage(kTeacherRtm, R"({"type":"MICROPHONE_SINGLE_AGREE","videoType":2,"wholeBodySize":"16:9","data":{"interactionId":"i-1"}})");
    }, "singleLinkMicrophoneInvitation",
        {{"videoType", 2}, {"interactionId", "i-1"}, {"videoProportion", "16:9"}, {"rtmUserid", "31"}});
    row("invitation withdrawn", AgoraRtm,
        [] { rtmFar()->peerMessage(kTeacherRtm, R"({"type":"MICROPHONE_SINGLE_CANCEL","data":{}})"); },
        "singleLinkTeacherCancle");
    // Where the command arrives matters. MICROPHONE_END on the channel ends a link and names its
    // user by tm_id; the same type sent to the student as a peer message becomes
    // "multipleLinkTeacherHangupOneself".
    row("link ends", AgoraRtm, [] {
        rtmChannel(kTeacherRtm, R"({"type":"MICROPHONE_END","data":{"interactionId":"i-7","userprofile":{"tm_id":"77"}}})");
    }, "multipleLinkHangUp", {{"uid", "77"}, {"interactionId", "i-7"}});
    // This profile has no tm_id, and uid is expected to be the unifiedId "u-9". The IM row of the
    // same command has both ids and expects the tm_id "88", without an interactionId in the map.
    row("all links end", AgoraRtm, [] {
        rtmChannel(kTeacherRtm, R"({"type":"MICROPHONE_END_ALL","data":{"interactionId":"i-4","userprofile":{"unifiedId":"u-9"}}})");
    }, "hangUpAll", {{"uid", "u-9"}, {"interactionId", "i-4"}});
    // The flag is inverted on the way: camera 0 gives muteVideo true, and the IM row with camera 1
    // gives false.
    row("camera off", AgoraRtm, [] {
        rtmFar()->peerMessage(kTeacherRtm, R"({"type":"SETTING_VIDEO_SWITCH","data":{"camera":0,"selectedUser":{"unifiedId":"9001"}}})");
    }, "muteInteractiveVideo", {{"muteVideo", true}});
    row("hands may go up", AgoraRtm, [] {
        rtmChannel(kTeacherRtm, R"({"type":"MICROPHONE_START","videoType":1,"wholeBodySize":"4:3","data":{"interactionId":"i-3","timeout":30}})");
    }, "multipleLinkMicrophoneInvitation",
        {{"videoType", 1}, {"interactionId", "i-3"}, {"timeout", 30}, {"videoProportion", "4:3"}, {"rtmUserid", "31"}});
    // As a peer message MICROPHONE_AGREE concerns the student, and only the interactionId is
    // passed on even though the text has a videoType. On the channel the same type announces
    // another student.
    row("taken on", AgoraRtm, [] {
        rtmFar()->peerMessage(kTeacherRtm, R"({"type":"MICROPHONE_AGREE","videoType":2,"data":{"interactionId":"i-2"}})");
    }, "multipleLinkTeacherAgreeOnself", {{"interactionId", "i-2"}});
    row("another taken on", AgoraRtm, [] {
        rtmChannel(kTeacherRtm, R"({"type":"MICROPHONE_AGREE","videoType":2,"data":{"selectedUser":{"unifiedId":"u-6","tm_id":"66","avatar":"b.png","name":"Wu"}}})");
    }, "multipleLinkTeacherAgreeOther",
        {{"uid", "66"}, {"unifiedId", "u-6"}, {"studentName", "Wu"}, {"avatar", "b.png"}, {"videoType", 2}});
    row("hung up by the teacher", AgoraRtm,
        [] { rtmFar()->peerMessage(kTeacherRtm, R"({"type":"MICROPHONE_END","data":{}})"); },
        "multipleLinkTeacherHangupOneself");
    // The profile holds no tm_id, so uid is the sender "7005". The name in Chinese script checks
    // that UTF-8 survives the trip from the service's std::string to the map.
    row("another went on", AgoraRtm, [] {
        rtmChannel("7005", R"({"type":"MICROPHONE_APP_AGREE","videoType":2,"data":{"userprofile":{"unifiedId":"u-5","avatar":"a.png","name":"李"}}})");
    }, "singleTeacherConnectOther",
        {{"videoType", 2}, {"uid", "7005"}, {"unifiedId", "u-5"}, {"studentName", QStringLiteral("李")}, {"avatar", "a.png"}});

    // The IM service and the teacher's commands on it.
    row("IM hand up delivered", TencentIm, [] { imSend("MICROPHONE_HANDUP", 0); }, "multipleLinkHandsUpSucceed");
    row("IM hand up failed", TencentIm, [] { imSend("MICROPHONE_HANDUP", 6014); }, "multipleLinkHandsUpFailure");
    row("IM cancel delivered", TencentIm, [] { imSend("MICROPHONE_CANCEL_HANDUP", 0); },
        "multipleLinkCancleHandsUpSucceed");
    row("IM cancel failed", TencentIm, [] { imSend("MICROPHONE_CANCEL_HANDUP", 6014); },
        "multipleLinkCancleHandsUpFailure");
    row("IM acceptance delivered", TencentIm, [] { imSend("MICROPHONE_APP_AGREE", 0); },
        "singleLinkConnectOneselfSucceed");
    row("IM acceptance failed", TencentIm, [] { imSend("MICROPHONE_APP_AGREE", 6014); },
        "singleConnectOneselfFailed");
    row("IM hang-up delivered", TencentIm, [] { imSend("MICROPHONE_HANGUP", 0); }, "hangUpSuccess");
    row("IM refusal delivered", TencentIm, [] { imSend("MICROPHONE_APP_REJECT", 0); }, "rejectInteractionSuccess");
    row("IM refusal failed", TencentIm, [] { imSend("MICROPHONE_APP_REJECT", 6014); }, "rejectInteractionFailed");
    // IM spells this command MICROPHONE_SINGLE_INVATE, while signalling uses
    // MICROPHONE_SINGLE_AGREE for the same event. The spellings are what the senders and parsers
    // share, so they must match letter for letter.
    row("IM single invitation", TencentIm, [] {
        imFar()->oneToOneMessage(kImTeacher, R"({"type":"MICROPHONE_SINGLE_INVATE","videoType":2,"wholeBodySize":"16:9","data":{"interactionId":"i-1"}})");
    }, "singleLinkMicrophoneInvitation",
        {{"rtmUserid", "im-teacher"}, {"videoType", 2}, {"interactionId", "i-1"}, {"videoProportion", "16:9"}});
    row("IM invitation withdrawn", TencentIm,
        [] { imFar()->oneToOneMessage(kImTeacher, R"({"type":"MICROPHONE_SINGLE_CANCEL","data":{}})"); },
        "singleLinkTeacherCancle");
    row("IM link ends", TencentIm,
        [] { imGroup(R"({"type":"MICROPHONE_END_USER","data":{"interactionId":"i-7","userprofile":{"tm_id":"77"}}})"); },
        "multipleLinkHangUp", {{"uid", "77"}, {"interactionId", "i-7"}});
    row("IM all links end", TencentIm, [] {
        imGroup(R"({"type":"MICROPHONE_END_ALL","data":{"interactionId":"i-4","userprofile":{"tm_id":"88","unifiedId":"u-8"}}})");
    }, "hangUpAll", {{"uid", "88"}});
    row("IM camera on", TencentIm, [] {
        imFar()->oneToOneMessage(kImTeacher, R"({"type":"SETTING_VIDEO_SWITCH","data":{"camera":1,"selectedUser":{"unifiedId":"9001"}}})");
    }, "muteInteractiveVideo", {{"muteVideo", false}});
    row("IM hands may go up", TencentIm, [] {
        imGroup(R"({"type":"MICROPHONE_START","videoType":1,"wholeBodySize":"4:3","data":{"interactionId":"i-3","timeout":30}})");
    }, "multipleLinkMicrophoneInvitation",
        {{"rtmUserid", "im-teacher"}, {"videoType", 1}, {"interactionId", "i-3"}, {"videoProportion", "4:3"}, {"timeout", 30}});
    // Unlike its signalling counterpart, this map has no interactionId, although the text carries
    // one. The key comparison is exact, so adding it would fail the row.
    row("IM taken on", TencentIm, [] {
        imFar()->oneToOneMessage(kImTeacher, R"({"type":"MICROPHONE_AGREE","videoType":2,"data":{"interactionId":"i-2"}})");
    }, "multipleLinkTeacherAgreeOnself");
    // On IM the uid is read from trtc_id, "t-6" here, where the signalling row reads tm_id.
    row("IM another taken on", TencentIm, [] {
        imGroup(R"({"type":"MICROPHONE_AGREE","videoType":2,"data":{"selectedUser":{"unifiedId":"u-6","trtc_id":"t-6","avatar":"b.png","name":"Wu"}}})");
    }, "multipleLinkTeacherAgreeOther",
        {{"videoType", 2}, {"uid", "t-6"}, {"unifiedId", "u-6"}, {"avatar", "b.png"}, {"studentName", "Wu"}});
    row("IM hung up by the teacher", TencentIm,
        [] { imFar()->oneToOneMessage(kImTeacher, R"({"type":"MICROPHONE_END_USER","data":{}})"); },
        "multipleLinkTeacherHangupOneself");
    // This map is smaller than the signalling one: videoType and unifiedId stand in the text but
    // are not passed on, and uid is the tm_id "55", not the sender.
    row("IM another went on", TencentIm, [] {
        imGroup(R"({"type":"MICROPHONE_APP_AGREE","videoType":2,"data":{"userprofile":{"tm_id":"55","unifiedId":"u-5","avatar":"a.png","name":"Li"}}})");
    }, "singleTeacherConnectOther", {{"uid", "55"}, {"avatar", "a.png"}, {"studentName", "Li"}});
    row("IM question starts", TencentIm, [] { imGroup(R"({"type":"PROBLEM_START","data":{"problemId":"p-1"}})"); },
        "beginHomeWork", {{"jsonBytes", QStringLiteral(R"({"type":"PROBLEM_START","data":{"problemId":"p-1"}})")}});
    row("IM question ends", TencentIm, [] { imGroup(R"({"type":"PROBLEM_END","data":{"problemId":"p-1"}})"); },
        "endHomeWork", {{"jsonBytes", QStringLiteral(R"({"type":"PROBLEM_END","data":{"problemId":"p-1"}})")}});

    // The Tencent engine.
    row("remote user enters", TencentRtc, [] { cloud()->remoteUserEnterRoom("trtc-teacher"); }, "remoteUserEnterRoom",
        {}, {"sdkType", "userId"});
    row("remote user leaves", TencentRtc, [] { cloud()->remoteUserLeaveRoom("trtc-teacher", 1); },
        "remoteUserLeaveRoom", {}, {"reason", "sdkType", "userId"});
    row("video available", TencentRtc, [] { cloud()->userVideoAvailable("trtc-teacher", true); },
        "tencentOnUserVideoAvailable", {}, {"available", "sdkType", "userId"});
    row("sub stream available", TencentRtc, [] { cloud()->userSubStreamAvailable("trtc-teacher", false); },
        "tencentOnUserSubStreamAvailable", {}, {"available", "sdkType", "userId"});
    row("first video frame", TencentRtc, [] { cloud()->firstVideoFrame("trtc-teacher", 0, 640, 360); },
        "tencentonFirstVideoFrame", {}, {"height", "sdkType", "streamType", "userId", "width"});
    row("speed test", TencentRtc, [] { cloud()->speedTestResult("10.0.0.1", 2, 0.1f, 0.2f, 40, 1, 3); },
        "tencentonSpeedTest", {}, {"currentResult", "finishedCount", "sdkType", "totalCount"});
    // Here the receiver must get the teacher's own payload and not the engine's JSON wrapper
    // around it, so the row gives exact bytes in fields and no textKeys.
    row("stream message of a teacher", TencentRtc, [] { cloud()->recvSEIMsg("trtc-teacher", kSwitchChannel.toUtf8()); },
        "metaData", {{"jsonBytes", kSwitchChannel.toUtf8()}});
    // The classroom's network display and repaint on this vendor too.
    row("connection lost (Tencent)", TencentRtc, [] { cloud()->connectionLost(); }, "networkDisconnected");
    // txQuality is the local user's figure, 2, and rxQuality that of the remote teacher, 5.
    row("network quality (Tencent)", TencentRtc, [] { cloud()->networkQuality("student", 2, {{"trtc-teacher", 5}}); },
        "networkQuality", {{"txQuality", 2}, {"rxQuality", 5}});
    // With no remote user in the list there is no receiving figure, so the local 3 serves for both
    // keys.
    row("network quality, alone (Tencent)", TencentRtc, [] { cloud()->networkQuality("student", 3, {}); },
        "networkQuality", {{"txQuality", 3}, {"rxQuality", 3}});
}

void TestConfhubEvents::everyEventFromTheFarSide()
{
    QFETCH(int, vendor);
    QFETCH(FarAction, action);
    QFETCH(QString, type);
    QFETCH(QVariantMap, fields);
    QFETCH(QStringList, textKeys);
    enterBothRooms();

    action();
    // Delivery is queued, so the list is still empty when the action returns. waitFor gives the
    // index of the event, or a negative value if it didn't come, and the failure message then
    // shows what came in its place.
    const int index = m_events->waitFor(type);
    QVERIFY2(index >= 0, qPrintable(m_events->types().join(", ")));
    // Comparing the whole list also proves that the action caused no second event and no
    // duplicate.
    QCOMPARE(m_events->types(), QStringList{type});
    const EventRecorder::Event event = m_events->events().at(index);

    const bool agora = vendor == AgoraRtc || vendor == AgoraRtm;
    QCOMPARE(event.signal, agora ? RtcManager::EventSignal::Agora : RtcManager::EventSignal::Tencent);
    QCOMPARE(event.emittedOn, threadOf(Vendor(vendor)));
    QVERIFY(event.receivedOnGuiThread);

    QVariantMap expected = fields;
    expected.insert(QStringLiteral("type"), type);
    QStringList keys = event.map.keys();
    if (!textKeys.isEmpty())
        expected.insert(QStringLiteral("jsonBytes"), QByteArray());
    // Both maps sort their keys, so equal key lists mean that nothing is missing and nothing extra
    // was added.
    QCOMPARE(keys, expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant actual = event.map.value(it.key());
        // The type is checked before the value because QVariant equality may convert between
        // numeric types: an int 3 and a uint 3 compare as equal.
        QVERIFY2(actual.userType() == it.value().userType(),
                 qPrintable(it.key() + QStringLiteral(": ") + QString::fromLatin1(actual.typeName())));
        if (it.key() == QLatin1String("jsonBytes") && !textKeys.isEmpty()) {
            // The engine's text, unchanged.
            QCOMPARE(jsonKeys(actual.toByteArray()), textKeys);
            QCOMPARE(QJsonDocument::fromJson(actual.toByteArray()).object().value("sdkType").toInt(), 1);
        } else {
            QCOMPARE(actual, it.value());
        }
    }
}

void TestConfhubEvents::nothingFromTheseEvents_data()
{
    QTest::addColumn<FarAction>("action");
    // The same vendor's next event: once it is in, the first produced nothing.
    QTest::addColumn<FarAction>("sentinel");
    QTest::addColumn<QString>("sentinelType");

    // Each sentinel must come from the same service as the action it follows. Events of one
    // service keep their order, whereas those of different threads may overtake each other and
    // would prove nothing.
    const FarAction rtcSentinel = [] { rtcFar()->lastmileQuality(1); };
    const FarAction rtmSentinel = [] { rtmFar()->connectionStateChanged(5, 8); };
    const FarAction imSentinel = [] { imGroup(R"({"type":"PROBLEM_END","data":{}})"); };
    const FarAction trtcSentinel = [] { cloud()->remoteUserEnterRoom("trtc-teacher"); };
    const auto row = [](const char *name, FarAction action, FarAction sentinel, const char *type) {
        QTest::newRow(name) << action << sentinel << QString::fromLatin1(type);
    };

    // The lambda copies the state because it runs long after the loop has ended. The row name is a
    // temporary, but newRow copies it before the expression is over.
    for (int state : {0, 2, 3})
        row(qPrintable(QStringLiteral("local video state %1").arg(state)), [state] { rtcFar()->localVideoStateChanged(state, 0); },
            rtcSentinel, "lastmileQuality");
    row("engine warning", [] { rtcFar()->warning(104, "weak"); }, rtcSentinel, "lastmileQuality");
    row("engine error", [] { rtcFar()->error(17, "boom"); }, rtcSentinel, "lastmileQuality");
    row("remote audio", [] { rtcFar()->remoteAudioStateChanged(kTeacherUid, 2, 0, 0); }, rtcSentinel, "lastmileQuality");
    row("aborted, other reason", [] { rtmFar()->connectionStateChanged(5, 7); }, rtmSentinel, "kickOut");
    row("remote login, other state", [] { rtmFar()->connectionStateChanged(4, 8); }, rtmSentinel, "kickOut");
    row("signalling hang-up result", [] { rtmSend(&CSeatlink::hangUp, 0); }, rtmSentinel, "kickOut");
    row("signalling hang-up failed", [] { rtmSend(&CSeatlink::hangUp, 1); }, rtmSentinel, "kickOut");
    row("signalling refusal result", [] { rtmSend(&CSeatlink::rejectInteraction, 0); }, rtmSentinel, "kickOut");
    row("signalling refusal failed", [] { rtmSend(&CSeatlink::rejectInteraction, 1); }, rtmSentinel, "kickOut");
    // The engine object knows the student's own id in the channel's commands.
    row("all links end naming the student", [] {
        // The id is the student's own, so the command is dropped. The same command naming "u-9"
        // produces "hangUpAll" in the other table.
        rtmChannel(kTeacherRtm, R"({"type":"MICROPHONE_END_ALL","data":{"userprofile":{"unifiedId":"lecture-room_901_0"}}})");
    }, rtmSentinel, "kickOut");
    row("peer text of no command", [] { rtmFar()->peerMessage(kTeacherRtm, R"({"type":"CHAT"})"); }, rtmSentinel, "kickOut");
    // A failed hang-up is silent on IM while a delivered one reports "hangUpSuccess". On
    // signalling both results are silent.
    row("IM hang-up failed", [] { imSend("MICROPHONE_HANGUP", 6014); }, imSentinel, "endHomeWork");
    row("IM untracked send", [] { imSend("upMicrophone", 0); }, imSentinel, "endHomeWork");
    row("IM channel switch", [] { imGroup(kSwitchChannel); }, imSentinel, "endHomeWork");
    row("IM text of no command", [] { imGroup(R"({"type":"CHAT"})"); }, imSentinel, "endHomeWork");
    row("engine warning (Tencent)", [] { cloud()->warning(1101, "camera busy"); }, trtcSentinel, "remoteUserEnterRoom");
    row("engine error (Tencent)", [] { cloud()->error(-1301, "no camera"); }, trtcSentinel, "remoteUserEnterRoom");
}

void TestConfhubEvents::nothingFromTheseEvents()
{
    QFETCH(FarAction, action);
    QFETCH(FarAction, sentinel);
    QFETCH(QString, sentinelType);
    enterBothRooms();
    action();
    sentinel();
    QVERIFY(m_events->waitFor(sentinelType) >= 0);
    // Had the action produced anything, it would stand in the list ahead of the sentinel, or as a
    // second entry if it had the sentinel's own type.
    QCOMPARE(m_events->types(), QStringList{sentinelType});
}

void TestConfhubEvents::agoraMetadataKeepsEveryByte_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::newRow("empty") << QByteArray();
    // The length is given because the literal holds a NUL: 24 bytes of JSON, the NUL and the 4 of
    // "tail" make 29. Without it the array would end after the JSON and the row would test nothing
    // special.
    QTest::newRow("bytes after a NUL") << QByteArray("{\"type\":\"SWITCH_CAMERA\"}\0tail", 29);
    // The bytes 0xff and 0xfe can't occur in UTF-8, so a detour through QString would replace them
    // and the comparison would fail.
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\x01", 3);
}

void TestConfhubEvents::agoraMetadataKeepsEveryByte()
{
    QFETCH(QByteArray, packet);
    enterBothRooms();
    // toStdString keeps the array's full length, so the NUL and what follows it do reach the
    // engine.
    rtcFar()->metadataReceived(kTeacherUid, packet.toStdString(), 1);
    const int index = m_events->waitFor(QStringLiteral("metaData"));
    QVERIFY(index >= 0);
    const QVariant bytes = m_events->events().at(index).map.value("jsonBytes");
    QCOMPARE(bytes.userType(), int(QMetaType::QByteArray));
    QCOMPARE(bytes.toByteArray(), packet);
}

void TestConfhubEvents::tencentStreamMessageUnwrapped_data()
{
    QTest::addColumn<QByteArray>("eventText");
    QTest::addColumn<QByteArray>("jsonBytes");
    QTest::addColumn<bool>("logged");
    // The payload is a JSON string inside JSON: the outer message is unescaped once, and its text
    // becomes the bytes handed on.
    QTest::newRow("payload") << QByteArray(R"({"message":"{\"type\":\"SWITCH_CAMERA\"}","userId":"t"})")
                             << QByteArray(R"({"type":"SWITCH_CAMERA"})") << false;
    QTest::newRow("payload in other script") << QByteArray(R"({"message":"切换","userId":"t"})")
                                             << QStringLiteral("切换").toUtf8() << false;
    // Only text that fails to parse writes a log line. The rows below are valid JSON lacking a
    // usable message; they are silent, yet still produce an event with empty bytes.
    QTest::newRow("not JSON") << QByteArray("{message") << QByteArray() << true;
    QTest::newRow("no message") << QByteArray(R"({"userId":"t"})") << QByteArray() << false;
    QTest::newRow("message not a string") << QByteArray(R"({"message":5})") << QByteArray() << false;
    QTest::newRow("not an object") << QByteArray("[1,2]") << QByteArray() << false;
}

void TestConfhubEvents::tencentStreamMessageUnwrapped()
{
    QFETCH(QByteArray, eventText);
    QFETCH(QByteArray, jsonBytes);
    QFETCH(bool, logged);
    // Texts the engine never sends, straight to the handler; the class names no
    // teachers, so every stream is heard.
    RtcManager *rtc = RtcManager::getInstance();
    EventRecorder events(rtc);
    RoomSenderCheck::instance().forget();
    TencentRtcHandler handler;
    handler.setRtcManager(rtc);
    // The capture must be in place before the handler is called, since the line, if there is one,
    // is written during the call.
    LogCapture log("tamso.confhub");
    handler.onRecvSEIMsg(eventText.constData());
    QTRY_COMPARE(events.types(), QStringList{QStringLiteral("metaData")});
    QCOMPARE(events.events().first().map.value("jsonBytes").userType(), int(QMetaType::QByteArray));
    QCOMPARE(events.events().first().map.value("jsonBytes").toByteArray(), jsonBytes);
    // Exactly one line counts as logged, so a doubled message would fail the "not JSON" row.
    const bool lineWritten = log.lines(QtDebugMsg).filter(QStringLiteral("onRecvSEIMsg QJsonDocument：")).size() == 1;
    QCOMPARE(lineWritten, logged);
    handler.setRtcManager(nullptr);
}

void TestConfhubEvents::handlerOnlyEvents()
{
    // Seatlink reports no rejoin and never a text past a NUL; the handlers still
    // make what the classroom expects of them.
    RtcManager *rtc = RtcManager::getInstance();
    EventRecorder events(rtc);
    RtcHandler rtcHandler;
    rtcHandler.setRtcManager(rtc);
    rtcHandler.onRejoinChannelSuccess("lecture-room", 901);
    // A null message with a length of 5 must not be read. The event still comes, with empty bytes.
    rtcHandler.onRecvBroadcastMsg(nullptr, 5);
    RtmHander rtmHandler;
    rtmHandler.setRtcManager(rtc);
    // The array holds the whole literal, but the handler receives a plain char pointer and can
    // only take the text up to the first NUL.
    const char text[] = "{\"type\":\"CHAT\"}\0rest";
    rtmHandler.onMessageReceived("31", text);
    rtmHandler.onMessageReceived("31", nullptr);
    // The handlers are called from this one thread, so their queued events arrive in call order,
    // and the indexes used below depend on that.
    QTRY_COMPARE(events.types(), (QStringList{"rejoinChannelSuccess", "metaData", "rtmMessage", "rtmMessage"}));
    QCOMPARE(events.events().at(0).map.size(), 1);
    QCOMPARE(events.events().at(1).map.value("jsonBytes").toByteArray(), QByteArray());
    QCOMPARE(events.events().at(2).map.value("jsonBytes").toByteArray(), QByteArray("{\"type\":\"CHAT\"}"));
    QCOMPARE(events.events().at(3).map.value("jsonBytes").toByteArray(), QByteArray());

    // The window table is the owner's: an id never set has no window.
    QCOMPARE(rtcHandler.getHwnd(QStringLiteral("2002")), HWND(nullptr));
    // Any non-null value will do, as the table only stores the handle and the test never uses it
    // as a window.
    const HWND window = reinterpret_cast<HWND>(quintptr(0x1234));
    rtcHandler.setHwnd(QStringLiteral("2002"), window);
    QCOMPARE(rtcHandler.getHwnd(QStringLiteral("2002")), window);
    rtcHandler.setHwnd(QStringLiteral("2002"), nullptr);
    QCOMPARE(rtcHandler.getHwnd(QStringLiteral("2002")), HWND(nullptr));
    rtcHandler.setRtcManager(nullptr);
    rtmHandler.setRtcManager(nullptr);
}

void TestConfhubEvents::everySignallingLoginJoinsTheChannel()
{
    enterBothRooms();
    // Counts the recorded join calls whose engine label ends with the class's channel, so joins of
    // other channels don't disturb the numbers.
    const auto joins = [] {
        int count = 0;
        for (const auto &call : RtmSimulator::instance()->calls(QStringLiteral("join")))
            count += call.engine.endsWith(ClassData::kRtmChannel) ? 1 : 0;
        return count;
    };
    QCOMPARE(joins(), 1);
    // A second login (after a reconnection, say) joins again.
    QByteArray token = ClassData::kRtmToken.toUtf8();
    QByteArray user = ClassData::kRtmUserId.toUtf8();
    QByteArray channel = ClassData::kRtmChannel.toUtf8();
    RtcManager::getInstance()->getStudentLive()->rtmLogin(token.data(), user.data(), channel.data());
    // The join follows the result of the login, which arrives later, so the count is polled.
    QTRY_COMPARE(joins(), 2);
    // A failed login joins nothing.
    RtmSimulator::instance()->setLoginOutcome(3);
    RtcManager::getInstance()->getStudentLive()->rtmLogin(token.data(), user.data(), channel.data());
    // A count that must stay at 2 can't be polled for: it would match at once, before a wrong join
    // had a chance to happen. The simulator is therefore flushed first.
    RtmSimulator::instance()->flush();
    QCOMPARE(joins(), 2);
}

void TestConfhubEvents::invitationStoresTheTeacherBeforeItsEvent()
{
    enterBothRooms();
    TencentIMInfo *im = RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo();
    // A different name is stored beforehand, so the check can't pass on a value that was already
    // there.
    im->setTeacherImUserid(QStringLiteral("earlier"));
    // The probe runs on the engine's thread and may outlive this frame: it owns what it writes.
    struct Stored {
        QMutex mutex;
        QString teacher;
    };
    const auto stored = std::make_shared<Stored>();
    // The direct connection makes the probe run at the moment of emission, on the emitting thread.
    // The default type would queue it to this object's thread, by which time a late store would
    // look like an early one. The probe leaves the map alone, since the recorder's receiver
    // deletes it.
    const QMetaObject::Connection probe = connect(RtcManager::getInstance(), &RtcManager::dispatchEventTencent, this,
            [stored, im](QVariantMap *) {
                QMutexLocker lock(&stored->mutex);
                stored->teacher = im->getTeacherImUserid();
            },
            Qt::DirectConnection);
    imFar()->oneToOneMessage(kImTeacher, R"({"type":"MICROPHONE_SINGLE_INVATE","data":{}})");
    QVERIFY(m_events->waitFor(QStringLiteral("singleLinkMicrophoneInvitation")) >= 0);
    disconnect(probe);
    QMutexLocker lock(&stored->mutex);
    // The first comparison is what a receiver could have read when the signal was emitted; the
    // next one shows that the value is still there afterwards.
    QCOMPARE(stored->teacher, QString::fromStdString(kImTeacher));
    QCOMPARE(im->getTeacherImUserid(), QString::fromStdString(kImTeacher));
}

// The engines' cloud (the local service's relay) lost and back: the classroom
// hears a lost connection and no network, then an excellent network once the
// engines are back, on each vendor.
void TestConfhubEvents::aCloudOutOfReachAndBack_data()
{
    QTest::addColumn<FarAction>("lose");
    QTest::addColumn<FarAction>("restore");
    QTest::addColumn<QStringList>("lost");
    QTest::addColumn<QStringList>("restored");
    // The lambdas are wrapped explicitly because the row's stream operator deduces its type from
    // the argument; a bare lambda would not match the FarAction column.
    QTest::newRow("Agora") << FarAction([] { rtcFar()->linkLost(); }) << FarAction([] { rtcFar()->linkRestored(); })
                           << QStringList{"networkDisconnected", "networkQuality"}
                           // The engine's rejoin stays in its own log: the classroom hears the network.
                           << QStringList{"networkQuality"};
    QTest::newRow("Tencent") << FarAction([] { cloud()->linkLost(); }) << FarAction([] { cloud()->linkRestored(); })
                             << QStringList{"networkDisconnected", "networkQuality"} << QStringList{"networkQuality"};
}

void TestConfhubEvents::aCloudOutOfReachAndBack()
{
    QFETCH(FarAction, lose);
    QFETCH(FarAction, restore);
    QFETCH(QStringList, lost);
    QFETCH(QStringList, restored);
    enterBothRooms();
    // Only the events of the loss are to be compared, so the record is emptied here, and again
    // before the link is restored.
    m_events->clear();
    lose();
    QTRY_COMPARE(m_events->types(), lost);
    // networkQuality is last in both expected lists, so last() picks the map with the figures: -1
    // both ways while the link is down, 1 once it is back.
    const QVariantMap none = m_events->events().last().map;
    QCOMPARE(none.value(QStringLiteral("txQuality")).toInt(), -1);
    QCOMPARE(none.value(QStringLiteral("rxQuality")).toInt(), -1);
    m_events->clear();
    restore();
    QTRY_COMPARE(m_events->types(), restored);
    const QVariantMap good = m_events->events().last().map;
    QCOMPARE(good.value(QStringLiteral("txQuality")).toInt(), 1);
    QCOMPARE(good.value(QStringLiteral("rxQuality")).toInt(), 1);
}

void TestConfhubEvents::noReceiverNoMap()
{
    enterBothRooms();
    // Destroying the recorder removes the only receiver the test had. The counter is read after
    // that and after the room entry, so earlier unheard events don't enter into the sum.
    m_events.reset();
    const quint64 before = EventOutlet::unheardCount();
    rtcFar()->userJoined(kTeacherUid, 1);
    cloud()->remoteUserEnterRoom("trtc-teacher");
    imGroup(R"({"type":"PROBLEM_END","data":{}})");
    // One event from each of the four services, hence the expected rise of 4. They arrive on
    // different threads in no fixed order, so the total is polled.
    rtmFar()->connectionStateChanged(5, 8);
    // Each event is dropped before a map is made; nothing is left to free.
    QTRY_COMPARE(EventOutlet::unheardCount(), before + 4);
}

void TestConfhubEvents::freedManagerHearsNothing()
{
    enterBothRooms();
    m_events.reset();
    // The manager goes while the Tencent cloud is still running, so a callback can arrive with
    // nobody to pass it to. It must be counted as unheard and not reach the freed object.
    RtcManager::freeSingleton();
    // The engines of the other vendor live on; their events find no manager.
    const quint64 before = EventOutlet::unheardCount();
    // The spy is set up before the event is caused, or the delivery could be over before anyone
    // watched for it.
    QSignalSpy delivered(TrtcSimulator::instance(), &trtc::sim::TrtcSimulator::callbackDelivered);
    cloud()->remoteUserEnterRoom("trtc-teacher");
    // The signal's second argument names the callback. Waiting for this name, and not just for any
    // delivery, keeps another callback from ending the wait too soon.
    QTRY_VERIFY(std::any_of(delivered.cbegin(), delivered.cend(), [](const QList<QVariant> &args) {
        return args.value(1).toString() == QLatin1String("onRemoteUserEnterRoom");
    }));
    QCOMPARE(EventOutlet::unheardCount(), before + 1);
}

// Creates the application object and runs the tests on its thread, the GUI thread to which the
// events are queued. The moc file is included below because the Q_OBJECT class is defined in this
// source and not in a header.
QTEST_MAIN(TestConfhubEvents)
#include "tst_confhub_events.moc"
