#pragma once
// Receivers of Mediabridge's events. Every engine event arrives as one compact JSON
// text (keys in ascending byte order, raw UTF-8) on the engine's own callback
// thread; the text lives only for the duration of the call. Texts carry "sdkType"
// (1 TRTC, 2 Agora) and, from a TRTC sub room, "subCloud": true.

#include "mediabridge_export.h"

class MEDIABRIDGE_EXPORT AvCallback
{
public:
    virtual ~AvCallback() = default;

    virtual void onError(const char *json) = 0;
    virtual void onWarning(const char *json) = 0;
    virtual void onEnterRoom(const char *json) = 0;
    virtual void onExitRoom(const char *json) = 0;
    virtual void onSwitchRole(const char *json) = 0;
    virtual void onConnectOtherRoom(const char *json) = 0;
    virtual void onDisconnectOtherRoom(const char *json) = 0;
    virtual void onRemoteUserEnterRoom(const char *json) = 0;
    virtual void onRemoteUserLeaveRoom(const char *json) = 0;
    virtual void onUserVideoAvailable(const char *json) = 0;
    virtual void onUserSubStreamAvailable(const char *json) = 0;
    virtual void onUserAudioAvailable(const char *json) = 0;
    virtual void onFirstVideoFrame(const char *json) = 0;
    virtual void onFirstAudioFrame(const char *json) = 0;
    virtual void onSendFirstLocalVideoFrame(const char *json) = 0;
    virtual void onSendFirstLocalAudioFrame(const char *json) = 0;
    virtual void onNetworkQuality(const char *json) = 0;
    virtual void onStatistics(const char *json) = 0;
    virtual void onConnectionLost(const char *json) = 0;
    virtual void onTryToReconnect(const char *json) = 0;
    virtual void onConnectionRecovery(const char *json) = 0;
    virtual void onSpeedTest(const char *json) = 0;
    virtual void onCameraDidReady(const char *json) = 0;
    virtual void onMicDidReady(const char *json) = 0;
    virtual void onUserVoiceVolume(const char *json) = 0;
    virtual void onDeviceChange(const char *json) = 0;
    virtual void onTestMicVolume(const char *json) = 0;
    virtual void onTestSpeakerVolume(const char *json) = 0;
    virtual void onAudioDeviceCaptureVolumeChanged(const char *json) = 0;
    virtual void onAudioDevicePlayoutVolumeChanged(const char *json) = 0;
    virtual void onRecvCustomCmdMsg(const char *json) = 0;
    virtual void onMissCustomCmdMsg(const char *json) = 0;
    virtual void onRecvSEIMsg(const char *json) = 0;
    virtual void onStartPublishing(const char *json) = 0;
    virtual void onStopPublishing(const char *json) = 0;
    virtual void onStartPublishCDNStream(const char *json) = 0;
    virtual void onStopPublishCDNStream(const char *json) = 0;
    virtual void onSetMixTranscodingConfig(const char *json) = 0;
    virtual void onScreenCaptureCovered(const char *json) = 0;
    virtual void onScreenCaptureStarted(const char *json) = 0;
    virtual void onScreenCapturePaused(const char *json) = 0;
    virtual void onScreenCaptureResumed(const char *json) = 0;
    virtual void onScreenCaptureStoped(const char *json) = 0;
    // image: the engine's picture buffer of "length" bytes, valid during the call.
    virtual void onSnapshotComplete(const char *json, char *image) = 0;
    virtual void onLocalRecordBegin(const char *json) = 0;
    virtual void onLocalRecording(const char *json) = 0;
    virtual void onLocalRecordComplete(const char *json) = 0;
};

// Receiver of the companion program's messages.
class MEDIABRIDGE_EXPORT AppIpcCallback
{
public:
    virtual ~AppIpcCallback() = default;
    virtual void onRecvMessage(const char *message) = 0;
};
