#pragma once
// The second vendor's RTC engine: one engine object made by createAgoraRtcEngine(),
// driven through IRtcEngine; its events reach the IRtcEngineEventHandler given at
// initialisation, on the engine's own callback thread.

#include "agora_export.h"

#include <cstdint>

namespace agora {
namespace rtc {

using uid_t = unsigned int;
// A native window handle (0: none).
using view_t = intptr_t;

struct VideoCanvas {
    view_t view = 0;
    int renderMode = 1;
    uid_t uid = 0;
    const char *channelId = nullptr;
    void *priv = nullptr;
};

struct RtcStats {
    unsigned int duration = 0;
    unsigned int txBytes = 0;
    unsigned int rxBytes = 0;
    unsigned int txAudioBytes = 0;
    unsigned int txVideoBytes = 0;
    unsigned int rxAudioBytes = 0;
    unsigned int rxVideoBytes = 0;
    unsigned short txKBitRate = 0;
    unsigned short rxKBitRate = 0;
    unsigned short rxAudioKBitRate = 0;
    unsigned short txAudioKBitRate = 0;
    unsigned short rxVideoKBitRate = 0;
    unsigned short txVideoKBitRate = 0;
    unsigned short lastmileDelay = 0;
    unsigned short txPacketLossRate = 0;
    unsigned short rxPacketLossRate = 0;
    unsigned int userCount = 0;
    double cpuAppUsage = 0;
    double cpuTotalUsage = 0;
    int gatewayRtt = 0;
    double memoryAppUsageRatio = 0;
    double memoryTotalUsageRatio = 0;
    int memoryAppUsageInKbytes = 0;
};

class AGORA_EXPORT IRtcEngineEventHandler
{
public:
    virtual ~IRtcEngineEventHandler() = default;

    virtual void onWarning(int warn, const char *msg) { (void)warn; (void)msg; }
    virtual void onError(int err, const char *msg) { (void)err; (void)msg; }
    virtual void onJoinChannelSuccess(const char *channel, uid_t uid, int elapsed) { (void)channel; (void)uid; (void)elapsed; }
    virtual void onRejoinChannelSuccess(const char *channel, uid_t uid, int elapsed) { (void)channel; (void)uid; (void)elapsed; }
    virtual void onLeaveChannel(const RtcStats &stats) { (void)stats; }
    virtual void onUserJoined(uid_t uid, int elapsed) { (void)uid; (void)elapsed; }
    virtual void onUserOffline(uid_t uid, int reason) { (void)uid; (void)reason; }
    virtual void onRtcStats(const RtcStats &stats) { (void)stats; }
    virtual void onNetworkQuality(uid_t uid, int txQuality, int rxQuality) { (void)uid; (void)txQuality; (void)rxQuality; }
    virtual void onFirstRemoteVideoDecoded(uid_t uid, int width, int height, int elapsed) { (void)uid; (void)width; (void)height; (void)elapsed; }
    virtual void onConnectionStateChanged(int state, int reason) { (void)state; (void)reason; }
};

struct RtcEngineContext {
    IRtcEngineEventHandler *eventHandler = nullptr;
    const char *appId = nullptr;
    void *context = nullptr;
    unsigned int areaCode = 0;
};

class AGORA_EXPORT IRtcEngine
{
public:
    virtual int initialize(const RtcEngineContext &context) = 0;
    // Ends the engine: no event is delivered once it returns; the object is gone.
    virtual void release(bool sync) = 0;

    virtual int joinChannel(const char *token, const char *channelId, const char *info, uid_t uid) = 0;
    virtual int leaveChannel() = 0;
    virtual int enableVideo() = 0;
    virtual int setupLocalVideo(const VideoCanvas &canvas) = 0;
    virtual int setupRemoteVideo(const VideoCanvas &canvas) = 0;
    virtual int startPreview() = 0;
    virtual int stopPreview() = 0;
    virtual int muteRemoteVideoStream(uid_t uid, bool mute) = 0;
    virtual int stopScreenCapture() = 0;

protected:
    virtual ~IRtcEngine() = default;
};

// The engine-creation function of the library: a new engine object each call.
AGORA_EXPORT IRtcEngine *createAgoraRtcEngine();

} // namespace rtc
} // namespace agora
