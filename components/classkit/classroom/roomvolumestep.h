#pragma once

#include "classkit_export.h"

class VolumWidget;

// The classroom toolbars' volume keys: the pop-up's value moved by step × 10,
// below 0 taken as 0 and above 100 as 99 (exactly 100 stays), sent to the
// class's vendor and stored as the room volume. The mute choice stays.
CLASSKIT_EXPORT void stepRoomVolume(VolumWidget *volume, int step);
