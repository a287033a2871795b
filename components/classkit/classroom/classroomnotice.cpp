/*
 * Runs the message box as a modal dialog on the caller's stack, so show() blocks in a nested event
 * loop until it closes.
 */
#include "classroomnotice.h"

#include "classroomscreen.h"
#include "configuremanager.h"
#include "managerwindow.h"
#include "messageboxdiallog.h"

#include <QMainWindow>

namespace ClassroomNotice {

void show(const QString &text)
{
    MessageBoxDiallog box(ManagerWindow::Instance().getMainWindowPtr(), text);
    ClassroomScreen::centre(&box);
    box.setCurentIndex(1);
    box.setStage(ConfigureManager::Instance().getStage());
    box.exec();
}

} // namespace ClassroomNotice
