/*
 * Feeds the relay's incoming events to an ImFarSide. The link calls a handler with an event name
 * and its arguments; the handler passes them to a static table whose entries unpack the arguments
 * as bytes and call the matching far-side method. The two link events have empty handlers, so they
 * change nothing.
 */
#include "imrelay.h"

#include "imfarside.h"
#include "relayevents.h"

namespace tim {
namespace sim {

namespace {

using simcore::RelayArgs;

// The far side's vocabulary, one line per event (tools/localservice/README.md).
const simcore::RelayEvents<ImFarSide> &imEvents()
{
    static const QString from = QStringLiteral("from");
    // Built once, on the first event, which C++ makes thread-safe; the handlers capture nothing,
    // so one table serves whichever far side apply() is given.
    static const simcore::RelayEvents<ImFarSide> events{
        QStringLiteral("tim"),
        {
            {QStringLiteral("c2cMessage"), {from},
             [](ImFarSide &f, const RelayArgs &a) { f.oneToOneMessage(a.bytes("from"), a.bytes("text")); }},
            {QStringLiteral("groupMessage"), {QStringLiteral("groupId"), from},
             [](ImFarSide &f, const RelayArgs &a) {
                 f.groupMessage(a.bytes("groupId"), a.bytes("from"), a.bytes("text"));
             }},
            {QStringLiteral("systemMessage"), {},
             [](ImFarSide &f, const RelayArgs &a) { f.systemMessage(a.bytes("text")); }},
            // The link's own events: the SDK signs in again by itself, unseen.
            {QLatin1String(simcore::RelayLink::kLinkLost), {}, [](ImFarSide &, const RelayArgs &) {}},
            {QLatin1String(simcore::RelayLink::kLinkRestored), {}, [](ImFarSide &, const RelayArgs &) {}},
        }};
    return events;
}

} // namespace

std::unique_ptr<simcore::RelayLink> openImRelay(ImFarSide *farSide)
{
    return simcore::RelayLink::open(QStringLiteral("tim"), QStringLiteral("im"),
                                    [farSide](const QString &event, const QVariantMap &args) {
                                        imEvents().apply(*farSide, event, args);
                                    });
}

} // namespace sim
} // namespace tim
