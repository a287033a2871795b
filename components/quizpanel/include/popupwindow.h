#pragma once

// What the floating pop-ups share: the screen they measure themselves by,
// their frameless translucent form and dragging by the body. The classroom
// kit's device check and settings dialog drag the same way.

#include "quizpanel_export.h"

#include <QPoint>
#include <QRect>

class QMouseEvent;
class QWidget;

namespace PopupWindow {

// The screen that shows the main window; the primary screen while there is none.
QUIZPANEL_EXPORT QRect screenGeometry();
// Frameless dialog window with a translucent background.
QUIZPANEL_EXPORT void makeFloating(QWidget *window);
// Fixed to the size of that screen and placed over it.
QUIZPANEL_EXPORT void coverScreen(QWidget *window);

// Dragging by the body with the left button. The window's dynamic property
// "isPressed" says whether a drag is on; offset is where the pointer took the
// window. A drag may leave the screen to the left, right and top; below the
// bottom (that screen's height unless given) the window stops where the
// pointer holds it.
QUIZPANEL_EXPORT void dragPress(QWidget *window, QMouseEvent *event, QPoint *offset);
QUIZPANEL_EXPORT void dragMove(QWidget *window, QMouseEvent *event, const QPoint &offset);
QUIZPANEL_EXPORT void dragMove(QWidget *window, QMouseEvent *event, const QPoint &offset, int bottom);
QUIZPANEL_EXPORT void dragRelease(QWidget *window);

} // namespace PopupWindow
