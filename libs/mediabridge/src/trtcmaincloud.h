#pragma once
// The main cloud: the process-wide shared cloud of the room client, obtained on
// first use and shared by all TRTC code of the library (engine, proxies, VOD player).

#include "trtccloud.h"

namespace mediabridge {

// The shared cloud, obtained from the library when none is held yet.
trtc::ITRTCCloud *MainCloud();
// Has the library destroy the shared cloud, if one was obtained.
void ReleaseMainCloud();

} // namespace mediabridge
