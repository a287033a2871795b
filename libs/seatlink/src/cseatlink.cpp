/*
 * Passes nearly every call to one CAgoraAudience engine, whose return codes mostly come back
 * unchanged. Around it sit log lines, a few remembered values such as the role and the signalling
 * channel, and the link-mic commands, which are built on the two signalling send methods. A
 * command sent to a peer can carry a command id that ties its later result to it; one sent to the
 * channel carries none. The engine is used without a null test, so it has to exist from the end of
 * the constructor until the destructor resets it.
 */
#include "cseatlink.h"

#include "cagoraaudience.h"
#include "seatlinklog.h"
#include "signalvocabulary.h"
#include "textbuffer.h"

#include <glog/logging.h>

CSeatlink::CSeatlink(const char *appId, const char *rtcChannel, int rtcUserId, int rtmUserId, int hostUserId,
                     int windowUserId, int videoUserId, int hostUserIdSec, int windowUserIdSec, int videoUserIdSec,
                     const char *rtcToken, const char *rtmToken, rtcSdkCallback *rtcCallback,
                     rtmSdkCallback *rtmCallback, const char *logDir)
    : m_logDir(orEmpty(logDir))
    , m_log(new SeatlinkLog(m_logDir))
{
    // Created in the body, after the initializer list, so the log already exists when the engine
    // starts.
    m_engine.reset(new CAgoraAudience(appId, rtcChannel, rtcUserId, rtmUserId, hostUserId, windowUserId,
                                      videoUserId, hostUserIdSec, windowUserIdSec, videoUserIdSec, rtcToken,
                                      rtmToken, rtcCallback, rtmCallback, logDir));
}

CSeatlink::~CSeatlink()
{
    // Both releases go through m_engine and so must precede the reset. The explicit reset ends the
    // engine while m_log still exists, whatever the order in which the members are declared.
    rtcRelease();
    m_engine->rtmRelease();
    m_engine.reset();
    // m_log writes the last line and stops the log.
}

int CSeatlink::rtcInit()
{
    return m_engine->rtcInit();
}

int CSeatlink::rtcRelease()
{
    return m_engine->rtcRelease();
}

int CSeatlink::rtcJoinChannel(const char *token, const char *channelId, unsigned uid)
{
    LOG(INFO) << "RTC 进入的rtc频道";
    LOG(INFO) << "RTC channelId:" << orEmpty(channelId);
    LOG(INFO) << "RTC rtcUserId:" << uid;
    const int result = m_engine->rtcJoinChannel(token, channelId, uid);
    // Only 0 counts as joined, so a later join that fails clears the flag again.
    m_joined = result == 0;
    return result;
}

int CSeatlink::rtcSwitchChannel(const char *token, const char *channelId)
{
    LOG(INFO) << "RTC 切换rtc频道" << "channelId:" << orEmpty(channelId);
    return m_engine->rtcSwitchChannel(token, channelId);
}

int CSeatlink::rtcLeaveChannel()
{
    return m_engine->rtcLeaveChannel();
}

int CSeatlink::rtcSetClientRole(bool audience, bool enableVideo)
{
    // Stored before the engine is asked, so isAudience reports the role last requested, even when
    // the engine answers with an error.
    m_audience = audience;
    return m_engine->rtcSetClientRole(audience, enableVideo);
}

int CSeatlink::rtcSetupLocalVideo(HWND window)
{
    return m_engine->rtcSetupLocalVideo(window);
}

int CSeatlink::rtcSetupRemoteVideo(int uid, HWND window)
{
    return m_engine->rtcSetupRemoteVideo(uid, window);
}

int CSeatlink::rtcAdjustPlaybackSignalVolume(int volume)
{
    LOG(INFO) << "正在设置声网的音量:" << volume;
    return m_engine->rtcAdjustPlaybackSignalVolume(volume);
}

int CSeatlink::enumDevices(std::vector<AV_Device> &microphones, std::vector<AV_Device> &speakers,
                           std::vector<AV_Device> &cameras)
{
    return m_engine->enumDevices(microphones, speakers, cameras);
}

int CSeatlink::setMacphone(const char *deviceId)
{
    return m_engine->setMacphone(deviceId);
}

int CSeatlink::setSpeaker(const char *deviceId)
{
    return m_engine->setSpeaker(deviceId);
}

int CSeatlink::setCamera(const char *deviceId)
{
    return m_engine->setCamera(deviceId);
}

int CSeatlink::setMacphoneVolume(int volume)
{
    return m_engine->setMacphoneVolume(volume);
}

int CSeatlink::setSpeakerVolume(int volume)
{
    return m_engine->setSpeakerVolume(volume);
}

// The level comes back through the reference; the return value is the engine's status. The other
// getters for volume and mute work the same way.
int CSeatlink::getMacphoneVolume(int &volume)
{
    return m_engine->getMacphoneVolume(volume);
}

int CSeatlink::getSpeakerVolume(int &volume)
{
    return m_engine->getSpeakerVolume(volume);
}

int CSeatlink::setMacphoneMute(bool mute)
{
    return m_engine->setMacphoneMute(mute);
}

int CSeatlink::setSpeakerMute(bool mute)
{
    return m_engine->setSpeakerMute(mute);
}

int CSeatlink::getMacphoneMute(bool &mute)
{
    return m_engine->getMacphoneMute(mute);
}

int CSeatlink::getSpeakerMute(bool &mute)
{
    return m_engine->getSpeakerMute(mute);
}

void CSeatlink::muteRemoteAudioStream(int uid, bool mute)
{
    m_engine->muteRemoteAudioStream(uid, mute);
}

int CSeatlink::muteVideo(bool mute)
{
    return m_engine->muteVideo(mute);
}

void CSeatlink::setVideoSize(int width, int height)
{
    m_engine->setVideoSize(width, height);
}

int CSeatlink::testNetwork(bool start)
{
    return m_engine->testNetwork(start);
}

int CSeatlink::testAudio(bool start)
{
    return m_engine->testAudio(start);
}

int CSeatlink::testVideo(bool start, HWND window)
{
    // The window matters only for a start; a stop passes null whatever the caller supplied.
    return m_engine->testVideo(start, start ? window : nullptr);
}

int CSeatlink::testSpeaker(const char *soundFile)
{
    return m_engine->testSpeaker(soundFile);
}

int CSeatlink::playAudio(const char *filePath)
{
    return m_engine->playAudio(filePath);
}

int CSeatlink::screenShot(const char *path, void (*callback)(int, const char *))
{
    (void)path;
    (void)callback;
    return 0;
}

int CSeatlink::screenShot(const char *path, std::function<void(int, char *)> callback)
{
    (void)path;
    (void)callback;
    return 0;
}

int CSeatlink::rtmInit()
{
    return m_engine->rtmInit();
}

int CSeatlink::rtmLogin(char *token, char *userId, char *channel)
{
    LOG(INFO) << "RTM 登录的rtm频道";
    LOG(INFO) << "RTC rtcUserId" << orEmpty(userId);
    LOG(INFO) << "RTC 频道号" << orEmpty(channel);
    // The channel is only remembered here, and stays so even if the login fails. The engine's
    // login takes just token and user, and entering the channel needs a separate rtmJoinChannel.
    setRtmChannel(orEmpty(channel));
    return m_engine->rtmLogin(token, userId);
}

int CSeatlink::rtmLogout()
{
    return m_engine->rtmLogout();
}

int CSeatlink::rtmJoinChannel(const char *channel)
{
    LOG(INFO) << "RTM 进入rtm频道:" << orEmpty(channel);
    return m_engine->rtmJoinChannel(channel);
}

int CSeatlink::rtmSwitchChannel(const char *channel)
{
    LOG(INFO) << "RTM 切换rtm频道" << orEmpty(channel);
    // The old channel must be left before the new one is joined. If leaving returns 3, for
    // instance, 3 is the answer and no join is tried; if it returns 0, the answer is the join's
    // own code, so a nonzero result does not tell which step failed.
    const int left = m_engine->rtmLeaveChannel();
    if (left != 0)
        return left;
    return m_engine->rtmJoinChannel(channel);
}

int CSeatlink::rtmLeaveChannel()
{
    return m_engine->rtmLeaveChannel();
}

int CSeatlink::rtmGetMembers()
{
    return m_engine->rtmGetMembers();
}

int CSeatlink::rtmSendMessage(long long &messageId, const char *text)
{
    (void)messageId;
    // The caller's messageId keeps its value, so it cannot be used to match a later result.
    return m_engine->rtmSendMessage(text);
}

int CSeatlink::rtmSendMessageToPeer(long long &messageId, const char *peerId, const char *text, int commandId)
{
    // commandId selects the command whose success or failure the send result will raise; 0 stands
    // for none.
    return m_engine->rtmSendMessageToPeer(messageId, peerId, text, commandId);
}

// Always answers 0, even when the send is refused at once. Callers therefore cannot learn the
// outcome from the return value; the command id is what links a later result to the command.
int CSeatlink::sendTracked(const char *commandText, const char *peerId, int commandId)
{
    long long messageId = 0;
    rtmSendMessageToPeer(messageId, peerId, commandText, commandId);
    return 0;
}

int CSeatlink::handsUp(const char *commandText, const char *peerId)
{
    // The command id is all that sets handsUp, cancelHand, hangUp and rejectInteraction apart. A
    // wrong one would report the outcome of a different command.
    return sendTracked(commandText, peerId, SignalVocabulary::HandUpMessageId);
}

int CSeatlink::cancelHand(const char *commandText, const char *peerId)
{
    return sendTracked(commandText, peerId, SignalVocabulary::CancelHandUpMessageId);
}

int CSeatlink::hangUp(const char *commandText, const char *peerId)
{
    return sendTracked(commandText, peerId, SignalVocabulary::HangUpMessageId);
}

int CSeatlink::rejectInteraction(const char *commandText, const char *peerId)
{
    return sendTracked(commandText, peerId, SignalVocabulary::RefuseInvitationMessageId);
}

// A single acceptance goes to the peer and is tracked. Otherwise the text goes to the whole
// channel, peerId is ignored and no command is filed. Both ways return the send's own code, unlike
// sendTracked.
int CSeatlink::agreeInteraction(const char *commandText, const char *peerId, bool single)
{
    long long messageId = 0;
    if (!single)
        return rtmSendMessage(messageId, commandText);
    return rtmSendMessageToPeer(messageId, peerId, commandText, SignalVocabulary::AcceptInvitationMessageId);
}

// Goes to the whole channel, so the peer is not used and no command outcome follows; the returned
// code is that of the send.
int CSeatlink::upMicrophone(const char *commandText, const char *peerId)
{
    (void)peerId;
    long long messageId = 0;
    return rtmSendMessage(messageId, commandText);
}

int CSeatlink::connectChat(const char *commandText, const char *peerId, bool unused)
{
    (void)unused;
    // The id is needed only for the call. The returned code matters to the caller, because
    // CRTMCallBack::sendRefused raises no failure for command 0.
    long long messageId = 0;
    // Filed under no command: a second success of the acceptance would reopen the link.
    return rtmSendMessageToPeer(messageId, peerId, commandText, 0);
}

void CSeatlink::setSenderCheck(SignalSenderCheck *check)
{
    // Handed on as a plain pointer; nothing is kept or deleted here.
    m_engine->setSenderCheck(check);
}

bool CSeatlink::isJoined() const
{
    return m_joined;
}

bool CSeatlink::isAudience() const
{
    return m_audience;
}

void CSeatlink::setAudience(bool audience)
{
    // Changes the remembered flag only; the engine's role is changed through rtcSetClientRole.
    m_audience = audience;
}

std::string CSeatlink::getRtmChannel() const
{
    // The copy is made while the lock is held. Returning a reference instead would let a caller
    // read the string while setRtmChannel replaces it.
    std::lock_guard<std::mutex> lock(m_rtmChannelMutex);
    return m_rtmChannel;
}

void CSeatlink::setRtmChannel(const std::string &channel)
{
    // The mutex is not recursive, so this must not be called by code that already holds it.
    std::lock_guard<std::mutex> lock(m_rtmChannelMutex);
    m_rtmChannel = channel;
}

SwitchChannelType CSeatlink::getSwitchChannelType() const
{
    return m_switchChannelType;
}

void CSeatlink::setSwitchChannelType(SwitchChannelType type)
{
    // Stored for getSwitchChannelType alone; rtcSwitchChannel and rtmSwitchChannel do not consult
    // it.
    m_switchChannelType = type;
}
