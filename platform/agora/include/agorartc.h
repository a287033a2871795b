#pragma once
// The second vendor's RTC engine: one engine object made by createAgoraRtcEngine(),
// driven through IRtcEngine; its events reach the IRtcEngineEventHandler given at
// initialisation, on the engine's own callback thread.

#include "agora_export.h"

#include <cstdint>

namespace agora {
namespace rtc {

class IAudioDeviceManager;
class IVideoDeviceManager;
class IMetadataObserver;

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
    // Reported only while the local user is in a channel; roles as setClientRole takes them.
    virtual void onClientRoleChanged(int oldRole, int newRole) { (void)oldRole; (void)newRole; }
    // The last-mile test's verdict, 0 unknown to 6 down, 7 and 8 not measured.
    virtual void onLastmileQuality(int quality) { (void)quality; }
    virtual void onConnectionLost() {}
    // The token has expired: the application must join again with a new one.
    virtual void onRequestToken() {}
    virtual void onTokenPrivilegeWillExpire(const char *token) { (void)token; }
    virtual void onLocalAudioStateChanged(int state, int error) { (void)state; (void)error; }
    virtual void onRemoteAudioStateChanged(uid_t uid, int state, int reason, int elapsed) { (void)uid; (void)state; (void)reason; (void)elapsed; }
    virtual void onFirstLocalVideoFrame(int width, int height, int elapsed) { (void)width; (void)height; (void)elapsed; }
    virtual void onVideoSizeChanged(uid_t uid, int width, int height, int rotation) { (void)uid; (void)width; (void)height; (void)rotation; }
    virtual void onUserMuteAudio(uid_t uid, bool muted) { (void)uid; (void)muted; }
    virtual void onUserMuteVideo(uid_t uid, bool muted) { (void)uid; (void)muted; }
    virtual void onAudioDeviceStateChanged(const char *deviceId, int deviceType, int deviceState) { (void)deviceId; (void)deviceType; (void)deviceState; }
    virtual void onVideoDeviceStateChanged(const char *deviceId, int deviceType, int deviceState) { (void)deviceId; (void)deviceType; (void)deviceState; }
    virtual void onLocalVideoStateChanged(int state, int error) { (void)state; (void)error; }
    virtual void onRemoteVideoStateChanged(uid_t uid, int state, int reason, int elapsed) { (void)uid; (void)state; (void)reason; (void)elapsed; }
    virtual void onNetworkTypeChanged(int type) { (void)type; }
};

enum ChannelProfile { ChannelProfileCommunication = 0, ChannelProfileLiveBroadcasting = 1 };
enum ClientRole { ClientRoleBroadcaster = 1, ClientRoleAudience = 2 };
enum RenderMode { RenderModeHidden = 1, RenderModeFit = 2 };
// Log filter bits: 0x0f is information and above.
enum LogFilter { LogFilterInfo = 0x0f };

struct VideoDimensions {
    int width = 640;
    int height = 360;
};

// Minimum frame rate and minimum bitrate of -1 leave them to the engine.
struct VideoEncoderConfiguration {
    VideoDimensions dimensions;
    int frameRate = 15;
    int minFrameRate = -1;
    int bitrate = 0; // kbit/s
    int minBitrate = -1;
    int orientationMode = 0;
    int degradationPreference = 0;
    int mirrorMode = 0;
};

struct CameraCapturerConfiguration {
    // 0 automatic, 1 performance, 2 preview quality.
    int preference = 0;
};

// Parameters the engine takes by name.
class AGORA_EXPORT IRtcEngineParameter
{
public:
    // A JSON object text of parameters, as {"name": value}.
    virtual int setParameters(const char *parameters) = 0;
    virtual int setInt(const char *key, int value) = 0;

protected:
    virtual ~IRtcEngineParameter() = default;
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

    // The engine's own log file: its path, its size before it rolls over, what it keeps.
    virtual int setLogFile(const char *filePath) = 0;
    virtual int setLogFileSize(unsigned int fileSizeInKBytes) = 0;
    virtual int setLogFilter(unsigned int filter) = 0;
    // Owned by the engine; valid until release().
    virtual IRtcEngineParameter *parameter() = 0;
    virtual int setChannelProfile(int profile) = 0;
    virtual int enableWebSdkInteroperability(bool enabled) = 0;
    virtual int setCameraCapturerConfiguration(const CameraCapturerConfiguration &config) = 0;
    virtual int setVideoEncoderConfiguration(const VideoEncoderConfiguration &config) = 0;
    virtual int setClientRole(int role) = 0;
    virtual int enableLocalVideo(bool enabled) = 0;
    virtual int enableLocalAudio(bool enabled) = 0;
    // An audience member moves to another channel without leaving first.
    virtual int switchChannel(const char *token, const char *channelId) = 0;
    virtual int adjustPlaybackSignalVolume(int volume) = 0;
    virtual int muteLocalVideoStream(bool mute) = 0;
    virtual int muteRemoteAudioStream(uid_t uid, bool mute) = 0;
    // The last-mile test reports through onLastmileQuality.
    virtual int enableLastmileTest() = 0;
    virtual int disableLastmileTest() = 0;
    // Plays back what the microphone took, intervalInSeconds later.
    virtual int startEchoTest(int intervalInSeconds) = 0;
    virtual int stopEchoTest() = 0;
    // Mixes a local sound file into what the student hears (loopback: only the
    // student, not the channel), cycle times over (-1: until stopped).
    virtual int startAudioMixing(const char *filePath, bool loopback, bool replace, int cycle) = 0;
    // type 0: video metadata. A null observer unregisters.
    virtual int registerMediaMetadataObserver(IMetadataObserver *observer, int type) = 0;
    // A new handle on the engine's audio or video devices, to be released by the
    // caller before the engine; null when the engine offers none.
    virtual IAudioDeviceManager *queryAudioDeviceManager() = 0;
    virtual IVideoDeviceManager *queryVideoDeviceManager() = 0;

protected:
    virtual ~IRtcEngine() = default;
};

// The engine-creation function of the library: a new engine object each call.
AGORA_EXPORT IRtcEngine *createAgoraRtcEngine();

} // namespace rtc
} // namespace agora
