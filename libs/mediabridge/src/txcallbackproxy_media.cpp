// Statistics, devices, messages, publishing, screen capture, snapshots and local
// recording events.

#include "asyncinvoke.h"
#include "retryregistry.h"
#include "txcallbackproxy_p.h"

namespace mediabridge {

namespace {

// A template, so one body can fill both the writer of the direct text and a Json object. A null or
// empty payload adds neither key, so a receiver has to take a missing "message" as an empty one.
template <typename Event>
void putPayload(Event &e, const uint8_t *message, uint32_t messageSize)
{
    // The payload's exact bytes, zero bytes included; bytes that are not UTF-8 are
    // replaced when the text is written.
    if (message && messageSize > 0) {
        // The length is passed because the bytes need not end in a zero. The bytes 41 00 42 give a
        // string of three characters; built from the pointer alone, it would stop after the first.
        e["message"] = std::string(reinterpret_cast<const char *>(message), messageSize);
        // Counts the bytes as received, so it can differ from the length of the written text once
        // invalid bytes have been replaced.
        e["messageSize"] = messageSize;
    }
}

} // namespace

// Everything is read through the reference while handle runs, so nothing of the client's structure
// or its arrays is needed after the return.
void TxCallbackProxy::onStatistics(const trtc::TRTCStatistics &statistics)
{
    // The verbose level decides only whether the text is logged. It is built and delivered even
    // when that level is switched off.
    handle("TxCallbackProxy::onStatistics", LogVerbose, Order::LogFirst, &TxCallbackProxy::extendOnStatistics,
           // Its arrays are built as a JSON object.
           [&](Json &e) {
               e["upLoss"] = statistics.upLoss;
               e["downLoss"] = statistics.downLoss;
               e["appCpu"] = statistics.appCpu;
               e["systemCpu"] = statistics.systemCpu;
               e["rtt"] = statistics.rtt;
               e["receivedBytes"] = statistics.receivedBytes;
               e["sentBytes"] = statistics.sentBytes;
               // A null array or a count of 0 leaves both keys out, so a receiver sees no key
               // instead of an empty array.
               if (statistics.localStatisticsArray && statistics.localStatisticsArraySize > 0) {
                   Json local = Json::array();
                   for (uint32_t i = 0; i < statistics.localStatisticsArraySize; ++i) {
                       const auto &s = statistics.localStatisticsArray[i];
                       // Each inner pair starts with a string, so nlohmann's list rules turn the
                       // outer braces into one object, and each pass appends one object to the
                       // array.
                       local.push_back({{"width", s.width},
                                        {"height", s.height},
                                        {"frameRate", s.frameRate},
                                        {"videoBitrate", s.videoBitrate},
                                        {"audioSampleRate", s.audioSampleRate},
                                        {"audioBitrate", s.audioBitrate},
                                        {"streamType", s.streamType}});
                   }
                   // Moved to spare a deep copy of all entries; the local variable is not used
                   // again.
                   e["localStatisticsArray"] = std::move(local);
                   e["localStatisticsArraySize"] = statistics.localStatisticsArraySize;
               }
               // Guarded like the local array, but no size key goes with it: a receiver takes the
               // number of remote entries from the array itself.
               if (statistics.remoteStatisticsArray && statistics.remoteStatisticsArraySize > 0) {
                   Json remote = Json::array();
                   for (uint32_t i = 0; i < statistics.remoteStatisticsArraySize; ++i) {
                       const auto &s = statistics.remoteStatisticsArray[i];
                       remote.push_back({{"userId", OrEmpty(s.userId)},
                                         {"finalLoss", s.finalLoss},
                                         {"width", s.width},
                                         {"height", s.height},
                                         {"frameRate", s.frameRate},
                                         {"videoBitrate", s.videoBitrate},
                                         {"audioSampleRate", s.audioSampleRate},
                                         {"audioBitrate", s.audioBitrate},
                                         {"jitterBufferDelay", s.jitterBufferDelay},
                                         {"streamType", s.streamType}});
                   }
                   e["remoteStatisticsArray"] = std::move(remote);
               }
           },
           [](AvCallback *c, const char *t) { c->onStatistics(t); });
}

// The count is the client's full number, not the number of entries sent. With three users,
// "userVolumesCount" is 3 while "userVolumes" holds the first one alone. With no entries the key
// is absent, and the count and the total still go out.
void TxCallbackProxy::onUserVoiceVolume(const trtc::TRTCVolumeInfo *userVolumes, uint32_t userVolumesCount,
                                        uint32_t totalVolume)
{
    // The fill takes auto & because handle may run it twice: first for the direct text and, if
    // that was not written, again on a Json object. It must therefore only read what it captures;
    // moving a captured value out would leave the second run without it.
    handle("TxCallbackProxy::onUserVoiceVolume", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnUserVoiceVolume,
           [&](auto &e) {
               e["userVolumesCount"] = userVolumesCount;
               e["totalVolume"] = totalVolume;
               // Only the first entry travels, as an object.
               // Member by member, as the network quality's: this one comes several times a second.
               if (userVolumes && userVolumesCount >= 1) {
                   // Has to be a reference: with a Json event, a plain auto would fill a detached
                   // copy. The new member starts as null there and becomes an object at its first
                   // keyed write.
                   auto &first = e["userVolumes"];
                   first["userId"] = OrEmpty(userVolumes[0].userId);
                   first["volume"] = userVolumes[0].volume;
               }
           },
           [](AvCallback *c, const char *t) { c->onUserVoiceVolume(t); });
}

// The type and state pass through as plain numbers. Neither affects the log level, which is always
// info here.
void TxCallbackProxy::onDeviceChange(const char *deviceId, int type, int state)
{
    handle("TxCallbackProxy::onDeviceChange", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnDeviceChange,
           [&](auto &e) {
               e["deviceId"] = OrEmpty(deviceId);
               e["type"] = type;
               e["state"] = state;
           },
           [](AvCallback *c, const char *t) { c->onDeviceChange(t); });
}

// Logged before delivery, so with info logging enabled the entry is written even if the receiver
// then throws.
void TxCallbackProxy::onTestMicVolume(uint32_t volume)
{
    handle("TxCallbackProxy::onTestMicVolume", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnTestMicVolume,
           [&](auto &e) { e["volume"] = volume; },
           [](AvCallback *c, const char *t) { c->onTestMicVolume(t); });
}

void TxCallbackProxy::onTestSpeakerVolume(uint32_t volume)
{
    handle("TxCallbackProxy::onTestSpeakerVolume", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnTestSpeakerVolume, [&](auto &e) { e["volume"] = volume; },
           [](AvCallback *c, const char *t) { c->onTestSpeakerVolume(t); });
}

// The two values are independent: a volume of 40 on a muted device goes out as 40 with "muted"
// true, not as 0.
void TxCallbackProxy::onAudioDeviceCaptureVolumeChanged(uint32_t volume, bool muted)
{
    handle("TxCallbackProxy::onAudioDeviceCaptureVolumeChanged", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnAudioDeviceCaptureVolumeChanged,
           [&](auto &e) {
               e["volume"] = volume;
               e["muted"] = muted;
           },
           [](AvCallback *c, const char *t) { c->onAudioDeviceCaptureVolumeChanged(t); });
}

// Same members as the capture event, so a receiver tells the two apart by the method called, not
// by the text.
void TxCallbackProxy::onAudioDevicePlayoutVolumeChanged(uint32_t volume, bool muted)
{
    handle("TxCallbackProxy::onAudioDevicePlayoutVolumeChanged", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnAudioDevicePlayoutVolumeChanged,
           [&](auto &e) {
               e["volume"] = volume;
               e["muted"] = muted;
           },
           [](AvCallback *c, const char *t) { c->onAudioDevicePlayoutVolumeChanged(t); });
}

// The receiver gets the text before the log copy is converted to the system code page, so a
// conversion that throws cannot cost it the message. An event without a payload still carries the
// user, command and sequence number.
void TxCallbackProxy::onRecvCustomCmdMsg(const char *userId, int32_t cmdID, uint32_t seq, const uint8_t *message,
                                         uint32_t messageSize)
{
    handle("TxCallbackProxy::onRecvCustomCmdMsg", LogInfo, Order::DeliverFirst,
           &TxCallbackProxy::extendOnRecvCustomCmdMsg,
           [&](auto &e) {
               e["userId"] = OrEmpty(userId);
               e["cmdID"] = cmdID;
               e["seq"] = seq;
               putPayload(e, message, messageSize);
           },
           [](AvCallback *c, const char *t) { c->onRecvCustomCmdMsg(t); });
}

// The code sets the log level only: 0 is logged as info, -1 as an error, and both are delivered
// alike.
void TxCallbackProxy::onMissCustomCmdMsg(const char *userId, int32_t cmdID, int32_t errCode, int32_t missed)
{
    handle("TxCallbackProxy::onMissCustomCmdMsg", LevelOfCode(errCode), Order::LogFirst,
           &TxCallbackProxy::extendOnMissCustomCmdMsg,
           [&](auto &e) {
               e["userId"] = OrEmpty(userId);
               e["cmdID"] = cmdID;
               e["errCode"] = errCode;
               e["missed"] = missed;
           },
           [](AvCallback *c, const char *t) { c->onMissCustomCmdMsg(t); });
}

// Delivered before logging, like the custom command. Its text has no command or sequence number,
// so a receiver cannot find gaps from it.
void TxCallbackProxy::onRecvSEIMsg(const char *userId, const uint8_t *message, uint32_t messageSize)
{
    handle("TxCallbackProxy::onRecvSEIMsg", LogInfo, Order::DeliverFirst, &TxCallbackProxy::extendOnRecvSEIMsg,
           [&](auto &e) {
               e["userId"] = OrEmpty(userId);
               putPayload(e, message, messageSize);
           },
           [](AvCallback *c, const char *t) { c->onRecvSEIMsg(t); });
}

// Settles a start that may have a stored retry under this key. Success removes the record; failure
// posts its action with a delay of 500 ms. Nothing here removes the record on failure, so a
// repeated start that fails too can find it again and be posted once more, until a code of 0
// arrives.
void TxCallbackProxy::publishingOutcome(const char *key, int errCode)
{
    // Needs its own guard: it runs after handle has returned, so an exception from the registry or
    // the posting would otherwise escape into the client.
    try {
        if (errCode == 0) {
            // Without this, a later failure under the same key could repeat an action that had
            // already succeeded.
            RetryRegistry::instance().Remove(key);
            return;
        }
        RetryRecord record;
        // The record's action is read only when the lookup succeeds. A failed start with no record
        // is reported to the receiver and not repeated.
        if (RetryRegistry::instance().Get(key, &record))
            AsyncInvoke::instance()->Post(record.GetAction(), kRetryDelayMs, 1, false);
    } catch (...) {
        LogStoppedException("TxCallbackProxy", "publishingOutcome", " failed for ", key);
    }
}

void TxCallbackProxy::onStartPublishing(int errCode, const char *errMsg)
{
    // False only when no receiver is set. A receiver that throws still counts as handled, because
    // handle catches the exception and answers true.
    const bool handled =
        handle("TxCallbackProxy::onStartPublishing", LevelOfCode(errCode), Order::LogFirst,
               &TxCallbackProxy::extendOnStartPublishing,
               [&](auto &e) {
                   e["errCode"] = errCode;
                   e["errMsg"] = OrEmpty(errMsg);
               },
               [](AvCallback *c, const char *t) { c->onStartPublishing(t); });
    // Comes after delivery, so the receiver has heard of a failure before the retry is posted.
    // With no receiver set, the record is neither removed nor used. The key has to match the one
    // the start was stored under, or the lookup finds nothing.
    if (handled)
        publishingOutcome("StartPublishing", errCode);
}

// Only reports: a failed stop is logged as an error and delivered, and the retry registry is not
// consulted.
void TxCallbackProxy::onStopPublishing(int errCode, const char *errMsg)
{
    handle("TxCallbackProxy::onStopPublishing", LevelOfCode(errCode), Order::LogFirst,
           &TxCallbackProxy::extendOnStopPublishing,
           [&](auto &e) {
               e["errCode"] = errCode;
               e["errMsg"] = OrEmpty(errMsg);
           },
           [](AvCallback *c, const char *t) { c->onStopPublishing(t); });
}

// Follows the same path as the plain publishing start, but under its own key, so a success here
// leaves a pending "StartPublishing" record in place.
void TxCallbackProxy::onStartPublishCDNStream(int errCode, const char *errMsg)
{
    const bool handled =
        handle("TxCallbackProxy::onStartPublishCDNStream", LevelOfCode(errCode), Order::LogFirst,
               &TxCallbackProxy::extendOnStartPublishCDNStream,
               [&](auto &e) {
                   e["errCode"] = errCode;
                   e["errMsg"] = OrEmpty(errMsg);
               },
               [](AvCallback *c, const char *t) { c->onStartPublishCDNStream(t); });
    if (handled)
        publishingOutcome("StartPublishCDNStream", errCode);
}

// As with the plain stop, the outcome ends with the delivery; no retry follows a nonzero code.
void TxCallbackProxy::onStopPublishCDNStream(int errCode, const char *errMsg)
{
    handle("TxCallbackProxy::onStopPublishCDNStream", LevelOfCode(errCode), Order::LogFirst,
           &TxCallbackProxy::extendOnStopPublishCDNStream,
           [&](auto &e) {
               e["errCode"] = errCode;
               e["errMsg"] = OrEmpty(errMsg);
           },
           [](AvCallback *c, const char *t) { c->onStopPublishCDNStream(t); });
}

// A refused configuration is passed on with its code and message and is not repeated from here.
void TxCallbackProxy::onSetMixTranscodingConfig(int errCode, const char *errMsg)
{
    handle("TxCallbackProxy::onSetMixTranscodingConfig", LevelOfCode(errCode), Order::LogFirst,
           &TxCallbackProxy::extendOnSetMixTranscodingConfig,
           [&](auto &e) {
               e["errCode"] = errCode;
               e["errMsg"] = OrEmpty(errMsg);
           },
           [](AvCallback *c, const char *t) { c->onSetMixTranscodingConfig(t); });
}

// The empty fill is needed because handle calls it regardless. On the Json path the object still
// holds "sdkType": 1, and the sub-room proxy adds its mark.
void TxCallbackProxy::onScreenCaptureCovered()
{
    handle("TxCallbackProxy::onScreenCaptureCovered", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnScreenCaptureCovered, [](auto &) {},
           [](AvCallback *c, const char *t) { c->onScreenCaptureCovered(t); });
}

void TxCallbackProxy::onScreenCaptureStarted()
{
    handle("TxCallbackProxy::onScreenCaptureStarted", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnScreenCaptureStarted, [](auto &) {},
           [](AvCallback *c, const char *t) { c->onScreenCaptureStarted(t); });
}

// The reason stands in for a code when the level is chosen: 0 is logged as info, any other value
// as an error.
void TxCallbackProxy::onScreenCapturePaused(int reason)
{
    handle("TxCallbackProxy::onScreenCapturePaused", LevelOfCode(reason), Order::LogFirst,
           &TxCallbackProxy::extendOnScreenCapturePaused, [&](auto &e) { e["reason"] = reason; },
           [](AvCallback *c, const char *t) { c->onScreenCapturePaused(t); });
}

void TxCallbackProxy::onScreenCaptureResumed(int reason)
{
    handle("TxCallbackProxy::onScreenCaptureResumed", LevelOfCode(reason), Order::LogFirst,
           &TxCallbackProxy::extendOnScreenCaptureResumed, [&](auto &e) { e["reason"] = reason; },
           [](AvCallback *c, const char *t) { c->onScreenCaptureResumed(t); });
}

// The spelling has to stay: it overrides the client's method of that name, and the event list
// builds extendOnScreenCaptureStoped from it.
void TxCallbackProxy::onScreenCaptureStoped(int reason)
{
    handle("TxCallbackProxy::onScreenCaptureStoped", LevelOfCode(reason), Order::LogFirst,
           &TxCallbackProxy::extendOnScreenCaptureStoped, [&](auto &e) { e["reason"] = reason; },
           [](AvCallback *c, const char *t) { c->onScreenCaptureStoped(t); });
}

void TxCallbackProxy::onSnapshotComplete(const char *userId, int streamType, char *data, uint32_t length,
                                         uint32_t width, uint32_t height, int format)
{
    // The delivery lambda captures the pointer, not the picture. The image is neither copied nor
    // freed here, and the receiver is called before this method returns. The text's length, width,
    // height and format describe the buffer passed beside it.
    handle("TxCallbackProxy::onSnapshotComplete", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnSnapshotComplete,
           [&](auto &e) {
               e["userId"] = OrEmpty(userId);
               e["streamType"] = streamType;
               e["length"] = length;
               e["width"] = width;
               e["height"] = height;
               e["format"] = format;
               // The picture is not text: it travels as the second argument only.
               e["data"] = "";
           },
           [data](AvCallback *c, const char *t) { c->onSnapshotComplete(t, data); });
}

// The path is logged in the text's own encoding; only the two payload events in these handlers log
// a converted copy.
void TxCallbackProxy::onLocalRecordBegin(int errCode, const char *storagePath)
{
    handle("TxCallbackProxy::onLocalRecordBegin", LevelOfCode(errCode), Order::LogFirst,
           &TxCallbackProxy::extendOnLocalRecordBegin,
           [&](auto &e) {
               e["errCode"] = errCode;
               e["storagePath"] = OrEmpty(storagePath);
           },
           [](AvCallback *c, const char *t) { c->onLocalRecordBegin(t); });
}

// Has no code to judge by, so it is always logged as info.
void TxCallbackProxy::onLocalRecording(int duration, const char *storagePath)
{
    handle("TxCallbackProxy::onLocalRecording", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnLocalRecording,
           [&](auto &e) {
               e["duration"] = duration;
               e["storagePath"] = OrEmpty(storagePath);
           },
           [](AvCallback *c, const char *t) { c->onLocalRecording(t); });
}

// A failed recording is delivered with its path as well, so a receiver must check "errCode" before
// relying on the file.
void TxCallbackProxy::onLocalRecordComplete(int errCode, const char *storagePath)
{
    handle("TxCallbackProxy::onLocalRecordComplete", LevelOfCode(errCode), Order::LogFirst,
           &TxCallbackProxy::extendOnLocalRecordComplete,
           [&](auto &e) {
               e["errCode"] = errCode;
               e["storagePath"] = OrEmpty(storagePath);
           },
           [](AvCallback *c, const char *t) { c->onLocalRecordComplete(t); });
}

} // namespace mediabridge
