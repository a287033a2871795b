#pragma once
// Control side of the simulated signalling service: the journal of calls, the
// answers the service gives, the outcomes it reports later, and the far side.
// Each delivered event is announced as callbackDelivered (engine: the service's
// tag, name: the handler operation) on the simulator's (GUI) thread after the
// handler returned.
//
// Answers as the vendor's service does: a call that answers non-zero changes
// nothing and reports nothing; login, join, leave, logout and the sends report
// their outcome later on the callback thread.

#include "agora_export.h"
#include "agorartm.h"
#include "calljournal.h"
#include "enginesimulator.h"
#include "rtmfarside.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>

namespace agora {
namespace sim {

// Its services are "rtm1", "rtm2", ...; each journal entry names the service, or
// "rtm1.class-7" for a call on a channel object, or "rtm1.message" for a message.
using simcore::RecordedCall;

class SimulatedRtmService;

class AGORA_EXPORT RtmSimulator : public simcore::EngineSimulator, public simcore::CallJournal<RecordedCall>
{
    Q_OBJECT
public:
    static RtmSimulator *instance();

    // The newest service that has not been released, or null; its far side.
    SimulatedRtmService *service() const;
    RtmFarSide *farSide() const;
    int servicesCreated() const;

    // Back to the default answers and outcomes and an empty journal.
    void reset();

    // What a call answers at once, by its method name ("initialize", "login",
    // "logout", "join", "leave", "sendMessage", "sendMessageToPeer", "getMembers",
    // "setLogFile", "setLogFileSize", "setLogFilter"); 0 unless set.
    void setResult(const QString &method, int result);
    int result(const QString &method) const;
    // createRtmService answers null; createChannel answers null.
    void setServiceCreationFails(bool fails);
    void setChannelCreationFails(bool fails);

    // Outcomes reported later: onLoginFailure with this code unless 0 (success),
    // onJoinFailure likewise, and the state of every peer and channel send.
    void setLoginOutcome(int code);
    void setJoinOutcome(int code);
    void setPeerSendState(int state);
    void setChannelSendState(int state);
    // A peer send's result is delivered before sendMessageToPeer returns, as a
    // fast network can do.
    void setPeerResultBeforeReturn(bool before);

    // Returns once every event posted so far by the live services has been
    // handed over (their callback threads run in order).
    void flush();
    // While held, events wait until the next flush: a test sees first what its
    // calls did at once, then what they caused. A result delivered before the
    // send returns is not held.
    void setEventsHeld(bool held);
    bool eventsHeld() const;

    // Messages and channel objects made and not yet released, of every service.
    int outstandingMessages() const;
    int outstandingChannels() const;

    // Internal: used by the simulated service.
    struct Settings {
        bool channelCreationFails = false;
        int loginOutcome = 0;
        int joinOutcome = 0;
        int peerSendState = 0;
        int channelSendState = 0;
        bool peerResultBeforeReturn = false;
        bool eventsHeld = false;
    };
    Settings settings() const;
    bool serviceCreationFails() const;
    void serviceCreated(SimulatedRtmService *service);
    void serviceReleased(SimulatedRtmService *service);
    void countMessage(int delta);
    void countChannel(int delta);

private:
    RtmSimulator();
    ~RtmSimulator() override;
    struct State;
    std::unique_ptr<State> d;
};

class AGORA_EXPORT SimulatedRtmService : public rtm::IRtmService
{
public:
    QString tag() const { return m_tag; }
    std::thread::id callbackThreadId() const;
    QString appId() const;
    bool loggedIn() const;
    QString userId() const;
    QString logFile() const;
    // Channels whose objects exist and that this user is in.
    QStringList joinedChannels() const;
    RtmFarSide *farSide();
    // Returns once every event posted so far has been handed over.
    void flush();
    // The handler given to initialize; null before it and after release.
    rtm::IRtmServiceEventHandler *eventHandler() const;
    // Runs fn on the callback thread, after the events posted before it, and
    // returns once it ran; nothing runs once the service is released.
    void runOnCallbackThread(std::function<void()> fn);

    int initialize(const char *appId, rtm::IRtmServiceEventHandler *eventHandler) override;
    void release(bool sync) override;
    int login(const char *token, const char *userId) override;
    int logout() override;
    int sendMessageToPeer(const char *peerId, const rtm::IMessage *message,
                          const rtm::SendMessageOptions &options) override;
    rtm::IChannel *createChannel(const char *channelId, rtm::IChannelEventHandler *eventHandler) override;
    rtm::IMessage *createMessage() override;
    int setLogFile(const char *filePath) override;
    int setLogFileSize(int fileSizeInKBytes) override;
    int setLogFilter(int filter) override;

    explicit SimulatedRtmService(const QString &tag);

    struct Shared;

private:
    ~SimulatedRtmService() override;
    int answer(const char *method, QVariantMap args = {});

    std::shared_ptr<Shared> d;
    const QString m_tag;
};

} // namespace sim
} // namespace agora
