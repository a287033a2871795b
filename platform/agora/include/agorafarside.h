#pragma once
// The far side of a simulated RTC engine: what the network, the other users of the
// channel and the local devices do to the engine. Each call becomes the matching
// engine event, delivered on the engine's callback thread to its event handler (or
// to its metadata observer). Plain values only, so that a transport can drive it.

#include "agora_export.h"
#include "agorartc.h"

#include <string>

namespace agora {
namespace sim {

class AGORA_EXPORT RtcFarSide
{
public:
    virtual ~RtcFarSide() = default;

    // The local user's channel.
    virtual void joinChannelSuccess(const std::string &channel, rtc::uid_t uid, int elapsed) = 0;
    virtual void rejoinChannelSuccess(const std::string &channel, rtc::uid_t uid, int elapsed) = 0;
    virtual void leftChannel(const rtc::RtcStats &stats) = 0;
    virtual void clientRoleChanged(int oldRole, int newRole) = 0;

    // Other users of the channel.
    virtual void userJoined(rtc::uid_t uid, int elapsed) = 0;
    virtual void userOffline(rtc::uid_t uid, int reason) = 0;
    virtual void userMuteAudio(rtc::uid_t uid, bool muted) = 0;
    virtual void userMuteVideo(rtc::uid_t uid, bool muted) = 0;
    virtual void remoteAudioStateChanged(rtc::uid_t uid, int state, int reason, int elapsed) = 0;
    virtual void remoteVideoStateChanged(rtc::uid_t uid, int state, int reason, int elapsed) = 0;
    virtual void videoSizeChanged(rtc::uid_t uid, int width, int height, int rotation) = 0;
    // A metadata packet of uid's video (any bytes); reaches the registered video
    // metadata observer while the local user is in the channel.
    virtual void metadataReceived(rtc::uid_t uid, const std::string &data, long long timeStampMs) = 0;

    // Local devices, audio and video.
    virtual void localAudioStateChanged(int state, int error) = 0;
    virtual void localVideoStateChanged(int state, int error) = 0;
    virtual void firstLocalVideoFrame(int width, int height, int elapsed) = 0;
    virtual void audioDeviceStateChanged(const std::string &deviceId, int deviceType, int deviceState) = 0;
    virtual void videoDeviceStateChanged(const std::string &deviceId, int deviceType, int deviceState) = 0;

    // The network and the engine.
    virtual void connectionLost() = 0;
    // The engine's link to its cloud was lost: no frames arrive (the remote
    // videos stop), the connection is lost and the network reads as none; and
    // back: in a channel, the engine rejoined it and the network reads as excellent.
    virtual void linkLost() = 0;
    virtual void linkRestored() = 0;
    // The quality an engine reports while it cannot reach its cloud at all,
    // below the vendor's scale (0 unknown .. 8 detecting).
    static constexpr int kNoNetworkQuality = -1;
    virtual void connectionStateChanged(int state, int reason) = 0;
    virtual void networkTypeChanged(int type) = 0;
    virtual void networkQuality(rtc::uid_t uid, int txQuality, int rxQuality) = 0;
    virtual void lastmileQuality(int quality) = 0;
    virtual void rtcStats(const rtc::RtcStats &stats) = 0;
    virtual void requestToken() = 0;
    virtual void tokenPrivilegeWillExpire(const std::string &token) = 0;
    // A null text reaches the handler as a null pointer.
    virtual void warning(int code, const char *text) = 0;
    virtual void error(int code, const char *text) = 0;
};

} // namespace sim
} // namespace agora
