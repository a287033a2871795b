// The whole-body window's side of the driver's forwarding operations.
#include "wholebodyscreenwidget.h"

#include "interactionlivemanager.h"
#include "interactionwidget.h"
#include "redenveloperainwidget.h"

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
    Q_UNUSED(enable)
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
    if (!m_interactionWidget)
        m_interactionWidget = new InteractionWidget(this);
    return m_interactionWidget;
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
