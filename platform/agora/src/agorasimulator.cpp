/*
 * Provides the creation function, the process-wide simulator settings and the core of the
 * simulated RTC engine. An engine call is first recorded in the journal, the relay and the
 * engine's log, then answered with the result set for its name; where the call has consequences, a
 * zero result lets it change state and raise events through the far side. Posted events run on the
 * engine's callback thread and are announced by the simulator once handled. The simulator and each
 * engine have a mutex of their own for their state. An engine's life ends with release(), which
 * deletes it.
 */
#include "agorasimulator.h"

#include "agorarelay.h"
#include "agorasimprivate.h"
#include "rtcfarside.h"
#include "simulatedparameter.h"
#include "videopainter.h"

#include <QDateTime>
#include <QFile>

#include <atomic>

namespace agora {

namespace rtc {

// Returns null while creation is set to fail, and such an attempt uses up no number. Otherwise the
// tags run agora1, agora2 and so on; reset() does not restart them, so a tag is not reused within
// a process.
IRtcEngine *createAgoraRtcEngine()
{
    if (sim::AgoraSimulator::instance()->engineCreationFails())
        return nullptr;
    static std::atomic<int> counter{0};
    return new sim::SimulatedRtcEngine(QStringLiteral("agora%1").arg(++counter));
}

} // namespace rtc

namespace sim {

namespace {

// A null value leaves the key out altogether, so the journal can tell a null pointer from an empty
// string.
void putText(QVariantMap &args, const char *key, const char *value)
{
    if (value)
        args.insert(QString::fromLatin1(key), QString::fromUtf8(value));
}

// The view is stored as a plain integer, so a recorded call can be kept and compared without
// touching the window.
QVariantMap canvasArgs(const rtc::VideoCanvas &canvas)
{
    QVariantMap args{{"view", qlonglong(canvas.view)}, {"renderMode", canvas.renderMode}, {"uid", canvas.uid}};
    putText(args, "channelId", canvas.channelId);
    return args;
}

} // namespace

// ---- simulator ----

void AgoraSimulator::State::setDefaults()
{
    // Engines, the created count and the outstanding device objects are not reset, because they
    // describe objects that may still be alive.
    results.clear();
    creationFails = false;
    leaveStats = rtc::RtcStats();
    leaveStats.duration = 60;
    leaveStats.userCount = 2;
    lastmileQuality = 1;
    managersAvailable = true;
    // The position in both arrays is the device index, which deviceIndex() casts straight from
    // DeviceKind, so the order here must follow the values of that enum.
    const char *const ids[3] = {"sim-microphone-1", "sim-loudspeaker-1", "sim-camera-1"};
    const char *const names[3] = {"Simulated Microphone", "Simulated Loudspeaker", "Simulated Camera"};
    for (int kind = 0; kind < 3; ++kind) {
        // Assigning a fresh DeviceState also brings back an available list, volume 128 and
        // unmuted.
        devices[kind] = DeviceState();
        devices[kind].devices = {SimDevice{QString::fromLatin1(ids[kind]), QString::fromLatin1(names[kind])}};
        devices[kind].current = QString::fromLatin1(ids[kind]);
    }
}

AgoraSimulator::AgoraSimulator()
    : d(new State)
{
    d->setDefaults();
}

AgoraSimulator::~AgoraSimulator() = default;

AgoraSimulator *AgoraSimulator::instance()
{
    // Allocated once and not deleted, so the simulator remains usable for engines that are still
    // alive while the process shuts down.
    static AgoraSimulator *simulator = new AgoraSimulator;
    return simulator;
}

// Engines are appended on creation and removed on release, so the last one is the newest alive:
// with agora1 and agora2 made and agora2 released, this gives agora1. The lock covers the lookup
// only; the pointer is good until that engine's release().
SimulatedRtcEngine *AgoraSimulator::engine() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->engines.isEmpty() ? nullptr : d->engines.last();
}

int AgoraSimulator::enginesCreated() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->created;
}

// Restores the settings but leaves live engines as they are, including their handler, channel and
// role.
void AgoraSimulator::reset()
{
    clearCalls();
    std::lock_guard<std::mutex> lock(d->mutex);
    d->setDefaults();
}

void AgoraSimulator::setResult(const QString &method, int result)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->results.insert(method, result);
}

// A method name that was not set answers 0, which the engine calls take as success.
int AgoraSimulator::result(const QString &method) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->results.value(method, 0);
}

// Shares one entry with setResult("joinChannel"), so whichever of the two is called last counts.
void AgoraSimulator::setJoinChannelResult(int result)
{
    setResult(QStringLiteral("joinChannel"), result);
}

int AgoraSimulator::joinChannelResult() const
{
    return result(QStringLiteral("joinChannel"));
}

void AgoraSimulator::setEngineCreationFails(bool fails)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->creationFails = fails;
}

bool AgoraSimulator::engineCreationFails() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->creationFails;
}

void AgoraSimulator::setLeaveStats(const rtc::RtcStats &stats)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->leaveStats = stats;
}

rtc::RtcStats AgoraSimulator::leaveStats() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->leaveStats;
}

void AgoraSimulator::setLastmileQuality(int quality)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->lastmileQuality = quality;
}

int AgoraSimulator::lastmileQuality() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->lastmileQuality;
}

void AgoraSimulator::setDeviceManagersAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->managersAvailable = available;
}

bool AgoraSimulator::deviceManagersAvailable() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->managersAvailable;
}

// Replaces the list only. The current device, volume and mute state stay, so the current id can
// name a device that is no longer listed.
void AgoraSimulator::setDevices(DeviceKind kind, const QList<SimDevice> &devices)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->devices[deviceIndex(kind)].devices = devices;
}

QList<SimDevice> AgoraSimulator::devices(DeviceKind kind) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->devices[deviceIndex(kind)].devices;
}

void AgoraSimulator::setDeviceListAvailable(DeviceKind kind, bool available)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->devices[deviceIndex(kind)].listAvailable = available;
}

bool AgoraSimulator::deviceListAvailable(DeviceKind kind) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->devices[deviceIndex(kind)].listAvailable;
}

QString AgoraSimulator::currentDevice(DeviceKind kind) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->devices[deviceIndex(kind)].current;
}

int AgoraSimulator::deviceVolume(DeviceKind kind) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->devices[deviceIndex(kind)].volume;
}

bool AgoraSimulator::deviceMuted(DeviceKind kind) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->devices[deviceIndex(kind)].muted;
}

int AgoraSimulator::outstandingDeviceObjects() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->outstandingDeviceObjects;
}

// The list shrinks again on release while the count only grows, so enginesCreated() also includes
// engines that are gone.
void AgoraSimulator::engineCreated(SimulatedRtcEngine *engine)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->engines.append(engine);
    ++d->created;
}

void AgoraSimulator::engineReleased(SimulatedRtcEngine *engine)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->engines.removeAll(engine);
}

void AgoraSimulator::setCurrentDevice(DeviceKind kind, const QString &id)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->devices[deviceIndex(kind)].current = id;
}

void AgoraSimulator::setDeviceVolume(DeviceKind kind, int volume)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->devices[deviceIndex(kind)].volume = volume;
}

void AgoraSimulator::setDeviceMuted(DeviceKind kind, bool muted)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->devices[deviceIndex(kind)].muted = muted;
}

// Has to be paired with deviceObjectReleased(); a count above zero shows device objects that were
// not released.
void AgoraSimulator::deviceObjectCreated()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    ++d->outstandingDeviceObjects;
}

void AgoraSimulator::deviceObjectReleased()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    --d->outstandingDeviceObjects;
}

// ---- engine ----

SimulatedRtcEngine::Private::Private() = default;
// Defined here because the unique_ptr members need the complete SimulatedParameter and
// EngineFarSide types to delete them. Members go in reverse order of declaration, so a relay still
// open is closed before the far side it calls.
SimulatedRtcEngine::Private::~Private() = default;

SimulatedRtcEngine::SimulatedRtcEngine(const QString &tag)
    : d(new Private)
    , m_tag(tag)
{
    // The order matters: the relay may bring in events as soon as it opens, so the callback thread
    // and the far side must exist by then. The engine is registered last, so engine() does not
    // hand out a half-built one. For the tag agora1 the thread is named agora-agora1.
    d->thread.reset(new simcore::SimThread(("agora-" + tag).toStdString()));
    d->parameter.reset(new SimulatedParameter(this));
    d->farSide.reset(new EngineFarSide(this));
    d->relay = openRtcRelay(m_tag, d->farSide.get());
    AgoraSimulator::instance()->engineCreated(this);
}

SimulatedRtcEngine::~SimulatedRtcEngine()
{
    // No event may run once the engine is gone.
    d->thread.reset();
}

std::thread::id SimulatedRtcEngine::callbackThreadId() const
{
    return d->thread->id();
}

rtc::IRtcEngineEventHandler *SimulatedRtcEngine::eventHandler() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->handler;
}

QString SimulatedRtcEngine::appId() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->appId;
}

bool SimulatedRtcEngine::inChannel() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->joined;
}

QString SimulatedRtcEngine::channel() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->channel;
}

int SimulatedRtcEngine::clientRole() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->role;
}

rtc::IMetadataObserver *SimulatedRtcEngine::metadataObserver() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->metadataObserver;
}

QString SimulatedRtcEngine::logFile() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->logFile;
}

RtcFarSide *SimulatedRtcEngine::farSide()
{
    return d->farSide.get();
}

// Must not be called with d->mutex held, because it takes that mutex itself and a std::mutex
// cannot be locked twice by one thread.
void SimulatedRtcEngine::record(const char *method, QVariantMap args)
{
    const RecordedCall call{m_tag, QString::fromLatin1(method), std::move(args)};
    AgoraSimulator::instance()->recordCall(call);
    QString logFile;
    {
        // The relay is used under the lock because release() takes it out under the same lock. The
        // path is only copied here, which keeps the file writing outside the lock.
        std::lock_guard<std::mutex> lock(d->mutex);
        logFile = d->logFile;
        if (d->relay)
            d->relay->send(call.method, call.args);
    }
    // The engine's own log names each call; what the caller passed stays out of it.
    if (!logFile.isEmpty()) {
        QFile file(logFile);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + method + '\n');
    }
}

// The call is recorded whatever the result is, so refused calls show up in the journal too.
int SimulatedRtcEngine::answer(const char *method, QVariantMap args)
{
    record(method, std::move(args));
    return AgoraSimulator::instance()->result(QString::fromLatin1(method));
}

// Queues an event for the callback thread. The call returns whether it really delivered something;
// if it returns false, or the engine was released in the meantime, nothing is announced.
void SimulatedRtcEngine::post(const QString &name, std::function<bool(Private &)> call)
{
    Private *p = d.get();
    // Copied so that the announcement does not have to read the tag from the engine.
    const QString tag = m_tag;
    p->thread->post([p, tag, name, call] {
        {
            std::lock_guard<std::recursive_mutex> delivering(p->deliveryMutex);
            {
                // Held just for the check: the call that follows locks this mutex itself, and a
                // client handler may call back into the engine.
                std::lock_guard<std::mutex> lock(p->mutex);
                if (p->released)
                    return;
            }
            if (!call(*p))
                return;
        }
        // Announced after the delivery lock is dropped, so whoever reacts to it does not hold up
        // release().
        AgoraSimulator::instance()->announceDelivered(tag, name);
    });
}

// The handler is looked up when the event runs, not when it is posted, so an event queued before
// initialize() still reaches a handler set in time.
void SimulatedRtcEngine::deliver(const QString &name, std::function<void(rtc::IRtcEngineEventHandler *)> call)
{
    post(name, [call](Private &p) {
        rtc::IRtcEngineEventHandler *handler;
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            handler = p.handler;
        }
        // Without a handler the event is dropped and, through the false, not announced.
        if (!handler)
            return false;
        call(handler);
        return true;
    });
}

void SimulatedRtcEngine::userJoined(rtc::uid_t uid, int elapsed)
{
    d->farSide->userJoined(uid, elapsed);
}

void SimulatedRtcEngine::userOffline(rtc::uid_t uid, int reason)
{
    d->farSide->userOffline(uid, reason);
}

void SimulatedRtcEngine::rejoinChannelSuccess(const QString &channel, rtc::uid_t uid, int elapsed)
{
    d->farSide->rejoinChannelSuccess(channel.toStdString(), uid, elapsed);
}

// A null QString becomes a null pointer, while an empty one that is not null becomes an empty C
// string. The bytes belong to the local array, so the pointer is good only during the far-side
// call.
void SimulatedRtcEngine::error(int code, const QString &message)
{
    const QByteArray text = message.toUtf8();
    d->farSide->error(code, message.isNull() ? nullptr : text.constData());
}

void SimulatedRtcEngine::warning(int code, const QString &message)
{
    const QByteArray text = message.toUtf8();
    d->farSide->warning(code, message.isNull() ? nullptr : text.constData());
}

int SimulatedRtcEngine::initialize(const rtc::RtcEngineContext &context)
{
    // The handler is journalled only as present or absent, since its address would differ from run
    // to run.
    QVariantMap args{{"eventHandler", context.eventHandler != nullptr}, {"areaCode", context.areaCode}};
    putText(args, "appId", context.appId);
    const int result = answer("initialize", args);
    if (result != 0)
        return result;
    // Reached only on a zero result, so a refused initialize keeps the previous handler and app
    // id.
    std::lock_guard<std::mutex> lock(d->mutex);
    d->handler = context.eventHandler;
    d->appId = QString::fromUtf8(context.appId ? context.appId : "");
    return 0;
}

// The sync flag is only recorded: either value waits for an event running on the callback thread.
// The caller's pointer is dead afterwards.
void SimulatedRtcEngine::release(bool sync)
{
    record("release", {{"sync", sync}});
    std::unique_ptr<simcore::RelayLink> relay;
    {
        // Taken in the same order as in post(), delivery lock first; the reverse order could
        // deadlock with a running event. Once released is set, events still queued return without
        // calling anyone.
        std::lock_guard<std::recursive_mutex> delivering(d->deliveryMutex);
        std::lock_guard<std::mutex> lock(d->mutex);
        d->released = true;
        d->handler = nullptr;
        d->metadataObserver = nullptr;
        // Taken out under the lock, so a concurrent record() finds either a live relay or none.
        relay.swap(d->relay);
    }
    // Closed outside the locks: a far-side event in flight may be waiting for them.
    relay.reset();
    // Painted views are found by the engine's tag, and the engine leaves the simulator's list
    // before it is deleted, so engine() cannot return a deleted one.
    simcore::VideoPainter::clearAll(m_tag);
    AgoraSimulator::instance()->engineReleased(this);
    delete this;
}

int SimulatedRtcEngine::joinChannel(const char *token, const char *channelId, const char *info, rtc::uid_t uid)
{
    QVariantMap args{{"uid", uid}};
    putText(args, "token", token);
    putText(args, "channelId", channelId);
    putText(args, "info", info);
    const int result = answer("joinChannel", args);
    if (result != 0)
        return result;
    // A null channel name becomes an empty one, because constructing a std::string from a null
    // pointer is undefined.
    const std::string channel(channelId ? channelId : "");
    // The engine picks an id for a user that did not bring one.
    const rtc::uid_t joined = uid ? uid : 100000 + (qHash(QByteArray::fromStdString(channel)) % 100000);
    {
        // Stored before the success event is raised, so switchChannel() can later rejoin with the
        // same id. The joined flag is not touched here.
        std::lock_guard<std::mutex> lock(d->mutex);
        d->uid = joined;
    }
    d->farSide->joinChannelSuccess(channel, joined, 42);
    return 0;
}

int SimulatedRtcEngine::leaveChannel()
{
    const int result = answer("leaveChannel");
    if (result != 0)
        return result;
    // The statistics are read now, so changing them between this call and the delivery has no
    // effect on the event.
    d->farSide->leftChannel(AgoraSimulator::instance()->leaveStats());
    return 0;
}

int SimulatedRtcEngine::enableVideo()
{
    return answer("enableVideo");
}

// Paints a placeholder into the view only if the call succeeds; it is filed under the engine's
// tag, by which release() clears it.
int SimulatedRtcEngine::setupLocalVideo(const rtc::VideoCanvas &canvas)
{
    const int result = answer("setupLocalVideo", canvasArgs(canvas));
    if (result == 0)
        simcore::VideoPainter::paint(m_tag, canvas.view, QStringLiteral("local video"));
    return result;
}

int SimulatedRtcEngine::setupRemoteVideo(const rtc::VideoCanvas &canvas)
{
    const int result = answer("setupRemoteVideo", canvasArgs(canvas));
    // The painted text names the user, for example "remote 7" for uid 7.
    if (result == 0)
        simcore::VideoPainter::paint(m_tag, canvas.view, QStringLiteral("remote %1").arg(canvas.uid));
    return result;
}

int SimulatedRtcEngine::startPreview()
{
    return answer("startPreview");
}

int SimulatedRtcEngine::stopPreview()
{
    return answer("stopPreview");
}

// Only recorded and answered; the picture painted for the user stays as it is.
int SimulatedRtcEngine::muteRemoteVideoStream(rtc::uid_t uid, bool mute)
{
    return answer("muteRemoteVideoStream", {{"uid", uid}, {"mute", mute}});
}

int SimulatedRtcEngine::stopScreenCapture()
{
    return answer("stopScreenCapture");
}

} // namespace sim
} // namespace agora
