// Video operations of the TRTC engine: local preview and its window, remote views,
// encoder, network QoS and small-stream parameters, render parameters, encoder
// rotation and mirror, snapshots and the video mutes.

#include "txsdkwrapper.h"

#include "txoperation.h"

namespace mediabridge {

namespace {

// Encoder values when the request gives none (a small picture at a low rate).
const trtc::TRTCVideoEncParam kEncoderDefaults = EncoderParams(56, 0, 15, 250, 150, false);

// fillMode, rotation and mirrorType, in this order.
void readRenderParams(const KeyReader &keys, trtc::TRTCRenderParams &params)
{
    // Shared by the local and the remote render operation. Keys that are absent leave the values
    // params was constructed with.
    keys.Read("fillMode", params.fillMode);
    keys.Read("rotation", params.rotation);
    keys.Read("mirrorType", params.mirrorType);
}

} // namespace

// Turns the text request into the VideoRequest that the typed entry takes, so both end in the
// private startLocalPreview. The audio switch travels beside it as a separate argument.
int TxSdkWrapper::StartLocalPreview(const char *request)
{
    TxOperation op(request);
    VideoRequest video;
    bool startLocalAudio = false;
    op.Read([&](const KeyReader &keys) {
        keys.Read("channelType", op.channelType);
        keys.ReadHandle("renderWnd", video.renderWnd);
        keys.Read("startLocalAudio", startLocalAudio);
    });
    // Copied after the read: before it, op.channelType still holds its starting value and the
    // preview could go to the wrong cloud.
    video.channelType = op.channelType;
    startLocalPreview(video, startLocalAudio);
    return op.Finish("TxSdkWrapper::StartLocalPreview");
}

// The typed entry starts no audio, whereas the text request can ask for it with "startLocalAudio".
// The result is reported under the same operation name.
int TxSdkWrapper::StartLocalPreviewWith(const VideoRequest &request)
{
    startLocalPreview(request, false);
    return FinishTyped("TxSdkWrapper::StartLocalPreview", request, VideoKeys::Window);
}

// Does nothing when the channel has no cloud; neither caller learns of it from here, as the method
// returns nothing.
void TxSdkWrapper::startLocalPreview(const VideoRequest &request, bool startLocalAudio)
{
    if (trtc::ITRTCCloud *cloud = chosenCloud(request.channelType)) {
        cloud->startLocalPreview(request.renderWnd);
        // Preview first, then audio, both on the one cloud looked up above, so that they cannot
        // end up in different channels.
        if (startLocalAudio)
            cloud->startLocalAudio(kDefaultAudioQuality);
    }
}

int TxSdkWrapper::UpdateLocalView(const char *request)
{
    TxOperation op(request);
    // A request without "renderWnd" passes the handle 0 to the SDK instead of keeping the present
    // window.
    intptr_t renderWnd = 0;
    op.Read([&](const KeyReader &keys) {
        keys.Read("channelType", op.channelType);
        keys.ReadHandle("renderWnd", renderWnd);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->updateLocalView(renderWnd);
    return op.Finish("TxSdkWrapper::UpdateLocalView");
}

// The reverse of StartLocalPreview, with its own audio switch: a caller that started both has to
// ask for both to stop.
int TxSdkWrapper::StopLocalPreview(const char *request)
{
    TxOperation op(request);
    bool stopLocalAudio = false;
    op.Read([&](const KeyReader &keys) {
        keys.Read("channelType", op.channelType);
        keys.Read("stopLocalAudio", stopLocalAudio);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType)) {
        cloud->stopLocalPreview();
        // Off unless requested, so closing the camera picture leaves the microphone running in an
        // ongoing conversation.
        if (stopLocalAudio)
            cloud->stopLocalAudio();
    }
    return op.Finish("TxSdkWrapper::StopLocalPreview");
}

// The remote views: each text operation reads its keys in its own order (a failed
// read keeps what was read before it) and makes the call of its typed entry.

int TxSdkWrapper::StartRemoteView(const char *request)
{
    TxOperation op(request);
    std::string userId;
    VideoRequest video;
    // Set before the read, so that "streamType" can replace it and a request without the key gets
    // the big picture.
    video.streamType = trtc::StreamType::Big;
    op.Read([&](const KeyReader &keys) {
        keys.ReadHandle("renderWnd", video.renderWnd);
        keys.Read("userId", userId);
        keys.Read("streamType", video.streamType);
        keys.Read("channelType", op.channelType);
    });
    // Set after the read, because filling userId may move its characters. The string is declared
    // outside the lambda so that it still exists when the SDK is called.
    video.userId = userId.c_str();
    video.channelType = op.channelType;
    startRemoteView(video);
    return op.Finish("TxSdkWrapper::StartRemoteView");
}

// Passes the request on as it is: the big stream is a default of the text operation, so a typed
// caller chooses streamType itself.
int TxSdkWrapper::StartRemoteViewWith(const VideoRequest &request)
{
    startRemoteView(request);
    return FinishTyped("TxSdkWrapper::StartRemoteView", request, VideoKeys::UserWindowStream);
}

// The one place where a remote view starts. The sub-stream entries come here too, with streamType
// already set to Sub.
void TxSdkWrapper::startRemoteView(const VideoRequest &request)
{
    if (trtc::ITRTCCloud *cloud = chosenCloud(request.channelType))
        cloud->startRemoteView(OrEmpty(request.userId), request.streamType, request.renderWnd);
}

// Reads the user before the window, the reverse of StartRemoteView. If the read fails at the
// window, the user is known here but not there, so reordering the keys changes which call a bad
// request makes.
int TxSdkWrapper::UpdateRemoteView(const char *request)
{
    TxOperation op(request);
    std::string userId;
    VideoRequest video;
    video.streamType = trtc::StreamType::Big;
    op.Read([&](const KeyReader &keys) {
        keys.Read("userId", userId);
        keys.ReadHandle("renderWnd", video.renderWnd);
        keys.Read("channelType", op.channelType);
        keys.Read("streamType", video.streamType);
    });
    video.userId = userId.c_str();
    video.channelType = op.channelType;
    updateRemoteView(video);
    return op.Finish("TxSdkWrapper::UpdateRemoteView");
}

// Takes user, window and stream straight from the caller and reports under the name of the text
// operation, as the start does.
int TxSdkWrapper::UpdateRemoteViewWith(const VideoRequest &request)
{
    updateRemoteView(request);
    return FinishTyped("TxSdkWrapper::UpdateRemoteView", request, VideoKeys::UserWindowStream);
}

// OrEmpty stands between the caller's pointer and the SDK, since a typed caller may leave userId
// unset; the text operation sets it from a string.
void TxSdkWrapper::updateRemoteView(const VideoRequest &request)
{
    if (trtc::ITRTCCloud *cloud = chosenCloud(request.channelType))
        cloud->updateRemoteView(OrEmpty(request.userId), request.streamType, request.renderWnd);
}

// Differs from start and update in reading no window: a view is identified by user and stream.
// Without "streamType" the big one stops, so a small view has to be named.
int TxSdkWrapper::StopRemoteView(const char *request)
{
    TxOperation op(request);
    std::string userId;
    VideoRequest video;
    video.streamType = trtc::StreamType::Big;
    op.Read([&](const KeyReader &keys) {
        keys.Read("userId", userId);
        keys.Read("streamType", video.streamType);
        keys.Read("channelType", op.channelType);
    });
    video.userId = userId.c_str();
    video.channelType = op.channelType;
    stopRemoteView(video);
    return op.Finish("TxSdkWrapper::StopRemoteView");
}

// The user and stream should be those the view was started with, since the SDK call gets nothing
// else to find it by.
int TxSdkWrapper::StopRemoteViewWith(const VideoRequest &request)
{
    stopRemoteView(request);
    return FinishTyped("TxSdkWrapper::StopRemoteView", request, VideoKeys::UserStream);
}

// Also serves the sub-stream stop. Any renderWnd in the request is ignored.
void TxSdkWrapper::stopRemoteView(const VideoRequest &request)
{
    if (trtc::ITRTCCloud *cloud = chosenCloud(request.channelType))
        cloud->stopRemoteView(OrEmpty(request.userId), request.streamType);
}

int TxSdkWrapper::SetVideoEncoderParam(const char *request)
{
    TxOperation op(request);
    // A fresh copy of the defaults for each request: values set by an earlier call are not
    // remembered, so a request that gives just one key resets the others.
    trtc::TRTCVideoEncParam params = kEncoderDefaults;
    op.Read([&](const KeyReader &keys) {
        keys.Read("channelType", op.channelType);
        // The channel is read ahead of the encoder keys, so a failure among those still leaves the
        // right cloud chosen, with the values read up to that point.
        ReadEncoderParams(keys, params);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->setVideoEncoderParam(params);
    return op.Finish("TxSdkWrapper::SetVideoEncoderParam");
}

int TxSdkWrapper::SetNetworkQosParam(const char *request)
{
    TxOperation op(request);
    trtc::TRTCNetworkQosParam params;
    // Starting values for a request that leaves these keys out. As with the encoder, both fields
    // go to the SDK on each call, so a request cannot change one and keep an earlier value of the
    // other.
    params.preference = 2;
    params.controlMode = 1;
    op.Read([&](const KeyReader &keys) {
        keys.Read("channelType", op.channelType);
        keys.Read("preference", params.preference);
        keys.Read("controlMode", params.controlMode);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->setNetworkQosParam(params);
    return op.Finish("TxSdkWrapper::SetNetworkQosParam");
}

int TxSdkWrapper::EnableSmallVideoStream(const char *request)
{
    TxOperation op(request);
    // A request without "enable" turns the small stream off.
    bool enable = false;
    trtc::TRTCVideoEncParam params = SmallStreamDefaults();
    op.Read([&](const KeyReader &keys) {
        keys.Read("channelType", op.channelType);
        keys.Read("enable", enable);
        ReadEncoderParams(keys, params);
    });
    // The parameters go along even when the stream is turned off, as the SDK call takes both
    // arguments.
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->enableSmallVideoStream(enable, params);
    return op.Finish("TxSdkWrapper::EnableSmallVideoStream");
}

int TxSdkWrapper::SnapshotVideo(const char *request)
{
    TxOperation op(request);
    std::string userId;
    // Unlike the views, a snapshot defaults to the small stream.
    int streamType = trtc::StreamType::Small;
    // Passed on unchanged when the request has no "sourceType".
    int sourceType = 1;
    op.Read([&](const KeyReader &keys) {
        keys.Read("userId", userId);
        keys.Read("streamType", streamType);
        keys.Read("sourceType", sourceType);
        keys.Read("channelType", op.channelType);
    });
    // This starts the snapshot; the return value does not carry the picture, which the TRTC SDK
    // delivers later through its callback.
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->snapshotVideo(userId.c_str(), streamType, sourceType);
    return op.Finish("TxSdkWrapper::SnapshotVideo");
}

int TxSdkWrapper::SetLocalRenderParams(const char *request)
{
    TxOperation op(request);
    trtc::TRTCRenderParams params;
    op.Read([&](const KeyReader &keys) {
        // The render values come before the channel. If one of them fails to read, the ones before
        // it are kept and the call goes to the cloud of the starting channelType.
        readRenderParams(keys, params);
        keys.Read("channelType", op.channelType);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->setLocalRenderParams(params);
    return op.Finish("TxSdkWrapper::SetLocalRenderParams");
}

int TxSdkWrapper::SetRemoteRenderParams(const char *request)
{
    TxOperation op(request);
    trtc::TRTCRenderParams params;
    int streamType = trtc::StreamType::Big;
    // Being a string, this gives the SDK an empty user, not a null pointer, when the key is
    // absent.
    std::string userId;
    op.Read([&](const KeyReader &keys) {
        readRenderParams(keys, params);
        keys.Read("streamType", streamType);
        keys.Read("channelType", op.channelType);
        // Read last, so a failure at an earlier key leaves the user empty while the render values
        // read so far still go out.
        keys.Read("userId", userId);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->setRemoteRenderParams(userId.c_str(), streamType, params);
    return op.Finish("TxSdkWrapper::SetRemoteRenderParams");
}

int TxSdkWrapper::SetVideoEncoderRotation(const char *request)
{
    TxOperation op(request);
    // A request without "rotation" sets the rotation back to 0.
    int rotation = 0;
    op.Read([&](const KeyReader &keys) {
        keys.Read("rotation", rotation);
        keys.Read("channelType", op.channelType);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->setVideoEncoderRotation(rotation);
    return op.Finish("TxSdkWrapper::SetVideoEncoderRotation");
}

// FlagOperation gets the key to read and the SDK method that takes the flag. The two mutes below
// that concern no single user use it as well, differing in key, flag argument and method.
int TxSdkWrapper::SetVideoEncoderMirror(const char *request)
{
    return FlagOperation("TxSdkWrapper::SetVideoEncoderMirror", request, m_pSubCloud.get(), "mirror", true,
                         &trtc::ITRTCCloud::setVideoEncoderMirror);
}

int TxSdkWrapper::MuteLocalVideo(const char *request)
{
    // m_pSubCloud.get() lends the cloud for the length of the call; ownership stays with the
    // member.
    return FlagOperation("TxSdkWrapper::MuteLocalVideo", request, m_pSubCloud.get(), "mute", false,
                         &trtc::ITRTCCloud::muteLocalVideo);
}

// Uses another helper than the neighbouring mutes because muteRemoteVideoStream needs a user
// besides the flag.
int TxSdkWrapper::MuteRemoteVideo(const char *request)
{
    return UserMuteOperation("TxSdkWrapper::MuteRemoteVideo", request, m_pSubCloud.get(),
                             &trtc::ITRTCCloud::muteRemoteVideoStream);
}

// Concerns all remote users at once, so the request names none and the plain flag helper is
// enough.
int TxSdkWrapper::MuteAllRemoteVideo(const char *request)
{
    return FlagOperation("TxSdkWrapper::MuteAllRemoteVideo", request, m_pSubCloud.get(), "mute", false,
                         &trtc::ITRTCCloud::muteAllRemoteVideoStreams);
}

} // namespace mediabridge
