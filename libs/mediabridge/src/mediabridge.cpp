/*
 * Puts one process-wide object in front of the media engine that Initialize picks from the
 * request's sdkType. Nearly every public method is a thin wrapper that hands its arguments to the
 * engine through forward or forwardVoid, which supply a fixed result when there is no engine and
 * turn exceptions into a log entry plus that result. Application messaging goes to m_appIpc
 * instead and has its own guards. Callbacks are kept here and handed on when Initialize creates an
 * engine, so they have to be set before it. Uninitialize drops the callbacks, the AsyncInvoke
 * instance and the engine, after which Initialize can build a new one.
 */
#include "mediabridge.h"

#include "appipc.h"
#include "asyncinvoke.h"
#include "enginefactory.h"
#include "exceptionlog.h"
#include "jsonrequest.h"
#include "tmavbase.h"

using mediabridge::TmAvBase;

// Null until the first GetInstance and again after DestroyInstance. It is atomic because
// GetInstance reads it before taking the mutex.
std::atomic<Mediabridge *> Mediabridge::m_pInstance{nullptr};
// Serialises creating and deleting the instance; calls forwarded to the engine do not take it.
std::mutex Mediabridge::m_instanceMutex;

// Creates the object on first use with double-checked locking, so later calls cost one atomic
// load. After DestroyInstance the next call builds a fresh object with no engine and no callbacks.
Mediabridge *Mediabridge::GetInstance()
{
    // Acquire pairs with the release store below: a thread that sees the pointer also sees the
    // fully constructed object.
    if (Mediabridge *instance = m_pInstance.load(std::memory_order_acquire))
        return instance;
    std::lock_guard<std::mutex> lock(m_instanceMutex);
    // Tested again under the lock, since two threads can both find null above; the second one to
    // get the mutex must not build another object. Relaxed order is enough here because the mutex
    // already orders the two threads.
    if (!m_pInstance.load(std::memory_order_relaxed))
        m_pInstance.store(new Mediabridge, std::memory_order_release);
    return m_pInstance.load(std::memory_order_relaxed);
}

// Deletes the instance, or does nothing when there is none. Pointers obtained earlier from
// GetInstance dangle afterwards, so callers have to be finished with them.
void Mediabridge::DestroyInstance()
{
    std::lock_guard<std::mutex> lock(m_instanceMutex);
    // The pointer becomes null before the destructor starts. The mutex stays held throughout, so
    // nothing the destructor runs or waits for may call GetInstance: it would find null and block
    // on this same mutex.
    delete m_pInstance.exchange(nullptr);
}

Mediabridge::Mediabridge() = default;

Mediabridge::~Mediabridge()
{
    // The request argument is ignored there, so null is fine. An explicit Uninitialize beforehand
    // leaves this second pass with no engine to release.
    Uninitialize(nullptr);
}

// Runs call on the engine and returns its result. The noEngine value covers two cases, a missing
// engine and an exception, so callers cannot tell them apart by the result; only the exception
// leaves a log entry.
template <typename R, typename Call>
R Mediabridge::forward(const char *operation, R noEngine, Call &&call)
{
    // True before the first successful Initialize and after Uninitialize. The callable is not run
    // at all then, so side effects placed inside it do not happen either.
    if (!m_engine)
        return noEngine;
    try {
        return call(*m_engine);
    } catch (...) {
        // The catch-all keeps exceptions from reaching the application; operation tells the log
        // which public method was stopped.
        mediabridge::LogStoppedException("Mediabridge", operation);
        return noEngine;
    }
}

// The counterpart of forward for engine methods without a result: a missing engine is skipped
// silently and an exception is only logged.
template <typename Call>
void Mediabridge::forwardVoid(const char *operation, Call &&call)
{
    if (!m_engine)
        return;
    try {
        call(*m_engine);
    } catch (...) {
        mediabridge::LogStoppedException("Mediabridge", operation);
    }
}

// Only stores the pointer. Initialize gives it to an engine it has just created, so a callback set
// while an engine is running reaches no engine until one is created again. The object is not
// deleted here and must outlive its use by the engine.
void Mediabridge::SetAvCallback(AvCallback *callback)
{
    m_avCallback = callback;
}

// Stored in the same way and passed to m_appIpc by the Initialize call that creates an engine.
void Mediabridge::SetAppIpcCallback(AppIpcCallback *callback)
{
    m_appIpcCallback = callback;
}

// Returns 0 when an engine exists at the end, whether new or already running, and -1 when the
// request cannot be read, no engine can be created or something throws.
int Mediabridge::Initialize(const char *request)
{
    try {
        // Starting values for the two keys; whatever the reader leaves untouched keeps them, which
        // means the TRTC engine and no reset.
        int sdkType = mediabridge::kSdkTrtc;
        bool reset = false;
        mediabridge::JsonRequest req(request);
        // A request that fails to read returns before m_engine is touched, so an engine already
        // running survives it.
        if (!req.Read([&](const mediabridge::KeyReader &keys) {
                keys.Read("sdkType", sdkType);
                keys.Read("reset", reset);
            }))
            return -1;

        // Dropping the old engine first makes the next test fail, so a new one is built. If
        // creation then fails, there is no engine left and forwarded calls give their fallback
        // results.
        if (reset)
            m_engine.reset();
        // Repeating Initialize without reset changes nothing, even when sdkType differs or new
        // callbacks were set in between.
        if (m_engine)
            return 0;

        // The same request text goes to the factory and then to the new engine's own Initialize.
        m_engine = mediabridge::CreateEngine(sdkType, request);
        if (!m_engine)
            return -1;

        // The engine's own outcome does not change ours.
        m_engine->Initialize(request);
        // Handed over after the engine's Initialize has run, and left out when no callback was
        // set.
        if (m_avCallback)
            m_engine->SetAvCallback(m_avCallback);
        // Unlike the engine's callback, this one is passed on even when null, which replaces
        // whatever m_appIpc was given before.
        if (m_appIpc)
            m_appIpc->SetAppIpcCallback(m_appIpcCallback);
        return 0;
    } catch (...) {
        mediabridge::LogStoppedException("Mediabridge", "Initialize", " failed");
        return -1;
    }
}

// Tears down in a fixed order and returns 0 even if a step threw. It is also the destructor's
// whole work, so it has to cope with there being no engine.
int Mediabridge::Uninitialize(const char *request)
{
    (void)request;
    // Both pointers are forgotten, so a later Initialize cannot give a new engine a callback from
    // the previous session; the application has to set them again first.
    m_avCallback = nullptr;
    m_appIpcCallback = nullptr;
    // Guarded separately so that a failure here does not skip the engine's release below. It also
    // keeps the exception out of the destructor, where it would end the process.
    try {
        // Goes before the engine, because the pending publishing retries it holds are work for
        // that engine.
        mediabridge::AsyncInvoke::destroyInstance();
    } catch (...) {
        mediabridge::LogStoppedException("Mediabridge", "Uninitialize", " failed");
    }
    // The engine releases its vendor engine; its destructor stops nothing more.
    m_engine.reset();
    return 0;
}

// Depends on m_appIpc rather than the engine, so forward does not fit. False covers a missing
// m_appIpc, a refusal and an exception alike.
bool Mediabridge::StartApplication(const char *request)
{
    if (!m_appIpc)
        return false;
    try {
        return m_appIpc->StartApplication(request);
    } catch (...) {
        mediabridge::LogStoppedException("Mediabridge", "StartApplication");
        return false;
    }
}

// Has three results: 1 when m_appIpc accepted the message, 0 when it refused or threw, and -1 when
// there is no m_appIpc. Testing the result as a plain boolean would take -1 for success.
int Mediabridge::SendAppIpcMsg(const char *request)
{
    if (!m_appIpc)
        return -1;
    try {
        return m_appIpc->SendAppIpcMsg(request) ? 1 : 0;
    } catch (...) {
        mediabridge::LogStoppedException("Mediabridge", "SendAppIpcMsg");
        return 0;
    }
}

int Mediabridge::ExitRoom(const char *request)
{
    // Clearing sits inside the callable, so it is skipped without an engine, and if it throws the
    // engine's ExitRoom is not reached and the result is -1.
    return forward<int>(__func__, -1, [&](TmAvBase &e) {
        // Pending publishing retries belong to the room being left.
        mediabridge::AsyncInvoke::instance()->Clear();
        return e.ExitRoom(request);
    });
}

int Mediabridge::EnterRoom(const char *request)
{
    // __func__ is evaluated out here, giving the log "EnterRoom"; inside the lambda it would name
    // the lambda's call operator. Capturing by reference is fine because forward runs the callable
    // before it returns.
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.EnterRoom(request); });
}

int Mediabridge::StartLocalPreview(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartLocalPreview(request); });
}

int Mediabridge::UpdateLocalView(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.UpdateLocalView(request); });
}

int Mediabridge::StopLocalPreview(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopLocalPreview(request); });
}

int Mediabridge::StartRemoteView(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartRemoteView(request); });
}

int Mediabridge::UpdateRemoteView(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.UpdateRemoteView(request); });
}

int Mediabridge::StopRemoteView(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopRemoteView(request); });
}

int Mediabridge::StartLocalAudio(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartLocalAudio(request); });
}

int Mediabridge::StopLocalAudio(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopLocalAudio(request); });
}

int Mediabridge::SetVideoEncoderParam(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetVideoEncoderParam(request); });
}

int Mediabridge::SetNetworkQosParam(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetNetworkQosParam(request); });
}

int Mediabridge::EnableSmallVideoStream(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.EnableSmallVideoStream(request); });
}

int Mediabridge::SetLocalRenderParams(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetLocalRenderParams(request); });
}

int Mediabridge::SetRemoteRenderParams(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetRemoteRenderParams(request); });
}

int Mediabridge::SetVideoEncoderMirror(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetVideoEncoderMirror(request); });
}

int Mediabridge::MuteLocalAudio(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.MuteLocalAudio(request); });
}

int Mediabridge::MuteRemoteAudio(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.MuteRemoteAudio(request); });
}

int Mediabridge::MuteAllRemoteAudio(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.MuteAllRemoteAudio(request); });
}

int Mediabridge::SetAudioCaptureVolume(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetAudioCaptureVolume(request); });
}

// Here -1 is no volume but the sign of a missing engine or a stopped exception, so check for it
// before using the result as a level.
int Mediabridge::GetAudioCaptureVolume(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.GetAudioCaptureVolume(request); });
}

int Mediabridge::SetAudioPlayoutVolume(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetAudioPlayoutVolume(request); });
}

int Mediabridge::GetAudioPlayoutVolume(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.GetAudioPlayoutVolume(request); });
}

int Mediabridge::EnableAudioVolumeEvaluation(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.EnableAudioVolumeEvaluation(request); });
}

int Mediabridge::StartAudioRecording(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartAudioRecording(request); });
}

int Mediabridge::StopAudioRecording(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopAudioRecording(request); });
}

int Mediabridge::StartVideoRecording(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartVideoRecording(request); });
}

int Mediabridge::StopVideoRecording(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopVideoRecording(request); });
}

int Mediabridge::MuteLocalVideo(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.MuteLocalVideo(request); });
}

int Mediabridge::MuteRemoteVideo(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.MuteRemoteVideo(request); });
}

int Mediabridge::MuteAllRemoteVideo(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.MuteAllRemoteVideo(request); });
}

int Mediabridge::CreateSubChannel(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.CreateSubChannel(request); });
}

int Mediabridge::EnterSubChannel(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.EnterSubChannel(request); });
}

int Mediabridge::ExitSubChannel(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.ExitSubChannel(request); });
}

// False also when there is no engine, so it does not prove that an engine was asked.
bool Mediabridge::HasSubChannel()
{
    return forward<bool>(__func__, false, [&](TmAvBase &e) { return e.HasSubChannel(); });
}

int Mediabridge::SwitchRole(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SwitchRole(request); });
}

int Mediabridge::StartScreenCapture(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartScreenCapture(request); });
}

int Mediabridge::StopScreenCapture(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopScreenCapture(request); });
}

int Mediabridge::PauseScreenCapture(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.PauseScreenCapture(request); });
}

int Mediabridge::ResumeScreenCapture(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.ResumeScreenCapture(request); });
}

// Both pointers go to the engine unchecked. Without an engine neither the buffer nor the length is
// written, so the caller must look at the result before reading them.
int Mediabridge::GetScreenCaptureSources(char *buffer, int *length)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.GetScreenCaptureSources(buffer, length); });
}

int Mediabridge::SelectScreenCaptureTarget(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SelectScreenCaptureTarget(request); });
}

int Mediabridge::StartRemoteSubStreamView(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartRemoteSubStreamView(request); });
}

int Mediabridge::StopRemoteSubStreamView(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopRemoteSubStreamView(request); });
}

int Mediabridge::SetSubStreamEncoderParam(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetSubStreamEncoderParam(request); });
}

int Mediabridge::SetSubStreamMixVolume(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetSubStreamMixVolume(request); });
}

int Mediabridge::GetDevicesList(char *buffer, int *length)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.GetDevicesList(buffer, length); });
}

int Mediabridge::GetCameraDevicesList(char *buffer, int *length)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.GetCameraDevicesList(buffer, length); });
}

// Takes the bare device id, not a request text, and passes it on unchanged.
int Mediabridge::SetCurrentCameraDevice(const char *deviceId)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetCurrentCameraDevice(deviceId); });
}

int Mediabridge::GetCurrentCameraDevice(char *buffer, int *length)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.GetCurrentCameraDevice(buffer, length); });
}

int Mediabridge::GetMicDevicesList(char *buffer, int *length)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.GetMicDevicesList(buffer, length); });
}

int Mediabridge::SetCurrentMicDevice(const char *deviceId)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetCurrentMicDevice(deviceId); });
}

int Mediabridge::GetCurrentMicDevice(char *buffer, int *length)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.GetCurrentMicDevice(buffer, length); });
}

int Mediabridge::GetCurrentMicDeviceVolume()
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.GetCurrentMicDeviceVolume(); });
}

// The volume is not range-checked here; the engine gets the number as given.
int Mediabridge::SetCurrentMicDeviceVolume(unsigned int volume)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetCurrentMicDeviceVolume(volume); });
}

int Mediabridge::SetCurrentMicDeviceMute(bool mute)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetCurrentMicDeviceMute(mute); });
}

// A bool leaves no room for an error value: false means either not muted or no answer.
// GetCurrentMicDeviceVolume can tell these apart through its -1.
bool Mediabridge::GetCurrentMicDeviceMute()
{
    return forward<bool>(__func__, false, [&](TmAvBase &e) { return e.GetCurrentMicDeviceMute(); });
}

int Mediabridge::GetSpeakerDevicesList(char *buffer, int *length)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.GetSpeakerDevicesList(buffer, length); });
}

int Mediabridge::SetCurrentSpeakerDevice(const char *deviceId)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetCurrentSpeakerDevice(deviceId); });
}

int Mediabridge::GetCurrentSpeakerDevice(char *buffer, int *length)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.GetCurrentSpeakerDevice(buffer, length); });
}

int Mediabridge::GetCurrentSpeakerVolume()
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.GetCurrentSpeakerVolume(); });
}

int Mediabridge::SetCurrentSpeakerVolume(unsigned int volume)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetCurrentSpeakerVolume(volume); });
}

int Mediabridge::SetCurrentSpeakerDeviceMute(bool mute)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetCurrentSpeakerDeviceMute(mute); });
}

bool Mediabridge::GetCurrentSpeakerDeviceMute()
{
    return forward<bool>(__func__, false, [&](TmAvBase &e) { return e.GetCurrentSpeakerDeviceMute(); });
}

int Mediabridge::StartSpeedTest(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartSpeedTest(request); });
}

int Mediabridge::StopSpeedTest()
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopSpeedTest(); });
}

int Mediabridge::StartCameraDeviceTest(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartCameraDeviceTest(request); });
}

int Mediabridge::StopCameraDeviceTest()
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopCameraDeviceTest(); });
}

int Mediabridge::StartMicDeviceTest(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartMicDeviceTest(request); });
}

int Mediabridge::StopMicDeviceTest()
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopMicDeviceTest(); });
}

int Mediabridge::StartSpeakerDeviceTest(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartSpeakerDeviceTest(request); });
}

int Mediabridge::StopSpeakerDeviceTest()
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopSpeakerDeviceTest(); });
}

int Mediabridge::SetWaterMark(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetWaterMark(request); });
}

int Mediabridge::SetBeautyStyle(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetBeautyStyle(request); });
}

int Mediabridge::StartSystemAudioLoopback(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartSystemAudioLoopback(request); });
}

int Mediabridge::StopSystemAudioLoopback()
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopSystemAudioLoopback(); });
}

int Mediabridge::SetSystemAudioLoopbackVolume(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetSystemAudioLoopbackVolume(request); });
}

// The engine's own refusal, a missing engine and an exception all come back as false.
bool Mediabridge::SendCustomCmdMsg(const char *request)
{
    return forward<bool>(__func__, false, [&](TmAvBase &e) { return e.SendCustomCmdMsg(request); });
}

bool Mediabridge::SendSEIMsg(const char *request)
{
    return forward<bool>(__func__, false, [&](TmAvBase &e) { return e.SendSEIMsg(request); });
}

int Mediabridge::StartPublishing(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartPublishing(request); });
}

int Mediabridge::StopPublishing(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopPublishing(request); });
}

int Mediabridge::StartPublishCDNStream(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartPublishCDNStream(request); });
}

int Mediabridge::StopPublishCDNStream(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopPublishCDNStream(request); });
}

int Mediabridge::SetMixTranscodingConfig(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SetMixTranscodingConfig(request); });
}

// Not remembered here, unlike the callback of SetAvCallback: without an engine it is lost, so it
// must be set after Initialize and again after a reset has built a new engine.
void Mediabridge::SetRenderLocalVideoCallback(LocalVideoCallback callback)
{
    forwardVoid(__func__, [&](TmAvBase &e) { e.SetRenderLocalVideoCallback(callback); });
}

void Mediabridge::ShowDebugView(int showType)
{
    forwardVoid(__func__, [&](TmAvBase &e) { e.ShowDebugView(showType); });
}

int Mediabridge::SwitchBigSmallStream(const char *request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.SwitchBigSmallStream(request); });
}

// The With variants take an already filled VideoRequest instead of request text. The engine gets a
// reference to the caller's object, which is guaranteed to live only for the duration of the call.
int Mediabridge::StartLocalPreviewWith(const VideoRequest &request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartLocalPreviewWith(request); });
}

int Mediabridge::StartRemoteViewWith(const VideoRequest &request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartRemoteViewWith(request); });
}

int Mediabridge::UpdateRemoteViewWith(const VideoRequest &request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.UpdateRemoteViewWith(request); });
}

int Mediabridge::StopRemoteViewWith(const VideoRequest &request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopRemoteViewWith(request); });
}

int Mediabridge::StartRemoteSubStreamViewWith(const VideoRequest &request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StartRemoteSubStreamViewWith(request); });
}

int Mediabridge::StopRemoteSubStreamViewWith(const VideoRequest &request)
{
    return forward<int>(__func__, -1, [&](TmAvBase &e) { return e.StopRemoteSubStreamViewWith(request); });
}

