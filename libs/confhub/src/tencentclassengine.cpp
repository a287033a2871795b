/*
 * Runs a class over two channels: TRTC through Mediabridge for sound and pictures, and the IM
 * wrapper for commands. setUpRtc and setUpIm each act once per object and install handlers that
 * outlive it, so the destructor has to detach the manager from them. enterRoom runs both set-ups
 * before entering the engine's room and logging in to IM. The student enters as audience, becomes
 * anchor in goOnMicrophone and falls back to audience in goOffMicrophone or hangUpWithoutMark. Ids
 * and signatures are read from the shared info records for each request, so a changed record shows
 * in the next one.
 */
#include "tencentclassengine.h"

#include "appproperties.h"
#include "confhublogging.h"
#include "imhandler.h"
#include "imsdkwrap.h"
#include "jsonutil.h"
#include "mediabridge.h"
#include "modalbox.h"
#include "path.h"
#include "roomsendercheck.h"
#include "rtcinfomanager.h"
#include "secretmatcher.h"
#include "signalcommand.h"
#include "signalvocabulary.h"
#include "studentprofile.h"
#include "tencentiminfo.h"
#include "tencentrtchandler.h"
#include "tencentrtcinfo.h"
#include "tencentvideorender.h"

#include <QApplication>
#include <QJsonObject>

#include <map>
#include <memory>
#include <string>

namespace V = SignalVocabulary;
using ClassEngineSupport::compactJson;
using ClassEngineSupport::tencentImInfo;

namespace {

// Engine set-up: TRTC, its log level and the wrapper's.
constexpr int kTrtcSdkType = 1;
constexpr int kTrtcLogLevel = 4;
constexpr int kWrapperLogLevel = 0;

// The engine switch's roles and its main room.
constexpr int kAnchorRole = 20;
constexpr int kMainRoom = 1;

// The one engine handler of the process: the engine keeps it for good.
TencentRtcHandler &tencentRtcHandler()
{
    // Only the pointer is static, so no destructor runs at process exit while the engine may still
    // hold the handler.
    static auto *handler = new TencentRtcHandler;
    return *handler;
}

// The IM wrapper keeps the handler of every set-up until the process ends (results
// of its calls may still be on their way): one handler per student id, made on its
// first set-up and reused by every later class, its id never written again while
// the IM thread may read it. Called on the GUI thread.
IMHandler *imHandlerOf(const std::string &ownUserId)
{
    static auto *handlers = new std::map<std::string, std::unique_ptr<IMHandler>>;
    // The lookup inserts an empty slot for an id not seen before, and the reference lets the new
    // handler be stored in that slot. An empty id is a key like any other.
    std::unique_ptr<IMHandler> &handler = (*handlers)[ownUserId];
    if (!handler) {
        handler = std::make_unique<IMHandler>();
        handler->ownUserId = ownUserId;
    }
    return handler.get();
}

QByteArray volumeRequest(int volume)
{
    return compactJson({{QStringLiteral("volume"), volume}});
}

// Narrows a window handle to the int the render calls take. Windows handles have only 32
// significant bits, also in a 64-bit process, so nothing is lost: 0xA05F2 becomes 656882.
int windowNumber(HWND window)
{
    return static_cast<int>(reinterpret_cast<quintptr>(window));
}

void warnSetupRefused()
{
    // Logged ahead of the application test, so a refusal leaves a trace even where no box can be
    // shown.
    qCWarning(lcConfhub) << "初始化失败";
    // Boxes and beeps need a widget application.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QApplication::beep();
    ModalBox::warning(nullptr, QStringLiteral("警告"), QStringLiteral("腾讯rtcSDK初始化失败，请联系技术人员"),
                      QMessageBox::Ok);
}

// Folds two possible nulls, the info manager and its Tencent record, into one, so callers have a
// single pointer to test.
const TencentRtcInfo *roomOf(const RtcManager &manager)
{
    const RtcInfoManager *rooms = manager.getRtcInfoManager();
    return rooms ? rooms->getTencentRtcInfo() : nullptr;
}

} // namespace

TencentClassEngine::TencentClassEngine(RtcManager &manager) : ClassEngine(manager) {}

TencentClassEngine::~TencentClassEngine()
{
    // The handlers live on after this object, so neither may keep a pointer to its manager. The
    // engine's handler is shared by the whole process and may already serve another class's
    // manager, hence the release that names ours. m_rtcSetUp is also true after a refusal, which
    // is right here: the handler got the manager before Initialize ran.
    if (m_imHandler)
        m_imHandler->setRtcManager(nullptr);
    if (m_rtcSetUp)
        tencentRtcHandler().releaseRtcManager(&m_manager);
}

// ---- set-up ----

void TencentClassEngine::setUp()
{
    // Prepares the engine only; the IM side waits for enterRoom. A refusal is kept in
    // m_rtcRefused, so the result can be dropped here.
    setUpRtc();
}

bool TencentClassEngine::setUpRtc()
{
    // Answers later calls from the first attempt. If Initialize returned -1, the first call sets
    // m_rtcRefused, warns and returns false; the second finds m_rtcSetUp true and returns false
    // without another warning.
    if (m_rtcSetUp)
        return !m_rtcRefused;
    m_rtcSetUp = true;
    const QJsonObject request{{QStringLiteral("sdkType"), kTrtcSdkType},
                              {QStringLiteral("logPath"), PATH::Instance().logDir()},
                              {QStringLiteral("txLogLevel"), kTrtcLogLevel},
                              {QStringLiteral("tmLogLevel"), kWrapperLogLevel}};
    // The engine takes the handler when it is made: registered before.
    TencentRtcHandler &handler = tencentRtcHandler();
    handler.setRtcManager(&m_manager);
    Mediabridge::GetInstance()->SetAvCallback(&handler);
    int result = Mediabridge::GetInstance()->Initialize(compactJson(request).constData());
    // The hook's answer replaces the engine's result: with a hook that returns 0, a refused set-up
    // counts as done.
    if (m_setupResultHook)
        result = m_setupResultHook(result);
    if (result != 0) {
        // Set before the warning, so a call that comes in while the box is open already gets
        // false.
        m_rtcRefused = true;
        warnSetupRefused();
        return false;
    }
    return true;
}

void TencentClassEngine::setUpIm()
{
    if (m_imSetUp)
        return;
    m_imSetUp = true;
    TencentIMInfo *im = tencentImInfo();
    protectRoomSecrets();
    // Without an IM record the handler is filed under an empty id, and init below gets app id 0.
    IMHandler *handler = imHandlerOf(im ? im->getUserid().toStdString() : std::string());
    // The manager and the sender check are in place before init, so a callback that comes as soon
    // as the SDK starts finds both.
    handler->setRtcManager(&m_manager);
    m_imHandler = handler;
    ImSdkWrap &wrap = ImSdkWrap::Instance();
    wrap.setSenderCheck(&RoomSenderCheck::instance());
    wrap.init(im ? im->getAppId() : 0, handler);
}

// ---- the room ----

const char *TencentClassEngine::lineSwitchNotice() const
{
    return "正在切换到腾讯的rtc线路";
}

void TencentClassEngine::enterRoom(TeacherType)
{
    qCDebug(lcConfhub) << "正在进入腾讯的rtc频道";
    // The order counts: the engine must be initialised before a room is entered, and the wrapper
    // before the login. After leaveRoom the set-up flags remain, so entering again with the same
    // object repeats only the snapshot and the two entries.
    takeSenderSnapshot();
    setUpRtc();
    setUpIm();
    enterRtc();
    enterIm();
}

// Returns an empty string when there is no room record, which enterRtc takes as the sign to send
// nothing. The role is audience because the student only listens at first; switchRole raises it
// later.
QString TencentClassEngine::enterRoomParam() const
{
    const TencentRtcInfo *room = roomOf(m_manager);
    if (!room)
        return QString();
    const QJsonObject param{{QStringLiteral("sdkAppId"), room->getAppId()},
                            {QStringLiteral("userId"), room->getUserid()},
                            {QStringLiteral("role"), TencentRtcInfo::kAudienceRole},
                            {QStringLiteral("userSig"), room->getSignature()},
                            {QStringLiteral("businessInfo"), room->getRoomId()}};
    return QString::fromUtf8(compactJson(param));
}

void TencentClassEngine::enterRtc()
{
    qCDebug(lcConfhub) << "正在进入腾讯的rtc频道";
    protectRoomSecrets();
    const QString param = enterRoomParam();
    if (!param.isEmpty())
        Mediabridge::GetInstance()->EnterRoom(param.toUtf8().constData());
}

void TencentClassEngine::enterIm()
{
    qCDebug(lcConfhub) << "正在进入腾讯的Im频道";
    const TencentIMInfo *im = tencentImInfo();
    protectRoomSecrets();
    // Named locals keep the bytes alive for the login call. With no IM record the login still goes
    // out, with two empty strings rather than null pointers, since constData() of an empty
    // QByteArray points to a terminator.
    const QByteArray userId = im ? im->getUserid().toUtf8() : QByteArray();
    const QByteArray signature = im ? im->getSignature().toUtf8() : QByteArray();
    ImSdkWrap::Instance().login(userId.constData(), signature.constData());
}

void TencentClassEngine::leaveRoom()
{
    qCDebug(lcConfhub) << "正在离开腾讯的rtc频道";
    Mediabridge *bridge = Mediabridge::GetInstance();
    // Winding down the microphone comes while the room and the IM login still stand, so that a
    // role change or a message it causes can still go out. Exiting the room and logging out
    // therefore stay last.
    bridge->SetRenderLocalVideoCallback(nullptr);
    windDownLinkMic();
    bridge->ExitRoom(nullptr);
    ImSdkWrap::Instance().logOut();
}

void TencentClassEngine::setRoomVolume(int volume)
{
    // The same playout volume that setLoudspeakerVolume writes: whichever of the two is called
    // last decides what is heard.
    Mediabridge::GetInstance()->SetAudioPlayoutVolume(volumeRequest(volume).constData());
}

// ---- the teacher ----

void TencentClassEngine::sendImCommand(const QByteArray &text, const QString &conversation, int convType,
                                       const char *tag)
{
    // Wraps the text as a custom message from the student's own IM id, then sends it to the
    // conversation. The id, the conversation and the message are held in locals because the
    // wrapper takes bare character pointers, which must stay valid until msgSendNewMsg returns.
    const TencentIMInfo *im = tencentImInfo();
    const QByteArray ownId = im ? im->getUserid().toUtf8() : QByteArray();
    const QByteArray convId = conversation.toUtf8();
    ImSdkWrap &wrap = ImSdkWrap::Instance();
    const std::string message = wrap.getImCustomMessage(text.constData(), ownId.constData());
    wrap.msgSendNewMsg(convId.constData(), message.c_str(), ImSdkWrap::ConvType(convType), tag);
}

void TencentClassEngine::sendToTeacher(const QByteArray &text, TeacherCommand command)
{
    // The IM result is told apart by the tag: each command's own type, and the
    // single-link hang-up too goes as the hang-up.
    const char *tag = V::kMicrophoneHangUp;
    // There is no default branch, so compilers can warn about a command added later; until it gets
    // a case it would go out under the hang-up tag.
    switch (command) {
    case TeacherCommand::HandUp:
        tag = V::kMicrophoneHandUp;
        break;
    case TeacherCommand::CancelHandUp:
        tag = V::kMicrophoneCancelHandUp;
        break;
    case TeacherCommand::AcceptInvitation:
        tag = V::kMicrophoneAppAgree;
        break;
    case TeacherCommand::RefuseInvitation:
        tag = V::kMicrophoneAppReject;
        break;
    case TeacherCommand::HangUp:
        break;
    }
    // The recipient is looked up at each send, so a teacher stored by rememberInvitingTeacher
    // receives every command from then on.
    const TencentIMInfo *im = tencentImInfo();
    sendImCommand(text, im ? im->getTeacherImUserid() : QString(), ImSdkWrap::ConvOneToOne, tag);
}

void TencentClassEngine::announceOnMicrophone(const QByteArray &text)
{
    const TencentIMInfo *im = tencentImInfo();
    sendImCommand(text, im ? im->getGroupId() : QString(), ImSdkWrap::ConvGroup, V::kUpMicrophoneTag);
}

void TencentClassEngine::announceOffMicrophone()
{
    // Unlike the on-microphone announcement, whose text the caller supplies, this one is built
    // here. It carries the speak mode in force now, so a caller that changes the mode must do it
    // afterwards.
    const QByteArray text = SignalCommand::leaveMicrophone(StudentProfile::current(), speakMode()).toUtf8();
    const TencentIMInfo *im = tencentImInfo();
    sendImCommand(text, im ? im->getGroupId() : QString(), ImSdkWrap::ConvGroup, "");
}

void TencentClassEngine::switchRole(int role)
{
    // The anchor role, for example, goes out as {"channelType":1,"role":20}; QJsonObject keeps its
    // keys sorted.
    const QJsonObject request{{QStringLiteral("role"), role}, {QStringLiteral("channelType"), kMainRoom}};
    Mediabridge::GetInstance()->SwitchRole(compactJson(request).constData());
}

void TencentClassEngine::hangUpWithoutMark(const QByteArray &text)
{
    // An empty text, the default, means the message is built here with the room ids; any other
    // text is sent as given. Only the role and the message are dealt with: local capture is
    // stopped by goOffMicrophone.
    const QByteArray command =
        text.isEmpty() ? SignalCommand::hangUpWithRoomIds(StudentProfile::current(), speakMode()).toUtf8() : text;
    switchRole(TencentRtcInfo::kAudienceRole);
    sendToTeacher(command, TeacherCommand::HangUp);
}

void TencentClassEngine::hangUpPlus()
{
    // Sends the message alone and leaves the role as it is. Single-link mode has its own wording,
    // yet both go under the HangUp command and so share one tag.
    const StudentProfile profile = StudentProfile::current();
    const QString text =
        speakMode() == SpeakModeSingle ? SignalCommand::singleHangUp(profile) : SignalCommand::hangUp(profile);
    sendToTeacher(text.toUtf8(), TeacherCommand::HangUp);
}

void TencentClassEngine::rememberInvitingTeacher(const QString &peer)
{
    // Overwrites the teacher id in the shared IM record, where sendToTeacher looks it up; without
    // a record the peer is dropped.
    if (TencentIMInfo *im = tencentImInfo())
        im->setTeacherImUserid(peer);
}

bool TencentClassEngine::readQuestion(const QByteArray &text, QVariantMap *problem) const
{
    return JsonUtil::begainAnswerTencent(&text, problem);
}

// ---- the student's own media ----

void TencentClassEngine::goOnMicrophone(MediaType media, HWND preview)
{
    Mediabridge *bridge = Mediabridge::GetInstance();
    // The role comes first, because TRTC lets only an anchor publish in a live room. Sound starts
    // for either media type, the camera only for audio with video.
    switchRole(kAnchorRole);
    bridge->StartLocalAudio(compactJson({{QStringLiteral("channelType"), kMainRoom}}).constData());
    // Window 0 would be no window of ours: without a cell there is no preview.
    if (media == MediaTypeAudioVideo && preview) {
        // JSON numbers are doubles, exact for whole numbers up to 2^53, so a window handle passes
        // through unchanged.
        const double window = double(reinterpret_cast<quintptr>(preview));
        bridge->StartLocalPreview(compactJson({{QStringLiteral("renderWnd"), window}}).constData());
    }
}

void TencentClassEngine::goOffMicrophone()
{
    // The single stop call covers both media: its stopLocalAudio flag asks for the sound to end
    // with the preview, so no separate audio call follows.
    switchRole(TencentRtcInfo::kAudienceRole);
    Mediabridge::GetInstance()->StopLocalPreview(
        compactJson({{QStringLiteral("stopLocalAudio"), true}}).constData());
}

bool TencentClassEngine::muteOwnCamera(bool mute)
{
    // The engine's answer is not read; true is returned whatever comes of the call.
    Mediabridge::GetInstance()->MuteLocalVideo(compactJson({{QStringLiteral("mute"), mute}}).constData());
    return true;
}

QString TencentClassEngine::ownStreamKey(const QString &studentKey) const
{
    // The engine names the student's stream by his engine id.
    const TencentRtcInfo *room = roomOf(m_manager);
    // The caller's key serves only when there is no room record.
    return room ? room->getUserid() : studentKey;
}

// ---- devices ----

RtcManager::DeviceListKind TencentClassEngine::deviceListKind() const
{
    return RtcManager::DeviceListKind::Described;
}

QByteArray TencentClassEngine::speedTestRequest() const
{
    const qint64 appId = RtcManager::speedTestAppId();
    QString userId = AppProperties::tencentUserId.get();
    QString signature = AppProperties::tencentUserSig.get();
    // The open class's own engine identity, where the course entry stored one.
    if (const TencentRtcInfo *room = roomOf(m_manager)) {
        // Id and signature are replaced together or not at all, since a TRTC signature is valid
        // only for the user id it was made for. A room with an id but an empty signature leaves
        // both stored values in use.
        if (!room->getUserid().isEmpty() && !room->getSignature().isEmpty()) {
            userId = room->getUserid();
            signature = room->getSignature();
        }
    }
    SecretMatcher::registerSecret(signature);
    // An app id of 0 is left out, as it would make the bare digit 0 a secret.
    if (appId != 0)
        SecretMatcher::registerSecret(QString::number(appId));
    return compactJson({{QStringLiteral("sdkAppId"), appId},
                        {QStringLiteral("userId"), userId},
                        {QStringLiteral("userSig"), signature}});
}

void TencentClassEngine::testNetwork(bool start)
{
    // The outcome does not come back from this call: the engine reports it to
    // TencentRtcHandler::onSpeedTest, which passes it to the manager as an event.
    if (start)
        Mediabridge::GetInstance()->StartSpeedTest(speedTestRequest().constData());
    else
        Mediabridge::GetInstance()->StopSpeedTest();
}

void TencentClassEngine::testLoudspeaker(bool start)
{
    if (start)
        Mediabridge::GetInstance()->StartSpeakerDeviceTest(
            compactJson({{QStringLiteral("testFileName"), RtcManager::testSoundPath()}}).constData());
    else
        Mediabridge::GetInstance()->StopSpeakerDeviceTest();
}

void TencentClassEngine::testMicrophone(bool start)
{
    if (start)
        Mediabridge::GetInstance()->StartMicDeviceTest(
            compactJson({{QStringLiteral("interval"), RtcManager::kMicrophoneTestIntervalMs}}).constData());
    else
        Mediabridge::GetInstance()->StopMicDeviceTest();
}

void TencentClassEngine::testCamera(bool start, HWND window)
{
    // The handle travels as a 64-bit integer here, without the narrowing done by windowNumber.
    if (start)
        Mediabridge::GetInstance()->StartCameraDeviceTest(
            compactJson({{QStringLiteral("renderWnd"), qint64(reinterpret_cast<quintptr>(window))}}).constData());
    else
        Mediabridge::GetInstance()->StopCameraDeviceTest();
}

void TencentClassEngine::setMicrophoneVolume(int volume)
{
    // The capture volume, so the microphone level follows the slider.
    Mediabridge::GetInstance()->SetAudioCaptureVolume(volumeRequest(volume).constData());
}

void TencentClassEngine::setLoudspeakerVolume(int volume)
{
    Mediabridge::GetInstance()->SetAudioPlayoutVolume(volumeRequest(volume).constData());
}

void TencentClassEngine::selectDevice(Device device, const QByteArray &id)
{
    Mediabridge *bridge = Mediabridge::GetInstance();
    switch (device) {
    case Device::Microphone:
        bridge->SetCurrentMicDevice(id.constData());
        break;
    case Device::Loudspeaker:
        bridge->SetCurrentSpeakerDevice(id.constData());
        break;
    case Device::Camera:
        bridge->SetCurrentCameraDevice(id.constData());
        break;
    }
}

// ---- streams ----

void TencentClassEngine::stopTeacherStreams(const RtcUser &streams)
{
    // A teacher has two streams, main and sub, each with its own stop call; both ids come from the
    // same RtcUser.
    TencentVideoRender::stopRemoteVideo(streams.getTencentMainStreamId(), false);
    TencentVideoRender::stopRemoteSubVideo(streams.getTencentSubStreamId(), false);
}

void TencentClassEngine::placeTeacherCamera(RtcManager::TeacherCameraPlace place, HWND teacherArea,
                                            HWND coursewareArea, const RtcUser &streams)
{
    const QString main = streams.getTencentMainStreamId();
    const QString sub = streams.getTencentSubStreamId();
    // The camera takes over the courseware window here. The sub stream is stopped and not started
    // again, as both would draw into that one window.
    if (place == RtcManager::TeacherCameraPlace::CoursewareArea) {
        TencentVideoRender::stopRemoteSubVideo(sub, false);
        TencentVideoRender::stopRemoteVideo(main, false);
        TencentVideoRender::startRemoteVideo(main, windowNumber(coursewareArea), false);
        return;
    }
    // Stopping the main stream first takes it out of its present window, so the courseware area is
    // free when the sub stream is started there below.
    TencentVideoRender::stopRemoteVideo(main, false);
    TencentVideoRender::startRemoteVideo(main, windowNumber(teacherArea), false);
    // The swap stopped the courseware's sub stream: it comes back too.
    TencentVideoRender::startRemoteSubVideo(sub, windowNumber(coursewareArea), false);
}
