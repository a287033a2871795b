// The Agora variant: construction, the working operations and the constant answers.

#include "agorasdkwrapper.h"

#include "agoracallbackproxy.h"
#include "engineloader.h"
#include "jsonrequest.h"

namespace mediabridge {

namespace {

// Given to every canvas, local and remote, because the request has no key for it.
constexpr int kRenderModeFit = 2;

// The zeros stay in place for keys the request does not supply, so an empty request yields no
// window and user 0.
struct CanvasRequest {
    intptr_t renderWnd = 0;
    int userId = 0;
};

// Reads "renderWnd" and "userId"; false when the request does not parse.
bool readCanvas(const char *request, CanvasRequest &canvas)
{
    JsonRequest req(request);
    // The result tells whether the text parsed, not whether either key was present, so callers
    // must handle a zero window themselves.
    return req.Read([&](const KeyReader &keys) {
        keys.ReadHandle("renderWnd", canvas.renderWnd);
        keys.Read("userId", canvas.userId);
    });
}

agora::rtc::VideoCanvas toCanvas(const CanvasRequest &request)
{
    agora::rtc::VideoCanvas canvas;
    canvas.view = request.renderWnd;
    canvas.renderMode = kRenderModeFit;
    // The signed id wraps into the engine's unsigned type: 7 stays 7, while -1 becomes 4294967295.
    canvas.uid = static_cast<agora::rtc::uid_t>(request.userId);
    return canvas;
}

} // namespace

// Stands in for delete, because the vendor's object is ended through its own release call.
// unique_ptr runs it only for a non-null engine, so no check is needed.
void AgoraSdkWrapper::EngineRelease::operator()(agora::rtc::IRtcEngine *engine) const
{
    engine->release(false);
}

// The proxy is built before the engine because members are initialised in the order of their
// declaration, and its address is needed as the event handler below. Until SetAvCallback supplies
// a receiver, the proxy drops the events it gets.
AgoraSdkWrapper::AgoraSdkWrapper(const char *request)
    : m_proxy(std::make_unique<AgoraCallbackProxy>())
    , m_engine(engineloader::agoraEntries().createAgoraRtcEngine())
{
    std::string appId;
    // A bad request still makes an engine, with what was read.
    JsonRequest(request).Read([&](const KeyReader &keys) { keys.Read("appId", appId); });
    agora::rtc::RtcEngineContext context;
    context.eventHandler = m_proxy.get();
    // Borrows the local string's buffer, so appId must be read before this line and stay unchanged
    // until initialize has returned.
    context.appId = appId.c_str();
    m_engine->initialize(context);
}

// Defined here, where AgoraCallbackProxy is a complete type. In the header it is only declared,
// and unique_ptr could not delete it there.
AgoraSdkWrapper::~AgoraSdkWrapper() = default;

// A later call with another appId changes nothing; that takes a new wrapper.
void AgoraSdkWrapper::Initialize(const char *request)
{
    // The work happens at construction.
    (void)request;
}

// The engine keeps the proxy as its handler for life and only the proxy's target changes, so this
// works before or after a room is entered. Null silences the events. An old receiver must outlive
// any event already on its way to it.
void AgoraSdkWrapper::SetAvCallback(AvCallback *callback)
{
    m_proxy->setAvCallback(callback);
}

void AgoraSdkWrapper::SetIntParam(int value)
{
    m_intParam = value;
}

// Answers only whether the join was accepted for processing; the entry itself is reported later
// through onEnterRoom. With no userId in the request the engine is given 0 and chooses an id,
// which the event then carries as userId.
int AgoraSdkWrapper::EnterRoom(const char *request)
{
    std::string token, channelId, info;
    unsigned int userId = 0;
    JsonRequest req(request);
    const bool parsed = req.Read([&](const KeyReader &keys) {
        keys.Read("token", token);
        keys.Read("channelId", channelId);
        keys.Read("info", info);
        keys.Read("userId", userId);
    });
    // A text that does not parse never reaches the engine, so no room is entered with half-read
    // values.
    if (!parsed)
        return -1;
    return m_engine->joinChannel(token.c_str(), channelId.c_str(), info.c_str(), userId);
}

// The engine is in one room at a time, so the request has nothing to select. The end of the stay
// is reported through onExitRoom with the call's statistics.
int AgoraSdkWrapper::ExitRoom(const char *request)
{
    (void)request;
    return m_engine->leaveChannel();
}

int AgoraSdkWrapper::StartLocalPreview(const char *request)
{
    CanvasRequest canvas;
    if (!readCanvas(request, canvas))
        return -1;
    // Video is switched on before the window is bound, and only when there is a window. A handle
    // of 1234 gives enableVideo and then a canvas with view 1234 and mode 2; a handle of 0 skips
    // enableVideo and passes an empty view, which unbinds the local window.
    if (canvas.renderWnd != 0)
        m_engine->enableVideo();
    return m_engine->setupLocalVideo(toCanvas(canvas));
}

// Ends the preview only; the video module that StartLocalPreview enabled stays on and the canvas
// stays bound.
int AgoraSdkWrapper::StopLocalPreview(const char *request)
{
    (void)request;
    return m_engine->stopPreview();
}

// Binds one user's picture to one window, so each remote user needs a call of their own. Unlike
// the local preview it does not enable the video module.
int AgoraSdkWrapper::StartRemoteView(const char *request)
{
    CanvasRequest canvas;
    if (!readCanvas(request, canvas))
        return -1;
    return m_engine->setupRemoteVideo(toCanvas(canvas));
}

// Works by muting the user's video stream, so it needs the userId alone and leaves the window
// binding as it was.
int AgoraSdkWrapper::StopRemoteView(const char *request)
{
    int userId = 0;
    JsonRequest req(request);
    if (!req.Read([&](const KeyReader &keys) { keys.Read("userId", userId); }))
        return -1;
    return m_engine->muteRemoteVideoStream(static_cast<agora::rtc::uid_t>(userId), true);
}

// Of the screen capture operations this one alone reaches the engine; the others answer 0 without
// a call.
int AgoraSdkWrapper::StopScreenCapture(const char *request)
{
    (void)request;
    return m_engine->stopScreenCapture();
}

// ---- operations the variant does not support ----

int AgoraSdkWrapper::UpdateLocalView(const char *request)
{
    (void)request;
    // A caller that wants another window can call StartLocalPreview again, which binds the new
    // handle.
    return -1;
}

int AgoraSdkWrapper::UpdateRemoteView(const char *request)
{
    (void)request;
    return -1;
}

// From here to SetVideoEncoderMirror the answer is 0 without any engine call, so success here
// means only that the caller may carry on, not that a setting took effect.
int AgoraSdkWrapper::StartLocalAudio(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::StopLocalAudio(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::SetVideoEncoderParam(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::SetNetworkQosParam(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::EnableSmallVideoStream(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::SnapshotVideo(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::SetLocalRenderParams(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::SetRemoteRenderParams(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::SetVideoEncoderRotation(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::SetVideoEncoderMirror(const char *request)
{
    (void)request;
    return 0;
}

// From here to ExitSubChannel the answer is -1, the same as with no engine at all, so a caller
// cannot tell the two cases apart by the value.
int AgoraSdkWrapper::MuteLocalAudio(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::MuteRemoteAudio(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::MuteAllRemoteAudio(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::SetAudioCaptureVolume(const char *request)
{
    (void)request;
    return -1;
}

// Here -1 stands in place of a volume, so callers must test for it before using the number.
int AgoraSdkWrapper::GetAudioCaptureVolume(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::SetRemoteAudioVolume(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::SetAudioPlayoutVolume(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::GetAudioPlayoutVolume(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::EnableAudioVolumeEvaluation(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StartAudioRecording(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StopAudioRecording(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StartVideoRecording(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StopVideoRecording(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::MuteLocalVideo(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::MuteRemoteVideo(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::MuteAllRemoteVideo(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::CreateSubChannel(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::EnterSubChannel(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::ExitSubChannel(const char *request)
{
    (void)request;
    return -1;
}

// Agrees with CreateSubChannel, which always fails here, so there is never a sub room to report.
bool AgoraSdkWrapper::HasSubChannel()
{
    return false;
}

int AgoraSdkWrapper::SwitchRole(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StartScreenCapture(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::PauseScreenCapture(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::ResumeScreenCapture(const char *request)
{
    (void)request;
    return 0;
}

// Answers 0 while leaving both the buffer and the length untouched. A caller must set them
// beforehand, or it will read its own old contents as the list.
int AgoraSdkWrapper::GetScreenCaptureSources(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return 0;
}

int AgoraSdkWrapper::SelectScreenCaptureTarget(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::StartRemoteSubStreamView(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::StopRemoteSubStreamView(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::SetSubStreamEncoderParam(const char *request)
{
    (void)request;
    return 0;
}

int AgoraSdkWrapper::SetSubStreamMixVolume(const char *request)
{
    (void)request;
    return 0;
}

// The device lists and current-device queries below follow the same pattern as the capture
// sources: 0, with nothing written to the buffer or the length.
int AgoraSdkWrapper::GetDevicesList(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return 0;
}

int AgoraSdkWrapper::GetCameraDevicesList(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return 0;
}

int AgoraSdkWrapper::SetCurrentCameraDevice(const char *deviceId)
{
    (void)deviceId;
    return 0;
}

int AgoraSdkWrapper::GetCurrentCameraDevice(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return 0;
}

int AgoraSdkWrapper::GetMicDevicesList(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return 0;
}

int AgoraSdkWrapper::SetCurrentMicDevice(const char *deviceId)
{
    (void)deviceId;
    return 0;
}

int AgoraSdkWrapper::GetCurrentMicDevice(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return 0;
}

// This 0 reads as a volume of zero, unlike GetAudioCaptureVolume, whose -1 cannot be taken for a
// level.
int AgoraSdkWrapper::GetCurrentMicDeviceVolume()
{
    return 0;
}

int AgoraSdkWrapper::SetCurrentMicDeviceVolume(unsigned int volume)
{
    (void)volume;
    return 0;
}

int AgoraSdkWrapper::SetCurrentMicDeviceMute(bool mute)
{
    (void)mute;
    return 0;
}

// Stays false even after SetCurrentMicDeviceMute(true) has answered 0, because no mute state is
// kept.
bool AgoraSdkWrapper::GetCurrentMicDeviceMute()
{
    return false;
}

int AgoraSdkWrapper::GetSpeakerDevicesList(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return 0;
}

int AgoraSdkWrapper::SetCurrentSpeakerDevice(const char *deviceId)
{
    (void)deviceId;
    return 0;
}

int AgoraSdkWrapper::GetCurrentSpeakerDevice(char *buffer, int *length)
{
    (void)buffer;
    (void)length;
    return 0;
}

int AgoraSdkWrapper::GetCurrentSpeakerVolume()
{
    return 0;
}

int AgoraSdkWrapper::SetCurrentSpeakerVolume(unsigned int volume)
{
    (void)volume;
    return 0;
}

int AgoraSdkWrapper::SetCurrentSpeakerDeviceMute(bool mute)
{
    (void)mute;
    return 0;
}

bool AgoraSdkWrapper::GetCurrentSpeakerDeviceMute()
{
    return false;
}

// From here to the end every int operation answers -1 and every bool operation false.
int AgoraSdkWrapper::StartSpeedTest(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StopSpeedTest()
{
    return -1;
}

int AgoraSdkWrapper::StartCameraDeviceTest(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StopCameraDeviceTest()
{
    return -1;
}

int AgoraSdkWrapper::StartMicDeviceTest(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StopMicDeviceTest()
{
    return -1;
}

int AgoraSdkWrapper::StartSpeakerDeviceTest(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StopSpeakerDeviceTest()
{
    return -1;
}

int AgoraSdkWrapper::SetWaterMark(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::SetBeautyStyle(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StartSystemAudioLoopback(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StopSystemAudioLoopback()
{
    return -1;
}

int AgoraSdkWrapper::SetSystemAudioLoopbackVolume(const char *request)
{
    (void)request;
    return -1;
}

// False is also what the caller gets with no engine, so the message counts as not sent in both
// cases.
bool AgoraSdkWrapper::SendCustomCmdMsg(const char *request)
{
    (void)request;
    return false;
}

bool AgoraSdkWrapper::SendSEIMsg(const char *request)
{
    (void)request;
    return false;
}

int AgoraSdkWrapper::StartPublishing(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StopPublishing(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StartPublishCDNStream(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::StopPublishCDNStream(const char *request)
{
    (void)request;
    return -1;
}

int AgoraSdkWrapper::SetMixTranscodingConfig(const char *request)
{
    (void)request;
    return -1;
}

// The pointer is not kept, so the receiver gets no frames from this variant.
void AgoraSdkWrapper::SetRenderLocalVideoCallback(Mediabridge::LocalVideoCallback callback)
{
    (void)callback;
}

void AgoraSdkWrapper::ShowDebugView(int showType)
{
    (void)showType;
}

int AgoraSdkWrapper::SwitchBigSmallStream(const char *request)
{
    (void)request;
    return -1;
}

} // namespace mediabridge
