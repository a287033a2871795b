/*
 * Turns events that arrive by name over a relay link into calls on the far side of an RTC engine
 * or a signalling service. Two constant tables pair an event name with argument names and a small
 * function that reads the arguments and makes at most one far-side call. Opening a link installs a
 * handler that passes the incoming event, its arguments and the given far side to the matching
 * table. The tables hold nothing about a particular engine or service, so the links can share
 * them.
 */
#include "agorarelay.h"

#include "agorafarside.h"
#include "relayevents.h"
#include "rtmfarside.h"

namespace agora {
namespace sim {

namespace {

using simcore::RelayArgs;

// The far side's vocabulary, one line per event (tools/localservice/README.md).
const simcore::RelayEvents<RtcFarSide> &rtcEvents()
{
    static const QStringList user{QStringLiteral("uid")};
    // Built on the first call and shared by the RTC links from then on; C++ makes the
    // initialization of a function static thread-safe, which matters because handlers run on link
    // threads. The error and warning entries pass c_str() of a temporary string that lives only
    // until the far-side call returns, so the text has to be copied before it is used in an event
    // posted for later.
    static const simcore::RelayEvents<RtcFarSide> events{
        QStringLiteral("agora-rtc"),
        {
            {QStringLiteral("userJoined"), user,
             [](RtcFarSide &f, const RelayArgs &a) { f.userJoined(a.unsignedNumber("uid"), a.number("elapsed")); }},
            {QStringLiteral("userOffline"), user,
             [](RtcFarSide &f, const RelayArgs &a) { f.userOffline(a.unsignedNumber("uid"), a.number("reason")); }},
            {QStringLiteral("userMuteAudio"), user,
             [](RtcFarSide &f, const RelayArgs &a) { f.userMuteAudio(a.unsignedNumber("uid"), a.flag("muted")); }},
            {QStringLiteral("userMuteVideo"), user,
             [](RtcFarSide &f, const RelayArgs &a) { f.userMuteVideo(a.unsignedNumber("uid"), a.flag("muted")); }},
            {QStringLiteral("remoteAudioStateChanged"), user,
             [](RtcFarSide &f, const RelayArgs &a) {
                 // State, reason and elapsed are all read as numbers, so the compiler would not
                 // notice a swapped pair; the order has to follow the far side's parameters.
                 f.remoteAudioStateChanged(a.unsignedNumber("uid"), a.number("state"), a.number("reason"),
                                           a.number("elapsed"));
             }},
            {QStringLiteral("remoteVideoStateChanged"), user,
             [](RtcFarSide &f, const RelayArgs &a) {
                 f.remoteVideoStateChanged(a.unsignedNumber("uid"), a.number("state"), a.number("reason"),
                                           a.number("elapsed"));
             }},
            {QStringLiteral("videoSizeChanged"), user,
             [](RtcFarSide &f, const RelayArgs &a) {
                 f.videoSizeChanged(a.unsignedNumber("uid"), a.number("width", 1280), a.number("height", 720),
                                    a.number("rotation"));
             }},
            // The stream's metadata: this engine's SEI message.
            {QStringLiteral("metadataReceived"), user,
             [](RtcFarSide &f, const RelayArgs &a) {
                 // The payload is handed on as the whole byte string, unlike the C strings of
                 // error and warning, so a zero byte does not cut it short here.
                 f.metadataReceived(a.unsignedNumber("uid"), a.bytes("message"), a.number("timeStampMs"));
             }},
            {QStringLiteral("networkQuality"), {},
             [](RtcFarSide &f, const RelayArgs &a) {
                 f.networkQuality(a.unsignedNumber("uid"), a.number("txQuality"), a.number("rxQuality"));
             }},
            {QStringLiteral("connectionLost"), {}, [](RtcFarSide &f, const RelayArgs &) { f.connectionLost(); }},
            {QStringLiteral("connectionStateChanged"), {},
             [](RtcFarSide &f, const RelayArgs &a) { f.connectionStateChanged(a.number("state"), a.number("reason")); }},
            {QStringLiteral("error"), {},
             [](RtcFarSide &f, const RelayArgs &a) { f.error(a.number("code", -1), a.bytes("message").c_str()); }},
            {QStringLiteral("warning"), {},
             [](RtcFarSide &f, const RelayArgs &a) { f.warning(a.number("code"), a.bytes("message").c_str()); }},
            // The link's own events.
            {QLatin1String(simcore::RelayLink::kLinkLost), {}, [](RtcFarSide &f, const RelayArgs &) { f.linkLost(); }},
            {QLatin1String(simcore::RelayLink::kLinkRestored), {},
             [](RtcFarSide &f, const RelayArgs &) { f.linkRestored(); }},
        }};
    return events;
}

const simcore::RelayEvents<RtmFarSide> &rtmEvents()
{
    // Named once because several entries list them; the literals passed to bytes() below must
    // spell the same names.
    static const QString channel = QStringLiteral("channel");
    static const QString from = QStringLiteral("from");
    // A lost or restored link maps to empty functions here, whereas the RTC table forwards both to
    // its far side. A signalling client therefore gets no callback for a broken link through this
    // table.
    static const simcore::RelayEvents<RtmFarSide> events{
        QStringLiteral("agora-rtm"),
        {
            {QStringLiteral("channelMessage"), {channel, from},
             [](RtmFarSide &f, const RelayArgs &a) {
                 // All three values are byte strings, so only the order written here keeps
                 // channel, sender and text apart.
                 f.channelMessage(a.bytes("channel"), a.bytes("from"), a.bytes("text"));
             }},
            {QStringLiteral("peerMessage"), {from},
             [](RtmFarSide &f, const RelayArgs &a) { f.peerMessage(a.bytes("from"), a.bytes("text")); }},
            {QStringLiteral("memberJoined"), {channel, QStringLiteral("userId")},
             [](RtmFarSide &f, const RelayArgs &a) { f.memberJoined(a.bytes("channel"), a.bytes("userId")); }},
            {QStringLiteral("memberLeft"), {channel, QStringLiteral("userId")},
             [](RtmFarSide &f, const RelayArgs &a) { f.memberLeft(a.bytes("channel"), a.bytes("userId")); }},
            {QStringLiteral("memberCountUpdated"), {channel},
             [](RtmFarSide &f, const RelayArgs &a) { f.memberCountUpdated(a.bytes("channel"), a.number("count")); }},
            {QStringLiteral("connectionStateChanged"), {},
             [](RtmFarSide &f, const RelayArgs &a) { f.connectionStateChanged(a.number("state"), a.number("reason")); }},
            // The link's own events: the service signs in again by itself, unseen.
            {QLatin1String(simcore::RelayLink::kLinkLost), {}, [](RtmFarSide &, const RelayArgs &) {}},
            {QLatin1String(simcore::RelayLink::kLinkRestored), {}, [](RtmFarSide &, const RelayArgs &) {}},
        }};
    return events;
}

} // namespace

// The lambda captures the pointer by value and so remains usable after this function has returned.
std::unique_ptr<simcore::RelayLink> openRtcRelay(const QString &engineTag, RtcFarSide *farSide)
{
    // The handler runs on the link's thread; the far side posts to the engine's.
    return simcore::RelayLink::open(QStringLiteral("agora-rtc"), engineTag,
                                    [farSide](const QString &event, const QVariantMap &args) {
                                        // The pointer is dereferenced unchecked, so the caller
                                        // must pass an existing far side.
                                        rtcEvents().apply(*farSide, event, args);
                                    });
}

// Works as openRtcRelay does, but with the signalling table; the service name given to open is
// spelled as in rtmEvents().
std::unique_ptr<simcore::RelayLink> openRtmRelay(const QString &serviceTag, RtmFarSide *farSide)
{
    return simcore::RelayLink::open(QStringLiteral("agora-rtm"), serviceTag,
                                    [farSide](const QString &event, const QVariantMap &args) {
                                        rtmEvents().apply(*farSide, event, args);
                                    });
}

} // namespace sim
} // namespace agora
