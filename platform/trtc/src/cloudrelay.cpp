/*
 * Connects one simulated cloud to the relay in both directions. Outgoing, forward() sends a
 * journaled call over the link; incoming, the link's handler looks the event up in a table and
 * calls the matching far-side method of the cloud, which posts the callback to the cloud's
 * callback thread. The table is the one place that ties an event's name to its arguments and its
 * effect, so a new event needs just a new line there.
 */
#include "cloudrelay.h"

#include "relayevents.h"
#include "trtcsimulator.h"

namespace trtc {
namespace sim {

namespace {

using simcore::RelayArgs;
using Events = simcore::RelayEvents<SimulatedCloud>;

// The far side's vocabulary, one line per event (tools/localservice/README.md).
const Events &farSideEvents()
{
    // Built on the first call and shared by the clouds from then on; the language makes this first
    // construction happen once even if two link threads arrive together. The handlers capture
    // nothing and get the cloud as an argument, which is why one table can serve them all.
    static const Events events{
        QStringLiteral("trtc"),
        {
            {QStringLiteral("remoteUserEnterRoom"), {QStringLiteral("userId")},
             [](SimulatedCloud &c, const RelayArgs &a) { c.remoteUserEnterRoom(a.text("userId")); }},
            {QStringLiteral("remoteUserLeaveRoom"), {QStringLiteral("userId")},
             [](SimulatedCloud &c, const RelayArgs &a) { c.remoteUserLeaveRoom(a.text("userId"), a.number("reason")); }},
            {QStringLiteral("userVideoAvailable"), {QStringLiteral("userId")},
             [](SimulatedCloud &c, const RelayArgs &a) { c.userVideoAvailable(a.text("userId"), a.flag("available")); }},
            {QStringLiteral("userSubStreamAvailable"), {QStringLiteral("userId")},
             [](SimulatedCloud &c, const RelayArgs &a) { c.userSubStreamAvailable(a.text("userId"), a.flag("available")); }},
            {QStringLiteral("userAudioAvailable"), {QStringLiteral("userId")},
             [](SimulatedCloud &c, const RelayArgs &a) { c.userAudioAvailable(a.text("userId"), a.flag("available")); }},
            {QStringLiteral("firstVideoFrame"), {QStringLiteral("userId")},
             [](SimulatedCloud &c, const RelayArgs &a) {
                 // The second argument of number() is the fallback, so an event without a size
                 // reports a frame of 1280 x 720.
                 c.firstVideoFrame(a.text("userId"), a.number("streamType"), a.number("width", 1280),
                                   a.number("height", 720));
             }},
            {QStringLiteral("recvSEIMsg"), {QStringLiteral("userId")},
             [](SimulatedCloud &c, const RelayArgs &a) { c.recvSEIMsg(a.text("userId"), a.text("message").toUtf8()); }},
            {QStringLiteral("recvCustomCmdMsg"), {QStringLiteral("userId")},
             [](SimulatedCloud &c, const RelayArgs &a) {
                 // The message travels as text and reaches the client as UTF-8, so its length is
                 // counted in bytes: a single é arrives as two.
                 c.recvCustomCmdMsg(a.text("userId"), a.number("cmdId", 1), uint32_t(a.number("seq")),
                                    a.text("message").toUtf8());
             }},
            {QStringLiteral("error"), {},
             [](SimulatedCloud &c, const RelayArgs &a) { c.error(a.number("code", -1), a.text("message")); }},
            {QStringLiteral("warning"), {},
             [](SimulatedCloud &c, const RelayArgs &a) { c.warning(a.number("code"), a.text("message")); }},
            {QStringLiteral("connectionLost"), {}, [](SimulatedCloud &c, const RelayArgs &) { c.connectionLost(); }},
            {QStringLiteral("tryToReconnect"), {}, [](SimulatedCloud &c, const RelayArgs &) { c.tryToReconnect(); }},
            {QStringLiteral("connectionRecovery"), {}, [](SimulatedCloud &c, const RelayArgs &) { c.connectionRecovery(); }},
            // The link's own events.
            {QLatin1String(simcore::RelayLink::kLinkLost), {}, [](SimulatedCloud &c, const RelayArgs &) { c.linkLost(); }},
            {QLatin1String(simcore::RelayLink::kLinkRestored), {},
             [](SimulatedCloud &c, const RelayArgs &) { c.linkRestored(); }},
        }};
    return events;
}

} // namespace

// Opens the link under the cloud's tag, by which the relay can tell the main cloud from its sub
// clouds. The handler keeps a bare pointer to the cloud, so the cloud must drop the returned relay
// before it takes itself apart.
std::unique_ptr<CloudRelay> CloudRelay::attach(SimulatedCloud *cloud)
{
    // The handler runs on the link's thread; the cloud outlives its link.
    auto link = simcore::RelayLink::open(QStringLiteral("trtc"), cloud->tag(),
                                         [cloud](const QString &event, const QVariantMap &args) {
                                             // The result is dropped, since an event that cannot
                                             // be applied has no caller to report to here.
                                             applyFarSideEvent(cloud, event, args);
                                         });
    if (!link)
        return nullptr;
    // The constructor is private, which std::make_unique could not reach, hence the plain new.
    return std::unique_ptr<CloudRelay>(new CloudRelay(std::move(link)));
}

CloudRelay::CloudRelay(std::unique_ptr<simcore::RelayLink> link)
    : m_link(std::move(link))
{
}

// Sends just the method and its arguments: the tag was given when the link was opened, and the
// call's sequence number stays local.
void CloudRelay::forward(const RecordedCall &call)
{
    m_link->send(call.method, call.args);
}

// Static and independent of a link, so an event can also be applied to a cloud that has no relay.
bool CloudRelay::applyFarSideEvent(SimulatedCloud *cloud, const QString &event, const QVariantMap &args)
{
    return farSideEvents().apply(*cloud, event, args);
}

} // namespace sim
} // namespace trtc
