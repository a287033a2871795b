/*
 * Walks the application's widgets, calls setEventMap() on the first visible classroom or playback
 * window and stops there, so later matches stay untouched.
 */
#include "classroomwindowsync.h"

#include "threesplitscreenplaybackwidget.h"
#include "threesplitscreenwidget.h"
#include "wholebodyscreenplaybackwidget.h"
#include "wholebodyscreenwidget.h"

#include <QApplication>

namespace {

// qobject_cast gives null for a widget of another class. False therefore means wrong type or not
// visible, and the caller goes on to the next type.
template <typename Window>
bool mapIfVisible(QWidget *widget)
{
    auto *window = qobject_cast<Window *>(widget);
    if (!window || !window->isVisible())
        return false;
    window->setEventMap();
    return true;
}

} // namespace

QWidget *ClassroomWindowSync::forwardWindowStateChange()
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (mapIfVisible<WholeBodyScreenWidget>(widget) || mapIfVisible<WholeBodyScreenPlaybackWidget>(widget)
            || mapIfVisible<ThreeSplitScreenWidget>(widget) || mapIfVisible<ThreeSplitScreenPlaybackWidget>(widget))
            return widget;
    }
    return nullptr;
}
