/*
 * Gives pop-ups their window form, their screen and dragging. A drag runs from dragPress through
 * dragMove to dragRelease; the caller keeps the offset between the calls, and the window itself
 * carries the pressed state.
 */
#include "popupwindow.h"

#include "managerwindow.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace {

const char kIsPressed[] = "isPressed";

} // namespace

namespace PopupWindow {

QRect screenGeometry()
{
    if (const QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr()) {
        if (QScreen *screen = mainWindow->screen())
            return screen->geometry();
    }
    // Also reached when the main window has no screen. With no screen at all the result is an
    // empty rectangle.
    QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

void makeFloating(QWidget *window)
{
    // Replaces all earlier flags, and Qt hides a visible window when its flags change, so this
    // belongs before show().
    window->setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    window->setAttribute(Qt::WA_TranslucentBackground);
}

void coverScreen(QWidget *window)
{
    const QRect screen = screenGeometry();
    window->setFixedSize(screen.size());
    // A second screen may start at (1920, 0), so the size alone would not put the window over it.
    window->move(screen.topLeft());
}

void dragPress(QWidget *window, QMouseEvent *event, QPoint *offset)
{
    if (event->button() != Qt::LeftButton)
        return;
    *offset = event->globalPos() - window->frameGeometry().topLeft();
    window->setProperty(kIsPressed, true);
}

void dragMove(QWidget *window, QMouseEvent *event, const QPoint &offset)
{
    dragMove(window, event, offset, screenGeometry().height());
}

void dragMove(QWidget *window, QMouseEvent *event, const QPoint &offset, int bottom)
{
    if (!(event->buttons() & Qt::LeftButton) || !window->property(kIsPressed).toBool())
        return;
    QPoint target = event->globalPos() - offset;
    // With bottom 1080 and an offset of 30, a pointer at y 1100 gives a top of 1050 instead of
    // 1070.
    if (event->globalPos().y() > bottom)
        target.setY(bottom - offset.y());
    window->move(target);
}

void dragRelease(QWidget *window)
{
    window->setProperty(kIsPressed, false);
}

} // namespace PopupWindow
