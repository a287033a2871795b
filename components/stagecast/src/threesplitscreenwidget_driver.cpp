// The three-split window's side of the driver's forwarding operations that
// the window's own files do not hold yet.
#include "threesplitscreenwidget.h"

#include "interactionmanager.h"
#include "interactionwidget.h"
#include "rtcmanager.h"

InteractionWidget *ThreeSplitScreenWidget::getInteractionWidget()
{
    if (!m_interactionWidget)
        m_interactionWidget = new InteractionWidget(this);
    return m_interactionWidget;
}

// ---- link-mic pop-ups and game cells: the status side only ----

namespace {

void setLinkMicStatus(VideoInteractiveStatus status, bool clearHandUp)
{
    InteractionManager *interaction = RtcManager::getInstance()->getInteractionManager();
    interaction->setVideoInteractiveStatus(status);
    if (clearHandUp)
        interaction->setInitiativeHandUp(false);
}

} // namespace

void ThreeSplitScreenWidget::showCancleHandsUpWidget()
{
    setLinkMicStatus(VideoInteractiveHandUp, false);
}

void ThreeSplitScreenWidget::hideCancleHandsUpWidget()
{
    setLinkMicStatus(VideoInteractiveNone, true);
}

void ThreeSplitScreenWidget::showHangupWidget()
{
    setLinkMicStatus(VideoInteractiveOnMic, false);
}

void ThreeSplitScreenWidget::hideHangupWidget()
{
    setLinkMicStatus(VideoInteractiveNone, true);
}

void ThreeSplitScreenWidget::removeInteractiveGameVideoWidget(const QString &uid)
{
    for (auto it = m_gameVideoWindows.begin(); it != m_gameVideoWindows.end();) {
        if (it.value() == uid)
            it = m_gameVideoWindows.erase(it);
        else
            ++it;
    }
}

QWidget *ThreeSplitScreenWidget::getCurrentInteractiveGameVideoWidget(const QString &uid) const
{
    Q_UNUSED(uid)
    return nullptr;
}
