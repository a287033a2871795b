#pragma once

// The screen the classroom windows measure and place themselves by: the one
// that shows the client's main window, read again at each use.

#include "classkit_export.h"

#include <QRect>

namespace ClassroomScreen {

// QApplication::desktop()->screenGeometry(main window); the primary screen's
// while there is no main window.
CLASSKIT_EXPORT QRect geometry();

// Test hook: the geometry answered instead of the real screen's; an empty
// rectangle restores the real one.
CLASSKIT_EXPORT void setGeometryForTest(const QRect &geometry);

} // namespace ClassroomScreen
