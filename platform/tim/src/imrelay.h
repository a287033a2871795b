#pragma once
// The simulated IM service's link to the simulated cloud's relay, from TIMInit
// to TIMUninit while a relay is configured: every call goes out, and the
// teacher's messages come back through the far side, so receivers still get them
// on the SDK's thread. Null without a relay: the service stays purely local.

#include "relaylink.h"

#include <memory>

namespace tim {
namespace sim {

class ImFarSide;

// The far side must outlive the link.
std::unique_ptr<simcore::RelayLink> openImRelay(ImFarSide *farSide);

} // namespace sim
} // namespace tim
