#include "atrion/interactiveinviteddialog.h"

#include "appproperties.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrionlogging.h"
#include "classprogram.h"
#include "controller.h"

namespace atrion {

InteractiveInvitedDialog::InteractiveInvitedDialog(QWidget *parent) : ::InteractiveInvitedDialog(parent)
{
    setProgram(ClassProgram::frame());
}

InteractiveInvitedDialog::~InteractiveInvitedDialog() = default;

void InteractiveInvitedDialog::linkStatusChanged(VideoInteractiveStatus status)
{
    ::InteractiveInvitedDialog::linkStatusChanged(status);
    switch (status) {
    case VideoInteractiveOnMic: // a single invitation accepted
        AppProperties::waitCommunication.set(false);
        AppProperties::communication.set(true);
        break;
    case VideoInteractiveNone: // a raised hand withdrawn
        AppProperties::waitCommunication.set(false);
        break;
    case VideoInteractiveHandUp: // the hand raised, the teacher to choose
        AppProperties::waitCommunication.set(true);
        break;
    default:
        break;
    }
}

std::optional<InteractiveInvitedDialog::HandUpRequest> InteractiveInvitedDialog::handUpRequest() const
{
    // The command carries the kind as a bare number: any other text would
    // break it, so nothing goes out.
    bool number = false;
    const int media = AppProperties::videoType.get().toInt(&number);
    if (!number) {
        qCWarning(lcAtrion) << "举手未发送: the invitation's videoType is no number";
        return std::nullopt;
    }
    HandUpRequest request;
    request.media = static_cast<MediaType>(media);
    request.interactionId = AppProperties::interactionId.get();
    return request;
}

QWidget *InteractiveInvitedDialog::creditTipParent() const
{
    return Controller::getInstance()->getThreeSplitScreenWidget();
}

} // namespace atrion
