#pragma once
// The second vendor's signalling service: one service object made by
// createRtmService(), logged in as one user, sending texts to other users (peer
// messages) and to the channels it joins. Its events reach the service's handler
// and each channel's handler on the service's own callback thread. Results are int
// codes, 0 for success.

#include "agora_export.h"

namespace agora {
namespace rtm {

// The connection of the service to the signalling network.
enum ConnectionState {
    ConnectionStateDisconnected = 1,
    ConnectionStateConnecting = 2,
    ConnectionStateConnected = 3,
    ConnectionStateReconnecting = 4,
    ConnectionStateAborted = 5,
};

enum ConnectionChangeReason {
    ConnectionChangeReasonLogin = 1,
    ConnectionChangeReasonLoginSuccess = 2,
    ConnectionChangeReasonLoginFailure = 3,
    ConnectionChangeReasonLoginTimeout = 4,
    ConnectionChangeReasonInterrupted = 5,
    ConnectionChangeReasonLogout = 6,
    ConnectionChangeReasonBannedByServer = 7,
    ConnectionChangeReasonRemoteLogin = 8,
};

// What happened to a peer message once the service took it.
enum PeerMessageState {
    PeerMessageReceivedByPeer = 0,
    PeerMessageFailure = 1,
    PeerMessageTimeout = 2,
    PeerMessagePeerUnreachable = 3,
    PeerMessageCachedByServer = 4,
    PeerMessageTooOften = 5,
    PeerMessageInvalidUserId = 6,
    PeerMessageInvalidMessage = 7,
    PeerMessageNotInitialized = 101,
    PeerMessageNotLoggedIn = 102,
};

// What happened to a channel message once the channel took it.
enum ChannelMessageState {
    ChannelMessageReceivedByServer = 0,
    ChannelMessageFailure = 1,
    ChannelMessageTimeout = 2,
    ChannelMessageTooOften = 3,
    ChannelMessageInvalidMessage = 4,
    ChannelMessageNotInitialized = 101,
    ChannelMessageNotLoggedIn = 102,
};

// Outcomes the events report (login, join and leave) use these codes too.
enum CommonError {
    ErrorOk = 0,
    ErrorFailure = 1,
    ErrorNotInitialized = 101,
    ErrorNotLoggedIn = 102,
};

// A text message. Made by the service, released by whoever made it; a received
// message is valid only during the event.
class AGORA_EXPORT IMessage
{
public:
    // Unique within the process, known as soon as the message exists.
    virtual long long getMessageId() const = 0;
    virtual void setText(const char *text) = 0;
    virtual const char *getText() const = 0;
    virtual void release() = 0;

protected:
    virtual ~IMessage() = default;
};

// One member of a channel, valid only during the event that hands it over.
class AGORA_EXPORT IChannelMember
{
public:
    virtual const char *getUserId() const = 0;
    virtual const char *getChannelId() const = 0;

protected:
    virtual ~IChannelMember() = default;
};

struct SendMessageOptions {
    // Keep the message for a peer that is offline and deliver it when it logs in.
    bool enableOfflineMessaging = false;
    // Keep the message in the server's history.
    bool enableHistoricalMessaging = false;
};

class AGORA_EXPORT IChannelEventHandler
{
public:
    virtual ~IChannelEventHandler() = default;

    virtual void onJoinSuccess() {}
    virtual void onJoinFailure(int errorCode) { (void)errorCode; }
    virtual void onLeave(int errorCode) { (void)errorCode; }
    virtual void onMessageReceived(const char *userId, const IMessage *message) { (void)userId; (void)message; }
    virtual void onSendMessageResult(long long messageId, ChannelMessageState state) { (void)messageId; (void)state; }
    virtual void onMemberJoined(IChannelMember *member) { (void)member; }
    virtual void onMemberLeft(IChannelMember *member) { (void)member; }
    // members holds count members (null when count is 0), valid during the call.
    virtual void onGetMembers(IChannelMember **members, int count, int errorCode) { (void)members; (void)count; (void)errorCode; }
    virtual void onMemberCountUpdated(int count) { (void)count; }
};

class AGORA_EXPORT IChannel
{
public:
    // The outcome arrives as onJoinSuccess or onJoinFailure.
    virtual int join() = 0;
    // The outcome arrives as onLeave.
    virtual int leave() = 0;
    // The outcome arrives as onSendMessageResult with the message's id.
    virtual int sendMessage(const IMessage *message) = 0;
    // The list arrives as onGetMembers.
    virtual const char *getId() const = 0;
    virtual int getMembers() = 0;
    // Ends the channel object: no event of it is delivered once it returns.
    virtual void release() = 0;

protected:
    virtual ~IChannel() = default;
};

class AGORA_EXPORT IRtmServiceEventHandler
{
public:
    virtual ~IRtmServiceEventHandler() = default;

    virtual void onLoginSuccess() {}
    virtual void onLoginFailure(int errorCode) { (void)errorCode; }
    virtual void onLogout(int errorCode) { (void)errorCode; }
    virtual void onConnectionStateChanged(int state, int reason) { (void)state; (void)reason; }
    virtual void onSendMessageResult(long long messageId, PeerMessageState state) { (void)messageId; (void)state; }
    virtual void onMessageReceivedFromPeer(const char *peerId, const IMessage *message) { (void)peerId; (void)message; }
};

class AGORA_EXPORT IRtmService
{
public:
    virtual int initialize(const char *appId, IRtmServiceEventHandler *eventHandler) = 0;
    // Ends the service: no event is delivered once it returns; the object is gone.
    // Channels made by it are to be released before.
    virtual void release(bool sync) = 0;
    // The outcome arrives as onLoginSuccess or onLoginFailure.
    virtual int login(const char *token, const char *userId) = 0;
    // The outcome arrives as onLogout.
    virtual int logout() = 0;
    // The outcome arrives as the service's onSendMessageResult with the message's id,
    // unless the call answers non-zero: then nothing more comes.
    virtual int sendMessageToPeer(const char *peerId, const IMessage *message, const SendMessageOptions &options) = 0;
    // A channel object for channelId whose events reach eventHandler; null when it
    // cannot be made. Released by the caller.
    virtual IChannel *createChannel(const char *channelId, IChannelEventHandler *eventHandler) = 0;
    // A new empty message; released by the caller.
    virtual IMessage *createMessage() = 0;
    // The service's own log file: its path, its size before it rolls over, what it keeps.
    virtual int setLogFile(const char *filePath) = 0;
    virtual int setLogFileSize(int fileSizeInKBytes) = 0;
    virtual int setLogFilter(int filter) = 0;

protected:
    virtual ~IRtmService() = default;
};

// A new service object each call; null when none can be made.
AGORA_EXPORT IRtmService *createRtmService();

} // namespace rtm
} // namespace agora
