#pragma once

// What both classroom windows do as windows among others on a desktop.

#include "classkit_export.h"

#include <functional>

class QCloseEvent;
class QPoint;
class QRect;
class QSize;
class QWidget;
class VolumWidget;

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

// The bars-hidden mode's way back: a translucent window of its own over the
// window ("exitFullScreenOverlay") holding the 40 x 40 exit button
// ("exitFullScreenButton"), whose click runs onExit. Made hidden.
CLASSKIT_EXPORT QWidget *makeExitFullScreenOverlay(QWidget *window, const std::function<void()> &onExit);
// Shows it 30 pixels left of and 10 above the window's bottom-right corner.
CLASSKIT_EXPORT void showExitFullScreenOverlay(QWidget *overlay, const QPoint &bottomRight);

// A bar's volume pop-up opens centred above its button, its bottom on the
// bar's top; the pointer keeps it open over it and the bar below. x is a
// screen coordinate and y is measured from the window's top: the classroom
// windows fill the screen from its top edge.
CLASSKIT_EXPORT void showVolumePopUp(VolumWidget *popUp, QWidget *button, QWidget *bar);
// A volume pop-up opened by a click: centred over its button (the half of the
// width it exceeds the button by cut to whole pixels), its bottom edge gap
// pixels above the button's top edge, in screen coordinates.
CLASSKIT_EXPORT QPoint volumePopUpPlaceAbove(const QSize &popUp, const QRect &buttonOnScreen, int gap);
CLASSKIT_EXPORT void showVolumePopUpAbove(VolumWidget *popUp, QWidget *button, int gap);

// The window's keys: "Ctrl+L" opens the log file's folder (a local file's
// address, whatever characters the path holds), "Esc" runs onEsc (the window
// leaves its bars-hidden mode there); without onEsc, no "Esc".
CLASSKIT_EXPORT void addKeyActions(QWidget *window, const std::function<void()> &onEsc);

} // namespace ClassroomWindowRoads
