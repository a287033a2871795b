/*
 * Declares the calls through which login, channel, message and link-mic events reach the owner.
 * The slots are all pure virtual, so a class must define the whole set before it can be created.
 * Outcomes come either as a success and failure pair or as one slot with a code, while teacher
 * commands arrive already split into fields. No virtual destructor is declared, so an
 * implementation has to be destroyed through its own type.
 */
#pragma once
// What the signalling side reports to its owner, on the signalling SDK's thread.
// Texts are valid only during the call; an absent command field arrives as an
// empty text, an absent number as 0. The slot order is part of the interface.

class rtmSdkCallback
{
public:
    virtual void onLoginSuccess() = 0;
    virtual void onLoginFailure(int errorCode) = 0;
    virtual void onLogout(int errorCode) = 0;
    virtual void onRtmConnectionStateChanged(int state, int reason) = 0;
    virtual void onJoinSuccess() = 0;
    virtual void onJoinFailure(int errorCode) = 0;
    virtual void onLeave(int errorCode) = 0;
    virtual void onMemberJoined() = 0;
    virtual void onMemberLeft() = 0;
    virtual void onMemberCountUpdated(int count) = 0;
    // The id is what ties a result to its message when several sends are open; peer messages
    // report through a slot of their own.
    virtual void onSendMessageResult(long long messageId, int state) = 0;
    virtual void onMessageReceived(const char *userId, const char *text) = 0;
    virtual void onSendPeerMessageResult(long long messageId, int state) = 0;
    virtual void onPeerMessageReceived(const char *peerId, const char *text) = 0;
    virtual void onGetMembers() = 0;
    // The hand-up outcomes carry neither id nor error code, so the owner has to remember which
    // request it is waiting for.
    virtual void onMultipleLinkHandsUpSucceed() = 0;
    virtual void onMultipleLinkHandsUpFailure() = 0;
    virtual void onMultipleLinkCancleHandsUpSucceed() = 0;
    virtual void onMultipleLinkCancleHandsUpFailure() = 0;
    virtual void onSingleConnectOneselfSucceed(bool single) = 0;
    virtual void onSingleConnectOneselfFailed(bool single) = 0;
    virtual void onHangUpSuccess() = 0;
    virtual void onHangUpFailed() = 0;
    virtual void onRejectInteractionSuccess() = 0;
    virtual void onRejectInteractionFailed() = 0;
    virtual void onSingleLinkMicrophoneInvitation(const char *peerId, int videoType, const char *interactionId,
                                                  const char *wholeBodySize) = 0;
    virtual void onSingleLinkTeacherCancel() = 0;
    virtual void onMultipleLinkHangUp(const char *tmId, const char *interactionId) = 0;
    virtual void onHangUpAll(const char *userId, const char *interactionId) = 0;
    virtual void onMuteInteractiveVideo(bool mute) = 0;
    // A timeout of 0 can also mean that the command had no such field, so don't read it as
    // "expires at once".
    virtual void onMultipleLinkMicrophoneInvitation(const char *userId, int videoType, const char *interactionId,
                                                    const char *wholeBodySize, int timeout) = 0;
    virtual void onMultipleLinkTeacherAgreeOnself(int videoType, const char *interactionId) = 0;
    // Four texts of the same type stand side by side here, so swapped arguments still compile;
    // keep the order when implementing or calling.
    virtual void onMultipleLinkTeacherAgreeOther(int videoType, const char *tmId, const char *unifiedId,
                                                 const char *avatar, const char *name) = 0;
    virtual void onMultipleLinkTeacherHangupOneself() = 0;
    virtual void onSingleTeacherConnectOther(int videoType, const char *userId, const char *unifiedId,
                                             const char *avatar, const char *name) = 0;
    // The whole message text.
    virtual void onBeginClass(const char *text) = 0;
};
