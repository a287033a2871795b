#pragma once

// What both classroom windows do as windows among others on a desktop.

#include "classkit_export.h"

#include <functional>

class QCloseEvent;
class QWidget;

namespace ClassroomWindowRoads {

// The show event comes before the window is mapped: its bars (windows of their
// own) shown then would lie under it, below it in the X server's order, and a
// window manager takes them for companions of a window it does not know yet.
// showBars runs once the window is mapped, when it still shows.
CLASSKIT_EXPORT void afterMapped(QWidget *window, const std::function<void()> &showBars);

// A close from outside the client (the window manager's close, Alt+F4) takes
// the class's own way out: the event is ignored and road runs next, when the
// window still shows; the window hides only when that road hides it.
CLASSKIT_EXPORT void closeByOwnRoad(QWidget *window, QCloseEvent *event, const std::function<void()> &road);

} // namespace ClassroomWindowRoads
