// The three-split window's side of the driver's forwarding operations that
// the window's own files do not hold yet.
#include "threesplitscreenwidget.h"

#include "interactionwidget.h"

InteractionWidget *ThreeSplitScreenWidget::getInteractionWidget()
{
    // Made by the constructor, which connects it to the user-information answers.
    return m_interactionWidget;
}
