// The three-split window's side of the driver's forwarding operations that
// the window's own files do not hold yet.
#include "threesplitscreenwidget.h"

#include "interactionwidget.h"

InteractionWidget *ThreeSplitScreenWidget::getInteractionWidget()
{
    if (!m_interactionWidget)
        m_interactionWidget = new InteractionWidget(this);
    return m_interactionWidget;
}
