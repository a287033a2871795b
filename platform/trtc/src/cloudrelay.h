#pragma once
// A simulated cloud's link to the simulated cloud's relay: every call the client
// makes on the cloud goes out, and what the far side does (users entering and
// leaving, video and audio availability, SEI and custom messages, errors) comes
// back through the cloud's own far-side control, so callbacks still arrive on the
// cloud's callback thread. Without a configured relay there is no link.

#include "relaylink.h"

#include <QString>
#include <QVariantMap>

#include <memory>

namespace trtc {
namespace sim {

class SimulatedCloud;
struct RecordedCall;

class CloudRelay
{
public:
    // Null when the process has no relay.
    static std::unique_ptr<CloudRelay> attach(SimulatedCloud *cloud);

    void forward(const RecordedCall &call);

    // Applies one far-side event to the cloud; false for an unknown event or
    // arguments it cannot use (logged, nothing delivered).
    static bool applyFarSideEvent(SimulatedCloud *cloud, const QString &event, const QVariantMap &args);

private:
    explicit CloudRelay(std::unique_ptr<simcore::RelayLink> link);
    std::unique_ptr<simcore::RelayLink> m_link;
};

} // namespace sim
} // namespace trtc
