#pragma once

// The screen the classroom windows measure and place themselves by: the one
// that shows the client's main window, read again at each use.

#include "classkit_export.h"

#include <QRect>

class QWidget;

namespace ClassroomScreen {

// QApplication::desktop()->screenGeometry(main window); the primary screen's
// while there is no main window.
CLASSKIT_EXPORT QRect geometry();

// Moves the widget to the middle of geometry(): each edge at the screen's
// edge plus half of what the widget leaves free, computed in floating point
// and cut to whole pixels. Where the dialogs of a class stand (the device
// check, the settings dialog) and the notices over the main window.
CLASSKIT_EXPORT void centre(QWidget *widget);

// The main window shown again. With a class's window showing (a classroom, a
// recorded lesson's player), the program comes forward as that window
// (neither minimised, it activated): raising the course page would put it over
// the class where no window manager keeps the class above it. Without one the
// main window is raised and activated. Nothing without a main window.
CLASSKIT_EXPORT void showMainWindow(QWidget *classWindow);

// Test hook: the geometry answered instead of the real screen's; an empty
// rectangle restores the real one.
CLASSKIT_EXPORT void setGeometryForTest(const QRect &geometry);

} // namespace ClassroomScreen
