#pragma once

#include "atrion_export.h"

// The kit's header of the same name: not this folder's.
#include <interactiveinviteddialog.h>

namespace atrion {

// The frame's link-mic invitation: the kit's (its form, keys, countdown, one
// answer per invitation, the hand-up record) answering in the frame's command
// profile, keeping the frame's link-mic state ("waitCommunication" and
// "communication") beside the class's, reading the invitation's media kind and
// id from the properties the controller wrote ("videoType", "interactionId"),
// and showing the hand-up's credit tip over the controller's three-split
// window. A "videoType" that is no number sends no hand-up and posts no record:
// the invitation ends as answered, with a warning. GUI thread only.
class ATRION_EXPORT InteractiveInvitedDialog : public ::InteractiveInvitedDialog
{
    Q_OBJECT
public:
    explicit InteractiveInvitedDialog(QWidget *parent = nullptr);
    ~InteractiveInvitedDialog() override;

protected:
    void linkStatusChanged(VideoInteractiveStatus status) override;
    std::optional<HandUpRequest> handUpRequest() const override;
    QWidget *creditTipParent() const override;
};

} // namespace atrion
