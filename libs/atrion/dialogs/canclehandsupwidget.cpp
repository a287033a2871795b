/*
 * Overrides just the withdrawal step of the base pop-up: the waiting flag drops before the cancel
 * command is handed over, whatever becomes of the sending.
 */
#include "atrion/canclehandsupwidget.h"

#include "appproperties.h"
#include "rtcmanager.h"
#include "signalcommand.h"
#include "studentprofile.h"

namespace atrion {

CancleHandsUpWidget::CancleHandsUpWidget(QWidget *parent) : ::CancleHandsUpWidget(parent) {}

CancleHandsUpWidget::~CancleHandsUpWidget() = default;

void CancleHandsUpWidget::withdrawHand()
{
    AppProperties::waitCommunication.set(false);
    RtcManager::getInstance()->cancleHandsUp(SignalCommand::cancelHandUp(StudentProfile::frame()));
}

} // namespace atrion
