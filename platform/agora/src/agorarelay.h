#pragma once
// The simulated engines' links to the simulated cloud's relay: each engine
// instance (an RTC engine, a signalling service) that the process makes while a
// relay is configured connects to it; every call it takes goes out, and the far
// side's events come back through the instance's own far-side control, so the
// client's callbacks still arrive on the instance's callback thread. Null
// without a relay: the engines stay purely local.

#include "relaylink.h"

#include <QString>

#include <memory>

namespace agora {
namespace sim {

class RtcFarSide;
class RtmFarSide;

// The far side must outlive the link (the owner closes the link first).
std::unique_ptr<simcore::RelayLink> openRtcRelay(const QString &engineTag, RtcFarSide *farSide);
std::unique_ptr<simcore::RelayLink> openRtmRelay(const QString &serviceTag, RtmFarSide *farSide);

} // namespace sim
} // namespace agora
