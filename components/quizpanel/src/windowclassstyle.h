#pragma once

// The window-class style of a native window. On Windows the volume pop-up's
// class loses its drop shadow; this platform's windows have no class style,
// so the switch has nothing to change.

#include <QtGlobal>

namespace WindowClassStyle {

void switchOffDropShadow(quintptr windowId);
// How often the switch ran in this process (for tests).
int dropShadowSwitches();

} // namespace WindowClassStyle
