// Operations the controller passes to one window (each only when that window
// exists), the camera swap of the class's streams and the study-progress reports.
#include "controller.h"

#include "atrion/threesplitscreenwidget.h"
#include "atrion/wholebodyscreenwidget.h"
#include "classmanager.h"
#include "streamrouting.h"

// Forwards a request to a window of the running class or to the stream and report helpers.
// loadChatUrl, removeAllVideoWidget and getCurrentWId pick the window by the live mode read from
// m_classManager, then test its pointer. The window calls between them test pointers alone, so
// they work in whatever mode the class is in. The last three methods pass their arguments to
// m_streams or m_pacelogReport once ready() agrees.
void Controller::loadChatUrl(const QString &url)
{
    if (!ready("loadChatUrl"))
        return;
    // Live mode 5 shows its chat in the window's own way: nothing is loaded here.
    switch (m_classManager->getLiveMode()) {
    case LiveModeWholeBody:
        if (m_wholeBodyScreenWidget)
            m_wholeBodyScreenWidget->loadChatUrl(url);
        break;
    case LiveModeThreeSplitStrip:
        if (m_threeSplitScreenWidget)
            m_threeSplitScreenWidget->loadChatUrl(url);
        break;
    // LiveModeThreeSplitInteraction ends here too, although removeAllVideoWidget does reach the
    // same window in that mode.
    default:
        break;
    }
}

void Controller::reloadChatWebView()
{
    if (m_threeSplitScreenWidget)
        m_threeSplitScreenWidget->reloadChatWebView();
}

void Controller::setLessonName(const QString &name)
{
    // Two separate tests, not a choice: if both windows exist, both get the name.
    if (m_threeSplitScreenWidget)
        m_threeSplitScreenWidget->setLessonName(name);
    if (m_wholeBodyScreenWidget)
        m_wholeBodyScreenWidget->setLessonName(name);
}

void Controller::changeCameraBackground(int kind)
{
    if (m_threeSplitScreenWidget)
        m_threeSplitScreenWidget->changeCameraBackground(kind);
}

void Controller::changePptVideoBackground(RoomStatus status)
{
    if (m_threeSplitScreenWidget)
        m_threeSplitScreenWidget->changePptVideoBackground(status);
}

void Controller::setCameraWidgetUpdateEnable(bool enable)
{
    if (m_threeSplitScreenWidget)
        m_threeSplitScreenWidget->setCameraWidgetUpdateEnable(enable);
}

void Controller::setPptWidgetUpdateEnable(bool enable)
{
    if (m_threeSplitScreenWidget)
        m_threeSplitScreenWidget->setPptWidgetUpdateEnable(enable);
}

void Controller::reLayoutTwoSplitWidget(bool twoSplit)
{
    if (m_wholeBodyScreenWidget)
        m_wholeBodyScreenWidget->reLayoutTwoSplitWidget(twoSplit);
}

void Controller::hideWidgets()
{
    if (m_threeSplitScreenWidget)
        m_threeSplitScreenWidget->hideWidgets();
    if (m_wholeBodyScreenWidget)
        m_wholeBodyScreenWidget->hideWidgets();
}

void Controller::hideTitleWidget()
{
    // There is no road for the title alone: this hides whatever hideWidgets() hides in both
    // windows.
    hideWidgets();
}

void Controller::removeAllVideoWidget()
{
    if (!ready("removeAllVideoWidget"))
        return;
    // Each layout empties its own link-mic cells (the panel, or the video layout of mode 5).
    switch (m_classManager->getLiveMode()) {
    case LiveModeWholeBody:
        if (m_wholeBodyScreenWidget)
            m_wholeBodyScreenWidget->removeAllCells();
        break;
    case LiveModeThreeSplitStrip:
    // Both three-split modes share one window object, so one call serves them.
    case LiveModeThreeSplitInteraction:
        if (m_threeSplitScreenWidget)
            m_threeSplitScreenWidget->removeAllCells();
        break;
    default:
        break;
    }
}

quintptr Controller::getCurrentWId(const QString &userId) const
{
    // Tests the class manager itself instead of calling ready(); 0 tells the caller that there is
    // no window id.
    if (!m_classManager)
        return 0;
    switch (m_classManager->getLiveMode()) {
    case LiveModeThreeSplitStrip:
        // The cast brings this window's answer to the integer type of the method, as the
        // whole-body window's answer already fits it.
        return m_threeSplitScreenWidget ? reinterpret_cast<quintptr>(m_threeSplitScreenWidget->getCurrentWId(userId)) : 0;
    case LiveModeWholeBody:
        return m_wholeBodyScreenWidget ? m_wholeBodyScreenWidget->getCurrentWId(userId) : 0;
    default:
        return 0;
    }
}

void Controller::relayoutVideo(TeacherType type, bool isSwitch)
{
    if (ready("relayoutVideo"))
        m_streams->relayoutVideo(type, isSwitch);
}

void Controller::startProgressReport(atrion::PacelogReport::LiveMode mode)
{
    // A report begun here runs until endProgressReport(); the playback windows begin and end
    // theirs on m_pacelogReport directly.
    if (ready("startProgressReport"))
        m_pacelogReport->beginReport(mode);
}

void Controller::endProgressReport()
{
    if (ready("endProgressReport"))
        m_pacelogReport->endReport();
}
