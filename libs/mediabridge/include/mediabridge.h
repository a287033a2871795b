#pragma once
// Mediabridge: one JSON-text interface over the real-time engines of two vendors.
// Every operation takes one JSON request text (null counts as "{}") and answers an
// int (0 success, -1 failure; a few answer a value) or a bool; text-out operations
// take a buffer and a length instead. With no engine every int operation answers
// -1, every bool operation false. Events come back as JSON texts through
// AvCallback, on the engine's own threads. Nothing here throws.

#include "avcallback.h"
#include "mediabridge_export.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace mediabridge {
class TmAvBase;
class AppIpc;
}

class MEDIABRIDGE_EXPORT Mediabridge
{
public:
    // Receives the local camera's frames: width, height, byte length, bytes.
    using LocalVideoCallback = void (*)(unsigned int width, unsigned int height, unsigned int length, unsigned char *data);

    // The process-wide instance, created on first use.
    static Mediabridge *GetInstance();
    static void DestroyInstance();

    // Stored only: the engine gets it at the next Initialize that creates an engine.
    void SetAvCallback(AvCallback *callback);
    void SetAppIpcCallback(AppIpcCallback *callback);
    // "sdkType" 1 (default) TRTC, 2 Agora; "reset" true replaces an existing engine.
    int Initialize(const char *request);
    int Uninitialize(const char *request);
    bool StartApplication(const char *request);
    int SendAppIpcMsg(const char *request);

    int EnterRoom(const char *request);
    int ExitRoom(const char *request);
    int StartLocalPreview(const char *request);
    int UpdateLocalView(const char *request);
    int StopLocalPreview(const char *request);
    int StartRemoteView(const char *request);
    int UpdateRemoteView(const char *request);
    int StopRemoteView(const char *request);
    int StartLocalAudio(const char *request);
    int StopLocalAudio(const char *request);
    int SetVideoEncoderParam(const char *request);
    int SetNetworkQosParam(const char *request);
    int EnableSmallVideoStream(const char *request);
    int SetLocalRenderParams(const char *request);
    int SetRemoteRenderParams(const char *request);
    int SetVideoEncoderMirror(const char *request);
    int MuteLocalAudio(const char *request);
    int MuteRemoteAudio(const char *request);
    int MuteAllRemoteAudio(const char *request);
    int SetAudioCaptureVolume(const char *request);
    int GetAudioCaptureVolume(const char *request);
    int SetAudioPlayoutVolume(const char *request);
    int GetAudioPlayoutVolume(const char *request);
    int EnableAudioVolumeEvaluation(const char *request);
    int StartAudioRecording(const char *request);
    int StopAudioRecording(const char *request);
    int StartVideoRecording(const char *request);
    int StopVideoRecording(const char *request);
    int MuteLocalVideo(const char *request);
    int MuteRemoteVideo(const char *request);
    int MuteAllRemoteVideo(const char *request);
    int CreateSubChannel(const char *request);
    int EnterSubChannel(const char *request);
    int ExitSubChannel(const char *request);
    bool HasSubChannel();
    int SwitchRole(const char *request);
    int StartScreenCapture(const char *request);
    int StopScreenCapture(const char *request);
    int PauseScreenCapture(const char *request);
    int ResumeScreenCapture(const char *request);
    int GetScreenCaptureSources(char *buffer, int *length);
    int SelectScreenCaptureTarget(const char *request);
    int StartRemoteSubStreamView(const char *request);
    int StopRemoteSubStreamView(const char *request);
    int SetSubStreamEncoderParam(const char *request);
    int SetSubStreamMixVolume(const char *request);
    int GetDevicesList(char *buffer, int *length);
    int GetCameraDevicesList(char *buffer, int *length);
    int SetCurrentCameraDevice(const char *deviceId);
    int GetCurrentCameraDevice(char *buffer, int *length);
    int GetMicDevicesList(char *buffer, int *length);
    int SetCurrentMicDevice(const char *deviceId);
    int GetCurrentMicDevice(char *buffer, int *length);
    int GetCurrentMicDeviceVolume();
    int SetCurrentMicDeviceVolume(unsigned int volume);
    int SetCurrentMicDeviceMute(bool mute);
    bool GetCurrentMicDeviceMute();
    int GetSpeakerDevicesList(char *buffer, int *length);
    int SetCurrentSpeakerDevice(const char *deviceId);
    int GetCurrentSpeakerDevice(char *buffer, int *length);
    int GetCurrentSpeakerVolume();
    int SetCurrentSpeakerVolume(unsigned int volume);
    int SetCurrentSpeakerDeviceMute(bool mute);
    bool GetCurrentSpeakerDeviceMute();
    int StartSpeedTest(const char *request);
    int StopSpeedTest();
    int StartCameraDeviceTest(const char *request);
    int StopCameraDeviceTest();
    int StartMicDeviceTest(const char *request);
    int StopMicDeviceTest();
    int StartSpeakerDeviceTest(const char *request);
    int StopSpeakerDeviceTest();
    int SetWaterMark(const char *request);
    int SetBeautyStyle(const char *request);
    int StartSystemAudioLoopback(const char *request);
    int StopSystemAudioLoopback();
    int SetSystemAudioLoopbackVolume(const char *request);
    bool SendCustomCmdMsg(const char *request);
    bool SendSEIMsg(const char *request);
    int StartPublishing(const char *request);
    int StopPublishing(const char *request);
    int StartPublishCDNStream(const char *request);
    int StopPublishCDNStream(const char *request);
    int SetMixTranscodingConfig(const char *request);
    void SetRenderLocalVideoCallback(LocalVideoCallback callback);
    void ShowDebugView(int showType);
    int SwitchBigSmallStream(const char *request);

    // One video request as typed values: what the video operations read from their
    // request text ("userId", "renderWnd", "streamType", "channelType").
    struct VideoRequest {
        const char *userId = "";
        intptr_t renderWnd = 0;
        int streamType = 0; // the big stream
        int channelType = 1; // 2: the sub room
    };
    // Entries for callers inside the process: the same engine calls, answers and log
    // entries as the text operations of the same names, without a text to build and
    // parse back. The sub-stream views take no "streamType".
    int StartLocalPreviewWith(const VideoRequest &request);
    int StartRemoteViewWith(const VideoRequest &request);
    int UpdateRemoteViewWith(const VideoRequest &request);
    int StopRemoteViewWith(const VideoRequest &request);
    int StartRemoteSubStreamViewWith(const VideoRequest &request);
    int StopRemoteSubStreamViewWith(const VideoRequest &request);

private:
    Mediabridge();
    virtual ~Mediabridge();
    Mediabridge(const Mediabridge &) = delete;
    Mediabridge &operator=(const Mediabridge &) = delete;

    // Hand the call to the engine; an exception stops here, with a log line naming
    // `operation`, and the caller gets the no-engine answer.
    template <typename R, typename Call>
    R forward(const char *operation, R noEngine, Call &&call);
    template <typename Call>
    void forwardVoid(const char *operation, Call &&call);

    static std::atomic<Mediabridge *> m_pInstance;
    static std::mutex m_instanceMutex;

    std::unique_ptr<mediabridge::AppIpc> m_appIpc;
    std::unique_ptr<mediabridge::TmAvBase> m_engine;
    AvCallback *m_avCallback = nullptr;
    AppIpcCallback *m_appIpcCallback = nullptr;
};
