// The three-split window's side of the driver's forwarding operations.
#include "threesplitscreenwidget.h"

#include "interactionwidget.h"
#include "videointeractionlayout.h"

void ThreeSplitScreenWidget::loadChatUrl(const QString &url)
{
    m_chatUrl = url;
}

void ThreeSplitScreenWidget::reloadChatWebView()
{
}

void ThreeSplitScreenWidget::setLessonName(const QString &name)
{
    setWindowTitle(name);
}

void ThreeSplitScreenWidget::changePptVideoBackground(RoomStatus status)
{
    Q_UNUSED(status)
}

void ThreeSplitScreenWidget::hideWidgets()
{
}

void ThreeSplitScreenWidget::banned()
{
}

void ThreeSplitScreenWidget::removeBanned()
{
}

void ThreeSplitScreenWidget::setCameraWidgetUpdateEnable(bool enable)
{
    Q_UNUSED(enable)
}

void ThreeSplitScreenWidget::setPptWidgetUpdateEnable(bool enable)
{
    Q_UNUSED(enable)
}

void ThreeSplitScreenWidget::showRedEnvelopeWidget(int seconds)
{
    Q_UNUSED(seconds)
}

void ThreeSplitScreenWidget::showPraiseWidget()
{
}

InteractionWidget *ThreeSplitScreenWidget::getInteractionWidget()
{
    if (!m_interactionWidget)
        m_interactionWidget = new InteractionWidget(this);
    return m_interactionWidget;
}

VideoInteractionLayout *ThreeSplitScreenWidget::getVideoInteractionLayout()
{
    if (!m_videoInteractionLayout)
        m_videoInteractionLayout = new VideoInteractionLayout(this);
    return m_videoInteractionLayout;
}
