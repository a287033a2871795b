/*
 * Translates signalling callbacks into named event maps, which m_outlet sends on the manager's
 * Agora signal. Most link-mic callbacks only name their event or add their arguments, and
 * LinkMicEvents builds some of the maps. A successful login is the one callback that acts on the
 * engine object, by joining its channel, so setUserID has to supply that object before the login
 * completes. Callbacks with empty bodies end here without an event.
 */
#include "rtmhander.h"

#include "confhublogging.h"
#include "cseatlink.h"
#include "eventtext.h"
#include "linkmicevents.h"

namespace {

// The connection was aborted because the account logged in elsewhere.
constexpr int kRtmStateAborted = 5;
constexpr int kRtmReasonRemoteLogin = 8;

} // namespace

// The outlet is tied to the Agora signal for the handler's whole life; the manager is supplied
// later through setRtcManager.
RtmHander::RtmHander() : m_outlet(RtcManager::EventSignal::Agora) {}

// Only the engine object is read by the callbacks, on the signalling thread, which is why it alone
// is atomic. Null is allowed and turns off the join after a login.
void RtmHander::setUserID(CSeatlink *studentLive, int userId, int hostUserId, int windowUserId, int videoUserId)
{
    m_studentLive.store(studentLive);
    m_userId = userId;
    m_hostUserId = hostUserId;
    m_windowUserId = windowUserId;
    m_videoUserId = videoUserId;
}

// Loads the pointer once, so the check, the channel lookup and the join all use the same object
// even if setUserID replaces it meanwhile.
void RtmHander::onLoginSuccess()
{
    qCDebug(lcConfhub) << "rtm 登录成功";
    // Every login success joins the channel given at login; the answer is not needed.
    if (CSeatlink *studentLive = m_studentLive.load())
        studentLive->rtmJoinChannel(studentLive->getRtmChannel().c_str());
}

// A failed login is only logged: no event is sent and no new attempt is made here.
void RtmHander::onLoginFailure(int errorCode)
{
    qCDebug(lcConfhub) << "rtm 登录失败,错误码:" << errorCode;
}

void RtmHander::onLogout(int) {}

void RtmHander::onRtmConnectionStateChanged(int state, int reason)
{
    // Both values have to match. State 5 with reason 8 sends "kickOut"; state 5 with any other
    // reason sends nothing.
    if (state == kRtmStateAborted && reason == kRtmReasonRemoteLogin) {
        qCDebug(lcConfhub) << "用户已经被踢出";
        m_outlet.send(QStringLiteral("kickOut"));
    }
}

void RtmHander::onJoinSuccess() {}

void RtmHander::onJoinFailure(int) {}

void RtmHander::onLeave(int) {}

void RtmHander::onMemberJoined() {}

void RtmHander::onMemberLeft() {}

void RtmHander::onMemberCountUpdated(int) {}

void RtmHander::onSendMessageResult(long long, int) {}

void RtmHander::onMessageReceived(const char *userId, const char *text)
{
    qCDebug(lcConfhub) << "rtm 收到远端用户 " << eventText(userId) << "发来的消息:" << eventText(text);
    // The map gets the message as raw bytes, with an empty array for a null text. The lambda holds
    // only the pointer, so it has to run before this callback returns.
    m_outlet.send(QStringLiteral("rtmMessage"), [text](QVariantMap &vm) {
        vm.insert(EventOutlet::jsonBytesKey(), text ? QByteArray(text) : QByteArray());
    });
}

void RtmHander::onSendPeerMessageResult(long long, int) {}

// Texts sent directly to this user are dropped, neither logged nor passed on.
void RtmHander::onPeerMessageReceived(const char *, const char *) {}

void RtmHander::onGetMembers() {}

void RtmHander::onMultipleLinkHandsUpSucceed()
{
    m_outlet.send(QStringLiteral("multipleLinkHandsUpSucceed"));
}

void RtmHander::onMultipleLinkHandsUpFailure()
{
    m_outlet.send(QStringLiteral("multipleLinkHandsUpFailure"));
}

void RtmHander::onMultipleLinkCancleHandsUpSucceed()
{
    m_outlet.send(QStringLiteral("multipleLinkCancleHandsUpSucceed"));
}

void RtmHander::onMultipleLinkCancleHandsUpFailure()
{
    m_outlet.send(QStringLiteral("multipleLinkCancleHandsUpFailure"));
}

// The flag is ignored, so the same event goes out for true and false.
void RtmHander::onSingleConnectOneselfSucceed(bool)
{
    m_outlet.send(QStringLiteral("singleLinkConnectOneselfSucceed"));
}

// This event name has no "Link" in it, unlike "singleLinkConnectOneselfSucceed" above. A receiver
// has to match each string exactly as written.
void RtmHander::onSingleConnectOneselfFailed(bool)
{
    m_outlet.send(QStringLiteral("singleConnectOneselfFailed"));
}

// Hang-up and refusal results have no event on this vendor.
void RtmHander::onHangUpSuccess() {}

void RtmHander::onHangUpFailed() {}

void RtmHander::onRejectInteractionSuccess() {}

void RtmHander::onRejectInteractionFailed() {}

void RtmHander::onSingleLinkMicrophoneInvitation(const char *peerId, int videoType, const char *interactionId,
                                                 const char *wholeBodySize)
{
    LinkMicEvents::singleInvitation(m_outlet, peerId, videoType, interactionId, wholeBodySize);
}

void RtmHander::onSingleLinkTeacherCancel()
{
    m_outlet.send(QStringLiteral("singleLinkTeacherCancle"));
}

void RtmHander::onMultipleLinkHangUp(const char *tmId, const char *interactionId)
{
    LinkMicEvents::hangUp(m_outlet, tmId, interactionId);
}

void RtmHander::onHangUpAll(const char *userId, const char *interactionId)
{
    // Captures the arguments by reference, so the map must be filled inside this call and not
    // later.
    m_outlet.send(QStringLiteral("hangUpAll"), [&](QVariantMap &vm) {
        vm.insert(QStringLiteral("uid"), eventText(userId));
        vm.insert(QStringLiteral("interactionId"), eventText(interactionId));
    });
}

void RtmHander::onMuteInteractiveVideo(bool mute)
{
    LinkMicEvents::muteVideo(m_outlet, mute);
}

void RtmHander::onMultipleLinkMicrophoneInvitation(const char *userId, int videoType, const char *interactionId,
                                                   const char *wholeBodySize, int timeout)
{
    LinkMicEvents::multipleInvitation(m_outlet, userId, videoType, interactionId, wholeBodySize, timeout);
}

// The video type is not passed on; a receiver gets only the interaction id.
void RtmHander::onMultipleLinkTeacherAgreeOnself(int, const char *interactionId)
{
    m_outlet.send(QStringLiteral("multipleLinkTeacherAgreeOnself"), [&](QVariantMap &vm) {
        vm.insert(QStringLiteral("interactionId"), eventText(interactionId));
    });
}

void RtmHander::onMultipleLinkTeacherAgreeOther(int videoType, const char *tmId, const char *unifiedId,
                                                const char *avatar, const char *name)
{
    LinkMicEvents::agreeOther(m_outlet, videoType, tmId, unifiedId, avatar, name);
}

void RtmHander::onMultipleLinkTeacherHangupOneself()
{
    m_outlet.send(QStringLiteral("multipleLinkTeacherHangupOneself"));
}

// The teacher connected another student. That student's id goes under "uid" and the name under
// "studentName", the keys a receiver has to read.
void RtmHander::onSingleTeacherConnectOther(int videoType, const char *userId, const char *unifiedId,
                                            const char *avatar, const char *name)
{
    m_outlet.send(QStringLiteral("singleTeacherConnectOther"), [&](QVariantMap &vm) {
        vm.insert(QStringLiteral("videoType"), videoType);
        vm.insert(QStringLiteral("uid"), eventText(userId));
        vm.insert(QStringLiteral("unifiedId"), eventText(unifiedId));
        vm.insert(QStringLiteral("studentName"), eventText(name));
        vm.insert(QStringLiteral("avatar"), eventText(avatar));
    });
}

void RtmHander::onBeginClass(const char *text)
{
    qCDebug(lcConfhub) << "rtm 开始上课:" << eventText(text);
    // This one carries the command text as a string.
    m_outlet.send(QStringLiteral("beginClass"),
                  [text](QVariantMap &vm) { vm.insert(EventOutlet::jsonBytesKey(), eventText(text)); });
}
