#pragma once

#include "classkit_export.h"

// The one reading of a live class's link levels (the vendor's 0 unknown,
// 1 excellent to 6 down, 7 and 8 not measured), for every classroom user.
namespace NetworkQuality {

// The level of the link from its send (tx) and receive (rx) levels: the
// smaller (the better) when both are known, else the one that is (the larger).
CLASSKIT_EXPORT int combined(int tx, int rx);

} // namespace NetworkQuality
