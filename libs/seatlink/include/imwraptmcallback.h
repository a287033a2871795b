#pragma once
// What the IM wrapper reports to its owner, on the IM SDK's thread. Texts are valid
// only during the call; an absent command field arrives as an empty text, an absent
// number as 0. The slot order is part of the interface.

#include <cstdint>
#include <string>

class imWrapTMCallback
{
public:
    virtual void onLoginSuccess() = 0;
    virtual void onLoginFailure(int code) = 0;
    virtual void onLogoutSuccess() = 0;
    virtual void onLogoutFailure(int code) = 0;
    // Also when the student is a member already.
    virtual void onGroupJoinSuccess() = 0;
    virtual void onGroupJoinFailure(int code) = 0;
    virtual void onGroupQuitSuccess() = 0;
    virtual void onGroupQuitFailure(int code) = 0;
    // The whole custom text.
    virtual void onMessageReceived(const char *text) = 0;
    virtual void onReserved(uint32_t, uint32_t, uint32_t, uint32_t) = 0;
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
    virtual void onSingleLinkMicrophoneInvitation(const char *sender, int videoType, const char *interactionId,
                                                  const char *wholeBodySize) = 0;
    virtual void onSingleLinkTeacherCancel() = 0;
    virtual void onMultipleLinkHangUp(const char *tmId, const char *interactionId) = 0;
    virtual void onHangUpAll(const char *tmId, const char *interactionId) = 0;
    virtual void onMuteInteractiveVideo(bool mute) = 0;
    virtual void onMultipleLinkMicrophoneInvitation(const char *sender, int videoType, const char *interactionId,
                                                    const char *wholeBodySize, int timeout) = 0;
    virtual void onMultipleLinkTeacherAgreeOnself(int videoType, const char *interactionId) = 0;
    virtual void onMultipleLinkTeacherAgreeOther(int videoType, const char *trtcId, const char *unifiedId,
                                                 const char *avatar, const char *name) = 0;
    virtual void onMultipleLinkTeacherHangupOneself() = 0;
    virtual void onSingleTeacherConnectOther(int videoType, const char *tmId, const char *unifiedId,
                                             const char *avatar, const char *name) = 0;
    // The whole custom text of each.
    virtual void onBeginHomeWork(const char *text) = 0;
    virtual void onEndHomeWork(const char *text) = 0;
    virtual void onSwitchChannel(const char *text) = 0;

    // The signed-in student's IM user id, set by the owner before it hands the
    // handler over; group commands naming this id are the student's own.
    std::string ownUserId;
};
