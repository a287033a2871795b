#pragma once
// The TRTC engine behind the facade. Every operation that takes a request reads it
// the common way (JsonRequest), calls the room client of the cloud that
// "channelType" chooses (2 the sub-room cloud, else the main cloud) and writes one
// log entry. Operations live in source files by concern (txsdkwrapper*.cpp).

#include "engineguard.h"
#include "seiencodedata.h"
#include "tmavbase.h"
#include "trtccloud.h"

#include <atomic>
#include <memory>
#include <string>

namespace mediabridge {

class TxCallbackProxy;
class TxSubCloudCallbackProxy;

class TxSdkWrapper : public TmAvBase, public trtc::ITRTCVideoRenderCallback
{
public:
    TxSdkWrapper();
    ~TxSdkWrapper() override;

    // Core: txsdkwrapper.cpp
    void Initialize(const char *request) override;
    void SetAvCallback(AvCallback *callback) override;
    void SetIntParam(int value) override;
    int EnterRoom(const char *request) override;
    int ExitRoom(const char *request) override;

    // Video: local preview, remote views, encoder, render parameters, mutes
    int StartLocalPreview(const char *request) override;
    int UpdateLocalView(const char *request) override;
    int StopLocalPreview(const char *request) override;
    int StartRemoteView(const char *request) override;
    int UpdateRemoteView(const char *request) override;
    int StopRemoteView(const char *request) override;
    int SetVideoEncoderParam(const char *request) override;
    int SetNetworkQosParam(const char *request) override;
    int EnableSmallVideoStream(const char *request) override;
    int SnapshotVideo(const char *request) override;
    int SetLocalRenderParams(const char *request) override;
    int SetRemoteRenderParams(const char *request) override;
    int SetVideoEncoderRotation(const char *request) override;
    int SetVideoEncoderMirror(const char *request) override;
    int MuteLocalVideo(const char *request) override;
    int MuteRemoteVideo(const char *request) override;
    int MuteAllRemoteVideo(const char *request) override;

    // Audio: local audio, mutes, volumes, evaluation, recording
    int StartLocalAudio(const char *request) override;
    int StopLocalAudio(const char *request) override;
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

    // Role switch and sub room
    int CreateSubChannel(const char *request) override;
    int EnterSubChannel(const char *request) override;
    int ExitSubChannel(const char *request) override;
    bool HasSubChannel() override;
    int SwitchRole(const char *request) override;

    // Screen sharing and the sub stream
    int StartScreenCapture(const char *request) override;
    int StopScreenCapture(const char *request) override;
    int PauseScreenCapture(const char *request) override;
    int ResumeScreenCapture(const char *request) override;
    int GetScreenCaptureSources(char *buffer, int *length) override;
    int SelectScreenCaptureTarget(const char *request) override;
    int StartRemoteSubStreamView(const char *request) override;
    int StopRemoteSubStreamView(const char *request) override;
    int SetSubStreamEncoderParam(const char *request) override;
    int SetSubStreamMixVolume(const char *request) override;

    // Devices (text-out lists, current devices, volumes, mutes)
    int GetDevicesList(char *buffer, int *length) override;
    int GetCameraDevicesList(char *buffer, int *length) override;
    int SetCurrentCameraDevice(const char *deviceId) override;
    int GetCurrentCameraDevice(char *buffer, int *length) override;
    int GetMicDevicesList(char *buffer, int *length) override;
    int SetCurrentMicDevice(const char *deviceId) override;
    int GetCurrentMicDevice(char *buffer, int *length) override;
    int GetCurrentMicDeviceVolume() override;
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

    // Device tests and network speed test
    int StartSpeedTest(const char *request) override;
    int StopSpeedTest() override;
    int StartCameraDeviceTest(const char *request) override;
    int StopCameraDeviceTest() override;
    int StartMicDeviceTest(const char *request) override;
    int StopMicDeviceTest() override;
    int StartSpeakerDeviceTest(const char *request) override;
    int StopSpeakerDeviceTest() override;

    // Watermark, beauty filter, system audio capture
    int SetWaterMark(const char *request) override;
    int SetBeautyStyle(const char *request) override;
    int StartSystemAudioLoopback(const char *request) override;
    int StopSystemAudioLoopback() override;
    int SetSystemAudioLoopbackVolume(const char *request) override;

    // Custom messages, stream publishing, CDN relay
    bool SendCustomCmdMsg(const char *request) override;
    int StartPublishing(const char *request) override;
    int StopPublishing(const char *request) override;
    int StartPublishCDNStream(const char *request) override;
    int StopPublishCDNStream(const char *request) override;

    // SEI messages
    bool SendSEIMsg(const char *request) override;

    // Mix transcoding
    int SetMixTranscodingConfig(const char *request) override;

    // Local video frames, debug view, big/small stream switch
    void SetRenderLocalVideoCallback(Mediabridge::LocalVideoCallback callback) override;
    void ShowDebugView(int showType) override;
    int SwitchBigSmallStream(const char *request) override;

    // Local camera frames from the main cloud (frame thread).
    void onRenderVideoFrame(const char *userId, int streamType, trtc::TRTCVideoFrame *frame) override;

    // Files a retry record under `key` whose action repeats `operation` with
    // `requestText` on this engine, and never once the engine is gone.
    void FileRetry(const char *key, const std::string &requestText, EngineOperation operation);

    TxCallbackProxy *callbackProxy() const { return m_pTxCallbackProxy.get(); }
    const SeiEncodeData &seiEncodeData() const { return m_seiEncodeData; }
    int intParam() const { return m_intParam; }

    // The typed video entries: the calls the text operations make once they read
    // their request (txsdkwrapper_video.cpp).
    int StartLocalPreviewWith(const VideoRequest &request) override;
    int StartRemoteViewWith(const VideoRequest &request) override;
    int UpdateRemoteViewWith(const VideoRequest &request) override;
    int StopRemoteViewWith(const VideoRequest &request) override;
    int StartRemoteSubStreamViewWith(const VideoRequest &request) override;
    int StopRemoteSubStreamViewWith(const VideoRequest &request) override;

private:
    // The engine call of each video operation, whichever entry read its values.
    void startLocalPreview(const VideoRequest &request, bool startLocalAudio);
    void startRemoteView(const VideoRequest &request);
    void updateRemoteView(const VideoRequest &request);
    void stopRemoteView(const VideoRequest &request);

    // The cloud that "channelType" chooses; null when the sub-room cloud is asked for
    // and none exists.
    trtc::ITRTCCloud *chosenCloud(int channelType) const;
    // Registers the SEI payload store as the main cloud's encoded-frame listener, or
    // removes the registration.
    void SetupSeiEncodeCallback(bool enable);

    // A sub-room cloud goes back to the main cloud that made it.
    struct SubCloudRelease {
        void operator()(trtc::ITRTCCloud *subCloud) const;
    };

    std::atomic<Mediabridge::LocalVideoCallback> m_localVideoCallback{nullptr};
    SeiEncodeData m_seiEncodeData;
    std::unique_ptr<trtc::ITRTCCloud, SubCloudRelease> m_pSubCloud;
    int m_intParam = 0;
    std::unique_ptr<TxCallbackProxy> m_pTxCallbackProxy;
    std::unique_ptr<TxSubCloudCallbackProxy> m_pSubCloudProxy;
    std::shared_ptr<EngineGuard> m_guard;
};

} // namespace mediabridge
