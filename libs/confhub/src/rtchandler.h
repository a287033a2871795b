#pragma once
// The Agora audience engine's events as event maps on dispatchEventAgora. Called on
// the engine's event thread; every event it passes on is emitted there, before the
// call returns. Made with the manager's first engine object, freed with the manager
// once that is gone. Final: the manager deletes it as this type, and the engine's
// interface has no virtual destructor.

#include "eventoutlet.h"
#include "hwnd.h"
#include "rtcsdkcallback.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <string>

class CSeatlink;
class RtcManager;

class RtcHandler final : public rtcSdkCallback
{
public:
    RtcHandler();

    void setRtcManager(RtcManager *manager) { m_outlet.setRtcManager(manager); }
    RtcManager *getRtcManager() const { return m_outlet.rtcManager(); }

    // Kept for the owner; no event reads them. Set before the first join.
    void setUserID(CSeatlink *studentLive, const char *channel, int userId, int hostUserId, int windowUserId,
                   int videoUserId);
    // The window of a user's video; GUI thread.
    void setHwnd(const QString &userId, HWND hwnd);
    HWND getHwnd(const QString &userId) const;

    void onLastmileQuality(int quality) override;
    void onWarning(int code, const char *text) override;
    void onError(int code, const char *text) override;
    void onRequestToken() override;
    void onTokenPrivilegeWillExpire(const char *token) override;
    void onJoinChannelSuccess(const char *channel, unsigned uid) override;
    void onRejoinChannelSuccess(const char *channel, unsigned uid) override;
    void onLeaveChannel(unsigned duration) override;
    void onFirstLocalAudioFrame(int elapsed) override;
    void onFirstLocalVideoFrame(int width, int height) override;
    void onLocalAudioStateChanged(int state, int error) override;
    void onLocalVideoStateChanged(int state, int error) override;
    void onAudioDeviceStateChanged(const char *deviceId, int deviceType, int deviceState) override;
    void onVideoDeviceStateChanged(const char *deviceId, int deviceType, int deviceState) override;
    void onNetworkTypeChanged(int type) override;
    void onConnectionLost() override;
    void onRtcConnectionStateChanged(int state, int reason) override;
    void onClientRoleChanged(int oldRole, int newRole) override;
    void onUserJoined(unsigned uid) override;
    void onUserOffline(unsigned uid, int reason) override;
    void onFirstRemoteAudioFrame(unsigned uid, int elapsed) override;
    void onFirstRemoteVideoFrame(unsigned uid, int width, int height) override;
    void onRemoteAudioStateChanged(unsigned uid, int state, int reason) override;
    void onRemoteVideoStateChanged(unsigned uid, int state, int reason) override;
    void onUserMuteAudio(unsigned uid, bool muted) override;
    void onUserMuteVideo(unsigned uid, bool muted) override;
    void onAudioVolumeIndication(unsigned, unsigned, unsigned, int) override;
    void onNetworkQuality(unsigned uid, int txQuality, int rxQuality) override;
    void onRtcStats(unsigned duration, double cpuAppUsage, double cpuTotalUsage) override;
    void onLocalAudioStats() override;
    void onLocalVideoStats() override;
    void onRemoteAudioStats() override;
    void onRemoteVideoStats() override;
    void onRecvBroadcastMsg(unsigned char *data, int length) override;

private:
    EventOutlet m_outlet;
    std::atomic<CSeatlink *> m_studentLive{nullptr};
    std::string m_channel;
    int m_userId = 0;
    int m_hostUserId = 0;
    int m_windowUserId = 0;
    int m_videoUserId = 0;
    QHash<QString, HWND> m_windows;
};
