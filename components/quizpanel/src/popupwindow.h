#pragma once

// What the floating pop-ups share: the screen they measure themselves by,
// their frameless translucent form and dragging by the body.

#include <QPoint>
#include <QRect>

class QMouseEvent;
class QWidget;

namespace PopupWindow {

// The screen that shows the main window; the primary screen while there is none.
QRect screenGeometry();
// Frameless dialog window with a translucent background.
void makeFloating(QWidget *window);
// Fixed to the size of that screen and placed over it.
void coverScreen(QWidget *window);

// Dragging by the body with the left button. The window's dynamic property
// "isPressed" says whether a drag is on; offset is where the pointer took the
// window. A drag may leave the screen to the left, right and top; below the
// screen's bottom the window stops where the pointer holds it.
void dragPress(QWidget *window, QMouseEvent *event, QPoint *offset);
void dragMove(QWidget *window, QMouseEvent *event, const QPoint &offset);
void dragRelease(QWidget *window);

} // namespace PopupWindow

