#include "classroomdriverseams.h"

#include "interactionlivemanager.h"
#include "threesplitclassroom.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreenwidget.h"

namespace ClassroomDriverSeams {

// The driver is looked up as each request comes: a test may have replaced it
// since the window was built.

QObject *screenShotReceiver()
{
    return InteractionLiveManager::getInstance();
}

void connectThreeSplit(ThreeSplitClassroom *window)
{
    // Direct: the window goes on with its way out once the class is closed.
    QObject::connect(window, &ThreeSplitClassroom::leaving, window, [] {
        InteractionLiveManager *manager = InteractionLiveManager::getInstance();
        manager->hideThreeSplitWidget();
        manager->showMainWidget();
    });
    QObject::connect(window, &ThreeSplitClassroom::settingsRequested, window,
                     [] { InteractionLiveManager::getInstance()->showSettingDialog(); });
    QObject::connect(window, &ThreeSplitClassroom::refreshRequested, window, [] {
        if (ThreeSplitScreenWidget *shown = InteractionLiveManager::getInstance()->getThreeSplitScreenWidget())
            shown->reloadChatWebView();
    });
}

void connectTitleBar(ThreeSplitScreenTitleWidget *bar)
{
    QObject::connect(bar, &ThreeSplitScreenTitleWidget::settingsRequested, bar,
                     [] { InteractionLiveManager::getInstance()->showSettingDialog(); });
}

} // namespace ClassroomDriverSeams
