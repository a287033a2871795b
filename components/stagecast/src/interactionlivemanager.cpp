/*
 * Opens, hides and leaves the live class's windows on behalf of a single shared manager. Each
 * window is created on first use as a child of the main window, then kept and shown again for
 * later classes. A flag separate from the window's visibility tells whether the three-split class
 * is open, so showing and hiding must come in pairs.
 */
#include "interactionlivemanager.h"

#include "managerwindow.h"
#include "rtcmanager.h"
#include "stagecastlogging.h"
#include "threesplitscreenwidget.h"

#include <QMainWindow>

InteractionLiveManager *InteractionLiveManager::s_instance = nullptr;

InteractionLiveManager *InteractionLiveManager::getInstance()
{
    if (!s_instance)
        s_instance = new InteractionLiveManager;
    return s_instance;
}

// Clearing the pointer matters: the next getInstance() then builds a new manager instead of
// returning the deleted one.
void InteractionLiveManager::freeSingleton()
{
    delete s_instance;
    s_instance = nullptr;
}

InteractionLiveManager::InteractionLiveManager(QObject *parent) : QObject(parent) {}

// The main window is the parent and may have deleted these windows already; the guarded pointers
// are then null and the delete does nothing.
InteractionLiveManager::~InteractionLiveManager()
{
    delete m_threeSplitScreenWidget.data();
    delete m_wholeBodyScreenWidget.data();
}

void InteractionLiveManager::showThreeSplitWidget(const QString &chatUrl, LiveMode liveMode,
                                                  QString lecturerCoursewareUrl,
                                                  const QString &counselorCoursewareUrl)
{
    // While the class is open a second request is dropped together with its addresses.
    // hideThreeSplitWidget clears the flag, even when no window exists.
    if (m_threeSplitOpen)
        return;
    m_threeSplitOpen = true;
    if (!m_threeSplitScreenWidget)
        m_threeSplitScreenWidget = new ThreeSplitScreenWidget(ManagerWindow::Instance().getMainWindowPtr());
    m_threeSplitScreenWidget->showThreeSplitWidget(chatUrl, liveMode, lecturerCoursewareUrl,
                                                   counselorCoursewareUrl);
}

void InteractionLiveManager::hideThreeSplitWidget()
{
    qCDebug(lcStagecast) << "影藏三分屏";
    m_threeSplitOpen = false;
    if (m_threeSplitScreenWidget)
        m_threeSplitScreenWidget->hideThreeSplitWidget();
}

void InteractionLiveManager::showMainWidget()
{
    QWidget *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
    if (!mainWindow)
        return;
    mainWindow->show();
    mainWindow->raise();
    mainWindow->activateWindow();
}

// Listeners hear of the logout before the window leaves the class. A window that is merely kept
// hidden is not asked to leave.
void InteractionLiveManager::logout()
{
    emit sigLogout();
    if (m_threeSplitScreenWidget && m_threeSplitScreenWidget->isVisible())
        m_threeSplitScreenWidget->leaveLive();
}

void InteractionLiveManager::showDeviceDetectionWidget()
{
    // Repeated requests while the check is under way neither initialise the engine again nor
    // signal again.
    if (m_deviceDetectionUnderWay)
        return;
    m_deviceDetectionUnderWay = true;
    RtcManager::getInstance()->initRtc();
    emit sigDeviceDetectionShown();
}

void InteractionLiveManager::changeCameraBackground(int kind)
{
    if (m_threeSplitScreenWidget)
        m_threeSplitScreenWidget->changeCameraBackground(kind);
}
