#pragma once
// Turns the room client's callbacks into Mediabridge's event texts. Each handled
// callback builds its JSON object, lets the extension operation of its event amend
// it, writes it compactly, and delivers and logs it on the engine's own thread. No
// exception leaves a handler. The sub-room proxy marks every text "subCloud": true.

#include "avcallback.h"
#include "jsontext.h"
#include "trtccallback.h"
#include "txevents.h"

#include <atomic>

namespace mediabridge {

class TxCallbackProxy : public trtc::ITRTCCloudCallback
{
public:
    // A failed publishing start is tried again this long after its report.
    static constexpr int64_t kRetryDelayMs = 500;

    TxCallbackProxy() = default;
    ~TxCallbackProxy() override;

    void setAvCallback(AvCallback *callback);
    AvCallback *avCallback() const { return m_pAvCallback.load(std::memory_order_acquire); }

    void onError(int errCode, const char *errMsg, void *extraInfo) override;
    void onWarning(int warningCode, const char *warningMsg, void *extraInfo) override;
    void onEnterRoom(int result) override;
    void onExitRoom(int reason) override;
    void onSwitchRole(int errCode, const char *errMsg) override;
    void onConnectOtherRoom(const char *userId, int errCode, const char *errMsg) override;
    void onDisconnectOtherRoom(int errCode, const char *errMsg) override;
    void onRemoteUserEnterRoom(const char *userId) override;
    void onRemoteUserLeaveRoom(const char *userId, int reason) override;
    void onUserVideoAvailable(const char *userId, bool available) override;
    void onUserSubStreamAvailable(const char *userId, bool available) override;
    void onUserAudioAvailable(const char *userId, bool available) override;
    void onFirstVideoFrame(const char *userId, int streamType, int width, int height) override;
    void onFirstAudioFrame(const char *userId) override;
    void onSendFirstLocalVideoFrame(int streamType) override;
    void onSendFirstLocalAudioFrame() override;
    void onNetworkQuality(trtc::TRTCQualityInfo localQuality, const trtc::TRTCQualityInfo *remoteQuality,
                          uint32_t remoteQualityCount) override;
    void onStatistics(const trtc::TRTCStatistics &statistics) override;
    void onConnectionLost() override;
    void onTryToReconnect() override;
    void onConnectionRecovery() override;
    void onSpeedTest(const trtc::TRTCSpeedTestResult &currentResult, uint32_t finishedCount, uint32_t totalCount) override;
    void onCameraDidReady() override;
    void onMicDidReady() override;
    void onUserVoiceVolume(const trtc::TRTCVolumeInfo *userVolumes, uint32_t userVolumesCount, uint32_t totalVolume) override;
    void onDeviceChange(const char *deviceId, int type, int state) override;
    void onTestMicVolume(uint32_t volume) override;
    void onTestSpeakerVolume(uint32_t volume) override;
    void onAudioDeviceCaptureVolumeChanged(uint32_t volume, bool muted) override;
    void onAudioDevicePlayoutVolumeChanged(uint32_t volume, bool muted) override;
    void onRecvCustomCmdMsg(const char *userId, int32_t cmdID, uint32_t seq, const uint8_t *message,
                            uint32_t messageSize) override;
    void onMissCustomCmdMsg(const char *userId, int32_t cmdID, int32_t errCode, int32_t missed) override;
    void onRecvSEIMsg(const char *userId, const uint8_t *message, uint32_t messageSize) override;
    void onStartPublishing(int errCode, const char *errMsg) override;
    void onStopPublishing(int errCode, const char *errMsg) override;
    void onStartPublishCDNStream(int errCode, const char *errMsg) override;
    void onStopPublishCDNStream(int errCode, const char *errMsg) override;
    void onSetMixTranscodingConfig(int errCode, const char *errMsg) override;
    void onScreenCaptureCovered() override;
    void onScreenCaptureStarted() override;
    void onScreenCapturePaused(int reason) override;
    void onScreenCaptureResumed(int reason) override;
    void onScreenCaptureStoped(int reason) override;
    void onSnapshotComplete(const char *userId, int streamType, char *data, uint32_t length, uint32_t width,
                            uint32_t height, int format) override;
    void onLocalRecordBegin(int errCode, const char *storagePath) override;
    void onLocalRecording(int duration, const char *storagePath) override;
    void onLocalRecordComplete(int errCode, const char *storagePath) override;

    // One extension operation per handled event, called with a null first argument
    // and the event's object before it is written; here they change nothing.
#define MEDIABRIDGE_DECLARE_EXTEND(Name) virtual void extendOn##Name(void *reserved, Json *event);
    MEDIABRIDGE_TX_EVENTS(MEDIABRIDGE_DECLARE_EXTEND, MEDIABRIDGE_DECLARE_EXTEND)
#undef MEDIABRIDGE_DECLARE_EXTEND

private:
    enum class Order {
        LogFirst,        // log the text, then deliver it
        DeliverFirst,    // deliver, then log a copy in the system code page
        SystemCopyFirst, // log a copy in the system code page, then deliver
    };
    using Extend = void (TxCallbackProxy::*)(void *, Json *);
    // What the extension operations of this proxy's kind do to an event's object.
    enum class Amendment {
        None,         // this class: nothing
        SubCloudMark, // the sub-room proxy: "subCloud": true
        ByExtension,  // any other kind: only its extensions know
    };
    Amendment amendment() const;

    // Answers whether a receiver was set (the event was handled, not just logged).
    template <typename Fill, typename Deliver>
    bool handle(const char *name, int level, Order order, Extend extend, Fill &&fill, Deliver &&deliver);
    void publishingOutcome(const char *key, int errCode);

    std::atomic<AvCallback *> m_pAvCallback{nullptr};
};

class TxSubCloudCallbackProxy : public TxCallbackProxy
{
public:
#define MEDIABRIDGE_DECLARE_EXTEND(Name) void extendOn##Name(void *reserved, Json *event) override;
    MEDIABRIDGE_TX_EVENTS(MEDIABRIDGE_DECLARE_EXTEND, MEDIABRIDGE_DECLARE_EXTEND)
#undef MEDIABRIDGE_DECLARE_EXTEND
};

} // namespace mediabridge
