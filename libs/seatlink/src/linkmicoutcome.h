#pragma once
// The outcome of one of the student's tracked link-mic commands, raised on the
// owner's callback: the signalling and the IM callbacks name these operations alike.

#include "signalvocabulary.h"

enum class SendOutcome { Delivered, Failed };

template <class Callback>
void raiseLinkMicOutcome(Callback *callback, int messageId, SendOutcome outcome)
{
    if (!callback)
        return;
    const bool failed = outcome == SendOutcome::Failed;
    switch (messageId) {
    case SignalVocabulary::HandUpMessageId:
        failed ? callback->onMultipleLinkHandsUpFailure() : callback->onMultipleLinkHandsUpSucceed();
        break;
    case SignalVocabulary::CancelHandUpMessageId:
        failed ? callback->onMultipleLinkCancleHandsUpFailure() : callback->onMultipleLinkCancleHandsUpSucceed();
        break;
    case SignalVocabulary::AcceptInvitationMessageId:
        failed ? callback->onSingleConnectOneselfFailed(true) : callback->onSingleConnectOneselfSucceed(true);
        break;
    case SignalVocabulary::HangUpMessageId:
        failed ? callback->onHangUpFailed() : callback->onHangUpSuccess();
        break;
    case SignalVocabulary::RefuseInvitationMessageId:
        failed ? callback->onRejectInteractionFailed() : callback->onRejectInteractionSuccess();
        break;
    default:
        break;
    }
}
