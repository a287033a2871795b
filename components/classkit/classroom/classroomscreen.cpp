#include "classroomscreen.h"

#include "managerwindow.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QMainWindow>

namespace {

QRect g_testGeometry;

} // namespace

namespace ClassroomScreen {

QRect geometry()
{
    if (!g_testGeometry.isEmpty())
        return g_testGeometry;
    QDesktopWidget *desktop = QApplication::desktop();
    if (QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr())
        return desktop->screenGeometry(mainWindow);
    return desktop->screenGeometry();
}

void setGeometryForTest(const QRect &geometry)
{
    g_testGeometry = geometry;
}

} // namespace ClassroomScreen
