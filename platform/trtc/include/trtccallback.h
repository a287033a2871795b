/*
 * Defines the interfaces through which the room client talks back to the application:
 * ITRTCCloudCallback for events and ITRTCVideoRenderCallback for camera frames. An object is
 * registered with ITRTCCloud::addCallback() or setLocalVideoRenderCallback() and is then called
 * from the cloud's side. Since events come on engine threads, a receiver has to copy what it wants
 * to keep before it returns, and pass it to its own thread if it works there. Neither interface
 * holds any state.
 */
#pragma once
// Events of the room client. The engine calls them on threads of its own; every
// pointer argument is valid only for the duration of the call and strings may be
// null. Every operation has an empty default so a receiver picks what it needs.

#include "trtc_export.h"
#include "trtctypes.h"

namespace trtc {

// Overrides should be marked override: with an empty default behind every operation, a signature
// that differs slightly still compiles, but the event goes to the default and is lost. The (void)
// casts only keep the compiler from warning about unused parameters.
class TRTC_EXPORT ITRTCCloudCallback
{
public:
    virtual ~ITRTCCloudCallback() = default;

    virtual void onError(int errCode, const char *errMsg, void *extraInfo) { (void)errCode; (void)errMsg; (void)extraInfo; }
    virtual void onWarning(int warningCode, const char *warningMsg, void *extraInfo) { (void)warningCode; (void)warningMsg; (void)extraInfo; }
    // One number carries both outcomes: in the TRTC SDK a positive result is the time taken to
    // enter, in milliseconds, and a negative one is an error code.
    virtual void onEnterRoom(int result) { (void)result; }
    virtual void onExitRoom(int reason) { (void)reason; }
    virtual void onSwitchRole(int errCode, const char *errMsg) { (void)errCode; (void)errMsg; }
    virtual void onConnectOtherRoom(const char *userId, int errCode, const char *errMsg) { (void)userId; (void)errCode; (void)errMsg; }
    virtual void onDisconnectOtherRoom(int errCode, const char *errMsg) { (void)errCode; (void)errMsg; }
    virtual void onRemoteUserEnterRoom(const char *userId) { (void)userId; }
    virtual void onRemoteUserLeaveRoom(const char *userId, int reason) { (void)userId; (void)reason; }
    virtual void onUserVideoAvailable(const char *userId, bool available) { (void)userId; (void)available; }
    virtual void onUserSubStreamAvailable(const char *userId, bool available) { (void)userId; (void)available; }
    virtual void onUserAudioAvailable(const char *userId, bool available) { (void)userId; (void)available; }
    virtual void onFirstVideoFrame(const char *userId, int streamType, int width, int height) { (void)userId; (void)streamType; (void)width; (void)height; }
    virtual void onFirstAudioFrame(const char *userId) { (void)userId; }
    virtual void onSendFirstLocalVideoFrame(int streamType) { (void)streamType; }
    virtual void onSendFirstLocalAudioFrame() {}
    // localQuality is passed by value, while remoteQuality is an array of remoteQualityCount
    // entries that ends with the call. Loop on the count; with 0 there is no entry to read.
    virtual void onNetworkQuality(TRTCQualityInfo localQuality, const TRTCQualityInfo *remoteQuality, uint32_t remoteQualityCount) { (void)localQuality; (void)remoteQuality; (void)remoteQualityCount; }
    virtual void onStatistics(const TRTCStatistics &statistics) { (void)statistics; }
    virtual void onConnectionLost() {}
    virtual void onTryToReconnect() {}
    virtual void onConnectionRecovery() {}
    virtual void onSpeedTest(const TRTCSpeedTestResult &currentResult, uint32_t finishedCount, uint32_t totalCount) { (void)currentResult; (void)finishedCount; (void)totalCount; }
    virtual void onCameraDidReady() {}
    virtual void onMicDidReady() {}
    virtual void onUserVoiceVolume(const TRTCVolumeInfo *userVolumes, uint32_t userVolumesCount, uint32_t totalVolume) { (void)userVolumes; (void)userVolumesCount; (void)totalVolume; }
    virtual void onDeviceChange(const char *deviceId, int type, int state) { (void)deviceId; (void)type; (void)state; }
    virtual void onTestMicVolume(uint32_t volume) { (void)volume; }
    virtual void onTestSpeakerVolume(uint32_t volume) { (void)volume; }
    virtual void onAudioDeviceCaptureVolumeChanged(uint32_t volume, bool muted) { (void)volume; (void)muted; }
    virtual void onAudioDevicePlayoutVolumeChanged(uint32_t volume, bool muted) { (void)volume; (void)muted; }
    // message is raw bytes with no terminator promised, so messageSize has to set the length: the
    // text hello arrives as 5 bytes, and reading it as a C string could run past them.
    virtual void onRecvCustomCmdMsg(const char *userId, int32_t cmdID, uint32_t seq, const uint8_t *message, uint32_t messageSize) { (void)userId; (void)cmdID; (void)seq; (void)message; (void)messageSize; }
    virtual void onMissCustomCmdMsg(const char *userId, int32_t cmdID, int32_t errCode, int32_t missed) { (void)userId; (void)cmdID; (void)errCode; (void)missed; }
    // Called once for each SEI message, so one frame that carries two gives two calls. The bytes
    // need messageSize too.
    virtual void onRecvSEIMsg(const char *userId, const uint8_t *message, uint32_t messageSize) { (void)userId; (void)message; (void)messageSize; }
    virtual void onStartPublishing(int errCode, const char *errMsg) { (void)errCode; (void)errMsg; }
    virtual void onStopPublishing(int errCode, const char *errMsg) { (void)errCode; (void)errMsg; }
    virtual void onStartPublishCDNStream(int errCode, const char *errMsg) { (void)errCode; (void)errMsg; }
    virtual void onStopPublishCDNStream(int errCode, const char *errMsg) { (void)errCode; (void)errMsg; }
    virtual void onSetMixTranscodingConfig(int errCode, const char *errMsg) { (void)errCode; (void)errMsg; }
    virtual void onScreenCaptureCovered() {}
    virtual void onScreenCaptureStarted() {}
    virtual void onScreenCapturePaused(int reason) { (void)reason; }
    virtual void onScreenCaptureResumed(int reason) { (void)reason; }
    // Overrides must keep this spelling to be called.
    virtual void onScreenCaptureStoped(int reason) { (void)reason; }
    // data belongs to the engine although it is not const; copy length bytes before returning to
    // use the picture later.
    virtual void onSnapshotComplete(const char *userId, int streamType, char *data, uint32_t length, uint32_t width, uint32_t height, int format) { (void)userId; (void)streamType; (void)data; (void)length; (void)width; (void)height; (void)format; }
    virtual void onLocalRecordBegin(int errCode, const char *storagePath) { (void)errCode; (void)storagePath; }
    virtual void onLocalRecording(int duration, const char *storagePath) { (void)duration; (void)storagePath; }
    virtual void onLocalRecordComplete(int errCode, const char *storagePath) { (void)errCode; (void)storagePath; }

    // Further engine reports that not every receiver cares about.
    virtual void onRemoteVideoStatusUpdated(const char *userId, int streamType, int status, int reason) { (void)userId; (void)streamType; (void)status; (void)reason; }
    virtual void onAudioEffectFinished(int effectId, int code) { (void)effectId; (void)code; }
};

// Receives rendered frames of the local camera (pixel format and buffer type as
// asked for when registering).
class TRTC_EXPORT ITRTCVideoRenderCallback
{
public:
    virtual ~ITRTCVideoRenderCallback() = default;
    // Pure, unlike the events above, so a receiver has to implement it. frame is lent for the
    // call; keeping the pointer is not enough to keep the picture.
    virtual void onRenderVideoFrame(const char *userId, int streamType, TRTCVideoFrame *frame) = 0;
};

} // namespace trtc
