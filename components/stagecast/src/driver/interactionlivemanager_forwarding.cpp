// Operations the driver hands on to the classroom window of the class's
// layout. Each reads the LiveMode afresh; a window not created yet is skipped.
#include "interactionlivemanager.h"

#include "classmanager.h"
#include "interactionwidget.h"
#include "redenveloperainwidget.h"
#include "videointeractionlayout.h"

namespace {

bool isThreeSplit(LiveMode mode)
{
    return mode == LiveModeThreeSplitStrip || mode == LiveModeThreeSplitInteraction;
}

} // namespace

QWidget *InteractionLiveManager::classroomWindowOf(LiveMode liveMode) const
{
    if (liveMode == LiveModeWholeBody)
        return m_wholeBodyScreenWidget;
    if (isThreeSplit(liveMode))
        return m_threeSplitScreenWidget;
    return nullptr;
}

void InteractionLiveManager::loadChatUrl(const QString &url)
{
    const LiveMode mode = m_classManager->getLiveMode();
    if (mode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, "loadChatUrl");
        m_wholeBodyScreenWidget->loadChatUrl(url);
    } else if (mode == LiveModeThreeSplitStrip && m_threeSplitScreenWidget) {
        // Layout 5 loads its chat page with the window.
        traceForward(m_threeSplitScreenWidget, "loadChatUrl");
        m_threeSplitScreenWidget->loadChatUrl(url);
    }
}

void InteractionLiveManager::reloadChatWebView()
{
    if (!m_threeSplitScreenWidget)
        return;
    traceForward(m_threeSplitScreenWidget, "reloadChatWebView");
    m_threeSplitScreenWidget->reloadChatWebView();
}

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
    if (m_classManager->getLiveMode() == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, "changePptVideoBackground");
        m_wholeBodyScreenWidget->changePptVideoBackground(status);
        return;
    }
    if (!m_threeSplitScreenWidget)
        return;
    traceForward(m_threeSplitScreenWidget, "changePptVideoBackground");
    m_threeSplitScreenWidget->changePptVideoBackground(status);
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
    const LiveMode mode = m_classManager->getLiveMode();
    QWidget *window = nullptr;
    if (mode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        m_wholeBodyScreenWidget->showRedEnvelopeWidget(seconds);
        window = m_wholeBodyScreenWidget;
    } else if (isThreeSplit(mode) && m_threeSplitScreenWidget && m_threeSplitScreenWidget->isVisible()) {
        m_threeSplitScreenWidget->showRedEnvelopeWidget(seconds);
        window = m_threeSplitScreenWidget;
    }
    if (!window)
        return;
    traceForward(window, "showRedEnvelopeWidget");
    m_redEnvelopeShown = true;
    emit sigRedEnvelopeShown(window, seconds, redEnvelopeId);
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

void InteractionLiveManager::showRedEnvelopeRainWidget(int seconds)
{
    showMainWidget();
    const LiveMode mode = m_classManager->getLiveMode();
    if (mode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, "showRedEnvelopeRainWidget");
        m_wholeBodyScreenWidget->showRedEnvelopeRainWidget(seconds);
    } else if (isThreeSplit(mode) && m_threeSplitScreenWidget && m_threeSplitScreenWidget->isVisible()) {
        traceForward(m_threeSplitScreenWidget, "RedEnvelopeRainWidget");
        // Deletes itself when closed.
        auto *rain = new RedEnvelopeRainWidget(m_threeSplitScreenWidget, seconds);
        rain->show();
    }
}

void InteractionLiveManager::showPraiseWidget()
{
    showMainWidget();
    const LiveMode mode = m_classManager->getLiveMode();
    if (mode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, "showPraiseWidget");
        m_wholeBodyScreenWidget->showPraiseWidget();
    } else if (isThreeSplit(mode) && m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "showPraiseWidget");
        m_threeSplitScreenWidget->showPraiseWidget();
    }
}

void InteractionLiveManager::removeAllVideoWidget()
{
    const LiveMode mode = m_classManager->getLiveMode();
    if (mode == LiveModeWholeBody && m_wholeBodyScreenWidget) {
        traceForward(m_wholeBodyScreenWidget, "InteractionWidget::clear");
        m_wholeBodyScreenWidget->getInteractionWidget()->clear();
    } else if (mode == LiveModeThreeSplitStrip && m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "InteractionWidget::clear");
        m_threeSplitScreenWidget->getInteractionWidget()->clear();
    } else if (mode == LiveModeThreeSplitInteraction && m_threeSplitScreenWidget) {
        traceForward(m_threeSplitScreenWidget, "VideoInteractionLayout::removeAll");
        m_threeSplitScreenWidget->getVideoInteractionLayout()->removeAll();
    }
}

quintptr InteractionLiveManager::getCurrentWId(const QString &uid) const
{
    const LiveMode mode = m_classManager->getLiveMode();
    InteractionWidget *panel = nullptr;
    if (mode == LiveModeThreeSplitStrip && m_threeSplitScreenWidget)
        panel = m_threeSplitScreenWidget->getInteractionWidget();
    else if (mode == LiveModeWholeBody && m_wholeBodyScreenWidget)
        panel = m_wholeBodyScreenWidget->getInteractionWidget();
    QWidget *cell = panel ? panel->getCurrentWidget(uid) : nullptr;
    return cell ? static_cast<quintptr>(cell->winId()) : 0;
}
