#pragma once
// What the audience engine reports to its owner, on the engine's event thread.
// Texts are valid only during the call; the slot order is part of the interface.

class rtcSdkCallback
{
public:
    virtual void onLastmileQuality(int quality) = 0;
    virtual void onWarning(int code, const char *text) = 0;
    virtual void onError(int code, const char *text) = 0;
    virtual void onRequestToken() = 0;
    virtual void onTokenPrivilegeWillExpire(const char *token) = 0;
    virtual void onJoinChannelSuccess(const char *channel, unsigned uid) = 0;
    virtual void onRejoinChannelSuccess(const char *channel, unsigned uid) = 0;
    // Seconds spent in the channel.
    virtual void onLeaveChannel(unsigned duration) = 0;
    virtual void onFirstLocalAudioFrame(int elapsed) = 0;
    virtual void onFirstLocalVideoFrame(int width, int height) = 0;
    virtual void onLocalAudioStateChanged(int state, int error) = 0;
    virtual void onLocalVideoStateChanged(int state, int error) = 0;
    virtual void onAudioDeviceStateChanged(const char *deviceId, int deviceType, int deviceState) = 0;
    virtual void onVideoDeviceStateChanged(const char *deviceId, int deviceType, int deviceState) = 0;
    virtual void onNetworkTypeChanged(int type) = 0;
    virtual void onConnectionLost() = 0;
    virtual void onRtcConnectionStateChanged(int state, int reason) = 0;
    // Roles: 1 broadcaster, 2 audience.
    virtual void onClientRoleChanged(int oldRole, int newRole) = 0;
    // Only while the local user is in the channel.
    virtual void onUserJoined(unsigned uid) = 0;
    // Reasons: 0 quit, 1 dropped, 2 became audience.
    virtual void onUserOffline(unsigned uid, int reason) = 0;
    virtual void onFirstRemoteAudioFrame(unsigned uid, int elapsed) = 0;
    virtual void onFirstRemoteVideoFrame(unsigned uid, int width, int height) = 0;
    virtual void onRemoteAudioStateChanged(unsigned uid, int state, int reason) = 0;
    virtual void onRemoteVideoStateChanged(unsigned uid, int state, int reason) = 0;
    virtual void onUserMuteAudio(unsigned uid, bool muted) = 0;
    virtual void onUserMuteVideo(unsigned uid, bool muted) = 0;
    virtual void onAudioVolumeIndication(unsigned, unsigned, unsigned, int) = 0;
    virtual void onNetworkQuality(unsigned uid, int txQuality, int rxQuality) = 0;
    virtual void onRtcStats(unsigned duration, double cpuAppUsage, double cpuTotalUsage) = 0;
    virtual void onLocalAudioStats() = 0;
    virtual void onLocalVideoStats() = 0;
    virtual void onRemoteAudioStats() = 0;
    virtual void onRemoteVideoStats() = 0;
    // A video metadata packet: every byte of it, NULs included.
    virtual void onRecvBroadcastMsg(unsigned char *data, int length) = 0;
};
