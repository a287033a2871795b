// Room, user and connection events, and the parts every event shares.

#include "txcallbackproxy_p.h"

#include <typeinfo>

namespace mediabridge {

// The receiver is only forgotten here, never deleted: the proxy does not own it.
TxCallbackProxy::~TxCallbackProxy()
{
    m_pAvCallback.store(nullptr);
}

void TxCallbackProxy::setAvCallback(AvCallback *callback)
{
    // Release order makes everything the caller wrote before this call, such as the receiver's own
    // set-up, visible to a thread that reads the pointer with acquire order.
    m_pAvCallback.store(callback, std::memory_order_release);
}

// Sorts the proxy by its exact class, to tell what its extendOn hooks add to an event.
TxCallbackProxy::Amendment TxCallbackProxy::amendment() const
{
    // The class is polymorphic, so typeid on the object gives its run-time type. This is an exact
    // match and not an "is derived from" test: a class derived from TxSubCloudCallbackProxy equals
    // neither type below and ends as ByExtension.
    const std::type_info &kind = typeid(*this);
    // The base class's own hooks, defined below, have empty bodies, so there is nothing to add. If
    // one of them gets a body, this answer must change too.
    if (kind == typeid(TxCallbackProxy))
        return Amendment::None;
    // All hooks of this class do the same thing, setting "subCloud" to true, so one value can
    // stand for them all. A hook that added anything else would no longer fit this case.
    if (kind == typeid(TxSubCloudCallbackProxy))
        return Amendment::SubCloudMark;
    // Any other class may override hooks in its own way, so what they add cannot be told from the
    // type.
    return Amendment::ByExtension;
}

// Generates an empty hook for one event. A derived class overrides just the hooks it needs, and
// the casts to void keep the unused parameters from raising warnings.
#define MEDIABRIDGE_DEFINE_EXTEND(Name) \
    void TxCallbackProxy::extendOn##Name(void *reserved, Json *event) \
    { \
        (void)reserved; \
        (void)event; \
    }
// The event list takes two macros, and both are given the same one here, so each event gets the
// same kind of definition whichever of the two the list applies to it. An event added to the list
// gets its base and sub-cloud hooks in this file without further code.
MEDIABRIDGE_TX_EVENTS(MEDIABRIDGE_DEFINE_EXTEND, MEDIABRIDGE_DEFINE_EXTEND)
#undef MEDIABRIDGE_DEFINE_EXTEND

#define MEDIABRIDGE_DEFINE_SUB_EXTEND(Name) \
    void TxSubCloudCallbackProxy::extendOn##Name(void *reserved, Json *event) \
    { \
        (void)reserved; \
        if (event) \
            (*event)["subCloud"] = true; \
    }
MEDIABRIDGE_TX_EVENTS(MEDIABRIDGE_DEFINE_SUB_EXTEND, MEDIABRIDGE_DEFINE_SUB_EXTEND)
#undef MEDIABRIDGE_DEFINE_SUB_EXTEND

void TxCallbackProxy::onError(int errCode, const char *errMsg, void *extraInfo)
{
    (void)extraInfo;
    // The pattern of all events here: a log name and level, an order, the hook, a lambda that
    // fills the event and one that calls the receiver with the text. The fill lambda captures this
    // method's parameters by reference, so it must run before the method returns. extraInfo goes
    // into no member, so the receiver does not get it.
    handle("TxCallbackProxy::onError", LogError, Order::DeliverFirst, &TxCallbackProxy::extendOnError,
           [&](auto &e) {
               e["errCode"] = errCode;
               e["errMsg"] = OrEmpty(errMsg);
           },
           [](AvCallback *c, const char *t) { c->onError(t); });
}

void TxCallbackProxy::onWarning(int warningCode, const char *warningMsg, void *extraInfo)
{
    (void)extraInfo;
    // Passes the same level and order as onError, LogError and DeliverFirst, although it is a
    // warning. The keys differ, so a receiver cannot read both events with one set of names.
    handle("TxCallbackProxy::onWarning", LogError, Order::DeliverFirst, &TxCallbackProxy::extendOnWarning,
           [&](auto &e) {
               e["warningCode"] = warningCode;
               e["warningMsg"] = OrEmpty(warningMsg);
           },
           [](AvCallback *c, const char *t) { c->onWarning(t); });
}

void TxCallbackProxy::onEnterRoom(int result)
{
    // From here on LogInfo with LogFirst is the usual pair; only onConnectionLost and
    // onTryToReconnect depart from it. The result is passed on as it came, whatever its sign.
    handle("TxCallbackProxy::onEnterRoom", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnEnterRoom,
           [&](auto &e) { e["result"] = result; },
           [](AvCallback *c, const char *t) { c->onEnterRoom(t); });
}

void TxCallbackProxy::onExitRoom(int reason)
{
    // The reason travels as the bare number, without a text that explains it.
    handle("TxCallbackProxy::onExitRoom", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnExitRoom,
           [&](auto &e) { e["reason"] = reason; },
           [](AvCallback *c, const char *t) { c->onExitRoom(t); });
}

void TxCallbackProxy::onSwitchRole(int errCode, const char *errMsg)
{
    // Carries the same two keys as onError, so only the receiver's method tells the two events
    // apart, not the text.
    handle("TxCallbackProxy::onSwitchRole", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnSwitchRole,
           [&](auto &e) {
               e["errCode"] = errCode;
               e["errMsg"] = OrEmpty(errMsg);
           },
           [](AvCallback *c, const char *t) { c->onSwitchRole(t); });
}

void TxCallbackProxy::onConnectOtherRoom(const char *userId, int errCode, const char *errMsg)
{
    // Success and failure both arrive through this one event; the receiver has to look at errCode
    // to tell them apart.
    handle("TxCallbackProxy::onConnectOtherRoom", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnConnectOtherRoom,
           [&](auto &e) {
               e["userId"] = OrEmpty(userId);
               e["errCode"] = errCode;
               e["errMsg"] = OrEmpty(errMsg);
           },
           [](AvCallback *c, const char *t) { c->onConnectOtherRoom(t); });
}

void TxCallbackProxy::onDisconnectOtherRoom(int errCode, const char *errMsg)
{
    // Unlike onConnectOtherRoom, this event has no userId to pass on, so the text does not say
    // which user the connection was with.
    handle("TxCallbackProxy::onDisconnectOtherRoom", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnDisconnectOtherRoom,
           [&](auto &e) {
               e["errCode"] = errCode;
               e["errMsg"] = OrEmpty(errMsg);
           },
           [](AvCallback *c, const char *t) { c->onDisconnectOtherRoom(t); });
}

void TxCallbackProxy::onRemoteUserEnterRoom(const char *userId)
{
    // The text names the user only; a reason comes just with the matching leave event.
    handle("TxCallbackProxy::onRemoteUserEnterRoom", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnRemoteUserEnterRoom, [&](auto &e) { e["userId"] = OrEmpty(userId); },
           [](AvCallback *c, const char *t) { c->onRemoteUserEnterRoom(t); });
}

void TxCallbackProxy::onRemoteUserLeaveRoom(const char *userId, int reason)
{
    handle("TxCallbackProxy::onRemoteUserLeaveRoom", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnRemoteUserLeaveRoom,
           [&](auto &e) {
               e["userId"] = OrEmpty(userId);
               e["reason"] = reason;
           },
           [](AvCallback *c, const char *t) { c->onRemoteUserLeaveRoom(t); });
}

void TxCallbackProxy::onUserVideoAvailable(const char *userId, bool available)
{
    // One event serves both directions: available is true when the video appears and false when it
    // goes. The sub-stream and audio events below use the same two keys, so the receiver's method
    // alone says which medium is meant.
    handle("TxCallbackProxy::onUserVideoAvailable", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnUserVideoAvailable,
           [&](auto &e) {
               e["userId"] = OrEmpty(userId);
               e["available"] = available;
           },
           [](AvCallback *c, const char *t) { c->onUserVideoAvailable(t); });
}

void TxCallbackProxy::onUserSubStreamAvailable(const char *userId, bool available)
{
    handle("TxCallbackProxy::onUserSubStreamAvailable", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnUserSubStreamAvailable,
           [&](auto &e) {
               e["userId"] = OrEmpty(userId);
               e["available"] = available;
           },
           [](AvCallback *c, const char *t) { c->onUserSubStreamAvailable(t); });
}

void TxCallbackProxy::onUserAudioAvailable(const char *userId, bool available)
{
    handle("TxCallbackProxy::onUserAudioAvailable", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnUserAudioAvailable,
           [&](auto &e) {
               e["userId"] = OrEmpty(userId);
               e["available"] = available;
           },
           [](AvCallback *c, const char *t) { c->onUserAudioAvailable(t); });
}

void TxCallbackProxy::onFirstVideoFrame(const char *userId, int streamType, int width, int height)
{
    // For user "u1", stream type 0 and a 640 by 360 frame, the members are userId "u1", streamType
    // 0, width 640 and height 360, all at the top level.
    handle("TxCallbackProxy::onFirstVideoFrame", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnFirstVideoFrame,
           [&](auto &e) {
               e["userId"] = OrEmpty(userId);
               e["streamType"] = streamType;
               e["width"] = width;
               e["height"] = height;
           },
           [](AvCallback *c, const char *t) { c->onFirstVideoFrame(t); });
}

void TxCallbackProxy::onFirstAudioFrame(const char *userId)
{
    // There is no stream type here, unlike the video counterpart.
    handle("TxCallbackProxy::onFirstAudioFrame", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnFirstAudioFrame,
           [&](auto &e) { e["userId"] = OrEmpty(userId); },
           [](AvCallback *c, const char *t) { c->onFirstAudioFrame(t); });
}

void TxCallbackProxy::onSendFirstLocalVideoFrame(int streamType)
{
    // The frame is the local user's own, so the text has a stream type but no userId.
    handle("TxCallbackProxy::onSendFirstLocalVideoFrame", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnSendFirstLocalVideoFrame, [&](auto &e) { e["streamType"] = streamType; },
           [](AvCallback *c, const char *t) { c->onSendFirstLocalVideoFrame(t); });
}

void TxCallbackProxy::onSendFirstLocalAudioFrame()
{
    // The fill lambda is empty because the event has no data of its own. A hook may still add
    // members: on a sub-cloud proxy the hook sets "subCloud".
    handle("TxCallbackProxy::onSendFirstLocalAudioFrame", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnSendFirstLocalAudioFrame, [](auto &) {},
           [](AvCallback *c, const char *t) { c->onSendFirstLocalAudioFrame(t); });
}

void TxCallbackProxy::onNetworkQuality(trtc::TRTCQualityInfo localQuality, const trtc::TRTCQualityInfo *remoteQuality,
                                       uint32_t remoteQualityCount)
{
    // What the text holds about remote users depends on two checks. A null remoteQuality leaves
    // out both remote keys; a valid pointer with count 0 gives remoteQualityCount 0 and no
    // remoteQuality; count 3 gives remoteQualityCount 3 with the first entry alone.
    handle("TxCallbackProxy::onNetworkQuality", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnNetworkQuality,
           [&](auto &e) {
               // Nested objects filled member by member: a brace list builds each pair as
               // an array first, and this event comes every few seconds per user.
               auto &local = e["localQuality"];
               local["userId"] = OrEmpty(localQuality.userId);
               local["quality"] = localQuality.quality;
               // The count is written only together with a valid pointer, so a receiver must
               // expect the key to be absent and not take it for zero.
               if (remoteQuality) {
                   e["remoteQualityCount"] = remoteQualityCount;
                   // Only the first remote entry travels, as an object.
                   if (remoteQualityCount >= 1) {
                       // The reference matters: plain auto would fill a copy and leave the event's
                       // own member without these values. Reading entry 0 relies on the count
                       // check just above.
                       auto &remote = e["remoteQuality"];
                       remote["userId"] = OrEmpty(remoteQuality[0].userId);
                       remote["quality"] = remoteQuality[0].quality;
                   }
               }
           },
           [](AvCallback *c, const char *t) { c->onNetworkQuality(t); });
}

void TxCallbackProxy::onConnectionLost()
{
    // Passes LogError with SystemCopyFirst, a pair used only here and in onTryToReconnect.
    handle("TxCallbackProxy::onConnectionLost", LogError, Order::SystemCopyFirst,
           &TxCallbackProxy::extendOnConnectionLost, [](auto &) {},
           [](AvCallback *c, const char *t) { c->onConnectionLost(t); });
}

void TxCallbackProxy::onTryToReconnect()
{
    handle("TxCallbackProxy::onTryToReconnect", LogError, Order::SystemCopyFirst,
           &TxCallbackProxy::extendOnTryToReconnect, [](auto &) {},
           [](AvCallback *c, const char *t) { c->onTryToReconnect(t); });
}

void TxCallbackProxy::onConnectionRecovery()
{
    // Returns to LogInfo and LogFirst: the recovery is not filed at the error level of the two
    // events before it.
    handle("TxCallbackProxy::onConnectionRecovery", LogInfo, Order::LogFirst,
           &TxCallbackProxy::extendOnConnectionRecovery, [](auto &) {},
           [](AvCallback *c, const char *t) { c->onConnectionRecovery(t); });
}

void TxCallbackProxy::onSpeedTest(const trtc::TRTCSpeedTestResult &currentResult, uint32_t finishedCount,
                                  uint32_t totalCount)
{
    // The result of one measurement is nested under "currentResult", while the progress counts
    // stay beside it: the third of ten gives finishedCount 3 and totalCount 10 at the top level.
    handle("TxCallbackProxy::onSpeedTest", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnSpeedTest,
           [&](auto &e) {
               // Single-precision rates widened to double: 0.1f is written 0.10000000149011612.
               auto &result = e["currentResult"];
               result["ip"] = OrEmpty(currentResult.ip);
               result["quality"] = currentResult.quality;
               result["upLostRate"] = static_cast<double>(currentResult.upLostRate);
               result["downLostRate"] = static_cast<double>(currentResult.downLostRate);
               result["rtt"] = currentResult.rtt;
               e["finishedCount"] = finishedCount;
               e["totalCount"] = totalCount;
           },
           [](AvCallback *c, const char *t) { c->onSpeedTest(t); });
}

void TxCallbackProxy::onCameraDidReady()
{
    // Carries no data of its own, so which device became ready is not in the text; the same holds
    // for the microphone event below.
    handle("TxCallbackProxy::onCameraDidReady", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnCameraDidReady,
           [](auto &) {}, [](AvCallback *c, const char *t) { c->onCameraDidReady(t); });
}

void TxCallbackProxy::onMicDidReady()
{
    handle("TxCallbackProxy::onMicDidReady", LogInfo, Order::LogFirst, &TxCallbackProxy::extendOnMicDidReady,
           [](auto &) {}, [](AvCallback *c, const char *t) { c->onMicDidReady(t); });
}

} // namespace mediabridge
