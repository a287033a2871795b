/*
 * Leaves the window untouched and counts the calls, atomically, for dropShadowSwitches() to
 * report.
 */
#include "windowclassstyle.h"

#include <atomic>

namespace WindowClassStyle {

namespace {
std::atomic<int> g_switches{0};
} // namespace

void switchOffDropShadow(quintptr windowId)
{
    Q_UNUSED(windowId)
    ++g_switches;
}

int dropShadowSwitches()
{
    return g_switches;
}

} // namespace WindowClassStyle
