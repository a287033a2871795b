/*
 * Simulates the Agora signalling service: calls are journalled, many are answered with a
 * configured result, and their outcomes come back as events on a callback thread that each service
 * has of its own. The RtmSimulator singleton holds the settings, the live services and the counts.
 * A service keeps its state in a Shared object, where post wraps an event in a task that checks
 * for release before it runs, or parks it until flush while events are held. release ends delivery
 * and deletes the service, while channels can keep Shared alive. initialize must succeed before
 * login or createChannel can.
 */
#include "rtmsimulator.h"

#include "agorarelay.h"
#include "rtmsimprivate.h"

#include <QDateTime>
#include <QFile>
#include <QHash>

#include <atomic>
#include <future>

namespace agora {

namespace rtm {

// The call is journalled before the failure check, so a refused creation shows up too. The caller
// frees the service with release.
IRtmService *createRtmService()
{
    sim::RtmSimulator *simulator = sim::RtmSimulator::instance();
    simulator->recordCall({QStringLiteral("rtm"), QStringLiteral("createRtmService"), {}});
    if (simulator->serviceCreationFails())
        return nullptr;
    // A refused creation uses up no number and reset does not restart it, so the tags run rtm1,
    // rtm2 and so on for the life of the process.
    static std::atomic<int> counter{0};
    return new sim::SimulatedRtmService(QStringLiteral("rtm%1").arg(++counter));
}

} // namespace rtm

namespace sim {

namespace {

// A null value leaves the key out of the arguments, so the journal tells a null pointer from a
// given text.
void putText(QVariantMap &args, const char *key, const char *value)
{
    if (value)
        args.insert(QString::fromLatin1(key), QString::fromUtf8(value));
}

} // namespace

// ---- simulator ----

struct RtmSimulator::State {
    // Guards the fields below. It is not recursive, so no method may hold it while calling another
    // that locks it.
    mutable std::mutex mutex;
    QList<SimulatedRtmService *> services;
    int created = 0;
    QHash<QString, int> results;
    bool serviceCreationFails = false;
    Settings settings;
    int messages = 0;
    int channels = 0;

    // Expects the caller to hold the mutex. The list of services and the counters are left alone,
    // as live objects still depend on them.
    void setDefaults()
    {
        results.clear();
        serviceCreationFails = false;
        settings = Settings();
    }
};

RtmSimulator::RtmSimulator()
    : d(new State)
{
}

RtmSimulator::~RtmSimulator() = default;

RtmSimulator *RtmSimulator::instance()
{
    // Never deleted, so services and callback threads can still reach it while the process shuts
    // down.
    static RtmSimulator *simulator = new RtmSimulator;
    return simulator;
}

SimulatedRtmService *RtmSimulator::service() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->services.isEmpty() ? nullptr : d->services.last();
}

RtmFarSide *RtmSimulator::farSide() const
{
    SimulatedRtmService *newest = service();
    return newest ? newest->farSide() : nullptr;
}

void RtmSimulator::flush()
{
    // Works on a copy with the mutex free: a service's flush waits for its callback thread, where
    // a handler that calls back into the service may need this same mutex.
    QList<SimulatedRtmService *> services;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        services = d->services;
    }
    for (SimulatedRtmService *service : services)
        service->flush();
}

int RtmSimulator::servicesCreated() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->created;
}

void RtmSimulator::reset()
{
    clearCalls();
    std::lock_guard<std::mutex> lock(d->mutex);
    d->setDefaults();
}

void RtmSimulator::setResult(const QString &method, int result)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->results.insert(method, result);
}

// A method without a configured result answers 0, which the service takes as success.
int RtmSimulator::result(const QString &method) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->results.value(method, 0);
}

void RtmSimulator::setServiceCreationFails(bool fails)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->serviceCreationFails = fails;
}

bool RtmSimulator::serviceCreationFails() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->serviceCreationFails;
}

void RtmSimulator::setChannelCreationFails(bool fails)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->settings.channelCreationFails = fails;
}

void RtmSimulator::setLoginOutcome(int code)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->settings.loginOutcome = code;
}

void RtmSimulator::setJoinOutcome(int code)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->settings.joinOutcome = code;
}

void RtmSimulator::setPeerSendState(int state)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->settings.peerSendState = state;
}

void RtmSimulator::setChannelSendState(int state)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->settings.channelSendState = state;
}

void RtmSimulator::setEventsHeld(bool held)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->settings.eventsHeld = held;
    }
    // Outside the lock, as flush takes the same mutex.
    if (!held)
        flush();
}

bool RtmSimulator::eventsHeld() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->settings.eventsHeld;
}

void RtmSimulator::setPeerResultBeforeReturn(bool before)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->settings.peerResultBeforeReturn = before;
}

RtmSimulator::Settings RtmSimulator::settings() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->settings;
}

int RtmSimulator::outstandingMessages() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->messages;
}

int RtmSimulator::outstandingChannels() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->channels;
}

void RtmSimulator::serviceCreated(SimulatedRtmService *service)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->services.append(service);
    ++d->created;
}

void RtmSimulator::serviceReleased(SimulatedRtmService *service)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->services.removeAll(service);
}

void RtmSimulator::countMessage(int delta)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->messages += delta;
}

void RtmSimulator::countChannel(int delta)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->channels += delta;
}

// ---- the service's shared state ----

void SimulatedRtmService::Shared::record(const QString &engine, const char *method, QVariantMap args)
{
    const RecordedCall call{engine, QString::fromLatin1(method), std::move(args)};
    RtmSimulator::instance()->recordCall(call);
    QString file;
    {
        std::lock_guard<std::mutex> lock(mutex);
        file = logFile;
        // Sent under the mutex, because release swaps the relay out under it and so cannot close
        // it in the middle of a send.
        if (relay) {
            // A channel's call names its channel, as the relay finds the class by it.
            QVariantMap out = call.args;
            // For the tag rtm1 and the engine rtm1.class-7, mid(5) skips the tag and the dot and
            // leaves class-7.
            if (engine != tag && !out.contains(QStringLiteral("channelId")))
                out.insert(QStringLiteral("channelId"), engine.mid(tag.size() + 1));
            relay->send(call.method, out);
        }
    }
    // The service's own log names each call; what the caller passed stays out of it.
    if (!file.isEmpty()) {
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Append))
            out.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + method + '\n');
    }
}

// Builds the closure that runs on the callback thread. It checks for release when it runs, not
// when it is posted, so an event queued before a release is dropped.
std::function<void()> SimulatedRtmService::Shared::task(const QString &name, std::function<bool()> call,
                                                        std::shared_ptr<RtmChannelState> channel)
{
    const QString announced = channel ? channel->tag : tag;
    // The task keeps the state alive: a handler may release the service from inside it.
    std::shared_ptr<Shared> self = shared_from_this();
    return [self, announced, name, call, channel] {
        {
            // Recursive because a handler may call release from inside its event, which locks this
            // again on the same thread; a release from another thread waits until the event is
            // over.
            std::lock_guard<std::recursive_mutex> delivering(self->deliveryMutex);
            {
                // Freed before call runs, since the calls lock this mutex themselves to read the
                // handler.
                std::lock_guard<std::mutex> lock(self->mutex);
                if (self->released || (channel && channel->released))
                    return;
            }
            if (!call())
                return;
        }
        RtmSimulator::instance()->announceDelivered(announced, name);
    };
}

std::shared_ptr<simcore::SimThread> SimulatedRtmService::Shared::liveThread() const
{
    // The returned reference keeps the thread object alive even if release drops its own right
    // after.
    std::lock_guard<std::mutex> lock(mutex);
    return released ? nullptr : thread;
}

void SimulatedRtmService::Shared::post(const QString &name, std::function<bool()> call,
                                       std::shared_ptr<RtmChannelState> channel)
{
    std::shared_ptr<simcore::SimThread> worker = liveThread();
    if (!worker)
        return;
    if (RtmSimulator::instance()->eventsHeld()) {
        std::lock_guard<std::mutex> lock(mutex);
        held.push_back(task(name, std::move(call), std::move(channel)));
        return;
    }
    worker->post(task(name, std::move(call), std::move(channel)));
}

void SimulatedRtmService::Shared::postAndWait(const QString &name, std::function<bool()> call)
{
    // Runs even while events are held: the caller is blocked here, and a parked task would not run
    // until someone flushed.
    if (std::shared_ptr<simcore::SimThread> worker = liveThread())
        worker->runAndWait(task(name, std::move(call), {}));
}

rtm::IRtmServiceEventHandler *SimulatedRtmService::Shared::serviceHandler() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return handler;
}

// Takes no lock, so the caller must hold the mutex that guards channels. With two channels of the
// same id the first joined one wins.
std::shared_ptr<RtmChannelState> SimulatedRtmService::Shared::joinedChannel(const std::string &channelId) const
{
    for (const auto &channel : channels) {
        if (channel->id == channelId && channel->joined && !channel->released)
            return channel;
    }
    return {};
}

// ---- service ----

SimulatedRtmService::SimulatedRtmService(const QString &tag)
    : d(std::make_shared<Shared>())
    , m_tag(tag)
{
    d->tag = tag;
    d->thread = std::make_shared<simcore::SimThread>(("rtm-" + tag).toStdString());
    // The far side gets a plain pointer because Shared owns it; a shared one would keep Shared
    // alive for ever.
    d->farSide.reset(new RtmServiceFarSide(d.get()));
    // The far side and the thread exist before the relay opens, because the relay is given the far
    // side and events that come through it need the thread.
    d->relay = openRtmRelay(tag, d->farSide.get());
    // Comes last, so the simulator never lists a half-built service.
    RtmSimulator::instance()->serviceCreated(this);
}

SimulatedRtmService::~SimulatedRtmService() = default;

std::thread::id SimulatedRtmService::callbackThreadId() const
{
    std::shared_ptr<simcore::SimThread> worker = d->liveThread();
    return worker ? worker->id() : std::thread::id();
}

QString SimulatedRtmService::appId() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->appId;
}

bool SimulatedRtmService::loggedIn() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->loggedIn;
}

QString SimulatedRtmService::userId() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return QString::fromStdString(d->userId);
}

QString SimulatedRtmService::logFile() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->logFile;
}

QStringList SimulatedRtmService::joinedChannels() const
{
    QStringList joined;
    std::lock_guard<std::mutex> lock(d->mutex);
    for (const auto &channel : d->channels) {
        if (channel->joined && !channel->released)
            joined << QString::fromStdString(channel->id);
    }
    return joined;
}

RtmFarSide *SimulatedRtmService::farSide()
{
    return d->farSide.get();
}

void SimulatedRtmService::flush()
{
    std::shared_ptr<simcore::SimThread> worker = d->liveThread();
    if (!worker)
        return;
    std::vector<std::function<void()>> held;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        held.swap(d->held);
    }
    for (auto &event : held)
        worker->post(std::move(event));
    // An empty task behind the events: once it has run, those queued before it have run too, as
    // long as the thread keeps their order.
    worker->runAndWait([] {});
}

rtm::IRtmServiceEventHandler *SimulatedRtmService::eventHandler() const
{
    return d->serviceHandler();
}

void SimulatedRtmService::runOnCallbackThread(std::function<void()> fn)
{
    if (std::shared_ptr<simcore::SimThread> worker = d->liveThread())
        worker->runAndWait(std::move(fn));
}

int SimulatedRtmService::answer(const char *method, QVariantMap args)
{
    d->record(m_tag, method, std::move(args));
    return RtmSimulator::instance()->result(QString::fromLatin1(method));
}

int SimulatedRtmService::initialize(const char *appId, rtm::IRtmServiceEventHandler *eventHandler)
{
    QVariantMap args{{"eventHandler", eventHandler != nullptr}};
    putText(args, "appId", appId);
    const int result = answer("initialize", args);
    if (result != 0)
        return result;
    std::lock_guard<std::mutex> lock(d->mutex);
    d->initialized = true;
    d->handler = eventHandler;
    d->appId = QString::fromUtf8(appId ? appId : "");
    return 0;
}

// sync is only recorded: with either value this waits for an event running on another thread. The
// call is recorded first, while the relay is still there to receive it.
void SimulatedRtmService::release(bool sync)
{
    d->record(m_tag, "release", {{"sync", sync}});
    std::shared_ptr<simcore::SimThread> worker;
    std::unique_ptr<simcore::RelayLink> relay;
    {
        // The same order as in task, deliveryMutex before mutex; the other way round the two could
        // deadlock.
        std::lock_guard<std::recursive_mutex> delivering(d->deliveryMutex);
        std::lock_guard<std::mutex> lock(d->mutex);
        d->released = true;
        d->handler = nullptr;
        // Held tasks own a reference to this state, so dropping them also breaks the cycle that
        // would keep it alive.
        d->held.clear();
        worker.swap(d->thread);
        relay.swap(d->relay);
    }
    // Closed outside the locks: a far-side event in flight may be waiting for them.
    relay.reset();
    // Drops what has not run; the channels keep the rest of the state.
    worker.reset();
    RtmSimulator::instance()->serviceReleased(this);
    // Drops one reference to Shared; nothing may touch this object afterwards.
    delete this;
}

// Returns 0 once the request is accepted; whether it worked comes later through the events. The
// order is Connecting, then Connected and onLoginSuccess, or Disconnected and onLoginFailure.
int SimulatedRtmService::login(const char *token, const char *userId)
{
    QVariantMap args;
    putText(args, "token", token);
    putText(args, "userId", userId);
    const int result = answer("login", args);
    if (result != 0)
        return result;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!d->initialized)
            return rtm::ErrorNotInitialized;
        d->userId = userId ? userId : "";
    }
    const int outcome = RtmSimulator::instance()->settings().loginOutcome;
    // A plain pointer is enough in the closures, as the task around them holds a shared reference.
    Shared *s = d.get();
    s->post(QStringLiteral("onConnectionStateChanged"), [s] {
        rtm::IRtmServiceEventHandler *handler = s->serviceHandler();
        if (handler)
            handler->onConnectionStateChanged(rtm::ConnectionStateConnecting, rtm::ConnectionChangeReasonLogin);
        return handler != nullptr;
    });
    if (outcome == 0) {
        s->post(QStringLiteral("onConnectionStateChanged"), [s] {
            {
                std::lock_guard<std::mutex> lock(s->mutex);
                // Set when the event runs and before the handler is told, so loggedIn stays false
                // while the events are held.
                s->loggedIn = true;
            }
            rtm::IRtmServiceEventHandler *handler = s->serviceHandler();
            if (handler)
                handler->onConnectionStateChanged(rtm::ConnectionStateConnected, rtm::ConnectionChangeReasonLoginSuccess);
            return handler != nullptr;
        });
        s->post(QStringLiteral("onLoginSuccess"), [s] {
            rtm::IRtmServiceEventHandler *handler = s->serviceHandler();
            if (handler)
                handler->onLoginSuccess();
            return handler != nullptr;
        });
    } else {
        s->post(QStringLiteral("onConnectionStateChanged"), [s] {
            rtm::IRtmServiceEventHandler *handler = s->serviceHandler();
            if (handler)
                handler->onConnectionStateChanged(rtm::ConnectionStateDisconnected, rtm::ConnectionChangeReasonLoginFailure);
            return handler != nullptr;
        });
        s->post(QStringLiteral("onLoginFailure"), [s, outcome] {
            rtm::IRtmServiceEventHandler *handler = s->serviceHandler();
            if (handler)
                handler->onLoginFailure(outcome);
            return handler != nullptr;
        });
    }
    return 0;
}

int SimulatedRtmService::logout()
{
    const int result = answer("logout");
    if (result != 0)
        return result;
    bool wasLoggedIn;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        wasLoggedIn = d->loggedIn;
        d->loggedIn = false;
        // Logging out leaves every channel without a word.
        for (const auto &channel : d->channels)
            channel->joined = false;
    }
    Shared *s = d.get();
    if (wasLoggedIn) {
        s->post(QStringLiteral("onConnectionStateChanged"), [s] {
            rtm::IRtmServiceEventHandler *handler = s->serviceHandler();
            if (handler)
                handler->onConnectionStateChanged(rtm::ConnectionStateDisconnected, rtm::ConnectionChangeReasonLogout);
            return handler != nullptr;
        });
    }
    // Posted even without a login: the method still returns 0, and the handler learns of it
    // through ErrorNotLoggedIn.
    s->post(QStringLiteral("onLogout"), [s, wasLoggedIn] {
        rtm::IRtmServiceEventHandler *handler = s->serviceHandler();
        if (handler)
            handler->onLogout(wasLoggedIn ? rtm::ErrorOk : rtm::ErrorNotLoggedIn);
        return handler != nullptr;
    });
    return 0;
}

int SimulatedRtmService::sendMessageToPeer(const char *peerId, const rtm::IMessage *message,
                                           const rtm::SendMessageOptions &options)
{
    QVariantMap args{{"offline", options.enableOfflineMessaging}, {"history", options.enableHistoricalMessaging}};
    putText(args, "peerId", peerId);
    if (message) {
        args.insert(QStringLiteral("messageId"), message->getMessageId());
        putText(args, "text", message->getText());
    }
    const int result = answer("sendMessageToPeer", args);
    if (result != 0)
        return result;
    // Checked after the configured result; a missing message or peer returns an error and posts no
    // event.
    if (!message || !peerId || !*peerId)
        return rtm::ErrorFailure;
    const RtmSimulator::Settings settings = RtmSimulator::instance()->settings();
    // Copied now, as the caller may release the message before the event runs.
    const long long id = message->getMessageId();
    Shared *s = d.get();
    // A message sent while logged in is on its way: a logout right after it (as
    // when leaving a class) does not call it back.
    bool loggedIn;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        loggedIn = s->loggedIn;
    }
    const int state = loggedIn ? settings.peerSendState : int(rtm::PeerMessageNotLoggedIn);
    auto deliver = [s, id, state] {
        rtm::IRtmServiceEventHandler *handler = s->serviceHandler();
        if (handler)
            handler->onSendMessageResult(id, static_cast<rtm::PeerMessageState>(state));
        return handler != nullptr;
    };
    // Blocks until the handler has run on the callback thread, so the result arrives before the
    // caller has this method's return value.
    if (settings.peerResultBeforeReturn)
        s->postAndWait(QStringLiteral("onSendMessageResult"), deliver);
    else
        s->post(QStringLiteral("onSendMessageResult"), deliver);
    return 0;
}

rtm::IChannel *SimulatedRtmService::createChannel(const char *channelId, rtm::IChannelEventHandler *eventHandler)
{
    QVariantMap args{{"eventHandler", eventHandler != nullptr}};
    putText(args, "channelId", channelId);
    d->record(m_tag, "createChannel", args);
    // A configured failure and a missing id look the same to the caller: null, with the call
    // already journalled.
    if (RtmSimulator::instance()->settings().channelCreationFails || !channelId || !*channelId)
        return nullptr;
    auto state = std::make_shared<RtmChannelState>();
    state->id = channelId;
    // Service tag, one dot and the id, such as rtm1.class-7; record relies on that single dot to
    // cut the id out again.
    state->tag = m_tag + QLatin1Char('.') + QString::fromUtf8(channelId);
    state->handler = eventHandler;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!d->initialized)
            return nullptr;
        // The list and the channel object share this state, so logout can clear joined for the
        // object too. An id already in use is accepted again.
        d->channels.push_back(state);
    }
    return new SimulatedRtmChannel(d, state);
}

// Needs no initialize. The caller frees the message with release, as its destructor is protected.
rtm::IMessage *SimulatedRtmService::createMessage()
{
    d->record(m_tag, "createMessage", {});
    return new SimulatedRtmMessage;
}

int SimulatedRtmService::setLogFile(const char *filePath)
{
    QVariantMap args;
    putText(args, "filePath", filePath);
    const int result = answer("setLogFile", args);
    if (result == 0) {
        // Stored after the call was recorded, so this call goes to the previous log file, if there
        // was one.
        std::lock_guard<std::mutex> lock(d->mutex);
        d->logFile = QString::fromUtf8(filePath ? filePath : "");
    }
    return result;
}

// The size is only recorded; the log that record appends to is not limited by it.
int SimulatedRtmService::setLogFileSize(int fileSizeInKBytes)
{
    return answer("setLogFileSize", {{"fileSizeInKBytes", fileSizeInKBytes}});
}

int SimulatedRtmService::setLogFilter(int filter)
{
    return answer("setLogFilter", {{"filter", filter}});
}

} // namespace sim
} // namespace agora
