#include "classroomscreen.h"

#include "managerwindow.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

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

void setGeometryForTest(const QRect &geometry)
{
    g_testGeometry = geometry;
}

} // namespace ClassroomScreen
