#pragma once
// The engine object the facade owns: one RTC engine in the role a student needs,
// an audience member of the teacher's channel, a broadcaster on the microphone.
// It makes and configures the engine, joins, switches and leaves channels, binds
// video to windows, lists and chooses devices, sets volumes and runs the device and
// network tests. Every vendor failure is logged and its code returned; an operation
// that needs the engine (or a device manager) answers kNoEngine before rtcInit and
// after rtcRelease, without a call.
//
// It also holds the signalling service, its current channel and their handler,
// and sends the student's commands: rtmJoinChannel and the sends may also come
// from the signalling thread (from the owner's handler), so the service and the
// channel are guarded.

#include "av_device.h"
#include "hwnd.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace agora {
namespace rtc {
class IAudioDeviceManager;
class IRtcEngine;
class IVideoDeviceManager;
} // namespace rtc
namespace rtm {
class IChannel;
class IRtmService;
} // namespace rtm
} // namespace agora

class CAGEngineEventHandler;
class CRTMCallBack;
class SignalSenderCheck;
class rtcSdkCallback;
class rtmSdkCallback;

class CAgoraAudience
{
public:
    // The library's own answer when the engine or the device manager is missing.
    static constexpr int kNoEngine = -10;
    // The video encoder configuration: the size varies, the rest stays.
    static constexpr int kInitialVideoWidth = 160;
    static constexpr int kInitialVideoHeight = 120;
    static constexpr int kVideoFrameRate = 15;
    static constexpr int kVideoBitrateKbps = 200;
    static constexpr unsigned kVendorLogFileSizeKb = 2048;
    static constexpr unsigned kVendorLogFilter = 15;
    static constexpr int kEchoTestIntervalSeconds = 3;
    // The signalling calls' own answer without a service or a channel.
    static constexpr int kNoSignalling = -1;

    // Logs the machine and the room ids (never the application id or a token),
    // prepares the vendor log folder and makes the event handler.
    CAgoraAudience(const char *appId, const char *rtcChannel, int rtcUserId, int rtmUserId, int hostUserId,
                   int windowUserId, int videoUserId, int hostUserIdSec, int windowUserIdSec, int videoUserIdSec,
                   const char *rtcToken, const char *rtmToken, rtcSdkCallback *rtcCallback,
                   rtmSdkCallback *rtmCallback, const char *logDir);
    // Releases what is left of the engine (the facade releases it first).
    ~CAgoraAudience();

    CAgoraAudience(const CAgoraAudience &) = delete;
    CAgoraAudience &operator=(const CAgoraAudience &) = delete;

    int rtcInit();
    int rtcRelease();
    int rtcJoinChannel(const char *token, const char *channelId, unsigned uid);
    int rtcSwitchChannel(const char *token, const char *channelId);
    int rtcLeaveChannel();
    int rtcSetClientRole(bool audience, bool enableVideo);
    int rtcSetupLocalVideo(HWND window);
    int rtcSetupRemoteVideo(int uid, HWND window);
    int rtcAdjustPlaybackSignalVolume(int volume);
    int muteVideo(bool mute);
    void muteRemoteAudioStream(int uid, bool mute);
    void setVideoSize(int width, int height);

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

    int testNetwork(bool start);
    int testAudio(bool start);
    int testVideo(bool start, HWND window);
    int testSpeaker(const char *soundFile);
    // Plays a local sound file once to the student alone.
    int playAudio(const char *filePath);

    // Signalling. rtmInit keeps a service that is initialised already (the owner
    // calls it again when the settings open, possibly in class: a new service
    // would leave the student logged out); a service whose initialisation failed
    // is released and made again.
    int rtmInit();
    void rtmRelease();
    int rtmLogin(const char *token, const char *userId);
    int rtmLogout();
    // A new current channel, then the join. The channel it replaces is released at
    // once while still joined (its messages would arrive twice); one that was left
    // is kept until the service goes, so the outcome of its leave still arrives.
    int rtmJoinChannel(const char *channelId);
    int rtmLeaveChannel();
    int rtmGetMembers();
    // A channel message; messageId is left as it is.
    int rtmSendMessage(const char *text);
    // A peer message, offline and history messaging off; messageId := its id.
    // A commandId other than 0 is filed under that id before the send, and a send
    // refused at once raises the command's failure.
    int rtmSendMessageToPeer(long long &messageId, const char *peerId, const char *text, int commandId);
    void setSenderCheck(SignalSenderCheck *check);
    CRTMCallBack *rtmHandler() const { return m_rtmHandler.get(); }

    bool hasEngine() const { return m_engine != nullptr; }
    // The program folder's "log", where the engine writes its own log.
    const std::string &vendorLogDir() const { return m_vendorLogDir; }
    const std::string &startStamp() const { return m_startStamp; }
    bool networkTestRunning() const { return m_networkTestRunning; }
    bool echoTestRunning() const { return m_echoTestRunning; }
    bool videoTestOn() const { return m_videoTestOn; }

private:
    int setupLocalVideo(HWND window);
    // A test's start or stop answered: the failure line with the code, or the
    // running flag's new value and the success line.
    static int finishTestStep(int result, bool &running, bool runningAfter, const char *failure, const char *success);
    int configureEngine();
    void dropDeviceManagers();
    // Takes the service and its channel out and releases them (the channel first).
    void releaseSignalling();

    std::string m_appId;
    std::string m_vendorLogDir;
    std::string m_startStamp;
    rtcSdkCallback *m_rtcCallback = nullptr;
    // Declared before the engine, so it outlives it.
    std::unique_ptr<CAGEngineEventHandler> m_engineHandler;
    agora::rtc::IRtcEngine *m_engine = nullptr;
    std::shared_ptr<agora::rtc::IAudioDeviceManager> m_recordingDevices;
    std::shared_ptr<agora::rtc::IAudioDeviceManager> m_playbackDevices;
    std::shared_ptr<agora::rtc::IVideoDeviceManager> m_videoDevices;
    bool m_networkTestRunning = false;
    bool m_echoTestRunning = false;
    bool m_videoTestOn = false;

    // Declared before the service, so it outlives it.
    std::unique_ptr<CRTMCallBack> m_rtmHandler;
    mutable std::mutex m_rtmMutex;
    agora::rtm::IRtmService *m_rtmService = nullptr;
    bool m_rtmServiceReady = false;
    agora::rtm::IChannel *m_rtmChannel = nullptr;
    // The current channel's leave was accepted.
    bool m_rtmChannelLeft = false;
    std::vector<agora::rtm::IChannel *> m_retiredChannels;
};
