/*
 * One wrapper owns one vendor engine and one event proxy for its whole life. Construction does all
 * the setting up, the room and video operations translate a JSON request into a vendor call, and
 * events travel back separately through the proxy to the receiver set with SetAvCallback. The
 * order is therefore construct, set the receiver, then enter a room, or early events are dropped.
 * The wrapper has no lock of its own; only the receiver pointer inside the proxy is atomic.
 */
#pragma once
// The Agora variant of the engine: room entry and exit, local and remote video
// windows and a few events; every other operation answers a constant.

#include "agorartc.h"
#include "tmavbase.h"

#include <memory>

namespace mediabridge {

// A declaration is enough for the unique_ptr member and keeps the proxy's header out of this one,
// at the price of a destructor defined in the source file.
class AgoraCallbackProxy;

// Operations that reach the engine return the vendor's code unchanged, so a failure may be another
// negative number than -1. Test for non-zero rather than comparing with -1.
class AgoraSdkWrapper : public TmAvBase
{
public:
    // Creates the Agora engine (when none exists) and initialises it with "appId".
    explicit AgoraSdkWrapper(const char *request);
    // Releases the engine and then the proxy. The receiver is not owned and is left alone.
    ~AgoraSdkWrapper() override;

    // Kept because the base interface asks for it; the constructor has already used the request.
    void Initialize(const char *request) override;
    // The receiver is borrowed and must stay alive while events can still reach it.
    void SetAvCallback(AvCallback *callback) override;
    void SetIntParam(int value) override;
    // Reads token, channelId, info and userId. Missing keys count as empty texts and 0, and only a
    // text that does not parse is refused here.
    int EnterRoom(const char *request) override;
    int ExitRoom(const char *request) override;
    // Reads renderWnd and userId, as StartRemoteView does; a missing window counts as 0 and is
    // still passed on.
    int StartLocalPreview(const char *request) override;
    int UpdateLocalView(const char *request) override;
    int StopLocalPreview(const char *request) override;
    int StartRemoteView(const char *request) override;
    int UpdateRemoteView(const char *request) override;
    // Needs userId only. A missing one counts as 0, and the call still goes to the engine.
    int StopRemoteView(const char *request) override;
    int StartLocalAudio(const char *request) override;
    int StopLocalAudio(const char *request) override;
    int SetVideoEncoderParam(const char *request) override;
    int SetNetworkQosParam(const char *request) override;
    int EnableSmallVideoStream(const char *request) override;
    // Like the rotation setter and SetRemoteAudioVolume below, this has no counterpart in
    // Mediabridge's public operations.
    int SnapshotVideo(const char *request) override;
    int SetLocalRenderParams(const char *request) override;
    int SetRemoteRenderParams(const char *request) override;
    int SetVideoEncoderRotation(const char *request) override;
    int SetVideoEncoderMirror(const char *request) override;
    int MuteLocalAudio(const char *request) override;
    int MuteRemoteAudio(const char *request) override;
    int MuteAllRemoteAudio(const char *request) override;
    int SetAudioCaptureVolume(const char *request) override;
    int GetAudioCaptureVolume(const char *request) override;
    int SetRemoteAudioVolume(const char *request) override;
    int SetAudioPlayoutVolume(const char *request) override;
    int GetAudioPlayoutVolume(const char *request) override;
    int EnableAudioVolumeEvaluation(const char *request) override;
    int StartAudioRecording(const char *request) override;
    int StopAudioRecording(const char *request) override;
    int StartVideoRecording(const char *request) override;
    int StopVideoRecording(const char *request) override;
    int MuteLocalVideo(const char *request) override;
    int MuteRemoteVideo(const char *request) override;
    int MuteAllRemoteVideo(const char *request) override;
    // The sub room operations all refuse, so this variant works with the main room only and reads
    // no channelType.
    int CreateSubChannel(const char *request) override;
    int EnterSubChannel(const char *request) override;
    int ExitSubChannel(const char *request) override;
    bool HasSubChannel() override;
    int SwitchRole(const char *request) override;
    int StartScreenCapture(const char *request) override;
    int StopScreenCapture(const char *request) override;
    int PauseScreenCapture(const char *request) override;
    int ResumeScreenCapture(const char *request) override;
    // Text-out operations here leave their arguments unwritten and still answer 0, so that answer
    // does not promise a text in the buffer.
    int GetScreenCaptureSources(char *buffer, int *length) override;
    int SelectScreenCaptureTarget(const char *request) override;
    int StartRemoteSubStreamView(const char *request) override;
    int StopRemoteSubStreamView(const char *request) override;
    int SetSubStreamEncoderParam(const char *request) override;
    int SetSubStreamMixVolume(const char *request) override;
    int GetDevicesList(char *buffer, int *length) override;
    int GetCameraDevicesList(char *buffer, int *length) override;
    int SetCurrentCameraDevice(const char *deviceId) override;
    int GetCurrentCameraDevice(char *buffer, int *length) override;
    int GetMicDevicesList(char *buffer, int *length) override;
    int SetCurrentMicDevice(const char *deviceId) override;
    int GetCurrentMicDevice(char *buffer, int *length) override;
    int GetCurrentMicDeviceVolume() override;
    // Accepts any volume and forgets it; the matching getter goes on answering 0.
    int SetCurrentMicDeviceVolume(unsigned int volume) override;
    int SetCurrentMicDeviceMute(bool mute) override;
    bool GetCurrentMicDeviceMute() override;
    int GetSpeakerDevicesList(char *buffer, int *length) override;
    int SetCurrentSpeakerDevice(const char *deviceId) override;
    int GetCurrentSpeakerDevice(char *buffer, int *length) override;
    int GetCurrentSpeakerVolume() override;
    int SetCurrentSpeakerVolume(unsigned int volume) override;
    int SetCurrentSpeakerDeviceMute(bool mute) override;
    bool GetCurrentSpeakerDeviceMute() override;
    int StartSpeedTest(const char *request) override;
    int StopSpeedTest() override;
    int StartCameraDeviceTest(const char *request) override;
    int StopCameraDeviceTest() override;
    int StartMicDeviceTest(const char *request) override;
    int StopMicDeviceTest() override;
    int StartSpeakerDeviceTest(const char *request) override;
    int StopSpeakerDeviceTest() override;
    int SetWaterMark(const char *request) override;
    int SetBeautyStyle(const char *request) override;
    int StartSystemAudioLoopback(const char *request) override;
    int StopSystemAudioLoopback() override;
    int SetSystemAudioLoopbackVolume(const char *request) override;
    // The request is not even parsed, so a malformed text and a good one get the same false.
    bool SendCustomCmdMsg(const char *request) override;
    bool SendSEIMsg(const char *request) override;
    int StartPublishing(const char *request) override;
    int StopPublishing(const char *request) override;
    int StartPublishCDNStream(const char *request) override;
    int StopPublishCDNStream(const char *request) override;
    int SetMixTranscodingConfig(const char *request) override;
    void SetRenderLocalVideoCallback(Mediabridge::LocalVideoCallback callback) override;
    void ShowDebugView(int showType) override;
    int SwitchBigSmallStream(const char *request) override;

private:
    // Ends the vendor engine: it calls back no more once release returns.
    struct EngineRelease {
        // Const and without state, so the deleter carries no data that would have to be kept with
        // the engine pointer.
        void operator()(agora::rtc::IRtcEngine *engine) const;
    };

    int m_intParam = 0;
    // Declared before the engine, so the engine is released first: the proxy is
    // its event handler until then.
    std::unique_ptr<AgoraCallbackProxy> m_proxy;
    // The wrapper's own vendor engine, made at construction: one owner, released
    // with the wrapper, so a later wrapper starts with a fresh engine.
    std::unique_ptr<agora::rtc::IRtcEngine, EngineRelease> m_engine;
};

} // namespace mediabridge
