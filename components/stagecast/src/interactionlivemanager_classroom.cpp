/*
 * Handles the whole-body window, the question signals and the red envelope of the live class. The
 * manager draws neither questions nor envelopes itself: it brings the main window forward, notes
 * the state and emits a signal for others to act on. For an envelope it also picks the window of
 * the current live mode.
 */
#include "interactionlivemanager.h"

#include "classmanager.h"
#include "managerwindow.h"
#include "wholebodyscreenwidget.h"

#include <QDebug>
#include <QMainWindow>

void InteractionLiveManager::showWholeBodyScreenWidget()
{
    if (!m_wholeBodyScreenWidget)
        m_wholeBodyScreenWidget = new WholeBodyScreenWidget(ManagerWindow::Instance().getMainWindowPtr());
    m_wholeBodyScreenWidget->show();
}

void InteractionLiveManager::hideWholeBodyScreenWidget()
{
    if (m_wholeBodyScreenWidget)
        m_wholeBodyScreenWidget->hide();
}

void InteractionLiveManager::showSettingDialog()
{
    emit sigSettingDialogShown();
}

void InteractionLiveManager::startAnswerProblem(const QString &problemJson)
{
    showMainWidget();
    m_currentProblem = problemJson;
    emit sigAnswerProblemStarted(problemJson);
}

void InteractionLiveManager::endAnswerProblem()
{
    m_currentProblem.clear();
    emit sigAnswerProblemEnded();
}

void InteractionLiveManager::showRedEnvelopeWidget(int count, const QString &text)
{
    showMainWidget();
    // Stays null when the mode has no usable window. The three-split window must also be visible,
    // as it is kept after its class ends.
    QWidget *window = nullptr;
    const LiveMode mode = ClassManager::getInstance()->getLiveMode();
    if (mode == LiveModeWholeBody)
        window = m_wholeBodyScreenWidget;
    else if ((mode == LiveModeThreeSplitStrip || mode == LiveModeThreeSplitInteraction)
             && m_threeSplitScreenWidget && m_threeSplitScreenWidget->isVisible())
        window = m_threeSplitScreenWidget;
    // Returning before the flag is set keeps a later hide from signalling an envelope that was not
    // shown.
    if (!window)
        return;
    m_redEnvelopeShown = true;
    emit sigRedEnvelopeShown(window, count, text);
}

void InteractionLiveManager::hideRedEnvelopeWidget()
{
    // Lets callers hide freely: a second hide in a row emits nothing.
    if (!m_redEnvelopeShown)
        return;
    m_redEnvelopeShown = false;
    emit sigRedEnvelopeHidden();
}
