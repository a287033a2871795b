/*
 * Ends the student's own link once a message box has confirmed it. The hang-up is first marked as
 * the student's own, then the command is sent, the link state reset, the student's video cell
 * removed and a toast shown. Which window loses the cell depends on the class's live mode at that
 * moment.
 */
#include "atrion/hangupwidget.h"

#include "appproperties.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrion/wholebodyscreenwidget.h"
#include "classmanager.h"
#include "classprogram.h"
#include "configuremanager.h"
#include "controller.h"
#include "interactionmanager.h"
#include "messageboxdiallog.h"
#include "rtcmanager.h"
#include "toast.h"
#include "videointeractionlayout.h"

namespace atrion {

namespace {

const int kToastKind = 20;

} // namespace

HangUpWidget::HangUpWidget(QWidget *parent) : ::HangUpWidget(parent) {}

HangUpWidget::~HangUpWidget() = default;

void HangUpWidget::hangUpPressed()
{
    MessageBoxDiallog box(nullptr, QStringLiteral("确定要挂断吗？"));
    box.setStage(ConfigureManager::Instance().getStage());
    // Any result but 1 leaves here, before the link, the properties or the cells have been
    // touched.
    if (box.exec() != 1)
        return;
    RtcManager *rtc = RtcManager::getInstance();
    InteractionManager *interaction = rtc->getInteractionManager();
    // Set before hangUp, so the mark already stands while the command is being carried out.
    interaction->setInitiativeHangup(true);
    rtc->hangUp(ClassProgram::frame().hangUpCommand());
    AppProperties::communication.set(false);
    // Off the microphone: leaving the room later has no link to end.
    interaction->setVideoInteractiveStatus(VideoInteractiveNone);
    // Set once more after the status change, so the mark is true from here on even if a call in
    // between cleared it.
    interaction->setInitiativeHangup(true);
    // The video cells are looked up by the student's "tmid", read from the application properties.
    removeOwnCell(AppProperties::tmid.get());
    hide();
    Toast::showToast(kToastKind, QStringLiteral("您已挂断连麦"), nullptr);
}

// Each window is fetched from the controller and may be null, in which case there is no cell to
// remove. Modes not listed do nothing.
void HangUpWidget::removeOwnCell(const QString &key)
{
    Controller *controller = Controller::getInstance();
    switch (ClassManager::getInstance()->getLiveMode()) {
    case LiveModeWholeBody:
        if (WholeBodyScreenWidget *window = controller->getWholeBodyScreenWidget())
            window->removeCell(key);
        break;
    case LiveModeThreeSplitStrip:
        if (ThreeSplitScreenWidget *window = controller->getThreeSplitScreenWidget()) {
            window->removeVideoWidget(key);
            // The class's own cell stands in the layout's panel.
            window->removeCell(key);
        }
        break;
    case LiveModeThreeSplitInteraction:
        if (ThreeSplitScreenWidget *window = controller->getThreeSplitScreenWidget()) {
            // The window can exist without its tile layout, so both are checked.
            if (VideoInteractionLayout *tiles = window->getVideoInteractionLayout())
                tiles->removeItem(key);
        }
        break;
    default:
        break;
    }
}

} // namespace atrion
