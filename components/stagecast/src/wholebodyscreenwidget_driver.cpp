// The whole-body window's side of the driver's forwarding operations.
#include "wholebodyscreenwidget.h"

#include "interactionlivemanager.h"
#include "interactionmanager.h"
#include "interactionwidget.h"
#include "rtcmanager.h"
#include "redenveloperainwidget.h"

// Carries out the driver's calls on the whole-body window. Simple calls act on the window itself,
// the link-mic ones write a status into the interaction manager held by RtcManager, and several
// accept their arguments and change nothing. The interaction panel and the camera area are built
// on first request, so callers have to go through the getters instead of reading the members.
void WholeBodyScreenWidget::showWholeBodyScreenWidget()
{
    show();
}

void WholeBodyScreenWidget::hideWholeBodyScreenWidget()
{
    hide();
}

void WholeBodyScreenWidget::leaveLive()
{
    // Both window requests are made before the signal, so a directly connected slot runs after
    // them.
    InteractionLiveManager *manager = InteractionLiveManager::getInstance();
    manager->hideWholeBodyScreenWidget();
    manager->showMainWidget();
    emit sigLeaveLive();
}

void WholeBodyScreenWidget::loadChatUrl(const QString &url)
{
    m_chatUrl = url;
}

void WholeBodyScreenWidget::setLessonName(const QString &name)
{
    setWindowTitle(name);
}

void WholeBodyScreenWidget::reLayoutTwoSplitWidget(bool twoSplit)
{
    Q_UNUSED(twoSplit)
}

void WholeBodyScreenWidget::hideWidgets()
{
}

void WholeBodyScreenWidget::setCameraWidgetUpdateEnable(bool enable)
{
    // Going through the getter creates the camera area if nobody has asked for it yet, so an early
    // call still takes effect.
    getCameraWidget()->setUpdatesEnabled(enable);
}

void WholeBodyScreenWidget::showRedEnvelopeWidget(int seconds)
{
    Q_UNUSED(seconds)
}

void WholeBodyScreenWidget::showRedEnvelopeRainWidget(int seconds)
{
    // Deletes itself when closed.
    (new RedEnvelopeRainWidget(this, seconds))->show();
}

void WholeBodyScreenWidget::showPraiseWidget()
{
}

InteractionWidget *WholeBodyScreenWidget::getInteractionWidget()
{
    // Later calls get the same panel; the window is its parent and deletes it.
    if (!m_interactionWidget)
        m_interactionWidget = new InteractionWidget(this);
    return m_interactionWidget;
}

void WholeBodyScreenWidget::setNetworkQuality(int txQuality, int rxQuality)
{
    Q_UNUSED(txQuality)
    Q_UNUSED(rxQuality)
}

void WholeBodyScreenWidget::setCpuOccupy(int percent)
{
    Q_UNUSED(percent)
}

QWidget *WholeBodyScreenWidget::getCameraWidget() const
{
    if (!m_cameraWidget) {
        // The method is const, but a parent pointer is not, hence the cast. The window owns the
        // area from here on.
        m_cameraWidget = new QWidget(const_cast<WholeBodyScreenWidget *>(this));
        m_cameraWidget->setObjectName(QStringLiteral("cameraWidget"));
        // Gives the area a native window of its own, so its winId names this rectangle and not the
        // whole window.
        m_cameraWidget->setAttribute(Qt::WA_NativeWindow);
    }
    return m_cameraWidget;
}

void WholeBodyScreenWidget::showInteractiveInvitedDialog(SpeakMode mode, int mediaType, int seconds)
{
    Q_UNUSED(mode)
    Q_UNUSED(mediaType)
    Q_UNUSED(seconds)
}

void WholeBodyScreenWidget::hideInteractiveInvitedDialog()
{
}

namespace {

void setLinkMicStatus(VideoInteractiveStatus status)
{
    // Changes the recorded status and nothing else: no dialog and no engine call. Either hide
    // method below passes VideoInteractiveNone, whatever status stood before.
    RtcManager::getInstance()->getInteractionManager()->setVideoInteractiveStatus(status);
}

} // namespace

void WholeBodyScreenWidget::showCancleHandsUpWidget()
{
    setLinkMicStatus(VideoInteractiveHandUp);
}

void WholeBodyScreenWidget::hideCancleHandsUpWidget()
{
    setLinkMicStatus(VideoInteractiveNone);
}

void WholeBodyScreenWidget::showHangupWidget()
{
    setLinkMicStatus(VideoInteractiveOnMic);
}

void WholeBodyScreenWidget::hideHangupWidget()
{
    setLinkMicStatus(VideoInteractiveNone);
}
void WholeBodyScreenWidget::showChoiceDialog(QStringList &options, QStringList &answers, ChoiceMode mode)
{
    Q_UNUSED(options)
    Q_UNUSED(answers)
    Q_UNUSED(mode)
}

void WholeBodyScreenWidget::showChoiceDialogPlus(QStringList &options, QStringList &answers)
{
    Q_UNUSED(options)
    Q_UNUSED(answers)
}

void WholeBodyScreenWidget::showJudgeDialog(QStringList &answers)
{
    Q_UNUSED(answers)
}

void WholeBodyScreenWidget::showStopAnswerDialog()
{
}
