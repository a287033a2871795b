// Engine operations whose behaviour arrives with the engine's further operation
// groups. Until then each answers as the facade does without an engine.

#include "txsdkwrapper.h"

namespace mediabridge {

int TxSdkWrapper::StartLocalPreview(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::UpdateLocalView(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopLocalPreview(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StartRemoteView(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::UpdateRemoteView(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopRemoteView(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StartLocalAudio(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopLocalAudio(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetVideoEncoderParam(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetNetworkQosParam(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::EnableSmallVideoStream(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SnapshotVideo(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetLocalRenderParams(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetRemoteRenderParams(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetVideoEncoderRotation(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetVideoEncoderMirror(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::MuteLocalAudio(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::MuteRemoteAudio(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::MuteAllRemoteAudio(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetAudioCaptureVolume(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::GetAudioCaptureVolume(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetRemoteAudioVolume(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetAudioPlayoutVolume(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::GetAudioPlayoutVolume(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::EnableAudioVolumeEvaluation(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StartAudioRecording(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopAudioRecording(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StartVideoRecording(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopVideoRecording(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::MuteLocalVideo(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::MuteRemoteVideo(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::MuteAllRemoteVideo(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::CreateSubChannel(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::EnterSubChannel(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::ExitSubChannel(const char *request)
{
    (void)request;
    return -1;
}

bool TxSdkWrapper::HasSubChannel()
{
    return false;
}

int TxSdkWrapper::SwitchRole(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StartScreenCapture(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopScreenCapture(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::PauseScreenCapture(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::ResumeScreenCapture(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::GetScreenCaptureSources(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return -1;
}

int TxSdkWrapper::SelectScreenCaptureTarget(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StartRemoteSubStreamView(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopRemoteSubStreamView(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetSubStreamEncoderParam(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetSubStreamMixVolume(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::GetDevicesList(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return -1;
}

int TxSdkWrapper::GetCameraDevicesList(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return -1;
}

int TxSdkWrapper::SetCurrentCameraDevice(const char *deviceId)
{
    (void)deviceId;
    return -1;
}

int TxSdkWrapper::GetCurrentCameraDevice(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return -1;
}

int TxSdkWrapper::GetMicDevicesList(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return -1;
}

int TxSdkWrapper::SetCurrentMicDevice(const char *deviceId)
{
    (void)deviceId;
    return -1;
}

int TxSdkWrapper::GetCurrentMicDevice(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return -1;
}

int TxSdkWrapper::GetCurrentMicDeviceVolume()
{
    return -1;
}

int TxSdkWrapper::SetCurrentMicDeviceVolume(unsigned int volume)
{
    (void)volume;
    return -1;
}

int TxSdkWrapper::SetCurrentMicDeviceMute(bool mute)
{
    (void)mute;
    return -1;
}

bool TxSdkWrapper::GetCurrentMicDeviceMute()
{
    return false;
}

int TxSdkWrapper::GetSpeakerDevicesList(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return -1;
}

int TxSdkWrapper::SetCurrentSpeakerDevice(const char *deviceId)
{
    (void)deviceId;
    return -1;
}

int TxSdkWrapper::GetCurrentSpeakerDevice(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return -1;
}

int TxSdkWrapper::GetCurrentSpeakerVolume()
{
    return -1;
}

int TxSdkWrapper::SetCurrentSpeakerVolume(unsigned int volume)
{
    (void)volume;
    return -1;
}

int TxSdkWrapper::SetCurrentSpeakerDeviceMute(bool mute)
{
    (void)mute;
    return -1;
}

bool TxSdkWrapper::GetCurrentSpeakerDeviceMute()
{
    return false;
}

int TxSdkWrapper::StartSpeedTest(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopSpeedTest()
{
    return -1;
}

int TxSdkWrapper::StartCameraDeviceTest(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopCameraDeviceTest()
{
    return -1;
}

int TxSdkWrapper::StartMicDeviceTest(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopMicDeviceTest()
{
    return -1;
}

int TxSdkWrapper::StartSpeakerDeviceTest(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopSpeakerDeviceTest()
{
    return -1;
}

int TxSdkWrapper::SetWaterMark(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetBeautyStyle(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StartSystemAudioLoopback(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopSystemAudioLoopback()
{
    return -1;
}

int TxSdkWrapper::SetSystemAudioLoopbackVolume(const char *request)
{
    (void)request;
    return -1;
}

bool TxSdkWrapper::SendCustomCmdMsg(const char *request)
{
    (void)request;
    return false;
}

bool TxSdkWrapper::SendSEIMsg(const char *request)
{
    (void)request;
    return false;
}

int TxSdkWrapper::StartPublishing(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopPublishing(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StartPublishCDNStream(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::StopPublishCDNStream(const char *request)
{
    (void)request;
    return -1;
}

int TxSdkWrapper::SetMixTranscodingConfig(const char *request)
{
    (void)request;
    return -1;
}

void TxSdkWrapper::SetRenderLocalVideoCallback(Mediabridge::LocalVideoCallback callback)
{
    (void)callback;
}

void TxSdkWrapper::ShowDebugView(int showType)
{
    (void)showType;
}

int TxSdkWrapper::SwitchBigSmallStream(const char *request)
{
    (void)request;
    return -1;
}

void TxSdkWrapper::onRenderVideoFrame(const char *userId, int streamType, trtc::TRTCVideoFrame *frame)
{
    (void)userId;
    (void)streamType;
    (void)frame;
}

} // namespace mediabridge
