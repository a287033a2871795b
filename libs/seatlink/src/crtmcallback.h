#pragma once
// The handler of the signalling service and of every channel it makes: writes a
// line for each event, turns the send results of the student's link-mic commands
// back into success or failure through the table of pending message ids, reads
// every received command and raises the matching operation of the owner's
// callback. Runs on the signalling SDK's thread; the senders file their ids from
// the owner's thread.

#include "agorartm.h"
#include "deferredcalls.h"
#include "senderguard.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

class rtmSdkCallback;

class CRTMCallBack : public agora::rtm::IRtmServiceEventHandler, public agora::rtm::IChannelEventHandler
{
public:
    // callback may be null: events are then only logged. The student's own id in
    // the channel's commands is "<rtcChannel>_<rtcUserId>_0".
    CRTMCallBack(rtmSdkCallback *callback, const char *rtcChannel, int rtcUserId);
    ~CRTMCallBack() override;

    CRTMCallBack(const CRTMCallBack &) = delete;
    CRTMCallBack &operator=(const CRTMCallBack &) = delete;

    const std::string &ownId() const { return m_ownId; }
    void setSenderCheck(SignalSenderCheck *check) { m_guard.install(check); }

    // The send of commandId under messageId is on its way: its result raises the
    // command's success or failure once.
    void file(long long messageId, int commandId);
    // The send was refused at once, so no result will come: the id (when filed) is
    // dropped and the command's failure raised later, on the library's own thread.
    void sendRefused(long long messageId, int commandId);
    bool isPending(long long messageId) const;
    int pendingCount() const;
    // Returns once the failures raised so far have reached the callback (for tests).
    void drainRefusals() { m_refusals.drain(); }

    // Service events.
    void onLoginSuccess() override;
    void onLoginFailure(int errorCode) override;
    void onLogout(int errorCode) override;
    void onConnectionStateChanged(int state, int reason) override;
    void onSendMessageResult(long long messageId, agora::rtm::PeerMessageState state) override;
    void onMessageReceivedFromPeer(const char *peerId, const agora::rtm::IMessage *message) override;

    // Channel events.
    void onJoinSuccess() override;
    void onJoinFailure(int errorCode) override;
    void onLeave(int errorCode) override;
    void onMessageReceived(const char *userId, const agora::rtm::IMessage *message) override;
    void onSendMessageResult(long long messageId, agora::rtm::ChannelMessageState state) override;
    void onMemberJoined(agora::rtm::IChannelMember *member) override;
    void onMemberLeft(agora::rtm::IChannelMember *member) override;
    void onGetMembers(agora::rtm::IChannelMember **members, int count, int errorCode) override;
    void onMemberCountUpdated(int count) override;

private:
    // The command id filed under messageId, removed; 0 when none was.
    int takePending(long long messageId);
    void dispatchChannelMessage(const std::string &userId, const std::string &text);
    void dispatchPeerMessage(const std::string &peerId, std::string_view text);
    // Asks the sender check; a refusal is logged (type and sender only).
    bool senderAllowed(const char *type, SignalCarrier carrier, const std::string &sender) const;

    rtmSdkCallback *const m_callback;
    const std::string m_ownId;
    mutable std::mutex m_pendingLock;
    std::map<long long, int> m_pending;
    SenderGuard m_guard;
    // Last: ends first, so no refusal runs once the rest is gone.
    DeferredCalls m_refusals;
};
