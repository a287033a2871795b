#pragma once
// The RTC engine's event handler: writes a readable line for each event it handles,
// posts a notice for the local device failures a student must see, and passes the
// event on to the owner's callback. Runs on the engine's event thread.

#include "agorartc.h"

#include <atomic>

class rtcSdkCallback;

class CAGEngineEventHandler : public agora::rtc::IRtcEngineEventHandler
{
public:
    // The uid the engine reports for a join that is not the local user's.
    static constexpr agora::rtc::uid_t kIgnoredUid = 4294967295u;

    // callback may be null: events are then logged (and notices shown) only.
    explicit CAGEngineEventHandler(rtcSdkCallback *callback);
    ~CAGEngineEventHandler() override;

    // Whether the local user is in the channel: remote users that join before
    // are not reported.
    bool joined() const { return m_joined.load(); }

    void onWarning(int warn, const char *msg) override;
    void onError(int err, const char *msg) override;
    void onJoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int elapsed) override;
    void onRejoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int elapsed) override;
    void onLeaveChannel(const agora::rtc::RtcStats &stats) override;
    void onClientRoleChanged(int oldRole, int newRole) override;
    void onUserJoined(agora::rtc::uid_t uid, int elapsed) override;
    void onUserOffline(agora::rtc::uid_t uid, int reason) override;
    void onLastmileQuality(int quality) override;
    void onConnectionLost() override;
    void onRequestToken() override;
    void onTokenPrivilegeWillExpire(const char *token) override;
    void onRtcStats(const agora::rtc::RtcStats &stats) override;
    void onNetworkQuality(agora::rtc::uid_t uid, int txQuality, int rxQuality) override;
    void onLocalAudioStateChanged(int state, int error) override;
    void onRemoteAudioStateChanged(agora::rtc::uid_t uid, int state, int reason, int elapsed) override;
    void onFirstLocalVideoFrame(int width, int height, int elapsed) override;
    void onVideoSizeChanged(agora::rtc::uid_t uid, int width, int height, int rotation) override;
    void onUserMuteAudio(agora::rtc::uid_t uid, bool muted) override;
    void onUserMuteVideo(agora::rtc::uid_t uid, bool muted) override;
    void onAudioDeviceStateChanged(const char *deviceId, int deviceType, int deviceState) override;
    void onVideoDeviceStateChanged(const char *deviceId, int deviceType, int deviceState) override;
    void onLocalVideoStateChanged(int state, int error) override;
    void onRemoteVideoStateChanged(agora::rtc::uid_t uid, int state, int reason, int elapsed) override;
    void onConnectionStateChanged(int state, int reason) override;
    void onNetworkTypeChanged(int type) override;

private:
    rtcSdkCallback *const m_callback;
    std::atomic<bool> m_joined{false};
};
