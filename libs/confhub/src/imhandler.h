#pragma once
// The IM signalling events as event maps on dispatchEventTencent: joins the class
// group once the login succeeds, remembers who invited the student (where the
// answer goes) and reports the results of the student's link-mic commands and every
// teacher command the reader decoded. Called on the IM SDK's thread; one per IM
// student id for the process, reused by every class (the IM wrapper keeps it).

#include "eventoutlet.h"
#include "imwraptmcallback.h"

class RtcManager;

class IMHandler : public imWrapTMCallback
{
public:
    IMHandler();

    void setRtcManager(RtcManager *manager) { m_outlet.setRtcManager(manager); }
    RtcManager *getRtcManager() const { return m_outlet.rtcManager(); }

    void onLoginSuccess() override;
    void onLoginFailure(int code) override;
    void onLogoutSuccess() override;
    void onLogoutFailure(int code) override;
    void onGroupJoinSuccess() override;
    void onGroupJoinFailure(int code) override;
    void onGroupQuitSuccess() override;
    void onGroupQuitFailure(int code) override;
    void onMessageReceived(const char *text) override;
    void onReserved(uint32_t, uint32_t, uint32_t, uint32_t) override;
    void onMultipleLinkHandsUpSucceed() override;
    void onMultipleLinkHandsUpFailure() override;
    void onMultipleLinkCancleHandsUpSucceed() override;
    void onMultipleLinkCancleHandsUpFailure() override;
    void onSingleConnectOneselfSucceed(bool single) override;
    void onSingleConnectOneselfFailed(bool single) override;
    void onHangUpSuccess() override;
    void onHangUpFailed() override;
    void onRejectInteractionSuccess() override;
    void onRejectInteractionFailed() override;
    void onSingleLinkMicrophoneInvitation(const char *sender, int videoType, const char *interactionId,
                                          const char *wholeBodySize) override;
    void onSingleLinkTeacherCancel() override;
    void onMultipleLinkHangUp(const char *tmId, const char *interactionId) override;
    void onHangUpAll(const char *tmId, const char *interactionId) override;
    void onMuteInteractiveVideo(bool mute) override;
    void onMultipleLinkMicrophoneInvitation(const char *sender, int videoType, const char *interactionId,
                                            const char *wholeBodySize, int timeout) override;
    void onMultipleLinkTeacherAgreeOnself(int videoType, const char *interactionId) override;
    void onMultipleLinkTeacherAgreeOther(int videoType, const char *trtcId, const char *unifiedId,
                                         const char *avatar, const char *name) override;
    void onMultipleLinkTeacherHangupOneself() override;
    void onSingleTeacherConnectOther(int videoType, const char *tmId, const char *unifiedId, const char *avatar,
                                     const char *name) override;
    void onBeginHomeWork(const char *text) override;
    void onEndHomeWork(const char *text) override;
    void onSwitchChannel(const char *text) override;

private:
    // The sender of an invitation is the teacher the student's answer goes to.
    static void rememberTeacher(const char *sender);

    EventOutlet m_outlet;
};
