// Audio operations of the TRTC engine: local microphone, audio mutes, capture,
// playout and per-user volumes, volume evaluation, and local recording.

#include "txsdkwrapper.h"

#include "txoperation.h"

namespace mediabridge {

namespace {
// These defaults reach the engine when a request lacks the key, or when its reading fails before
// that key is reached.
constexpr int kDefaultPlayoutVolume = 100;
constexpr int kDefaultRemoteVolume = 100;
// Unlike the 100 used for playout and remote volume, a capture request without "volume" sets the
// capture volume to 0.
constexpr int kDefaultCaptureVolume = 0;
constexpr int kDefaultEvaluationIntervalMs = 300;
constexpr int kDefaultLocalRecordType = 2;
// Handed over as the interval of each local recording started here; the request has no key that
// changes it.
constexpr int kNoRecordingProgress = -1;
} // namespace

// Keys are read in order and a failure keeps what came before it. If the read fails at "quality",
// "channelType" is not reached and stays 1, so the main cloud starts audio at the default quality
// although the request may have named 2.
int TxSdkWrapper::StartLocalAudio(const char *request)
{
    TxOperation op(request);
    int quality = kDefaultAudioQuality;
    op.Read([&](const KeyReader &keys) {
        keys.Read("quality", quality);
        keys.Read("channelType", op.channelType);
    });
    // The cloud is null only when "channelType" is 2 and no sub-room cloud exists. The engine call
    // is then skipped without changing the result: a request that was read well still answers 0.
    // The other operations here that use chosenCloud work the same way.
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->startLocalAudio(quality);
    return op.Finish("TxSdkWrapper::StartLocalAudio");
}

// The helper gets a borrowed pointer to the sub-room cloud, which may be null; m_pSubCloud keeps
// ownership.
int TxSdkWrapper::StopLocalAudio(const char *request)
{
    return PlainOperation("TxSdkWrapper::StopLocalAudio", request, m_pSubCloud.get(), &trtc::ITRTCCloud::stopLocalAudio);
}

int TxSdkWrapper::MuteLocalAudio(const char *request)
{
    return FlagOperation("TxSdkWrapper::MuteLocalAudio", request, m_pSubCloud.get(), "mute", false,
                         &trtc::ITRTCCloud::muteLocalAudio);
}

int TxSdkWrapper::MuteRemoteAudio(const char *request)
{
    return UserMuteOperation("TxSdkWrapper::MuteRemoteAudio", request, m_pSubCloud.get(), &trtc::ITRTCCloud::muteRemoteAudio);
}

int TxSdkWrapper::MuteAllRemoteAudio(const char *request)
{
    return FlagOperation("TxSdkWrapper::MuteAllRemoteAudio", request, m_pSubCloud.get(), "mute", false,
                         &trtc::ITRTCCloud::muteAllRemoteAudio);
}

// "channelType" is read before "volume" here, the reverse of SetAudioPlayoutVolume. A read that
// fails at "volume" therefore still reaches the chosen cloud, with the default of 0.
int TxSdkWrapper::SetAudioCaptureVolume(const char *request)
{
    TxOperation op(request);
    int volume = kDefaultCaptureVolume;
    op.Read([&](const KeyReader &keys) {
        keys.Read("channelType", op.channelType);
        keys.Read("volume", volume);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->setAudioCaptureVolume(volume);
    // This entry carries the request only.
    MB_LOG(LogInfo, "TxSdkWrapper::SetAudioCaptureVolume") << " params: " << op.Request().LogText();
    // Finish is bypassed, so the result is missing from the log entry; a failed read is still
    // answered with -1.
    return op.result;
}

// The answer is the volume itself, not a status. If the read fails and the main cloud reports 80,
// the -1 set by Read is overwritten and 80 is returned. With "channelType" 2 and no sub-room cloud
// nothing overwrites it, so the answer is 0 after a good read.
int TxSdkWrapper::GetAudioCaptureVolume(const char *request)
{
    TxOperation op(request);
    op.Read([&](const KeyReader &keys) { keys.Read("channelType", op.channelType); });
    // The volume decides the result, also after a failed read.
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        op.result = cloud->getAudioCaptureVolume();
    return op.Finish("TxSdkWrapper::GetAudioCaptureVolume", " volume: ");
}

// A request without "userId" passes an empty text, not null, to the engine.
int TxSdkWrapper::SetRemoteAudioVolume(const char *request)
{
    TxOperation op(request);
    std::string userId;
    int volume = kDefaultRemoteVolume;
    op.Read([&](const KeyReader &keys) {
        keys.Read("userId", userId);
        keys.Read("volume", volume);
        keys.Read("channelType", op.channelType);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->setRemoteAudioVolume(userId.c_str(), volume);
    return op.Finish("TxSdkWrapper::SetRemoteAudioVolume");
}

int TxSdkWrapper::SetAudioPlayoutVolume(const char *request)
{
    TxOperation op(request);
    int volume = kDefaultPlayoutVolume;
    op.Read([&](const KeyReader &keys) {
        keys.Read("volume", volume);
        keys.Read("channelType", op.channelType);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->setAudioPlayoutVolume(volume);
    return op.Finish("TxSdkWrapper::SetAudioPlayoutVolume");
}

// As with the capture volume, a volume obtained from the cloud replaces the -1 of a failed read,
// so a caller sees -1 from the read only when no cloud was asked.
int TxSdkWrapper::GetAudioPlayoutVolume(const char *request)
{
    TxOperation op(request);
    op.Read([&](const KeyReader &keys) { keys.Read("channelType", op.channelType); });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        op.result = cloud->getAudioPlayoutVolume();
    return op.Finish("TxSdkWrapper::GetAudioPlayoutVolume", " volume: ");
}

// An absent "interval" gives 300, while an explicit 0 is passed on as 0.
int TxSdkWrapper::EnableAudioVolumeEvaluation(const char *request)
{
    TxOperation op(request);
    int intervalMs = kDefaultEvaluationIntervalMs;
    op.Read([&](const KeyReader &keys) {
        keys.Read("interval", intervalMs);
        keys.Read("channelType", op.channelType);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->enableAudioVolumeEvaluation(static_cast<uint32_t>(intervalMs));
    return op.Finish("TxSdkWrapper::EnableAudioVolumeEvaluation");
}

int TxSdkWrapper::StartAudioRecording(const char *request)
{
    TxOperation op(request);
    // Declared outside the block that makes the call because params.filePath only points into this
    // string, which must stay alive and unchanged until the call returns.
    std::string filePath;
    op.Read([&](const KeyReader &keys) {
        keys.Read("filePath", filePath);
        keys.Read("channelType", op.channelType);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType)) {
        trtc::TRTCAudioRecordingParams params;
        params.filePath = filePath.c_str();
        // Whether the recording started is not part of the answer.
        (void)cloud->startAudioRecording(params);
    }
    // The result reflects the reading of the request alone: 0 here does not mean that a recording
    // is running.
    return op.Finish("TxSdkWrapper::StartAudioRecording");
}

int TxSdkWrapper::StopAudioRecording(const char *request)
{
    return PlainOperation("TxSdkWrapper::StopAudioRecording", request, m_pSubCloud.get(),
                          &trtc::ITRTCCloud::stopAudioRecording);
}

int TxSdkWrapper::StartVideoRecording(const char *request)
{
    TxOperation op(request);
    std::string filePath;
    int recordType = kDefaultLocalRecordType;
    op.Read([&](const KeyReader &keys) {
        keys.Read("channelType", op.channelType);
        keys.Read("filePath", filePath);
        keys.Read("recordType", recordType);
    });
    // The three fields set below are the ones this operation decides; filePath again borrows the
    // local string for the length of the call.
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType)) {
        trtc::TRTCLocalRecordingParams params;
        params.filePath = filePath.c_str();
        params.recordType = recordType;
        params.interval = kNoRecordingProgress;
        cloud->startLocalRecording(params);
    }
    return op.Finish("TxSdkWrapper::StartVideoRecording");
}

int TxSdkWrapper::StopVideoRecording(const char *request)
{
    return PlainOperation("TxSdkWrapper::StopVideoRecording", request, m_pSubCloud.get(),
                          &trtc::ITRTCCloud::stopLocalRecording);
}

} // namespace mediabridge
