/*
 * Declares the abstract control surface of the room client; it holds no implementation. Callers
 * get an ITRTCCloud from sharedCloud(), register callbacks, enter a room and then switch audio,
 * video, screen sharing and publishing on or off. Many operations return nothing, and their
 * outcome comes later through ITRTCCloudCallback, so a callback should be added before the
 * operation it reports on. Objects made by a cloud are given up through the matching destroy or
 * release call.
 */
#pragma once
// The room client of the real-time engine. One process-wide shared cloud comes from
// sharedCloud(); it can create sub-room clouds for a second room. Events reach the
// registered ITRTCCloudCallback objects on the cloud's own callback thread.

#include "trtc_export.h"
#include "trtccallback.h"
#include "trtcdevicemanager.h"
#include "trtcencodeddata.h"
#include "trtctypes.h"
#include "trtcvodplayer.h"

namespace trtc {

// The list is given up with release(), since the protected destructor makes delete fail to compile
// for callers. Valid indexes run from 0 to getCount() - 1, so an empty list has none.
class TRTC_EXPORT ITRTCScreenCaptureSourceList
{
public:
    virtual uint32_t getCount() = 0;
    virtual TRTCScreenCaptureSourceInfo getSourceInfo(uint32_t index) = 0;
    virtual void release() = 0;
protected:
    virtual ~ITRTCScreenCaptureSourceList() = default;
};

class TRTC_EXPORT ITRTCCloud
{
public:
    // Room
    virtual void addCallback(ITRTCCloudCallback *callback) = 0;
    // Callbacks are registered as bare pointers, so remove one before destroying its object.
    virtual void removeCallback(ITRTCCloudCallback *callback) = 0;
    // Returns no result; the outcome arrives in onEnterRoom().
    virtual void enterRoom(const TRTCParams &params, int scene) = 0;
    virtual void exitRoom() = 0;
    virtual void switchRole(int role) = 0;
    virtual ITRTCCloud *createSubCloud() = 0;
    // Meant for clouds from createSubCloud(). Once the shared cloud is destroyed its sub clouds
    // are gone too, so pointers to them must not be passed here or used again.
    virtual void destroySubCloud(ITRTCCloud *subCloud) = 0;

    // Engine's own log
    virtual void setLogDirPath(const char *path) = 0;
    virtual void setLogLevel(int level) = 0;

    // Video
    virtual void startLocalPreview(TXView view) = 0;
    virtual void updateLocalView(TXView view) = 0;
    virtual void stopLocalPreview() = 0;
    // A view is tied to the pair of userId and streamType, so two streams of one user need two
    // calls, and stopRemoteView() must name the same pair.
    virtual void startRemoteView(const char *userId, int streamType, TXView view) = 0;
    virtual void updateRemoteView(const char *userId, int streamType, TXView view) = 0;
    virtual void stopRemoteView(const char *userId, int streamType) = 0;
    virtual void setVideoEncoderParam(const TRTCVideoEncParam &param) = 0;
    virtual void setNetworkQosParam(const TRTCNetworkQosParam &param) = 0;
    virtual int enableSmallVideoStream(bool enable, const TRTCVideoEncParam &smallParam) = 0;
    virtual int snapshotVideo(const char *userId, int streamType, int sourceType) = 0;
    virtual void setLocalRenderParams(const TRTCRenderParams &params) = 0;
    virtual void setRemoteRenderParams(const char *userId, int streamType, const TRTCRenderParams &params) = 0;
    virtual void setVideoEncoderRotation(int rotation) = 0;
    virtual void setVideoEncoderMirror(bool mirror) = 0;
    virtual void muteLocalVideo(bool mute) = 0;
    virtual void muteRemoteVideoStream(const char *userId, bool mute) = 0;
    virtual void muteAllRemoteVideoStreams(bool mute) = 0;
    // pixelFormat and bufferType decide the form of the frames that reach onRenderVideoFrame().
    // callback is a bare pointer and has to stay alive while it is registered.
    virtual int setLocalVideoRenderCallback(int pixelFormat, int bufferType, ITRTCVideoRenderCallback *callback) = 0;
    virtual void showDebugView(int showType) = 0;

    // Audio
    virtual void startLocalAudio(int quality) = 0;
    virtual void stopLocalAudio() = 0;
    virtual void muteLocalAudio(bool mute) = 0;
    virtual void muteRemoteAudio(const char *userId, bool mute) = 0;
    virtual void muteAllRemoteAudio(bool mute) = 0;
    virtual void setAudioCaptureVolume(int volume) = 0;
    virtual int getAudioCaptureVolume() = 0;
    virtual void setRemoteAudioVolume(const char *userId, int volume) = 0;
    virtual void setAudioPlayoutVolume(int volume) = 0;
    virtual int getAudioPlayoutVolume() = 0;
    virtual void enableAudioVolumeEvaluation(uint32_t interval) = 0;
    virtual int startAudioRecording(const TRTCAudioRecordingParams &params) = 0;
    virtual void stopAudioRecording() = 0;
    virtual void startLocalRecording(const TRTCLocalRecordingParams &params) = 0;
    virtual void stopLocalRecording() = 0;
    virtual void startSystemAudioLoopback(const char *path) = 0;
    virtual void stopSystemAudioLoopback() = 0;
    virtual void setSystemAudioLoopbackVolume(uint32_t volume) = 0;

    // Screen sharing and the sub stream
    virtual ITRTCScreenCaptureSourceList *getScreenCaptureSources(const TRTCSize &thumbSize, const TRTCSize &iconSize) = 0;
    // source comes from getSourceInfo() on a list made by getScreenCaptureSources(). Select the
    // target before startScreenCapture(), which has no argument for it.
    virtual void selectScreenCaptureTarget(const TRTCScreenCaptureSourceInfo &source, const TRTCRect &captureRect,
                                           const TRTCScreenCaptureProperty &property) = 0;
    virtual void startScreenCapture(TXView view, int streamType, const TRTCVideoEncParam *encParam) = 0;
    virtual void stopScreenCapture() = 0;
    virtual void pauseScreenCapture() = 0;
    virtual void resumeScreenCapture() = 0;
    virtual void setSubStreamEncoderParam(const TRTCVideoEncParam &param) = 0;
    virtual void setSubStreamMixVolume(uint32_t volume) = 0;

    // Devices and tests
    virtual ITRTCDeviceManager *getDeviceManager() = 0;
    virtual void startSpeedTest(uint32_t sdkAppId, const char *userId, const char *userSig) = 0;
    virtual void stopSpeedTest() = 0;

    // Picture and effects
    virtual void setWaterMark(int streamType, const char *srcData, int srcType, uint32_t width, uint32_t height,
                              float xOffset, float yOffset, float fWidthRatio) = 0;
    virtual void setBeautyStyle(int style, uint32_t beautyLevel, uint32_t whitenessLevel, uint32_t ruddinessLevel) = 0;

    // Messages, publishing and mixing
    virtual bool sendCustomCmdMsg(uint32_t cmdId, const uint8_t *data, uint32_t dataSize, bool reliable, bool ordered) = 0;
    // The payload travels inside the encoded video and comes out at the receivers through
    // onRecvSEIMsg(), with repeatCount asking for it to be sent more than once.
    virtual bool sendSEIMsg(const uint8_t *data, uint32_t dataSize, int repeatCount) = 0;
    virtual void startPublishing(const char *streamId, int streamType) = 0;
    virtual void stopPublishing() = 0;
    virtual void startPublishCDNStream(const TRTCPublishCDNParam &param) = 0;
    virtual void stopPublishCDNStream() = 0;
    // Passed by pointer, so a call can give no config, which in the TRTC SDK cancels the mix.
    virtual void setMixTranscodingConfig(const TRTCTranscodingConfig *config) = 0;

    // Text commands of the engine (a JSON text {"api": name, "params": {...}}).
    virtual void callExperimentalAPI(const char *jsonStr) = 0;

    // VOD player bound to this cloud
    virtual IVodPlayer *createVodPlayer(const char *mediaFile, bool repeat) = 0;
    // The player has to go back to the cloud that created it.
    virtual void destroyVodPlayer(IVodPlayer *player) = 0;

protected:
    // Protected, so delete on an ITRTCCloud pointer does not compile for callers; they end a cloud
    // through destroySubCloud() or destroySharedCloud().
    virtual ~ITRTCCloud() = default;
};

// The process-wide cloud, created on first use.
TRTC_EXPORT ITRTCCloud *sharedCloud();
// Destroys the shared cloud (and every sub-room cloud it made); a later
// sharedCloud() makes a new one.
TRTC_EXPORT void destroySharedCloud();

} // namespace trtc
