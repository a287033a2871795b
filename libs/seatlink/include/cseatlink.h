#pragma once
// The student's Agora-side engine object: the RTC audience engine that shows the
// teacher and carries the student's own audio and video on the microphone, and the
// signalling with the teacher. A thin facade: it owns the engine object, runs the
// library's log for its life, keeps a little state for its callers and forwards
// the rest. One object at a time in a process.
//
// Results: 0 for success, otherwise the engine's code passed through unchanged or a
// small negative code of the library's own. Operations are called from the owner's
// thread (the GUI thread); the callbacks arrive on the engines' threads.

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

    // Takes no picture: returns 0 and calls nothing.
    int screenShot(const char *path, void (*callback)(int, const char *));
    int screenShot(const char *path, std::function<void(int, char *)> callback);

    bool isJoined() const;
    bool isAudience() const;
    void setAudience(bool audience);
    std::string getRtmChannel() const;
    void setRtmChannel(const std::string &channel);
    SwitchChannelType getSwitchChannelType() const;
    void setSwitchChannelType(SwitchChannelType type);

private:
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
