#include "agorasimulator.h"
#include "simthread.h"

#include <atomic>
#include <mutex>

namespace agora {

namespace rtc {

IRtcEngine *createAgoraRtcEngine()
{
    static std::atomic<int> counter{0};
    return new sim::SimulatedRtcEngine(QStringLiteral("agora%1").arg(++counter));
}

} // namespace rtc

namespace sim {

namespace {

void putText(QVariantMap &args, const char *key, const char *value)
{
    if (value)
        args.insert(QString::fromLatin1(key), QString::fromUtf8(value));
}

QVariantMap canvasArgs(const rtc::VideoCanvas &canvas)
{
    QVariantMap args{{"view", qlonglong(canvas.view)}, {"renderMode", canvas.renderMode}, {"uid", canvas.uid}};
    putText(args, "channelId", canvas.channelId);
    return args;
}

} // namespace

// ---- simulator ----

struct AgoraSimulator::State {
    mutable std::mutex mutex;
    QList<SimulatedRtcEngine *> engines;
    int created = 0;
    int joinResult = 0;
    rtc::RtcStats leaveStats;

    void setDefaults()
    {
        joinResult = 0;
        leaveStats = rtc::RtcStats();
        leaveStats.duration = 60;
        leaveStats.userCount = 2;
    }
};

AgoraSimulator::AgoraSimulator()
    : d(new State)
{
    d->setDefaults();
}

AgoraSimulator::~AgoraSimulator() = default;

AgoraSimulator *AgoraSimulator::instance()
{
    static AgoraSimulator *simulator = new AgoraSimulator;
    return simulator;
}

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

void AgoraSimulator::reset()
{
    clearCalls();
    std::lock_guard<std::mutex> lock(d->mutex);
    d->setDefaults();
}

void AgoraSimulator::setJoinChannelResult(int result)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->joinResult = result;
}

int AgoraSimulator::joinChannelResult() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->joinResult;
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

// ---- engine ----

struct SimulatedRtcEngine::Private {
    mutable std::mutex mutex;
    // Held while an event runs, so release() waits for it.
    std::recursive_mutex deliveryMutex;
    std::unique_ptr<simcore::SimThread> thread;
    bool released = false;
    rtc::IRtcEngineEventHandler *handler = nullptr;
    QString appId;
    bool joined = false;
    QString channel;
    rtc::uid_t uid = 0;
};

SimulatedRtcEngine::SimulatedRtcEngine(const QString &tag)
    : d(new Private)
    , m_tag(tag)
{
    d->thread.reset(new simcore::SimThread(("agora-" + tag).toStdString()));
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

void SimulatedRtcEngine::record(const char *method, QVariantMap args)
{
    AgoraSimulator::instance()->recordCall({m_tag, QString::fromLatin1(method), std::move(args)});
}

void SimulatedRtcEngine::deliver(const QString &name, std::function<void(rtc::IRtcEngineEventHandler *)> call)
{
    Private *p = d.get();
    const QString tag = m_tag;
    p->thread->post([p, tag, name, call] {
        {
            std::lock_guard<std::recursive_mutex> delivering(p->deliveryMutex);
            rtc::IRtcEngineEventHandler *handler;
            {
                std::lock_guard<std::mutex> lock(p->mutex);
                if (p->released || !p->handler)
                    return;
                handler = p->handler;
            }
            call(handler);
        }
        AgoraSimulator::instance()->announceDelivered(tag, name);
    });
}

void SimulatedRtcEngine::userJoined(rtc::uid_t uid, int elapsed)
{
    deliver("onUserJoined", [uid, elapsed](rtc::IRtcEngineEventHandler *h) { h->onUserJoined(uid, elapsed); });
}

void SimulatedRtcEngine::userOffline(rtc::uid_t uid, int reason)
{
    deliver("onUserOffline", [uid, reason](rtc::IRtcEngineEventHandler *h) { h->onUserOffline(uid, reason); });
}

void SimulatedRtcEngine::rejoinChannelSuccess(const QString &channel, rtc::uid_t uid, int elapsed)
{
    const QByteArray name = channel.toUtf8();
    deliver("onRejoinChannelSuccess", [name, uid, elapsed](rtc::IRtcEngineEventHandler *h) {
        h->onRejoinChannelSuccess(name.constData(), uid, elapsed);
    });
}

void SimulatedRtcEngine::error(int code, const QString &message)
{
    const bool null = message.isNull();
    const QByteArray text = message.toUtf8();
    deliver("onError", [code, null, text](rtc::IRtcEngineEventHandler *h) { h->onError(code, null ? nullptr : text.constData()); });
}

void SimulatedRtcEngine::warning(int code, const QString &message)
{
    const bool null = message.isNull();
    const QByteArray text = message.toUtf8();
    deliver("onWarning", [code, null, text](rtc::IRtcEngineEventHandler *h) { h->onWarning(code, null ? nullptr : text.constData()); });
}

int SimulatedRtcEngine::initialize(const rtc::RtcEngineContext &context)
{
    QVariantMap args{{"eventHandler", context.eventHandler != nullptr}, {"areaCode", context.areaCode}};
    putText(args, "appId", context.appId);
    record("initialize", args);
    std::lock_guard<std::mutex> lock(d->mutex);
    d->handler = context.eventHandler;
    d->appId = QString::fromUtf8(context.appId ? context.appId : "");
    return 0;
}

void SimulatedRtcEngine::release(bool sync)
{
    record("release", {{"sync", sync}});
    {
        std::lock_guard<std::recursive_mutex> delivering(d->deliveryMutex);
        std::lock_guard<std::mutex> lock(d->mutex);
        d->released = true;
        d->handler = nullptr;
    }
    AgoraSimulator::instance()->engineReleased(this);
    delete this;
}

int SimulatedRtcEngine::joinChannel(const char *token, const char *channelId, const char *info, rtc::uid_t uid)
{
    QVariantMap args{{"uid", uid}};
    putText(args, "token", token);
    putText(args, "channelId", channelId);
    putText(args, "info", info);
    record("joinChannel", args);
    const int result = AgoraSimulator::instance()->joinChannelResult();
    if (result != 0)
        return result;
    const QByteArray channel(channelId ? channelId : "");
    // The engine picks an id for a user that did not bring one.
    const rtc::uid_t joined = uid ? uid : 100000 + (qHash(channel) % 100000);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->joined = true;
        d->channel = QString::fromUtf8(channel);
        d->uid = joined;
    }
    deliver("onJoinChannelSuccess", [channel, joined](rtc::IRtcEngineEventHandler *h) {
        h->onJoinChannelSuccess(channel.constData(), joined, 42);
    });
    return 0;
}

int SimulatedRtcEngine::leaveChannel()
{
    record("leaveChannel");
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->joined = false;
    }
    const rtc::RtcStats stats = AgoraSimulator::instance()->leaveStats();
    deliver("onLeaveChannel", [stats](rtc::IRtcEngineEventHandler *h) { h->onLeaveChannel(stats); });
    return 0;
}

int SimulatedRtcEngine::enableVideo()
{
    record("enableVideo");
    return 0;
}

int SimulatedRtcEngine::setupLocalVideo(const rtc::VideoCanvas &canvas)
{
    record("setupLocalVideo", canvasArgs(canvas));
    return 0;
}

int SimulatedRtcEngine::setupRemoteVideo(const rtc::VideoCanvas &canvas)
{
    record("setupRemoteVideo", canvasArgs(canvas));
    return 0;
}

int SimulatedRtcEngine::startPreview()
{
    record("startPreview");
    return 0;
}

int SimulatedRtcEngine::stopPreview()
{
    record("stopPreview");
    return 0;
}

int SimulatedRtcEngine::muteRemoteVideoStream(rtc::uid_t uid, bool mute)
{
    record("muteRemoteVideoStream", {{"uid", uid}, {"mute", mute}});
    return 0;
}

int SimulatedRtcEngine::stopScreenCapture()
{
    record("stopScreenCapture");
    return 0;
}

} // namespace sim
} // namespace agora
