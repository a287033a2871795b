#pragma once
// The Tencent engine's events as event maps on dispatchEventTencent: the remote
// users, their streams, the first frame and the speed test pass the engine's text
// on unchanged; an in-stream message is unwrapped to its payload, and only from a
// teacher's stream where the class names its teachers. Every other event is
// dropped. Called on the engine's callback thread; one per process, never deleted.

#include "avcallback.h"
#include "eventoutlet.h"

class RtcManager;

class TencentRtcHandler : public AvCallback, public AppIpcCallback
{
public:
    TencentRtcHandler();

    void setRtcManager(RtcManager *manager) { m_outlet.setRtcManager(manager); }
    RtcManager *getRtcManager() const { return m_outlet.rtcManager(); }
    // Clears the manager only while it is this one.
    void releaseRtcManager(RtcManager *manager) { m_outlet.releaseRtcManager(manager); }

    void onError(const char *json) override;
    void onWarning(const char *json) override;
    void onEnterRoom(const char *json) override;
    void onExitRoom(const char *json) override;
    void onSwitchRole(const char *json) override;
    void onConnectOtherRoom(const char *json) override;
    void onDisconnectOtherRoom(const char *json) override;
    void onRemoteUserEnterRoom(const char *json) override;
    void onRemoteUserLeaveRoom(const char *json) override;
    void onUserVideoAvailable(const char *json) override;
    void onUserSubStreamAvailable(const char *json) override;
    void onUserAudioAvailable(const char *json) override;
    void onFirstVideoFrame(const char *json) override;
    void onFirstAudioFrame(const char *json) override;
    void onSendFirstLocalVideoFrame(const char *json) override;
    void onSendFirstLocalAudioFrame(const char *json) override;
    void onNetworkQuality(const char *json) override;
    void onStatistics(const char *json) override;
    void onConnectionLost(const char *json) override;
    void onTryToReconnect(const char *json) override;
    void onConnectionRecovery(const char *json) override;
    void onSpeedTest(const char *json) override;
    void onCameraDidReady(const char *json) override;
    void onMicDidReady(const char *json) override;
    void onUserVoiceVolume(const char *json) override;
    void onDeviceChange(const char *json) override;
    void onTestMicVolume(const char *json) override;
    void onTestSpeakerVolume(const char *json) override;
    void onAudioDeviceCaptureVolumeChanged(const char *json) override;
    void onAudioDevicePlayoutVolumeChanged(const char *json) override;
    void onRecvCustomCmdMsg(const char *json) override;
    void onMissCustomCmdMsg(const char *json) override;
    void onRecvSEIMsg(const char *json) override;
    void onStartPublishing(const char *json) override;
    void onStopPublishing(const char *json) override;
    void onStartPublishCDNStream(const char *json) override;
    void onStopPublishCDNStream(const char *json) override;
    void onSetMixTranscodingConfig(const char *json) override;
    void onScreenCaptureCovered(const char *json) override;
    void onScreenCaptureStarted(const char *json) override;
    void onScreenCapturePaused(const char *json) override;
    void onScreenCaptureResumed(const char *json) override;
    void onScreenCaptureStoped(const char *json) override;
    void onSnapshotComplete(const char *json, char *image) override;
    void onLocalRecordBegin(const char *json) override;
    void onLocalRecording(const char *json) override;
    void onLocalRecordComplete(const char *json) override;

    void onRecvMessage(const char *message) override;

private:
    // The event `type` carrying the engine's text as it came.
    void passOn(const QString &type, const char *json);

    EventOutlet m_outlet;
};
