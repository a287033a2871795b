/*
 * Carries out the Agora side of a live class through one engine object, which it creates on demand
 * and whose event handlers it owns. Set-up comes first and builds that object from the application
 * properties; room entry then joins the media channel and logs in to the signalling, and leaving
 * undoes both in the same order. Each operation checks the engine object first, so before set-up
 * and after destruction calls do nothing or answer a neutral value. The lecturer's and the
 * assistant's rooms have parallel sets of properties, those of the assistant ending in "Sec", and
 * the teacher type kept by the manager tells which set is current.
 */
#include "agoraclassengine.h"

#include "agorartminfo.h"
#include "appproperties.h"
#include "configuremanager.h"
#include "confhublogging.h"
#include "cseatlink.h"
#include "jsonutil.h"
#include "path.h"
#include "roomsendercheck.h"
#include "rtchandler.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "rtmhander.h"
#include "signalcommand.h"
#include "studentprofile.h"

namespace {

// The microphone's volume when a class sets its devices up.
constexpr int kMicrophoneSetupVolume = 255;

// What switchChannel answers without the engine object.
constexpr int kNoEngineObject = -1;

// The channel switch's log lines, each followed by a channel name.
struct SwitchLines {
    const char *switching;
    // Logged when the engine's switch answers non-zero; the signalling switch is still tried after
    // it.
    const char *rtcFailed;
    const char *rtmFailed;
};
const SwitchLines kTeacherSwitchLines{"切换rtc Teacher 频道:", "切换rtc Teacher 频道失败:", "切换rtm Teacher频道失败:"};
const SwitchLines kAssistantSwitchLines{"切换rtc assistant 频道:", "切换rtc assistant 频道失败:",
                                        "切换rtm assistant 频道失败:"};

// The id properties read through this helper hold text. Empty or non-numeric text gives 0, which
// the stream code below treats as "no such stream".
int idOf(const AppProperty<QString> &property)
{
    return property.get().toInt();
}

// Null when no identities are held, so callers must test the result before using it.
AgoraRtmInfo *agoraRtmInfo()
{
    RtmInfoManager *identities = RtmManager::getInstance()->getRtmInfoManager();
    return identities ? identities->getAgoraRtmInfo() : nullptr;
}

} // namespace

AgoraClassEngine::AgoraClassEngine(RtcManager &manager) : ClassEngine(manager) {}

AgoraClassEngine::~AgoraClassEngine()
{
    // The engine object stops its events before it goes; the handlers that
    // outlived it stop emitting on the manager.
    destroy();
    if (m_rtcHandler)
        m_rtcHandler->setRtcManager(nullptr);
    if (m_rtmHander)
        m_rtmHander->setRtcManager(nullptr);
    // Both pointers are null when no engine object was ever created; deleting null does nothing.
    delete m_rtcHandler;
    delete m_rtmHander;
}

// ---- set-up ----

void AgoraClassEngine::setUp()
{
    // Also when the settings dialog made the engine object for signalling only.
    if (!m_rtcSetUp) {
        // The devices follow the engine because they need the object that setUpRtc creates. They
        // are set even when the engine's own initialisation failed, since setUpDevices tests only
        // that the object exists.
        setUpRtc();
        setUpDevices();
    }
}

// Builds the engine object and wires both handlers to it. Callers check that m_seatlink is null
// first; calling this with an object in place would lose the old pointer.
void AgoraClassEngine::createSeatlink()
{
    // Made with the first engine object of this manager, freed with the manager
    // once the engine object (and with it every event) is gone.
    if (!m_rtcHandler) {
        m_rtcHandler = new RtcHandler;
        m_rtmHander = new RtmHander;
        m_rtcHandler->setRtcManager(&m_manager);
        m_rtmHander->setRtcManager(&m_manager);
    }

    protectRoomSecrets();
    // The converted texts are kept in locals because the constructor receives raw pointers into
    // them. Passing constData() of arrays that end before the call would leave those pointers
    // dangling.
    const QByteArray appId = ConfigureManager::Instance().getAgoraAppId().toUtf8();
    const QByteArray logDir = PATH::Instance().logDir().toUtf8();
    const QByteArray channel = AppProperties::rtcChannel.get().toUtf8();
    const QByteArray rtcToken = AppProperties::rtcToken.get().toUtf8();
    const QByteArray rtmToken = AppProperties::rtmToken.get().toUtf8();
    const int hostUserId = idOf(AppProperties::hostUserId);
    const int windowUserId = idOf(AppProperties::windowUserId);
    const int videoUserId = idOf(AppProperties::videoUserId);
    m_seatlink = new CSeatlink(appId.constData(), channel.constData(), AppProperties::rtcUserId.get(),
                               idOf(AppProperties::rtmUserId), hostUserId, windowUserId, videoUserId,
                               idOf(AppProperties::hostUserIdSec), idOf(AppProperties::windowUserIdSec),
                               idOf(AppProperties::videoUserIdSec), rtcToken.constData(), rtmToken.constData(),
                               m_rtcHandler, m_rtmHander, logDir.constData());
    // Installed before rtcInit or rtmInit runs, so the check is in place before any login.
    m_seatlink->setSenderCheck(&RoomSenderCheck::instance());
    // No course entry writes "channel" or "userId": the handlers get an empty text and 0.
    m_rtcHandler->setUserID(m_seatlink, "", 0, hostUserId, windowUserId, videoUserId);
    m_rtmHander->setUserID(m_seatlink, 0, hostUserId, windowUserId, videoUserId);
}

// Brings the engine up, then the signalling. The flag is set before the attempt, so a failed
// rtcInit is not repeated by a later call. After such a failure m_signallingSetUp is still false
// unless the signalling was set up earlier, which leaves setUpSignalling able to bring it up
// alone.
void AgoraClassEngine::setUpRtc()
{
    if (m_rtcSetUp)
        return;
    m_rtcSetUp = true;
    if (!m_seatlink)
        createSeatlink();
    // Signalling only after the engine came up, and only once: a second set-up
    // would replace the logged-in service of the class.
    if (m_seatlink->rtcInit() == 0 && !m_signallingSetUp) {
        m_signallingSetUp = true;
        m_seatlink->rtmInit();
    }
}

// Leaves m_rtcSetUp untouched: a later setUp finds the object already made, initialises only the
// engine on it and skips the signalling.
void AgoraClassEngine::setUpSignalling()
{
    if (m_signallingSetUp)
        return;
    m_signallingSetUp = true;
    if (!m_seatlink)
        createSeatlink();
    m_seatlink->rtmInit();
}

void AgoraClassEngine::setUpDevices()
{
    if (!m_seatlink)
        return;
    m_seatlink->setMacphoneVolume(kMicrophoneSetupVolume);
    m_seatlink->setMacphoneMute(false);
    m_seatlink->setSpeakerMute(false);
}

// A second call returns at once because the pointer is cleared. The handlers stay alive but are
// given a null engine and zero ids, so they keep no pointer to the deleted object. The set-up
// flags keep their values, so a set-up that already ran does not run again.
void AgoraClassEngine::destroy()
{
    if (!m_seatlink)
        return;
    delete m_seatlink;
    m_seatlink = nullptr;
    // The engine object is gone, and with it every signalling event.
    if (m_rtcHandler)
        m_rtcHandler->setUserID(nullptr, "", 0, 0, 0, 0);
    if (m_rtmHander)
        m_rtmHander->setUserID(nullptr, 0, 0, 0, 0);
}

// ---- the room ----

const char *AgoraClassEngine::lineSwitchNotice() const
{
    return "正在切换到声网的rtc线路";
}

// The two halves are independent: the signalling login is attempted even when the engine refused
// the role and the media channel was not joined.
void AgoraClassEngine::enterRoom(TeacherType teacherType)
{
    enterRtc(teacherType);
    enterSignalling(teacherType);
}

void AgoraClassEngine::enterRtc(TeacherType teacherType)
{
    qCDebug(lcConfhub) << "正在进入声网的rtc频道";
    if (!m_seatlink)
        return;
    m_manager.setTeacherType(teacherType);
    // The first argument selects the audience role, the second whether the camera is on. A
    // non-zero answer stops the join, but the teacher type stored just above remains.
    if (m_seatlink->rtcSetClientRole(true, false) != 0)
        return;
    const bool assistant = teacherType == TeacherTypeAssistant;
    protectRoomSecrets();
    // Token, channel and user id must come from the same set. For the assistant these are
    // rtcTokenSec, rtcChannelSec and rtcUserIdSec.
    const QByteArray token = (assistant ? AppProperties::rtcTokenSec : AppProperties::rtcToken).get().toUtf8();
    const QByteArray channel = (assistant ? AppProperties::rtcChannelSec : AppProperties::rtcChannel).get().toUtf8();
    const int uid = (assistant ? AppProperties::rtcUserIdSec : AppProperties::rtcUserId).get();
    m_seatlink->rtcJoinChannel(token.constData(), channel.constData(), unsigned(uid));
}

void AgoraClassEngine::enterSignalling(TeacherType teacherType)
{
    qCDebug(lcConfhub) << "正在进入声网的rtm频道";
    if (!m_seatlink)
        return;
    m_manager.setTeacherType(teacherType);
    // Taken before the login, so the class's teacher ids are known before signalling messages can
    // arrive.
    takeSenderSnapshot();
    const bool assistant = teacherType == TeacherTypeAssistant;
    protectRoomSecrets();
    // These arrays are not const because rtmLogin is given writable pointers through data().
    QByteArray token = (assistant ? AppProperties::rtmTokenSec : AppProperties::rtmToken).get().toUtf8();
    QByteArray userId = (assistant ? AppProperties::rtmUserIdSec : AppProperties::rtmUserId).get().toUtf8();
    QByteArray channel = (assistant ? AppProperties::rtmChannelSec : AppProperties::rtmChannel).get().toUtf8();
    m_seatlink->rtmLogin(token.data(), userId.data(), channel.data());
}

void AgoraClassEngine::leaveRoom()
{
    // The media side goes first because it ends the link-mic, and the commands for that need the
    // signalling still logged in.
    leaveRtc();
    leaveSignalling();
}

void AgoraClassEngine::leaveRtc()
{
    qCDebug(lcConfhub) << "正在离开声网的rtc频道";
    if (m_seatlink) {
        windDownLinkMic();
        m_seatlink->rtcLeaveChannel();
    }
    // Both flags are set even without an engine object, so the manager's state shows the class as
    // left either way.
    m_manager.setSwitch(false);
    m_manager.setLeaveLive(true);
}

void AgoraClassEngine::leaveSignalling()
{
    qCDebug(lcConfhub) << "正在离开声网的rtm频道";
    if (!m_seatlink)
        return;
    // The channel is left while still logged in; the logout then ends the session.
    m_seatlink->rtmLeaveChannel();
    m_seatlink->rtmLogout();
}

// Moves both channels to the other room. With the lecturer's room current, TeacherTypeAssistant
// winds the link-mic down, switches the engine to rtcChannelSec and the signalling to
// rtmChannelSec, and returns the latter's result; a repeated call then returns 0 at once.
int AgoraClassEngine::switchChannel(TeacherType type)
{
    qCInfo(lcConfhub) << "正在切换频道:" << int(type);
    if (type == m_manager.getTeacherType())
        return 0;
    // Stored before the engine check, so a later room entry can use the new type even though this
    // call answers -1. Asking again for the same type then gives 0.
    m_manager.setTeacherType(type);
    if (!m_seatlink) {
        qCWarning(lcConfhub) << "no Agora engine object: the room changes at the next entry";
        return kNoEngineObject;
    }
    // Ended towards the teacher of the room being left.
    windDownLinkMic();

    const bool assistant = type == TeacherTypeAssistant;
    const SwitchLines &lines = assistant ? kAssistantSwitchLines : kTeacherSwitchLines;
    protectRoomSecrets();
    const QString rtcChannel = (assistant ? AppProperties::rtcChannelSec : AppProperties::rtcChannel).get();
    const QString rtmChannel = (assistant ? AppProperties::rtmChannelSec : AppProperties::rtmChannel).get();
    const QByteArray token = (assistant ? AppProperties::rtcTokenSec : AppProperties::rtcToken).get().toUtf8();

    qCInfo(lcConfhub).noquote() << QString::fromUtf8(lines.switching) + rtcChannel;
    // The temporary UTF-8 array lives until the end of the full expression, so its pointer is
    // valid throughout the call.
    if (m_seatlink->rtcSwitchChannel(token.constData(), rtcChannel.toUtf8().constData()) != 0)
        qCWarning(lcConfhub).noquote() << QString::fromUtf8(lines.rtcFailed) + rtcChannel;
    // A failed engine switch does not hold the signalling back, and only the
    // signalling's result is answered.
    const int result = m_seatlink->rtmSwitchChannel(rtmChannel.toUtf8().constData());
    if (result != 0)
        qCWarning(lcConfhub).noquote() << QString::fromUtf8(lines.rtmFailed) + rtmChannel;
    return result;
}

void AgoraClassEngine::setRoomVolume(int volume)
{
    qCDebug(lcConfhub) << "正在设置声网的音量:" << volume;
    if (m_seatlink)
        m_seatlink->rtcAdjustPlaybackSignalVolume(volume);
}

// ---- the teacher ----

QByteArray AgoraClassEngine::teacherPeer() const
{
    // The teacher who last invited the student has priority over the room's own teacher, because a
    // reply must reach the one who asked.
    const AgoraRtmInfo *peer = agoraRtmInfo();
    const QString invitingTeacher = peer ? peer->getTeacherRtmUserid() : QString();
    if (!invitingTeacher.isEmpty())
        return invitingTeacher.toUtf8();
    // No invitation yet (the lecture's beginning ends a link nobody opened):
    // the teacher of the room the class is in, never an empty peer.
    const int teacher = m_manager.getTeacherType() == TeacherTypeAssistant ? AppProperties::assistantRtmUserId.get()
                                                                           : AppProperties::teacherRtmUserId.get();
    // An id of 4711 becomes the text "4711", while 0 counts as not set and gives an empty array
    // instead of the text "0".
    return teacher != 0 ? QByteArray::number(teacher) : QByteArray();
}

// Maps each command to the engine call that tracks it under its own message id. The peer is looked
// up at every send, so a newly remembered teacher takes effect with the next command.
void AgoraClassEngine::sendToTeacher(const QByteArray &text, TeacherCommand command)
{
    if (!m_seatlink)
        return;
    // Held in a local so that the pointer taken from it outlives the lookup and stays valid during
    // the send.
    const QByteArray teacher = teacherPeer();
    const char *t = text.constData();
    const char *p = teacher.constData();
    switch (command) {
    case TeacherCommand::HandUp:
        m_seatlink->handsUp(t, p);
        break;
    case TeacherCommand::CancelHandUp:
        m_seatlink->cancelHand(t, p);
        break;
    case TeacherCommand::AcceptInvitation:
        // The peer message tracked under 102, not the channel announcement.
        m_seatlink->agreeInteraction(t, p, true);
        break;
    case TeacherCommand::RefuseInvitation:
        m_seatlink->rejectInteraction(t, p);
        break;
    case TeacherCommand::HangUp:
        m_seatlink->hangUp(t, p);
        break;
    }
}

void AgoraClassEngine::announceOnMicrophone(const QByteArray &text)
{
    if (m_seatlink)
        m_seatlink->upMicrophone(text.constData(), teacherPeer().constData());
}

void AgoraClassEngine::announceOffMicrophone()
{
    // The class learns it from the hang-up.
}

// Returns to audience before telling the teacher, and sends the command whatever the role change
// answered. An empty text is replaced by the hang-up command built from the student's current
// profile.
void AgoraClassEngine::hangUpWithoutMark(const QByteArray &text)
{
    if (!m_seatlink)
        return;
    m_seatlink->rtcSetClientRole(true, false);
    sendToTeacher(text.isEmpty() ? SignalCommand::hangUp(StudentProfile::current()).toUtf8() : text,
                  TeacherCommand::HangUp);
}

void AgoraClassEngine::confirmAcceptance(const QByteArray &text)
{
    // To the teacher whose invitation it answers, filed under no command.
    if (m_seatlink)
        m_seatlink->connectChat(text.constData(), teacherPeer().constData(), false);
}

void AgoraClassEngine::hangUpPlus()
{
    hangUpWithoutMark();
}

void AgoraClassEngine::rememberInvitingTeacher(const QString &peer)
{
    // This is the value teacherPeer reads first; storing an empty text brings back its fallback to
    // the room's teacher.
    if (AgoraRtmInfo *info = agoraRtmInfo())
        info->setTeacherRtmUserid(peer);
}

bool AgoraClassEngine::readQuestion(const QByteArray &text, QVariantMap *problem) const
{
    return JsonUtil::begainAnswer(&text, problem);
}

// ---- the student's own media ----

void AgoraClassEngine::goOnMicrophone(MediaType media, HWND)
{
    // The engine draws the local camera where the local-video event binds it.
    if (m_seatlink)
        m_seatlink->rtcSetClientRole(false, media != MediaTypeAudio);
}

void AgoraClassEngine::goOffMicrophone()
{
    // The engine reports the finished change as "clientRoleChanged".
    if (m_seatlink)
        m_seatlink->rtcSetClientRole(true, false);
}

// True means only that an engine object was there to ask; the result of the role call is not
// looked at. Muting passes (false, false): broadcaster kept, camera off.
bool AgoraClassEngine::muteOwnCamera(bool mute)
{
    if (!m_seatlink)
        return false;
    // Still a broadcaster: only the camera goes off or on.
    m_seatlink->rtcSetClientRole(false, !mute);
    return true;
}

QString AgoraClassEngine::ownStreamKey(const QString &studentKey) const
{
    // Agora's own stream is not keyed by an engine id here, so the caller's key comes back
    // unchanged.
    return studentKey;
}

// ---- devices ----

RtcManager::DeviceListKind AgoraClassEngine::deviceListKind() const
{
    return RtcManager::DeviceListKind::Enumerated;
}

void AgoraClassEngine::enumDevices(std::vector<AV_Device> &microphones, std::vector<AV_Device> &loudspeakers,
                                   std::vector<AV_Device> &cameras)
{
    // Without the engine object the three lists stay as the caller passed them.
    if (m_seatlink)
        m_seatlink->enumDevices(microphones, loudspeakers, cameras);
}

void AgoraClassEngine::testNetwork(bool start)
{
    if (m_seatlink)
        m_seatlink->testNetwork(start);
}

void AgoraClassEngine::testLoudspeaker(bool start)
{
    if (!m_seatlink)
        return;
    // The stop is a null sound file.
    const QByteArray sound = RtcManager::testSoundPath().toUtf8();
    m_seatlink->testSpeaker(start ? sound.constData() : nullptr);
}

void AgoraClassEngine::testMicrophone(bool start)
{
    if (m_seatlink)
        m_seatlink->testAudio(start);
}

void AgoraClassEngine::testCamera(bool start, HWND window)
{
    if (m_seatlink)
        m_seatlink->testVideo(start, window);
}

void AgoraClassEngine::setMicrophoneVolume(int volume)
{
    if (m_seatlink)
        m_seatlink->setMacphoneVolume(volume);
}

void AgoraClassEngine::setLoudspeakerVolume(int volume)
{
    if (m_seatlink)
        m_seatlink->setSpeakerVolume(volume);
}

int AgoraClassEngine::microphoneVolume() const
{
    // Starts at 0 because the engine fills it through a reference; without an engine object that 0
    // is the answer.
    int volume = 0;
    if (m_seatlink)
        m_seatlink->getMacphoneVolume(volume);
    return volume;
}

int AgoraClassEngine::loudspeakerVolume() const
{
    int volume = 0;
    if (m_seatlink)
        m_seatlink->getSpeakerVolume(volume);
    return volume;
}

// Passes the id on as UTF-8 to the setter for its kind of device; nothing is remembered here, so a
// choice made without an engine object is not applied later.
void AgoraClassEngine::selectDevice(Device device, const QByteArray &id)
{
    if (!m_seatlink)
        return;
    switch (device) {
    case Device::Microphone:
        m_seatlink->setMacphone(id.constData());
        break;
    case Device::Loudspeaker:
        m_seatlink->setSpeaker(id.constData());
        break;
    case Device::Camera:
        m_seatlink->setCamera(id.constData());
        break;
    }
}

void AgoraClassEngine::muteRemoteAudioStream(int uid, bool mute)
{
    if (m_seatlink)
        m_seatlink->muteRemoteAudioStream(uid, mute);
}

// ---- streams ----

void AgoraClassEngine::stopTeacherStreams(const RtcUser &streams)
{
    if (!m_seatlink)
        return;
    for (int uid : {streams.getHostUserId(), streams.getWindowUserId(), streams.getVideoUserId()}) {
        // Ids of 0 are skipped as unset: with host 11, window 0 and video 13, only 11 and 13 are
        // detached.
        if (uid != 0)
            m_seatlink->rtcSetupRemoteVideo(uid, nullptr);
    }
}

void AgoraClassEngine::placeTeacherCamera(RtcManager::TeacherCameraPlace place, HWND teacherArea,
                                          HWND coursewareArea, const RtcUser &streams)
{
    if (!m_seatlink)
        return;
    if (place == RtcManager::TeacherCameraPlace::CoursewareArea) {
        // Only the camera is bound here; it takes over the courseware area, and no call is made
        // for the window stream.
        m_seatlink->rtcSetupRemoteVideo(streams.getHostUserId(), coursewareArea);
        return;
    }
    // The camera leaves the courseware area before the window stream is bound there, so the two do
    // not share one window in between.
    m_seatlink->rtcSetupRemoteVideo(streams.getHostUserId(), teacherArea);
    const int result = m_seatlink->rtcSetupRemoteVideo(streams.getWindowUserId(), coursewareArea);
    qCDebug(lcConfhub) << "调用函数 rtcSetupRemoteVideo:" << result;
}
