/*
 * Each engine event is turned into one JSON text and handed to one method of the receiver while
 * the engine's thread waits. The event methods supply two small functions, one that fills in the
 * keys and one that picks the receiver's method, and handle does the rest: it fetches the
 * receiver, builds the text, delivers it and stops exceptions. The receiver pointer is the only
 * state shared between events.
 */
#include "agoracallbackproxy.h"

#include "eventobject.h"
#include "exceptionlog.h"

namespace mediabridge {

// The fill function takes its target as auto because it may run twice for one event, first on the
// writer inside WriteEventText and then on a Json object. It must therefore only set keys and have
// no other effect.
template <typename Fill, typename Deliver>
void AgoraCallbackProxy::handle(const char *name, Fill &&fill, Deliver &&deliver)
{
    // One load serves the whole event, so a receiver changed meanwhile cannot be null at delivery.
    // An event already past this point still goes to the old receiver.
    AvCallback *callback = m_callback.load(std::memory_order_acquire);
    if (!callback)
        return;
    // The receiver's own code runs inside this try too, so an exception from it is logged here and
    // does not unwind into the engine's thread.
    try {
        ScratchString scratch;
        std::string &text = scratch.get();
        if (!WriteEventText(text, 2, fill)) {
            // Drops whatever the failed attempt left in the text before the slower route writes it
            // again.
            text.clear();
            Json event = Json::object();
            event["sdkType"] = 2;
            fill(event);
            DumpJsonTo(event, text);
        }
        // The pointer belongs to the scratch text and holds only during this call, so a receiver
        // that needs the text later must copy it.
        deliver(callback, text.c_str());
    } catch (...) {
        LogStoppedException(nullptr, name, " failed");
    }
}

void AgoraCallbackProxy::onWarning(int warn, const char *msg)
{
    handle("AgoraCallbackProxy::onWarning",
           [&](auto &e) {
               e["warningCode"] = warn;
               e["warningMsg"] = OrEmpty(msg);
           },
           [](AvCallback *c, const char *t) { c->onWarning(t); });
}

void AgoraCallbackProxy::onError(int err, const char *msg)
{
    handle("AgoraCallbackProxy::onError",
           [&](auto &e) {
               e["errCode"] = err;
               e["errMsg"] = OrEmpty(msg);
           },
           [](AvCallback *c, const char *t) { c->onError(t); });
}

void AgoraCallbackProxy::onJoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int elapsed)
{
    (void)channel;
    handle("AgoraCallbackProxy::onJoinChannelSuccess",
           [&](auto &e) {
               // First entry and re-entry reach the same receiver method, and only reJoin tells
               // them apart. User 7 after 120 gives result 1, reJoin 0, userId 7, elapsed 120.
               e["result"] = 1;
               e["reJoin"] = 0;
               e["userId"] = uid;
               e["elapsed"] = elapsed;
           },
           [](AvCallback *c, const char *t) { c->onEnterRoom(t); });
}

void AgoraCallbackProxy::onRejoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int elapsed)
{
    (void)channel;
    handle("AgoraCallbackProxy::onRejoinChannelSuccess",
           [&](auto &e) {
               e["result"] = 1;
               e["reJoin"] = 1;
               e["userId"] = uid;
               e["elapsed"] = elapsed;
           },
           [](AvCallback *c, const char *t) { c->onEnterRoom(t); });
}

void AgoraCallbackProxy::onLeaveChannel(const agora::rtc::RtcStats &stats)
{
    handle("AgoraCallbackProxy::onLeaveChannel",
           [&](auto &e) {
               // A constant, since the engine's statistics carry no reason for leaving.
               e["reason"] = 0;
               e["duration"] = stats.duration;
               e["txBytes"] = stats.txBytes;
               e["rxBytes"] = stats.rxBytes;
               e["txAudioBytes"] = stats.txAudioBytes;
               e["txVideoBytes"] = stats.txVideoBytes;
               e["rxAudioBytes"] = stats.rxAudioBytes;
               e["rxVideoBytes"] = stats.rxVideoBytes;
               e["txKBitRate"] = stats.txKBitRate;
               e["rxKBitRate"] = stats.rxKBitRate;
               e["rxAudioKBitRate"] = stats.rxAudioKBitRate;
               e["txAudioKBitRate"] = stats.txAudioKBitRate;
               e["rxVideoKBitRate"] = stats.rxVideoKBitRate;
               e["txVideoKBitRate"] = stats.txVideoKBitRate;
               e["lastmileDelay"] = stats.lastmileDelay;
               e["txPacketLossRate"] = stats.txPacketLossRate;
               e["rxPacketLossRate"] = stats.rxPacketLossRate;
               e["userCount"] = stats.userCount;
               e["cpuAppUsage"] = stats.cpuAppUsage;
               e["cpuTotalUsage"] = stats.cpuTotalUsage;
               e["gatewayRtt"] = stats.gatewayRtt;
               e["memoryAppUsageRatio"] = stats.memoryAppUsageRatio;
               e["memoryTotalUsageRatio"] = stats.memoryTotalUsageRatio;
               e["memoryAppUsageInKbytes"] = stats.memoryAppUsageInKbytes;
           },
           [](AvCallback *c, const char *t) { c->onExitRoom(t); });
}

void AgoraCallbackProxy::onUserJoined(agora::rtc::uid_t uid, int elapsed)
{
    handle("AgoraCallbackProxy::onUserJoined",
           [&](auto &e) {
               e["userId"] = uid;
               e["elapsed"] = elapsed;
           },
           [](AvCallback *c, const char *t) { c->onRemoteUserEnterRoom(t); });
}

void AgoraCallbackProxy::onUserOffline(agora::rtc::uid_t uid, int reason)
{
    handle("AgoraCallbackProxy::onUserOffline",
           [&](auto &e) {
               e["userId"] = uid;
               e["reason"] = reason;
           },
           [](AvCallback *c, const char *t) { c->onRemoteUserLeaveRoom(t); });
}

} // namespace mediabridge
