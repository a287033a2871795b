#pragma once
// The student's Agora-side engine object: the RTC audience engine that shows the
// teacher and carries the student's own audio and video on the microphone, and the
// signalling with the teacher. A thin facade: it owns the engine object, runs the
// library's log for its life, keeps a little state for its callers and forwards
// the rest. One object at a time in a process.
//
// Results: 0 for success, otherwise the engine's code passed through unchanged or a
// small negative code of the library's own. Operations are called from the owner's
// thread (the GUI thread), except that its signalling handler may join the channel,
// read the channel name and send from the signalling thread; the callbacks arrive
// on the engines' threads (a send refused at once reports on a thread of the
// library's own, after the call).

#include "av_device.h"
#include "hwnd.h"
#include "seatlink_export.h"
#include "switchchanneltype.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CAgoraAudience;
class SeatlinkLog;
class SignalSenderCheck;
class rtcSdkCallback;
class rtmSdkCallback;

class SEATLINK_EXPORT CSeatlink
{
public:
    // Starts the log in logDir (created when missing), then makes the engine object,
    // which logs the machine and the room ids; no vendor engine exists yet. Tokens
    // and the application id never reach the log. The callbacks may be null (their
    // events are then only logged); they are never deleted here.
    CSeatlink(const char *appId, const char *rtcChannel, int rtcUserId, int rtmUserId, int hostUserId,
              int windowUserId, int videoUserId, int hostUserIdSec, int windowUserIdSec, int videoUserIdSec,
              const char *rtcToken, const char *rtmToken, rtcSdkCallback *rtcCallback,
              rtmSdkCallback *rtmCallback, const char *logDir);
    // Releases the engines, then ends the log.
    ~CSeatlink();

    CSeatlink(const CSeatlink &) = delete;
    CSeatlink &operator=(const CSeatlink &) = delete;

    // The RTC engine: 0, 1 when it cannot be created, 2 when it exists already, or
    // the code of the first failing step (the engine is then kept until rtcRelease).
    int rtcInit();
    int rtcRelease();
    // joined follows the result.
    int rtcJoinChannel(const char *token, const char *channelId, unsigned uid);
    int rtcSwitchChannel(const char *token, const char *channelId);
    // Leaving does not change joined.
    int rtcLeaveChannel();
    // audience follows the first argument, whatever the engine answers.
    int rtcSetClientRole(bool audience, bool enableVideo);
    // -1 for a null handle or one that is no window.
    int rtcSetupLocalVideo(HWND window);
    int rtcSetupRemoteVideo(int uid, HWND window);
    int rtcAdjustPlaybackSignalVolume(int volume);

    // Appends to the three lists; always 0.
    int enumDevices(std::vector<AV_Device> &microphones, std::vector<AV_Device> &speakers,
                    std::vector<AV_Device> &cameras);
    int setMacphone(const char *deviceId);
    int setSpeaker(const char *deviceId);
    int setCamera(const char *deviceId);
    int setMacphoneVolume(int volume);
    int setSpeakerVolume(int volume);
    int getMacphoneVolume(int &volume);
    int getSpeakerVolume(int &volume);
    int setMacphoneMute(bool mute);
    int setSpeakerMute(bool mute);
    int getMacphoneMute(bool &mute);
    int getSpeakerMute(bool &mute);
    void muteRemoteAudioStream(int uid, bool mute);
    // Stops or resumes sending the local video.
    int muteVideo(bool mute);
    void setVideoSize(int width, int height);

    // The last-mile network test and the microphone loop-back test: -1 for a start
    // while running; the network test -2, the loop-back test -4 for a stop while
    // not running.
    int testNetwork(bool start);
    int testAudio(bool start);
    // The camera test; the window is used only when starting.
    int testVideo(bool start, HWND window);
    // Plays the file on the chosen loudspeaker; null stops.
    int testSpeaker(const char *soundFile);
    // Plays a local sound file once, to the student alone (not sent to the
    // channel); -1 for a null or empty path, kNoEngine-like codes without the
    // RTC engine.
    int playAudio(const char *filePath);

    // Takes no picture: returns 0 and calls nothing.
    int screenShot(const char *path, void (*callback)(int, const char *));
    int screenShot(const char *path, std::function<void(int, char *)> callback);

    // Signalling. rtmInit: 0, 1 when no service can be made, or the code of the
    // first failing step; a service initialised already is kept (answer 0).
    int rtmInit();
    // The channel is kept for getRtmChannel whatever the login answers; -1
    // without a service. The token never reaches the log.
    int rtmLogin(char *token, char *userId, char *channel);
    // Always 0.
    int rtmLogout();
    // -1 without a service or when no channel object can be made.
    int rtmJoinChannel(const char *channel);
    // Leaves the current channel and, only when that answered 0, joins channel;
    // the first non-zero answer, -1 when there is no channel to leave.
    int rtmSwitchChannel(const char *channel);
    // -1 without a channel.
    int rtmLeaveChannel();
    int rtmGetMembers();

    // The student's link-mic commands, each a command text sent to the teacher's
    // signalling user id as a peer message tracked under its message id (100 hand
    // up, 101 cancel, 103 hang up, 104 refuse): the outcome arrives once through
    // the callback's success or failure operation, also for a send refused at
    // once. Always 0.
    int handsUp(const char *commandText, const char *peerId);
    int cancelHand(const char *commandText, const char *peerId);
    int hangUp(const char *commandText, const char *peerId);
    int rejectInteraction(const char *commandText, const char *peerId);
    // Accepting an invitation: single, a peer message tracked under 102; otherwise
    // a channel message (untracked). The send's answer.
    int agreeInteraction(const char *commandText, const char *peerId, bool single);
    // Announces to the channel that the student went on the microphone (peerId is
    // not used); untracked. The send's answer.
    int upMicrophone(const char *commandText, const char *peerId);
    // A command text to one peer as an untracked peer message: its outcome
    // raises no event (the last argument is not used). The send's answer.
    int connectChat(const char *commandText, const char *peerId, bool unused);

    // Asked before a received command acts on the student; null: every command
    // passes. Kept, not owned.
    void setSenderCheck(SignalSenderCheck *check);

    bool isJoined() const;
    bool isAudience() const;
    void setAudience(bool audience);
    std::string getRtmChannel() const;
    void setRtmChannel(const std::string &channel);
    SwitchChannelType getSwitchChannelType() const;
    void setSwitchChannelType(SwitchChannelType type);

private:
    int rtmSendMessage(long long &messageId, const char *text);
    // commandId: the message id the command is tracked under, 0 for none.
    int rtmSendMessageToPeer(long long &messageId, const char *peerId, const char *text, int commandId);
    // A peer message tracked under commandId; always 0.
    int sendTracked(const char *commandText, const char *peerId, int commandId);

    std::string m_logDir;
    std::unique_ptr<SeatlinkLog> m_log;
    bool m_joined = false;
    // Read on the signalling thread too.
    mutable std::mutex m_rtmChannelMutex;
    std::string m_rtmChannel;
    SwitchChannelType m_switchChannelType = SwitchChannelNone;
    bool m_audience = true;
    std::unique_ptr<CAgoraAudience> m_engine;
};
