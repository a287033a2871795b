// APP.: the main window's window commands and the control of course downloads.

#include "commandfamilies.h"
#include "commandsupport.h"
#include "managerwindow.h"
#include "mycefdownloadhandler.h"

#include <QMainWindow>
#include <QWindow>

using namespace CommandSupport;

namespace {

bool setWindowSize(Call &call)
{
    int width = 0;
    int height = 0;
    if (requireCount(call, 2) && readInt(call, 0, width) && readInt(call, 1, height))
        answer(call, ManagerWindow::Instance().setMainWindowSize(width, height, true));
    return true;
}

bool setFullScreen(Call &call)
{
    answer(call, ManagerWindow::Instance().setFullScreen());
    return true;
}

bool setMinWindow(Call &call)
{
    answer(call, ManagerWindow::Instance().setMinWindow());
    return true;
}

bool quit(Call &call)
{
    answer(call, ManagerWindow::Instance().quit());
    return true;
}

bool downloadControl(Call &call)
{
    MyCefDownloadHandler *handler = QueryCommands::instance().downloadHandler();
    if (!handler) {
        fail(call, QStringLiteral("not find Available downloadhandler"));
        return true;
    }
    // Its short-array answer keeps the helper's own text.
    if (!ManagerInvoke::checkParamCount(call.params, 4, call.reply))
        return true;
    int taskId = 0;
    int controlType = 0;
    int fileType = 0;
    QString taskData;
    // The pages know these refusals by these texts, third and fourth included.
    if (!readInt(call, 0, taskId, QStringLiteral("param1 is not int"))
        || !readInt(call, 1, controlType, QStringLiteral("param2 is not int"))
        || !readInt(call, 2, fileType, QStringLiteral("param2 is not int"))
        || !readText(call, 3, taskData, QStringLiteral("param3 is not string")))
        return true;
    handler->slotControlDownload(taskId, controlType, fileType, taskData);
    answer(call, true);
    return true;
}

// The page drags the frameless main window: the windowing system moves it
// with the mouse until the button is released.
bool setWindowDrag(Call &)
{
    if (QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr()) {
        if (QWindow *window = mainWindow->window()->windowHandle())
            window->startSystemMove();
    }
    // Answered without "return", as the pages expect.
    return true;
}

} // namespace

namespace CommandFamilies {

void registerApp(QueryCommands &commands)
{
    const auto first = QueryCommands::Stage::First;
    const QueryTrust trusted = servicePages();
    commands.registerCommand(first, QStringLiteral("APP.setWindowSize"), trusted, setWindowSize);
    commands.registerCommand(first, QStringLiteral("APP.setFullScreen"), trusted, setFullScreen);
    commands.registerCommand(first, QStringLiteral("APP.setMinWindow"), trusted, setMinWindow);
    commands.registerCommand(first, QStringLiteral("APP.quit"), trusted, quit);
    commands.registerCommand(first, QStringLiteral("APP.DownloadControl"), trusted, downloadControl);
    commands.registerCommand(first, QStringLiteral("APP.setWindowDrag"), trusted, setWindowDrag);
}

} // namespace CommandFamilies
