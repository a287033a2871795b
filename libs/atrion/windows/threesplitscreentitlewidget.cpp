#include "atrion/threesplitscreentitlewidget.h"

#include "appproperties.h"
#include "atrion/threesplitscreenwidget.h"
#include "controller.h"

namespace atrion {

ThreeSplitScreenTitleWidget::ThreeSplitScreenTitleWidget(QWidget *parent) : ::ThreeSplitScreenTitleWidget(parent)
{
    // Building a window of the frame starts the student without a link-mic.
    AppProperties::handsUp.set(false);
    AppProperties::communication.set(false);
}

ThreeSplitScreenTitleWidget::~ThreeSplitScreenTitleWidget() = default;

QWidget *ThreeSplitScreenTitleWidget::themeDialogParent() const
{
    // Null before the controller made its three-split window: the dialog stands alone.
    return Controller::getInstance()->getThreeSplitScreenWidget();
}

} // namespace atrion
