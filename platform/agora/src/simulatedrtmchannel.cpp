// Channel objects, messages and the far side of the simulated signalling service.

#include "rtmsimprivate.h"

#include <algorithm>
#include <atomic>

namespace agora {
namespace sim {

namespace {

// Returns the handler to call, or nullptr once the channel is released. The lock ends with this
// function, so callbacks run without service.mutex and may call back into the channel. Do not call
// this while holding that mutex: std::mutex is not recursive and the thread would block on itself.
rtm::IChannelEventHandler *channelHandler(SimulatedRtmService::Shared &service, const RtmChannelState &channel)
{
    std::lock_guard<std::mutex> lock(service.mutex);
    return channel.released ? nullptr : channel.handler;
}

} // namespace

// ---- messages ----

SimulatedRtmMessage::SimulatedRtmMessage()
    : m_id(nextId())
{
    // Paired with the -1 in the destructor, so the simulator's count shows messages that were not
    // released.
    RtmSimulator::instance()->countMessage(1);
}

SimulatedRtmMessage::~SimulatedRtmMessage()
{
    RtmSimulator::instance()->countMessage(-1);
}

void SimulatedRtmMessage::release()
{
    // The object must have been created with new, and must not be used after this call.
    delete this;
}

long long SimulatedRtmMessage::nextId()
{
    // Past 32 bits, as the service's ids are.
    static std::atomic<long long> counter{(1LL << 32) + 1000};
    // The first id handed out is 4294968297, that is 2^32 + 1000 + 1, so code that stores ids in
    // 32 bits shows up at once. The atomic step keeps ids distinct across threads.
    return ++counter;
}

// ---- channel ----

SimulatedRtmChannel::SimulatedRtmChannel(std::shared_ptr<SimulatedRtmService::Shared> service,
                                         std::shared_ptr<RtmChannelState> state)
    : m_service(std::move(service))
    , m_state(std::move(state))
{
    RtmSimulator::instance()->countChannel(1);
}

SimulatedRtmChannel::~SimulatedRtmChannel()
{
    RtmSimulator::instance()->countChannel(-1);
}

// Records the call and fetches the answer set for the method. In the callers a nonzero answer ends
// the call before anything is posted, so no callback follows a failed request.
int SimulatedRtmChannel::answer(const char *method, QVariantMap args)
{
    m_service->record(m_state->tag, method, std::move(args));
    return RtmSimulator::instance()->result(QString::fromLatin1(method));
}

// A return of 0 means only that the request was taken; success or failure arrives later through
// onJoinSuccess or onJoinFailure.
int SimulatedRtmChannel::join()
{
    const int result = answer("join");
    if (result != 0)
        return result;
    SimulatedRtmService::Shared *s = m_service.get();
    std::shared_ptr<RtmChannelState> channel = m_state;
    // Read now and captured, so changing the settings after this call does not alter a join
    // already under way.
    const int outcome = RtmSimulator::instance()->settings().joinOutcome;
    s->post(QStringLiteral("onJoin"), [s, channel, outcome] {
        bool joined = false;
        {
            // The login is checked when the posted function runs, not when join() was called, so a
            // logout in between makes the join fail. The block ends before channelHandler(), which
            // locks the same mutex.
            std::lock_guard<std::mutex> lock(s->mutex);
            if (s->loggedIn && outcome == 0)
                channel->joined = joined = true;
        }
        rtm::IChannelEventHandler *handler = channelHandler(*s, *channel);
        if (!handler)
            return false;
        // A chosen outcome of 3 is reported as 3, logged in or not. ErrorNotLoggedIn is reported
        // when the chosen outcome was 0 but the user was not logged in.
        if (joined)
            handler->onJoinSuccess();
        else
            handler->onJoinFailure(outcome != 0 ? outcome : int(rtm::ErrorNotLoggedIn));
        return true;
    }, channel);
    return 0;
}

int SimulatedRtmChannel::leave()
{
    const int result = answer("leave");
    if (result != 0)
        return result;
    SimulatedRtmService::Shared *s = m_service.get();
    std::shared_ptr<RtmChannelState> channel = m_state;
    bool wasJoined;
    {
        // The flag is cleared at once rather than in the posted function, so far-side events still
        // waiting for this channel are dropped by the check in toChannel(). The old value decides
        // the code: a second leave() in a row reports 2.
        std::lock_guard<std::mutex> lock(s->mutex);
        wasJoined = channel->joined;
        channel->joined = false;
    }
    // 2: this user was not in the channel.
    const int code = wasJoined ? rtm::ErrorOk : 2;
    s->post(QStringLiteral("onLeave"), [s, channel, code] {
        rtm::IChannelEventHandler *handler = channelHandler(*s, *channel);
        if (handler)
            handler->onLeave(code);
        return handler != nullptr;
    }, channel);
    return 0;
}

int SimulatedRtmChannel::sendMessage(const rtm::IMessage *message)
{
    QVariantMap args;
    // A null message is recorded without arguments, and is refused with ErrorFailure below only if
    // the simulator answered 0.
    if (message) {
        args.insert(QStringLiteral("messageId"), message->getMessageId());
        args.insert(QStringLiteral("text"), QString::fromUtf8(message->getText()));
    }
    const int result = answer("sendMessage", args);
    if (result != 0)
        return result;
    if (!message)
        return rtm::ErrorFailure;
    SimulatedRtmService::Shared *s = m_service.get();
    std::shared_ptr<RtmChannelState> channel = m_state;
    // The id is copied because the message belongs to the caller, who may release it before the
    // result is delivered.
    const long long id = message->getMessageId();
    const int chosen = RtmSimulator::instance()->settings().channelSendState;
    s->post(QStringLiteral("onSendMessageResult"), [s, channel, id, chosen] {
        bool joined;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            joined = channel->joined;
        }
        rtm::IChannelEventHandler *handler = channelHandler(*s, *channel);
        // Membership at delivery time outranks the chosen state: after a leave() in between, the
        // result is ChannelMessageNotLoggedIn whatever the settings say.
        if (handler)
            handler->onSendMessageResult(id, static_cast<rtm::ChannelMessageState>(joined ? chosen : int(rtm::ChannelMessageNotLoggedIn)));
        return handler != nullptr;
    }, channel);
    return 0;
}

int SimulatedRtmChannel::getMembers()
{
    const int result = answer("getMembers");
    if (result != 0)
        return result;
    SimulatedRtmService::Shared *s = m_service.get();
    std::shared_ptr<RtmChannelState> channel = m_state;
    s->post(QStringLiteral("onGetMembers"), [s, channel] {
        std::vector<std::string> ids;
        bool joined;
        {
            // The ids are copied under the lock so that the callback can run without it.
            std::lock_guard<std::mutex> lock(s->mutex);
            joined = channel->joined;
            if (joined) {
                ids = channel->members;
                // The user's own id is not taken from channel->members but put in front here: with
                // members a and b and user me, the handler gets me, a, b and a count of 3. When
                // not joined it gets nullptr, 0 and ErrorNotLoggedIn.
                ids.insert(ids.begin(), s->userId);
            }
        }
        rtm::IChannelEventHandler *handler = channelHandler(*s, *channel);
        if (!handler)
            return false;
        std::vector<SimulatedRtmMember> members;
        members.reserve(ids.size());
        for (const std::string &id : ids)
            members.emplace_back(id, channel->id);
        // Pointers are collected in a second pass, once members has stopped growing, since a
        // reallocation would leave them dangling. Both vectors are local, so the handler must not
        // keep the pointers after onGetMembers returns.
        std::vector<rtm::IChannelMember *> list;
        for (auto &member : members)
            list.push_back(&member);
        handler->onGetMembers(list.empty() ? nullptr : list.data(), int(list.size()),
                              joined ? int(rtm::ErrorOk) : int(rtm::ErrorNotLoggedIn));
        return true;
    }, channel);
    return 0;
}

// Recorded like the other calls, but no result is asked for: a release cannot be made to fail.
void SimulatedRtmChannel::release()
{
    m_service->record(m_state->tag, "release", {});
    {
        // Taken before service.mutex; keep that order wherever both are needed. Being recursive,
        // it lets a thread that already holds it release a channel without blocking on itself.
        std::lock_guard<std::recursive_mutex> delivering(m_service->deliveryMutex);
        std::lock_guard<std::mutex> lock(m_service->mutex);
        // Posted functions may still share this state after the channel object is gone. They find
        // released set, get no handler from channelHandler() and call nobody.
        m_state->released = true;
        m_state->joined = false;
        m_state->handler = nullptr;
        m_service->channels.remove(m_state);
    }
    // Done after the block so that both locks are already given up: m_service may be the last
    // owner of the mutexes, and they must not be destroyed while held.
    delete this;
}

// ---- far side ----

void RtmServiceFarSide::toService(const char *name, std::function<void(rtm::IRtmServiceEventHandler *)> call)
{
    // The handler is looked up when the posted function runs, so the one set at that moment gets
    // the event; without one, nothing is called.
    SimulatedRtmService::Shared *s = m_service;
    s->post(QString::fromLatin1(name), [s, call] {
        rtm::IRtmServiceEventHandler *handler = s->serviceHandler();
        if (handler)
            call(handler);
        return handler != nullptr;
    });
}

// Membership is checked twice. If the user is not in the channel now, nothing is posted; if they
// leave before delivery, the second check drops the event. The callback runs without the mutex
// held, so it may lock it to change the channel's state.
void RtmServiceFarSide::toChannel(const std::string &channelId, const char *name,
                                  std::function<void(rtm::IChannelEventHandler *, RtmChannelState &)> call)
{
    SimulatedRtmService::Shared *s = m_service;
    std::shared_ptr<RtmChannelState> channel;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        channel = s->joinedChannel(channelId);
    }
    if (!channel)
        return;
    s->post(QString::fromLatin1(name), [s, channel, call] {
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            if (!channel->joined)
                return false;
        }
        rtm::IChannelEventHandler *handler = channelHandler(*s, *channel);
        if (handler)
            call(handler, *channel);
        return handler != nullptr;
    }, channel);
}

// Does not go through toService(), because a peer message also needs the user to be logged in at
// the moment of delivery.
void RtmServiceFarSide::peerMessage(const std::string &peerId, const std::string &text)
{
    SimulatedRtmService::Shared *s = m_service;
    s->post(QStringLiteral("onMessageReceivedFromPeer"), [s, peerId, text] {
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            if (!s->loggedIn)
                return false;
        }
        rtm::IRtmServiceEventHandler *handler = s->serviceHandler();
        if (!handler)
            return false;
        // Lives on the stack, so the handler has to copy what it wants to keep.
        const ReceivedRtmMessage message(text);
        handler->onMessageReceivedFromPeer(peerId.c_str(), &message);
        return true;
    });
}

void RtmServiceFarSide::channelMessage(const std::string &channelId, const std::string &userId, const std::string &text)
{
    // Sender and text are captured by value, since the call runs after channelMessage() has
    // returned.
    toChannel(channelId, "onMessageReceived", [userId, text](rtm::IChannelEventHandler *handler, RtmChannelState &) {
        const ReceivedRtmMessage message(text);
        handler->onMessageReceived(userId.c_str(), &message);
    });
}

void RtmServiceFarSide::memberJoined(const std::string &channelId, const std::string &userId)
{
    SimulatedRtmService::Shared *s = m_service;
    toChannel(channelId, "onMemberJoined", [s, userId](rtm::IChannelEventHandler *handler, RtmChannelState &channel) {
        {
            // The list changes at delivery, just before the handler hears of it, so an event
            // dropped by toChannel() leaves the members untouched. A user who joins twice is
            // listed once, but the handler is told both times.
            std::lock_guard<std::mutex> lock(s->mutex);
            if (std::find(channel.members.begin(), channel.members.end(), userId) == channel.members.end())
                channel.members.push_back(userId);
        }
        SimulatedRtmMember member(userId, channel.id);
        handler->onMemberJoined(&member);
    });
}

void RtmServiceFarSide::memberLeft(const std::string &channelId, const std::string &userId)
{
    SimulatedRtmService::Shared *s = m_service;
    toChannel(channelId, "onMemberLeft", [s, userId](rtm::IChannelEventHandler *handler, RtmChannelState &channel) {
        {
            // Removing an id that is not listed changes nothing, yet onMemberLeft is still sent.
            std::lock_guard<std::mutex> lock(s->mutex);
            channel.members.erase(std::remove(channel.members.begin(), channel.members.end(), userId),
                                  channel.members.end());
        }
        SimulatedRtmMember member(userId, channel.id);
        handler->onMemberLeft(&member);
    });
}

void RtmServiceFarSide::memberCountUpdated(const std::string &channelId, int count)
{
    // The count is passed on as given and is not compared with channel.members, so a test can
    // report any size.
    toChannel(channelId, "onMemberCountUpdated", [count](rtm::IChannelEventHandler *handler, RtmChannelState &) {
        handler->onMemberCountUpdated(count);
    });
}

// Only reports the change; the service's loggedIn flag is not altered here.
void RtmServiceFarSide::connectionStateChanged(int state, int reason)
{
    toService("onConnectionStateChanged", [state, reason](rtm::IRtmServiceEventHandler *handler) {
        handler->onConnectionStateChanged(state, reason);
    });
}

// The id is not matched against messages sent earlier, so results for unknown ids or repeated
// results can be delivered.
void RtmServiceFarSide::peerMessageResult(long long messageId, int state)
{
    toService("onSendMessageResult", [messageId, state](rtm::IRtmServiceEventHandler *handler) {
        handler->onSendMessageResult(messageId, static_cast<rtm::PeerMessageState>(state));
    });
}

// Unlike a peer result, this one needs a joined channel and is dropped otherwise.
void RtmServiceFarSide::channelMessageResult(const std::string &channelId, long long messageId, int state)
{
    toChannel(channelId, "onSendMessageResult", [messageId, state](rtm::IChannelEventHandler *handler, RtmChannelState &) {
        handler->onSendMessageResult(messageId, static_cast<rtm::ChannelMessageState>(state));
    });
}

} // namespace sim
} // namespace agora
