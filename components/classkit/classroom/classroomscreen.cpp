/*
 * Finds the screen for class windows and places widgets by it. A test rectangle wins over the main
 * window's screen, and that over the primary one. centre() asks geometry(), so the test rectangle
 * steers it too.
 */
#include "classroomscreen.h"

#include "managerwindow.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

namespace {

QRect g_testGeometry;

} // namespace

namespace ClassroomScreen {

QRect geometry()
{
    if (!g_testGeometry.isEmpty())
        return g_testGeometry;
    QScreen *screen = nullptr;
    if (QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr())
        screen = mainWindow->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

void centre(QWidget *widget)
{
    if (!widget)
        return;
    const QRect screen = geometry();
    // On a 1920 x 1080 screen at 0, 0 a 500 x 301 widget goes to 710, 389, cut from 389.5.
    widget->move(static_cast<int>(screen.x() + (screen.width() - widget->width()) * 0.5),
                 static_cast<int>(screen.y() + (screen.height() - widget->height()) * 0.5));
}

void showMainWindow(QWidget *classWindow)
{
    QWidget *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
    if (!mainWindow)
        return;
    mainWindow->show();
    if (classWindow) {
        for (QWidget *window : {mainWindow, classWindow}) {
            // Clearing only this bit keeps a maximised or full-screen state.
            if (window->isMinimized())
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        }
        classWindow->activateWindow();
        return;
    }
    mainWindow->raise();
    mainWindow->activateWindow();
}

void setGeometryForTest(const QRect &geometry)
{
    g_testGeometry = geometry;
}

} // namespace ClassroomScreen
