#pragma once
// The commands a teacher sends to this student alone, as a signalling peer message
// or an IM one-to-one message: both callbacks name their operations alike. Only
// the invitation's and the hang-up's types differ by carrier.

#include "commandbody.h"
#include "signalvocabulary.h"

#include <string>

// Raises the operation of body's type after guarded() allowed it; false when the
// type is none of these (the caller decides what an other text does).
template <class Callback, class Guard>
bool dispatchPersonalCommand(Callback *callback, const CommandFields &b, const char *invitationType,
                             const char *hangUpType, const std::string &sender, Guard guarded)
{
    namespace V = SignalVocabulary;
    const std::string_view type = b.type;
    if (type == invitationType) {
        if (guarded())
            callback->onSingleLinkMicrophoneInvitation(sender.c_str(), b.videoType, b.interactionId.data(),
                                                       b.wholeBodySize.data());
    } else if (type == V::kMicrophoneSingleCancel) {
        if (guarded())
            callback->onSingleLinkTeacherCancel();
    } else if (type == V::kMicrophoneEndAll) {
        if (guarded())
            callback->onHangUpAll(b.tmId.data(), b.interactionId.data());
    } else if (type == V::kSettingVideoSwitch) {
        if (guarded())
            callback->onMuteInteractiveVideo(b.muteVideo);
    } else if (type == V::kMicrophoneAgree) {
        if (guarded())
            callback->onMultipleLinkTeacherAgreeOnself(b.videoType, b.interactionId.data());
    } else if (type == hangUpType) {
        if (guarded())
            callback->onMultipleLinkTeacherHangupOneself();
    } else {
        return false;
    }
    return true;
}
