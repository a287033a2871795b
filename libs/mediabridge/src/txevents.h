#pragma once
// The 47 engine events in their fixed order. X(Name) for the events whose receiver
// takes the text only; S(Name) for the snapshot, whose receiver also takes the image.

#define MEDIABRIDGE_TX_EVENTS(X, S) \
    X(Error) X(Warning) X(EnterRoom) X(ExitRoom) X(SwitchRole) X(ConnectOtherRoom) X(DisconnectOtherRoom) \
    X(RemoteUserEnterRoom) X(RemoteUserLeaveRoom) X(UserVideoAvailable) X(UserSubStreamAvailable) \
    X(UserAudioAvailable) X(FirstVideoFrame) X(FirstAudioFrame) X(SendFirstLocalVideoFrame) \
    X(SendFirstLocalAudioFrame) X(NetworkQuality) X(Statistics) X(ConnectionLost) X(TryToReconnect) \
    X(ConnectionRecovery) X(SpeedTest) X(CameraDidReady) X(MicDidReady) X(UserVoiceVolume) X(DeviceChange) \
    X(TestMicVolume) X(TestSpeakerVolume) X(AudioDeviceCaptureVolumeChanged) X(AudioDevicePlayoutVolumeChanged) \
    X(RecvCustomCmdMsg) X(MissCustomCmdMsg) X(RecvSEIMsg) X(StartPublishing) X(StopPublishing) \
    X(StartPublishCDNStream) X(StopPublishCDNStream) X(SetMixTranscodingConfig) X(ScreenCaptureCovered) \
    X(ScreenCaptureStarted) X(ScreenCapturePaused) X(ScreenCaptureResumed) X(ScreenCaptureStoped) \
    S(SnapshotComplete) X(LocalRecordBegin) X(LocalRecording) X(LocalRecordComplete)
