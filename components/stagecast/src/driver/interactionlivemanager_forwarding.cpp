// Operations the driver hands on to a classroom window: the class's window,
// taken as the class opened, or the window the operation names. A window not
// created yet is skipped.
#include "interactionlivemanager.h"

#include "classmanager.h"
#include "classroomwindow.h"

// Both three-split modes share one window. Another mode gives null, and so does a window not
// created yet, so callers have to check the result.
ClassroomWindow *InteractionLiveManager::classroomWindowOf(LiveMode liveMode) const
{
    switch (liveMode) {
    case LiveModeThreeSplitStrip:
    case LiveModeThreeSplitInteraction:
        return m_threeSplitScreenWidget.data();
    case LiveModeWholeBody:
        return m_wholeBodyScreenWidget.data();
    default:
        return nullptr;
    }
}

// Settles which window the class uses. A later change of live mode does not redirect the forwards
// until this runs again, so it must be called after each opening or replacement of a window.
void InteractionLiveManager::takeClassroomWindow()
{
    m_classroomWindow = classroomWindowOf(m_classManager->getLiveMode());
    m_classroomWidget = m_classroomWindow ? m_classroomWindow->classroomWidget() : nullptr;
}

// Gives the window only while its widget is known as well, so a caller that gets a window can
// count on classroomWidget() of the driver being set. Null means no class window.
ClassroomWindow *InteractionLiveManager::getClassroomWindow() const
{
    return m_classroomWidget ? m_classroomWindow : nullptr;
}

QWidget *InteractionLiveManager::classroomWidget() const
{
    return m_classroomWidget;
}

// Null is accepted and takes the window away from the driver. The window held before is not
// deleted here.
void InteractionLiveManager::setThreeSplitScreenWidget(ThreeSplitScreenWidget *window)
{
    m_threeSplitScreenWidget = window;
    if (window)
        adoptWindow(window, window);
    // Must follow the assignment, as classroomWindowOf() reads the field. This also drops the old
    // pointer if it was the class's window.
    takeClassroomWindow();
}

void InteractionLiveManager::setWholeBodyScreenWidget(WholeBodyScreenWidget *window)
{
    m_wholeBodyScreenWidget = window;
    if (window)
        adoptWindow(window, window);
    takeClassroomWindow();
}

void InteractionLiveManager::adoptWindow(ClassroomWindow *window, QWidget *widget)
{
    connectIntents(window, this, this);
    // The window keeps the callback below. A QPointer turns null when the widget is destroyed, so
    // the hook never gets a dangling pointer.
    const QPointer<QWidget> traced(widget);
    // Captures the driver, so the window must not report after the driver is gone; the destructor
    // deletes the windows it holds while m_forwardHook still exists. The hook is looked up at each
    // report, so one set after adoption works too.
    window->setOperationTraceForTest([this, traced](const QString &operation) {
        if (m_forwardHook)
            m_forwardHook(traced, operation);
    });
}

void InteractionLiveManager::loadChatUrl(const QString &url)
{
    // Reaches the class's window in either layout, whereas reloadChatWebView() below goes to the
    // three-split window alone.
    if (ClassroomWindow *window = getClassroomWindow())
        window->loadClassChat(url);
}

void InteractionLiveManager::reloadChatWebView()
{
    if (!m_threeSplitScreenWidget)
        return;
    traceForward(m_threeSplitScreenWidget, "reloadChatWebView");
    m_threeSplitScreenWidget->reloadChatWebView();
}

// Goes to both windows, not just the class's, so one that is hidden now already has the name when
// it is shown.
void InteractionLiveManager::setLessonName(const QString &name)
{
    if (m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "setLessonName");
        m_threeSplitScreenWidget->setLessonName(name);
    }
    if (m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, "setLessonName");
        m_wholeBodyScreenWidget->setLessonName(name);
    }
}

void InteractionLiveManager::changeCameraBackground(int kind)
{
    if (!m_threeSplitScreenWidget)
        return;
    traceForward(m_threeSplitScreenWidget, "changeCameraBackground");
    m_threeSplitScreenWidget->changeCameraBackground(kind);
}

void InteractionLiveManager::changePptVideoBackground(RoomStatus status)
{
    // The class's window; without one, the three-split window.
    ClassroomWindow *window = getClassroomWindow();
    if (!window)
        window = m_threeSplitScreenWidget.data();
    if (window)
        window->showRoomBackground(status);
}

void InteractionLiveManager::reLayoutTwoSplitWidget(bool twoSplit)
{
    if (!m_wholeBodyScreenWidget)
        return;
    traceForward(m_wholeBodyScreenWidget, "reLayoutTwoSplitWidget");
    m_wholeBodyScreenWidget->reLayoutTwoSplitWidget(twoSplit);
}

void InteractionLiveManager::hideWidgets()
{
    if (m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "hideWidgets");
        m_threeSplitScreenWidget->hideWidgets();
    }
    if (m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, "hideWidgets");
        m_wholeBodyScreenWidget->hideWidgets();
    }
}

// Hides exactly what hideWidgets() hides, in both windows, despite the narrower name.
void InteractionLiveManager::hideTitleWidget()
{
    hideWidgets();
}

void InteractionLiveManager::banned()
{
    if (!m_threeSplitScreenWidget)
        return;
    traceForward(m_threeSplitScreenWidget, "banned");
    m_threeSplitScreenWidget->banned();
}

void InteractionLiveManager::removeBanned()
{
    if (!m_threeSplitScreenWidget)
        return;
    traceForward(m_threeSplitScreenWidget, "removeBanned");
    m_threeSplitScreenWidget->removeBanned();
}

void InteractionLiveManager::setCameraWidgetUpdateEnable(bool enable)
{
    if (!m_threeSplitScreenWidget)
        return;
    traceForward(m_threeSplitScreenWidget, "setCameraWidgetUpdateEnable");
    m_threeSplitScreenWidget->setCameraWidgetUpdateEnable(enable);
}

void InteractionLiveManager::setPptWidgetUpdateEnable(bool enable)
{
    if (!m_threeSplitScreenWidget)
        return;
    traceForward(m_threeSplitScreenWidget, "setPptWidgetUpdateEnable");
    m_threeSplitScreenWidget->setPptWidgetUpdateEnable(enable);
}

void InteractionLiveManager::showRedEnvelopeWidget(int seconds, const QString &redEnvelopeId)
{
    showMainWidget();
    ClassroomWindow *window = getClassroomWindow();
    // The window may refuse by returning false. Then nothing is recorded and no signal is sent, so
    // listeners hear only of envelopes that were really shown.
    if (!window || !window->showRedEnvelope(seconds))
        return;
    // Arms hideRedEnvelopeWidget(): after one envelope, two hide calls send sigRedEnvelopeHidden
    // once, since the first clears the flag.
    m_redEnvelopeShown = true;
    emit sigRedEnvelopeShown(window->classroomWidget(), seconds, redEnvelopeId);
}

void InteractionLiveManager::hideRedEnvelopeWidget()
{
    // The envelope lives in the classroom window and closes itself; this
    // only ends the driver's record of it.
    if (!m_redEnvelopeShown)
        return;
    m_redEnvelopeShown = false;
    emit sigRedEnvelopeHidden();
}

// Leaves m_redEnvelopeShown alone and sends no signal, so hideRedEnvelopeWidget() does not answer
// for a rain.
void InteractionLiveManager::showRedEnvelopeRainWidget(int seconds)
{
    showMainWidget();
    if (ClassroomWindow *window = getClassroomWindow())
        window->showRedEnvelopeRain(seconds);
}

void InteractionLiveManager::showPraiseWidget()
{
    showMainWidget();
    if (ClassroomWindow *window = getClassroomWindow())
        window->showPraise();
}

void InteractionLiveManager::removeAllVideoWidget()
{
    if (ClassroomWindow *window = getClassroomWindow())
        window->removeAllCells();
}

// The cell's native window for uid in the class's window, as an integer. With no class window the
// result is 0, which callers must not use as a window.
quintptr InteractionLiveManager::getCurrentWId(const QString &uid) const
{
    ClassroomWindow *window = getClassroomWindow();
    return window ? window->panelCellWindow(uid) : 0;
}
