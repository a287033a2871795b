#pragma once
// The state behind the simulated signalling service, its channels and its far
// side, shared by their source files. A channel object keeps the service's state
// alive, so a channel released after its service finds it still there.

#include "relaylink.h"
#include "rtmsimulator.h"
#include "simthread.h"

#include <QVariantMap>

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace agora {
namespace sim {

struct RtmChannelState {
    std::string id;
    QString tag; // "rtm1.class-7"
    rtm::IChannelEventHandler *handler = nullptr;
    bool released = false;
    bool joined = false;
    std::vector<std::string> members; // the others; this user is added while joined
};

struct SimulatedRtmService::Shared : std::enable_shared_from_this<SimulatedRtmService::Shared> {
    QString tag;
    mutable std::mutex mutex;
    // Held while an event runs, so a release waits for it.
    std::recursive_mutex deliveryMutex;
    // Null once released. Posts take a reference of their own.
    std::shared_ptr<simcore::SimThread> thread;
    bool released = false;
    bool initialized = false;
    rtm::IRtmServiceEventHandler *handler = nullptr;
    QString appId;
    bool loggedIn = false;
    std::string userId;
    QString logFile;
    std::list<std::shared_ptr<RtmChannelState>> channels;
    // Events waiting for the next flush while the simulator holds them.
    std::vector<std::function<void()>> held;
    std::unique_ptr<RtmFarSide> farSide;
    // Only when the process has a relay, until the service is released; closed
    // before the far side goes.
    std::unique_ptr<simcore::RelayLink> relay;

    // Journals the call (engine: the service's or a channel's tag) and sends it to the relay.
    void record(const QString &engine, const char *method, QVariantMap args);
    // The handler, or null before initialize and after release.
    rtm::IRtmServiceEventHandler *serviceHandler() const;
    // Runs call on the callback thread while the service (and the channel, when
    // given) is not released; a call that answers true handed an event over,
    // which is announced under name.
    void post(const QString &name, std::function<bool()> call, std::shared_ptr<RtmChannelState> channel = {});
    // The same, and returns once it ran.
    void postAndWait(const QString &name, std::function<bool()> call);
    std::shared_ptr<RtmChannelState> joinedChannel(const std::string &channelId) const;
    std::shared_ptr<simcore::SimThread> liveThread() const;

private:
    std::function<void()> task(const QString &name, std::function<bool()> call,
                               std::shared_ptr<RtmChannelState> channel);
};

// A message made by createMessage, counted until released.
class SimulatedRtmMessage : public rtm::IMessage
{
public:
    SimulatedRtmMessage();
    long long getMessageId() const override { return m_id; }
    void setText(const char *text) override { m_text = text ? text : ""; }
    const char *getText() const override { return m_text.c_str(); }
    void release() override;

    static long long nextId();

protected:
    ~SimulatedRtmMessage() override;

private:
    const long long m_id;
    std::string m_text;
};

// A message handed to a handler for the length of one event.
class ReceivedRtmMessage : public rtm::IMessage
{
public:
    explicit ReceivedRtmMessage(std::string text) : m_id(SimulatedRtmMessage::nextId()), m_text(std::move(text)) {}
    ~ReceivedRtmMessage() override = default;
    long long getMessageId() const override { return m_id; }
    void setText(const char *text) override { m_text = text ? text : ""; }
    const char *getText() const override { return m_text.c_str(); }
    void release() override {}

private:
    const long long m_id;
    std::string m_text;
};

class SimulatedRtmMember : public rtm::IChannelMember
{
public:
    SimulatedRtmMember(std::string userId, std::string channelId)
        : m_userId(std::move(userId)), m_channelId(std::move(channelId)) {}
    ~SimulatedRtmMember() override = default;
    const char *getUserId() const override { return m_userId.c_str(); }
    const char *getChannelId() const override { return m_channelId.c_str(); }

private:
    std::string m_userId;
    std::string m_channelId;
};

class SimulatedRtmChannel : public rtm::IChannel
{
public:
    SimulatedRtmChannel(std::shared_ptr<SimulatedRtmService::Shared> service, std::shared_ptr<RtmChannelState> state);

    int join() override;
    int leave() override;
    int sendMessage(const rtm::IMessage *message) override;
    const char *getId() const override { return m_state->id.c_str(); }
    int getMembers() override;
    void release() override;

protected:
    ~SimulatedRtmChannel() override;

private:
    int answer(const char *method, QVariantMap args = {});

    std::shared_ptr<SimulatedRtmService::Shared> m_service;
    std::shared_ptr<RtmChannelState> m_state;
};

class RtmServiceFarSide : public RtmFarSide
{
public:
    explicit RtmServiceFarSide(SimulatedRtmService::Shared *service) : m_service(service) {}

    void peerMessage(const std::string &peerId, const std::string &text) override;
    void channelMessage(const std::string &channelId, const std::string &userId, const std::string &text) override;
    void memberJoined(const std::string &channelId, const std::string &userId) override;
    void memberLeft(const std::string &channelId, const std::string &userId) override;
    void memberCountUpdated(const std::string &channelId, int count) override;
    void connectionStateChanged(int state, int reason) override;
    void peerMessageResult(long long messageId, int state) override;
    void channelMessageResult(const std::string &channelId, long long messageId, int state) override;

private:
    // Posts call for the channel's handler, when this user is in that channel.
    void toChannel(const std::string &channelId, const char *name,
                   std::function<void(rtm::IChannelEventHandler *, RtmChannelState &)> call);
    void toService(const char *name, std::function<void(rtm::IRtmServiceEventHandler *)> call);

    SimulatedRtmService::Shared *m_service;
};

} // namespace sim
} // namespace agora
