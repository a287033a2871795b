/*
 * Turns signalling events into log lines and calls on the owner's callback. A peer send is traced
 * through a table from message id to command id: filing adds an entry, and a send result or a
 * refusal takes it out again. Received texts are parsed by a CommandReader and matched on their
 * type, with separate paths for channel and peer messages because a type may count on one carrier
 * and be ignored on the other. On the channel, commands must pass the sender check before they
 * reach the callback, while announcements and plain messages go straight through.
 */
#include "crtmcallback.h"

#include "commandbody.h"
#include "linkmicoutcome.h"
#include "personaldispatch.h"
#include "rtmlogtexts.h"
#include "rtmsdkcallback.h"
#include "signalvocabulary.h"
#include "textbuffer.h"

#include <glog/logging.h>

namespace V = SignalVocabulary;

namespace {

// A null message and a null text both become an empty string, since building a std::string from a
// null pointer is undefined.
std::string textOf(const agora::rtm::IMessage *message)
{
    const char *text = message ? message->getText() : nullptr;
    return text ? text : "";
}

void logIfKnown(const char *text)
{
    if (text)
        LOG(INFO) << text;
}

} // namespace

// With channel "room1" and user 42 the own id is "room1_42_0", the form in which the channel
// dispatch compares it with a command's unifiedId.
CRTMCallBack::CRTMCallBack(rtmSdkCallback *callback, const char *rtcChannel, int rtcUserId)
    : m_callback(callback)
    , m_ownId(std::string(orEmpty(rtcChannel)) + "_" + std::to_string(rtcUserId) + "_0")
{
}

// The callback is not owned, and queued refusals hold their own copy of the pointer, so it has to
// outlive them too.
CRTMCallBack::~CRTMCallBack() = default;

void CRTMCallBack::file(long long messageId, int commandId)
{
    std::lock_guard<std::mutex> lock(m_pendingLock);
    // An id filed twice keeps the later command. The entry must be in place before the send result
    // arrives, or the result finds no command to report.
    m_pending[messageId] = commandId;
}

// Lookup and removal share one lock, so two callers with the same id cannot both get the command:
// after file(7, 3) the first call returns 3 and the next V::NoMessageId.
int CRTMCallBack::takePending(long long messageId)
{
    std::lock_guard<std::mutex> lock(m_pendingLock);
    const auto it = m_pending.find(messageId);
    if (it == m_pending.end())
        return V::NoMessageId;
    const int commandId = it->second;
    m_pending.erase(it);
    return commandId;
}

void CRTMCallBack::sendRefused(long long messageId, int commandId)
{
    // Removed before the early return, so a refused id never lingers in the table. The result is
    // not needed: the caller names the command, which also works when the id was never filed.
    takePending(messageId);
    if (!m_callback || commandId == V::NoMessageId)
        return;
    // Copied to a local so that the posted call captures the pointer itself and not this.
    rtmSdkCallback *callback = m_callback;
    m_refusals.post([callback, commandId] { raiseLinkMicOutcome(callback, commandId, SendOutcome::Failed); });
}

// The answer is a snapshot: a result on the SDK's thread may remove the entry as soon as the lock
// is released.
bool CRTMCallBack::isPending(long long messageId) const
{
    std::lock_guard<std::mutex> lock(m_pendingLock);
    return m_pending.count(messageId) != 0;
}

int CRTMCallBack::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_pendingLock);
    return int(m_pending.size());
}

// A refusal writes a warning, so ask only once the command is known to matter; asking earlier
// would log refusals for commands that are ignored anyway.
bool CRTMCallBack::senderAllowed(const char *type, SignalCarrier carrier, const std::string &sender) const
{
    if (m_guard.allows(type, carrier, sender))
        return true;
    LOG(WARNING) << " RTM 已拒绝来自 " << printableForLog(sender) << " 的指令：" << type;
    return false;
}

// ---- service events ----

void CRTMCallBack::onLoginSuccess()
{
    LOG(INFO) << " RTM 登录结果：登录成功";
    if (m_callback)
        m_callback->onLoginSuccess();
}

void CRTMCallBack::onLoginFailure(int errorCode)
{
    // Only the log line depends on a known text; the code itself is passed on either way.
    logIfKnown(rtmLoginResultText(errorCode));
    if (m_callback)
        m_callback->onLoginFailure(errorCode);
}

void CRTMCallBack::onLogout(int errorCode)
{
    logIfKnown(rtmLogoutResultText(errorCode));
    if (m_callback)
        m_callback->onLogout(errorCode);
}

void CRTMCallBack::onConnectionStateChanged(int state, int reason)
{
    logIfKnown(rtmConnectionStateText(state));
    logIfKnown(rtmConnectionReasonText(reason));
    if (m_callback)
        m_callback->onRtmConnectionStateChanged(state, reason);
}

void CRTMCallBack::onSendMessageResult(long long messageId, agora::rtm::PeerMessageState state)
{
    if (const char *text = rtmPeerSendResultText(state))
        LOG(INFO) << " RTM Peer MSGID " << messageId << text;
    // Taken under the lock, raised without it: the owner may send again from here.
    const int commandId = takePending(messageId);
    // State 0 alone counts as delivered. Neither a null m_callback nor V::NoMessageId is filtered
    // out here, so raiseLinkMicOutcome has to cope with both.
    raiseLinkMicOutcome(m_callback, commandId, state == 0 ? SendOutcome::Delivered : SendOutcome::Failed);
}

void CRTMCallBack::onMessageReceivedFromPeer(const char *peerId, const agora::rtm::IMessage *message)
{
    // Read where it lies: the message outlives the dispatch.
    const char *text = message ? message->getText() : nullptr;
    dispatchPeerMessage(orEmpty(peerId), text ? text : "");
}

// ---- channel events ----

void CRTMCallBack::onJoinSuccess()
{
    LOG(INFO) << " RTM 加入频道成功";
    if (m_callback)
        m_callback->onJoinSuccess();
}

void CRTMCallBack::onJoinFailure(int errorCode)
{
    logIfKnown(rtmJoinResultText(errorCode));
    if (m_callback)
        m_callback->onJoinFailure(errorCode);
}

void CRTMCallBack::onLeave(int errorCode)
{
    logIfKnown(rtmLeaveResultText(errorCode));
    if (m_callback)
        m_callback->onLeave(errorCode);
}

void CRTMCallBack::onMessageReceived(const char *userId, const agora::rtm::IMessage *message)
{
    const std::string sender = orEmpty(userId);
    const std::string text = textOf(message);
    LOG(INFO) << "RTM 收到源自 " << sender << " 的消息：" << text;
    dispatchChannelMessage(sender, text);
}

void CRTMCallBack::onSendMessageResult(long long messageId, agora::rtm::ChannelMessageState state)
{
    // Channel messages carry no tracked command: the result is only logged.
    if (const char *text = rtmChannelSendResultText(state))
        LOG(INFO) << " RTM MSGID " << messageId << text;
}

void CRTMCallBack::onMemberJoined(agora::rtm::IChannelMember *member)
{
    // A null member affects only the logged user id; the join is still passed on.
    LOG(INFO) << " 远端 RTM 用户 " << orEmpty(member ? member->getUserId() : nullptr) << " 加入频道";
    if (m_callback)
        m_callback->onMemberJoined();
}

void CRTMCallBack::onMemberLeft(agora::rtm::IChannelMember *member)
{
    LOG(INFO) << " 远端 RTM 用户 " << orEmpty(member ? member->getUserId() : nullptr) << " 离开频道";
    if (m_callback)
        m_callback->onMemberLeft();
}

void CRTMCallBack::onGetMembers(agora::rtm::IChannelMember **members, int count, int errorCode)
{
    (void)members;
    (void)count;
    (void)errorCode;
    if (m_callback)
        m_callback->onGetMembers();
}

void CRTMCallBack::onMemberCountUpdated(int count)
{
    LOG(INFO) << " 当前 RTM 频道内用户数： " << count;
    if (m_callback)
        m_callback->onMemberCountUpdated(count);
}

// ---- dispatch ----

void CRTMCallBack::dispatchChannelMessage(const std::string &userId, const std::string &text)
{
    if (!m_callback)
        return;
    // Must live until the end of the dispatch, because the type and the other text fields are
    // views into it.
    CommandReader reader;
    // The result is not needed: a text that is no JSON leaves the type at its default and ends in
    // the last branch as a plain message.
    reader.read(text);
    const CommandFields &b = reader.fields();
    const std::string_view type = b.type;
    // Evaluated only inside the branches that act. A refused command ends in its branch and does
    // not fall through to onMessageReceived.
    const auto guarded = [&] { return senderAllowed(type.data(), SignalCarrier::RtmChannel, userId); };

    if (type == V::kMicrophoneStart) {
        if (guarded())
            m_callback->onMultipleLinkMicrophoneInvitation(userId.c_str(), b.videoType, b.interactionId.data(),
                                                           b.wholeBodySize.data(), b.timeout);
    } else if (type == V::kMicrophoneEndAll) {
        // The own id is tested first, so a command naming this student is dropped without a check
        // or a warning: for "room1_42_0" that value is ignored, while "room1_43_0" goes on to the
        // check.
        if (b.unifiedId != m_ownId && guarded())
            m_callback->onHangUpAll(b.unifiedId.data(), b.interactionId.data());
    } else if (type == V::kMicrophoneAppAgree) {
        // Another student's announcement: it commands nobody.
        m_callback->onSingleTeacherConnectOther(b.videoType, userId.c_str(), b.unifiedId.data(), b.avatar.data(),
                                                b.name.data());
    } else if (type == V::kMicrophoneAgree) {
        // An agreement that names this student is not reported as another student's.
        if (b.unifiedId != m_ownId && guarded())
            m_callback->onMultipleLinkTeacherAgreeOther(b.videoType, b.tmId.data(), b.unifiedId.data(),
                                                        b.avatar.data(), b.name.data());
    } else if (type == V::kMicrophoneSingleAgree) {
        // Meant for one student as a peer message; on the channel it is ignored.
    } else if (type == V::kMicrophoneEnd) {
        // No comparison with the own id: tmId is handed over for the callback to judge.
        if (guarded())
            m_callback->onMultipleLinkHangUp(b.tmId.data(), b.interactionId.data());
    } else if (type == V::kSwitchChannel) {
        // The callback receives the whole command text, not the parsed fields.
        if (guarded())
            m_callback->onBeginClass(text.c_str());
    } else {
        m_callback->onMessageReceived(userId.c_str(), text.c_str());
    }
}

void CRTMCallBack::dispatchPeerMessage(const std::string &peerId, std::string_view text)
{
    if (!m_callback)
        return;
    // The view need not end in a zero byte; the reader's copy supplies the C strings and must
    // outlive the dispatch below.
    CommandReader reader;
    reader.read(text);
    const CommandFields &b = reader.fields();
    // Any other peer text is dropped.
    dispatchPersonalCommand(m_callback, b, V::kMicrophoneSingleAgree, V::kMicrophoneEnd, peerId,
                            [&] { return senderAllowed(b.type.data(), SignalCarrier::RtmPeer, peerId); });
}
