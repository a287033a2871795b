#pragma once
// The Agora signalling events as event maps on dispatchEventAgora: login and
// connection changes, channel texts the reader does not know, the results of the
// student's link-mic commands and every teacher command the reader decoded. Joins
// the class channel on each login success. Called on the signalling thread; made
// with the manager's first engine object, freed with the manager once that is gone.
// Final: the manager deletes it as this type, and the engine's interface has no
// virtual destructor.

#include "eventoutlet.h"
#include "rtmsdkcallback.h"

#include <atomic>

class CSeatlink;
class RtcManager;

class RtmHander final : public rtmSdkCallback
{
public:
    RtmHander();

    void setRtcManager(RtcManager *manager) { m_outlet.setRtcManager(manager); }
    RtcManager *getRtcManager() const { return m_outlet.rtcManager(); }

    // The engine object joins the channel after a login; the ids are kept only.
    void setUserID(CSeatlink *studentLive, int userId, int hostUserId, int windowUserId, int videoUserId);

    void onLoginSuccess() override;
    void onLoginFailure(int errorCode) override;
    void onLogout(int errorCode) override;
    void onRtmConnectionStateChanged(int state, int reason) override;
    void onJoinSuccess() override;
    void onJoinFailure(int errorCode) override;
    void onLeave(int errorCode) override;
    void onMemberJoined() override;
    void onMemberLeft() override;
    void onMemberCountUpdated(int count) override;
    void onSendMessageResult(long long messageId, int state) override;
    void onMessageReceived(const char *userId, const char *text) override;
    void onSendPeerMessageResult(long long messageId, int state) override;
    void onPeerMessageReceived(const char *peerId, const char *text) override;
    void onGetMembers() override;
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
    void onSingleLinkMicrophoneInvitation(const char *peerId, int videoType, const char *interactionId,
                                          const char *wholeBodySize) override;
    void onSingleLinkTeacherCancel() override;
    void onMultipleLinkHangUp(const char *tmId, const char *interactionId) override;
    void onHangUpAll(const char *userId, const char *interactionId) override;
    void onMuteInteractiveVideo(bool mute) override;
    void onMultipleLinkMicrophoneInvitation(const char *userId, int videoType, const char *interactionId,
                                            const char *wholeBodySize, int timeout) override;
    void onMultipleLinkTeacherAgreeOnself(int videoType, const char *interactionId) override;
    void onMultipleLinkTeacherAgreeOther(int videoType, const char *tmId, const char *unifiedId, const char *avatar,
                                         const char *name) override;
    void onMultipleLinkTeacherHangupOneself() override;
    void onSingleTeacherConnectOther(int videoType, const char *userId, const char *unifiedId, const char *avatar,
                                     const char *name) override;
    void onBeginClass(const char *text) override;

private:
    EventOutlet m_outlet;
    std::atomic<CSeatlink *> m_studentLive{nullptr};
    int m_userId = 0;
    int m_hostUserId = 0;
    int m_windowUserId = 0;
    int m_videoUserId = 0;
};
