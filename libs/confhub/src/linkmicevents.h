#pragma once
// The link-mic events both signalling handlers raise with the same fields, built
// once. The field sets that differ by vendor stay with their handler.

#include "eventoutlet.h"

namespace LinkMicEvents {

// "singleLinkMicrophoneInvitation": the sender is where the student's answer goes.
void singleInvitation(EventOutlet &outlet, const char *sender, int videoType, const char *interactionId,
                      const char *wholeBodySize);
// "multipleLinkMicrophoneInvitation", the same with the invitation's time-out.
void multipleInvitation(EventOutlet &outlet, const char *sender, int videoType, const char *interactionId,
                        const char *wholeBodySize, int timeout);
// "multipleLinkHangUp": the link of the student tmId ends.
void hangUp(EventOutlet &outlet, const char *tmId, const char *interactionId);
// "muteInteractiveVideo".
void muteVideo(EventOutlet &outlet, bool mute);
// "multipleLinkTeacherAgreeOther": the teacher took the student uid on.
void agreeOther(EventOutlet &outlet, int videoType, const char *uid, const char *unifiedId, const char *avatar,
                const char *name);

} // namespace LinkMicEvents
