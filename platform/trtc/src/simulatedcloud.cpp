/*
 * Plays the part of the room client without a network or real media: client calls are written to
 * journals, passed to the relay if there is one, and answered with the callbacks a client waits
 * for. Answers and far-side events share one path, deliver(), which calls the registered callbacks
 * one after another on the cloud's callback thread. Two further threads, made on first use, run
 * the encoder hook and the local render callback. m_mutex guards the fields and is released before
 * client code runs, while m_deliveryMutex stays held during a delivery so that removeCallback()
 * can wait for it.
 */
#include "cloudrelay.h"
#include "simulateddevices.h"
#include "simulatedvodplayer.h"
#include "trtcsimulator.h"
#include "videopainter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace trtc {
namespace sim {

namespace {

// A null text leaves its key out, while an empty one is stored as an empty string. A test can
// therefore tell "not given" from "given but empty".
void putText(QVariantMap &args, const char *key, const char *value)
{
    if (value)
        args.insert(QString::fromLatin1(key), QString::fromUtf8(value));
}

// Shared by the main, small and sub stream settings and by screen capture, so their journal
// entries use the same keys.
QVariantMap encParamArgs(const TRTCVideoEncParam &p)
{
    return {{"videoResolution", p.videoResolution}, {"resMode", p.resMode}, {"videoFps", p.videoFps},
            {"videoBitrate", p.videoBitrate}, {"minVideoBitrate", p.minVideoBitrate},
            {"enableAdjustRes", p.enableAdjustRes}};
}

QVariantMap renderParamArgs(const TRTCRenderParams &p)
{
    return {{"rotation", p.rotation}, {"fillMode", p.fillMode}, {"mirrorType", p.mirrorType}};
}

// Ends up as a map nested within the call's arguments, for a capture area and for each mixed user.
QVariantMap rectArgs(const TRTCRect &r)
{
    return {{"left", r.left}, {"top", r.top}, {"right", r.right}, {"bottom", r.bottom}};
}

// Encoded buffer over a vector it owns. ensureCapacity() only reserves memory and leaves size()
// alone, so a listener has to call setSize() before it writes: on an empty buffer,
// ensureCapacity(100) still gives size 0, and setSize(100) then gives 100 zero bytes. Either call
// may move the storage, which makes an earlier data() pointer stale.
class VectorBuffer : public liteav::EncodedBuffer
{
public:
    explicit VectorBuffer(const QByteArray &bytes = {})
        : m_bytes(bytes.begin(), bytes.end())
    {
    }
    uint8_t *data() override { return m_bytes.data(); }
    const uint8_t *cdata() const override { return m_bytes.data(); }
    size_t size() const override { return m_bytes.size(); }
    void setSize(size_t size) override { m_bytes.resize(size); }
    void ensureCapacity(size_t capacity) override { m_bytes.reserve(capacity); }
    // Makes a deep copy, because the buffer itself is gone once encodeVideoFrame() has finished
    // its job.
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char *>(m_bytes.data()), int(m_bytes.size())); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace

// The callback thread and the device manager exist from the start; the encoder and frame threads
// wait until something asks for them.
SimulatedCloud::SimulatedCloud(const QString &tag, bool isSub)
    : m_tag(tag)
    , m_isSub(isSub)
    , m_callbackThread(new SimThread(("trtc-" + tag).toStdString()))
    , m_deviceManager(new SimulatedDeviceManager(this))
{
    TrtcSimulator::instance()->cloudCreated(this);
    // Comes last, because a far-side event may arrive on the link's thread as soon as the link is
    // open, and delivering it needs the callback thread made above.
    m_relay = CloudRelay::attach(this);
}

// The order of the steps matters: first the sources of new work, then the threads, then the sub
// clouds, and the simulator's record of this cloud at the very end.
SimulatedCloud::~SimulatedCloud()
{
    // The far side must not reach a cloud that is going away.
    m_relay.reset();
    // No callback may run once the cloud is gone: stop the threads first.
    m_callbackThread.reset();
    // Still null, and so nothing to stop, if no frame or hook ever needed the thread.
    m_encoderThread.reset();
    m_frameThread.reset();
    QList<SimulatedCloud *> subs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The list is emptied under the lock but its clouds are deleted after it. Their
        // destructors stop threads, and a callback still running there could call into this cloud
        // and need the same mutex.
        subs.swap(m_subClouds);
    }
    qDeleteAll(subs);
    // Removes the test pictures painted under this tag. The sub clouds have tags of their own and
    // clear theirs in their own destructors.
    simcore::VideoPainter::clearAll(m_tag);
    TrtcSimulator::instance()->cloudDestroyed(this);
}

std::thread::id SimulatedCloud::callbackThreadId() const
{
    return m_callbackThread->id();
}

// Asking for the id starts the thread if need be, so a test can learn it before the first frame.
// The cast is there because the creation changes the cloud while this getter is const.
std::thread::id SimulatedCloud::encoderThreadId() const
{
    return const_cast<SimulatedCloud *>(this)->encoderThread().id();
}

std::thread::id SimulatedCloud::frameThreadId() const
{
    return const_cast<SimulatedCloud *>(this)->frameThread().id();
}

// The lock keeps two threads from creating it twice. It is released on return, as the jobs run on
// this thread take m_mutex themselves. The reference stays good until the destructor, the one
// place where the thread is taken down.
SimThread &SimulatedCloud::encoderThread()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_encoderThread)
        m_encoderThread.reset(new SimThread(("enc-" + m_tag).toStdString()));
    return *m_encoderThread;
}

// Created in the same way as the encoder thread. Setting the render callback is enough to start
// it, even when the callback set is null.
SimThread &SimulatedCloud::frameThread()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_frameThread)
        m_frameThread.reset(new SimThread(("frm-" + m_tag).toStdString()));
    return *m_frameThread;
}

QList<RecordedCall> SimulatedCloud::calls() const
{
    return m_calls.calls();
}

int SimulatedCloud::registeredCallbackCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callbacks.size();
}

ITRTCVideoRenderCallback *SimulatedCloud::localRenderCallback() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_renderCallback;
}

liteav::ITXLiteAVEncodedDataProcessingListener *SimulatedCloud::encodedDataListener() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_encodedListener;
}

// Counts before it looks at the mode, so the total includes both kinds of call. Each remote view
// method must ask exactly once, at its start, or a call would be counted twice.
bool SimulatedCloud::countedOnly()
{
    TrtcSimulator *simulator = TrtcSimulator::instance();
    simulator->remoteViewCalled();
    return simulator->remoteViewCallsCountedOnly();
}

// Writes the call to this cloud's journal and to the simulator's common one, then passes it to the
// relay. The client methods call this before they post an answer, so a call is already in the
// journals when the callback it causes runs.
void SimulatedCloud::record(const char *method, QVariantMap args)
{
    // Fills just the first three fields; the sequence number is left at its default of 0 here.
    const RecordedCall call{m_tag, QString::fromLatin1(method), std::move(args)};
    m_calls.recordCall(call);
    TrtcSimulator::instance()->recordCall(call);
    if (m_relay)
        m_relay->forward(call);
}

// The call runs later and on another thread, perhaps several times, once per registered callback.
// It must therefore own what it uses: captured strings and lists, not pointers or references into
// the caller's data.
void SimulatedCloud::deliver(const QString &name, std::function<void(ITRTCCloudCallback *)> call)
{
    // Capturing this is sound because the destructor stops the callback thread before the members
    // the job uses go away.
    m_callbackThread->post([this, name, call] {
        {
            std::lock_guard<std::recursive_mutex> delivering(m_deliveryMutex);
            QList<ITRTCCloudCallback *> callbacks;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Works on a copy, so a callback may add or remove callbacks without upsetting the
                // loop. One added during a delivery is first called for the next event.
                callbacks = m_callbacks;
            }
            for (auto *callback : callbacks) {
                {
                    // A callback may have removed another one meanwhile.
                    std::lock_guard<std::mutex> lock(m_mutex);
                    if (!m_callbacks.contains(callback))
                        continue;
                }
                // m_mutex is free at this point, so the callback may call back into the cloud.
                // With it held, an addCallback() from within a callback would block for ever, as
                // std::mutex cannot be locked twice by one thread.
                call(callback);
            }
        }
        // Announced after m_deliveryMutex is released, and also when no callback is registered, so
        // a waiting test gets its signal in either case.
        TrtcSimulator::instance()->announceDelivered(m_tag, name);
    });
}

// Marks a reply to the client's own call; it takes the same queue as the events of the far side.
void SimulatedCloud::answer(const QString &name, std::function<void(ITRTCCloudCallback *)> call)
{
    deliver(name, std::move(call));
}

// Does not take m_deliveryMutex, so removeCallback() does not wait for a job that was posted this
// way.
void SimulatedCloud::runOnCallbackThread(std::function<void()> fn, bool wait)
{
    if (wait)
        m_callbackThread->runAndWait(std::move(fn));
    else
        m_callbackThread->post(std::move(fn));
}

// ---- far side ----

void SimulatedCloud::remoteUserEnterRoom(const QString &userId)
{
    // Copied into a string that the job owns: the callback gets a bare c_str() pointer, which must
    // still be good when the job runs. The methods below do the same with their texts.
    const std::string id = userId.toStdString();
    deliver("onRemoteUserEnterRoom", [id](ITRTCCloudCallback *c) { c->onRemoteUserEnterRoom(id.c_str()); });
}

void SimulatedCloud::remoteUserLeaveRoom(const QString &userId, int reason)
{
    const std::string id = userId.toStdString();
    deliver("onRemoteUserLeaveRoom", [id, reason](ITRTCCloudCallback *c) { c->onRemoteUserLeaveRoom(id.c_str(), reason); });
}

void SimulatedCloud::userVideoAvailable(const QString &userId, bool available)
{
    const std::string id = userId.toStdString();
    deliver("onUserVideoAvailable", [id, available](ITRTCCloudCallback *c) { c->onUserVideoAvailable(id.c_str(), available); });
}

void SimulatedCloud::userSubStreamAvailable(const QString &userId, bool available)
{
    const std::string id = userId.toStdString();
    deliver("onUserSubStreamAvailable",
            [id, available](ITRTCCloudCallback *c) { c->onUserSubStreamAvailable(id.c_str(), available); });
}

void SimulatedCloud::userAudioAvailable(const QString &userId, bool available)
{
    const std::string id = userId.toStdString();
    deliver("onUserAudioAvailable", [id, available](ITRTCCloudCallback *c) { c->onUserAudioAvailable(id.c_str(), available); });
}

void SimulatedCloud::firstVideoFrame(const QString &userId, int streamType, int width, int height)
{
    const std::string id = userId.toStdString();
    deliver("onFirstVideoFrame", [=](ITRTCCloudCallback *c) { c->onFirstVideoFrame(id.c_str(), streamType, width, height); });
}

void SimulatedCloud::firstAudioFrame(const QString &userId)
{
    const std::string id = userId.toStdString();
    deliver("onFirstAudioFrame", [id](ITRTCCloudCallback *c) { c->onFirstAudioFrame(id.c_str()); });
}

void SimulatedCloud::error(int code, const QString &message)
{
    const std::string msg = message.toStdString();
    // The last argument is null here and in warning(), so a listener has to cope with that.
    deliver("onError", [code, msg](ITRTCCloudCallback *c) { c->onError(code, msg.c_str(), nullptr); });
}

void SimulatedCloud::warning(int code, const QString &message)
{
    const std::string msg = message.toStdString();
    deliver("onWarning", [code, msg](ITRTCCloudCallback *c) { c->onWarning(code, msg.c_str(), nullptr); });
}

void SimulatedCloud::connectionLost()
{
    deliver("onConnectionLost", [](ITRTCCloudCallback *c) { c->onConnectionLost(); });
}

void SimulatedCloud::tryToReconnect()
{
    deliver("onTryToReconnect", [](ITRTCCloudCallback *c) { c->onTryToReconnect(); });
}

void SimulatedCloud::connectionRecovery()
{
    deliver("onConnectionRecovery", [](ITRTCCloudCallback *c) { c->onConnectionRecovery(); });
}

namespace {
// On the scale where 0 is unknown and 6 is down.
constexpr int kExcellentQuality = 1;
} // namespace

// Returns a copy made under the lock, since the link's thread may ask while a client thread is
// entering a room. It is empty before the first enterRoom(), and leaving the room does not clear
// it.
QString SimulatedCloud::localUserId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_localUserId;
}

void SimulatedCloud::linkLost()
{
    // Matches the start of the names given by startRemoteView(), such as "remote u1/0". The
    // pictures "local camera" and "screen capture" stay, as they do not depend on the link.
    simcore::VideoPainter::clearAll(m_tag, QStringLiteral("remote "));
    connectionLost();
    // Posted after the lost connection, with an empty list of remote users: just the local side
    // has a quality to report.
    networkQuality(localUserId(), kNoNetworkQuality, {});
}

// Reports the recovery but paints nothing: the remote pictures cleared by linkLost() return when
// the client starts or updates those views again.
void SimulatedCloud::linkRestored()
{
    connectionRecovery();
    networkQuality(localUserId(), kExcellentQuality, {});
}

// Splits the list into ids and qualities with matching indexes, because the records handed to the
// client hold pointers and can be built only where the strings live.
void SimulatedCloud::networkQuality(const QString &localUserId, int localQuality, const QList<QPair<QString, int>> &remote)
{
    const std::string local = localUserId.toStdString();
    std::vector<std::string> ids;
    std::vector<int> qualities;
    for (const auto &r : remote) {
        ids.push_back(r.first.toStdString());
        qualities.push_back(r.second);
    }
    deliver("onNetworkQuality", [local, localQuality, ids, qualities](ITRTCCloudCallback *c) {
        // Built afresh for each callback. The entries point into the ids captured by the job, so
        // they are good during the callback and no longer.
        std::vector<TRTCQualityInfo> infos(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            infos[i] = {ids[i].c_str(), qualities[i]};
        // Without remote users the count is 0 and the pointer says nothing, so a listener must go
        // by the count.
        c->onNetworkQuality({local.c_str(), localQuality}, infos.data(), uint32_t(infos.size()));
    });
}

// Takes the remote entries in a form that owns its user ids and turns them into the engine's
// records within the job. Array pointers and sizes already set in connection are ignored, as they
// are replaced below.
void SimulatedCloud::statistics(const TRTCStatistics &connection, const QVector<TRTCLocalStatistics> &local,
                                const QVector<SimRemoteStats> &remote)
{
    deliver("onStatistics", [connection, local, remote](ITRTCCloudCallback *c) {
        std::vector<std::string> ids;
        // The ids are collected in full before a c_str() is taken. Adding to the vector later
        // could move the strings and leave the earlier pointers stale.
        for (const auto &r : remote)
            ids.push_back(r.userId.toStdString());
        std::vector<TRTCRemoteStatistics> remoteStats(size_t(remote.size()));
        for (int i = 0; i < remote.size(); ++i) {
            const auto &r = remote.at(i);
            auto &s = remoteStats[size_t(i)];
            // endToEndDelay and audioTotalBlockTime are not set below and keep their default of 0,
            // as the simulator's record has no such values.
            s.userId = ids[size_t(i)].c_str();
            s.finalLoss = r.finalLoss;
            s.width = r.width;
            s.height = r.height;
            s.frameRate = r.frameRate;
            s.videoBitrate = r.videoBitrate;
            s.audioSampleRate = r.audioSampleRate;
            s.audioBitrate = r.audioBitrate;
            s.jitterBufferDelay = r.jitterBufferDelay;
            s.streamType = r.streamType;
        }
        TRTCStatistics stats = connection;
        // Points into the list captured by the job, which outlives the callback. An empty list is
        // passed as null with size 0.
        stats.localStatisticsArray = local.isEmpty() ? nullptr : local.constData();
        stats.localStatisticsArraySize = uint32_t(local.size());
        stats.remoteStatisticsArray = remoteStats.empty() ? nullptr : remoteStats.data();
        stats.remoteStatisticsArraySize = uint32_t(remoteStats.size());
        c->onStatistics(stats);
    });
}

// An empty list is still delivered, as null with count 0, so a client gets the total volume even
// when nobody is listed.
void SimulatedCloud::userVoiceVolume(const QList<QPair<QString, uint32_t>> &volumes, uint32_t totalVolume)
{
    std::vector<std::string> ids;
    std::vector<uint32_t> levels;
    for (const auto &v : volumes) {
        ids.push_back(v.first.toStdString());
        levels.push_back(v.second);
    }
    deliver("onUserVoiceVolume", [ids, levels, totalVolume](ITRTCCloudCallback *c) {
        std::vector<TRTCVolumeInfo> infos(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            infos[i] = {ids[i].c_str(), levels[i]};
        c->onUserVoiceVolume(infos.empty() ? nullptr : infos.data(), uint32_t(infos.size()), totalVolume);
    });
}

// Delivers a single result with the progress counts as given, while startSpeedTest() numbers its
// results itself.
void SimulatedCloud::speedTestResult(const QString &ip, int quality, float upLostRate, float downLostRate, int rtt,
                                     uint32_t finishedCount, uint32_t totalCount)
{
    const std::string address = ip.toStdString();
    deliver("onSpeedTest", [=](ITRTCCloudCallback *c) {
        TRTCSpeedTestResult result;
        result.ip = address.c_str();
        result.quality = quality;
        result.upLostRate = upLostRate;
        result.downLostRate = downLostRate;
        result.rtt = rtt;
        c->onSpeedTest(result, finishedCount, totalCount);
    });
}

void SimulatedCloud::deviceChange(const QString &deviceId, int type, int state)
{
    const std::string id = deviceId.toStdString();
    deliver("onDeviceChange", [id, type, state](ITRTCCloudCallback *c) { c->onDeviceChange(id.c_str(), type, state); });
}

void SimulatedCloud::recvSEIMsg(const QString &userId, const QByteArray &message)
{
    const std::string id = userId.toStdString();
    // The captured byte array keeps the message alive until the job runs. The length goes along
    // with it, so a zero byte within the message does not cut it short.
    deliver("onRecvSEIMsg", [id, message](ITRTCCloudCallback *c) {
        c->onRecvSEIMsg(id.c_str(), reinterpret_cast<const uint8_t *>(message.constData()), uint32_t(message.size()));
    });
}

void SimulatedCloud::recvCustomCmdMsg(const QString &userId, int cmdId, uint32_t seq, const QByteArray &message)
{
    const std::string id = userId.toStdString();
    deliver("onRecvCustomCmdMsg", [=](ITRTCCloudCallback *c) {
        c->onRecvCustomCmdMsg(id.c_str(), cmdId, seq, reinterpret_cast<const uint8_t *>(message.constData()),
                              uint32_t(message.size()));
    });
}

void SimulatedCloud::missCustomCmdMsg(const QString &userId, int cmdId, int errCode, int missed)
{
    const std::string id = userId.toStdString();
    deliver("onMissCustomCmdMsg", [=](ITRTCCloudCallback *c) { c->onMissCustomCmdMsg(id.c_str(), cmdId, errCode, missed); });
}

// Returns the frame unchanged if there is no listener or the listener answers false. With the
// frame "abc", a listener that writes "wxyz" and answers true gives "wxyz"; if it writes the same
// and answers false, the result is still "abc".
QByteArray SimulatedCloud::encodeVideoFrame(int streamType, const QByteArray &frame)
{
    QByteArray sent = frame;
    // Capturing the locals by reference works because runAndWait() returns after the job has run.
    encoderThread().runAndWait([&] {
        liteav::ITXLiteAVEncodedDataProcessingListener *listener = encodedDataListener();
        if (!listener)
            return;
        VectorBuffer origin(frame);
        // Starts empty, so a listener that answers true without setting a size causes an empty
        // frame to be sent.
        VectorBuffer processed;
        liteav::EncodedFrame encoded;
        // The timestamp and the key-frame flag are not set and keep their defaults, 0 and false.
        encoded.streamType = streamType;
        encoded.originData = &origin;
        encoded.processedData = &processed;
        if (listener->onEncodedVideo(encoded))
            sent = processed.bytes();
    });
    return sent;
}

void SimulatedCloud::deliverLocalVideoFrame(int streamType, uint32_t width, uint32_t height, const QByteArray &data)
{
    frameThread().runAndWait([&] {
        // Read on the frame thread, where setLocalVideoRenderCallback() also writes it, so the
        // callback cannot be swapped while it handles a frame.
        ITRTCVideoRenderCallback *callback = localRenderCallback();
        if (!callback)
            return;
        // The frame offers writable data. The non-const data() below gives this array its own
        // storage, so a callback that changes pixels does not touch the caller's bytes.
        QByteArray bytes = data;
        TRTCVideoFrame frame;
        // Format and buffer type are fixed here; the values passed to
        // setLocalVideoRenderCallback() are journaled but do not change the frame.
        frame.videoFormat = 3;
        frame.bufferType = 1;
        frame.data = bytes.data();
        frame.length = uint32_t(bytes.size());
        frame.width = width;
        frame.height = height;
        callback->onRenderVideoFrame("", streamType, &frame);
    });
}

// ---- room ----

void SimulatedCloud::addCallback(ITRTCCloudCallback *callback)
{
    // The journal keeps whether a callback was given, not its address. A null one is recorded too,
    // and then ignored.
    record("addCallback", {{"set", callback != nullptr}});
    if (!callback)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A callback added twice is kept once, so it hears each event once and a single
    // removeCallback() is enough.
    if (!m_callbacks.contains(callback))
        m_callbacks.append(callback);
}

void SimulatedCloud::removeCallback(ITRTCCloudCallback *callback)
{
    record("removeCallback", {{"set", callback != nullptr}});
    // Waits for a delivery in progress (unless called from within one).
    std::lock_guard<std::recursive_mutex> delivering(m_deliveryMutex);
    // Taken after m_deliveryMutex, the same order as in the delivery job. The reverse order here
    // could leave the two threads waiting for each other.
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null or unknown callback is not in the list, so nothing changes.
    m_callbacks.removeAll(callback);
}

void SimulatedCloud::enterRoom(const TRTCParams &params, int scene)
{
    QVariantMap args{{"sdkAppId", params.sdkAppId}, {"roomId", params.roomId}, {"role", params.role}, {"scene", scene}};
    putText(args, "userId", params.userId);
    putText(args, "userSig", params.userSig);
    putText(args, "strRoomId", params.strRoomId);
    putText(args, "streamId", params.streamId);
    putText(args, "userDefineRecordId", params.userDefineRecordId);
    putText(args, "privateMapKey", params.privateMapKey);
    putText(args, "businessInfo", params.businessInfo);
    record("enterRoom", args);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_role = params.role;
        // Stored before the answer is posted, so a client that has heard onEnterRoom finds this
        // user named in later network reports. A null id is stored as an empty one.
        m_localUserId = QString::fromUtf8(params.userId ? params.userId : "");
    }
    // Read now rather than at delivery, so a test that changes the result after this call affects
    // the next enterRoom(), not this one.
    const int result = TrtcSimulator::instance()->enterRoomResult();
    answer("onEnterRoom", [result](ITRTCCloudCallback *c) { c->onEnterRoom(result); });
}

void SimulatedCloud::exitRoom()
{
    record("exitRoom");
    // Answers with reason 0, whether or not a room was entered before.
    answer("onExitRoom", [](ITRTCCloudCallback *c) { c->onExitRoom(0); });
}

void SimulatedCloud::switchRole(int role)
{
    record("switchRole", {{"role", role}});
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_role = role;
    }
    answer("onSwitchRole", [](ITRTCCloudCallback *c) { c->onSwitchRole(0, ""); });
}

ITRTCCloud *SimulatedCloud::createSubCloud()
{
    record("createSubCloud");
    // Sub clouds cannot have sub clouds of their own. The attempt is in the journal even when it
    // yields null.
    if (m_isSub || TrtcSimulator::instance()->subCloudCreationFails())
        return nullptr;
    // Shared by the process and never set back, so a tag is not used twice: once "sub1" is
    // destroyed, the next cloud is still "sub2". It is atomic because several threads may create
    // clouds.
    static std::atomic<int> counter{0};
    auto *sub = new SimulatedCloud(QStringLiteral("sub%1").arg(++counter), true);
    // Locked just for the list. The constructor above calls into the simulator and may open a
    // link, which should not happen under this mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_subClouds.append(sub);
    return sub;
}

void SimulatedCloud::destroySubCloud(ITRTCCloud *subCloud)
{
    auto *sub = static_cast<SimulatedCloud *>(subCloud);
    record("destroySubCloud", {{"cloud", sub ? sub->tag() : QString()}});
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Being in this cloud's list is what allows the deletion: null or a cloud made by another
        // one is recorded but left alone.
        if (!m_subClouds.removeOne(sub))
            return;
    }
    // Deleted outside the lock, because the destructor waits for threads whose callbacks may be
    // calling into this cloud.
    delete sub;
}

void SimulatedCloud::setLogDirPath(const char *path)
{
    QVariantMap args;
    putText(args, "path", path);
    record("setLogDirPath", args);
}

void SimulatedCloud::setLogLevel(int level)
{
    record("setLogLevel", {{"level", level}});
}

// ---- video ----

void SimulatedCloud::startLocalPreview(TXView view)
{
    // The handle is widened to qlonglong, a type QVariant stores directly whatever the size of a
    // handle on the platform.
    record("startLocalPreview", {{"view", qlonglong(view)}});
    // A painted test picture stands for the camera. Its name ties the calls together:
    // updateLocalView() and stopLocalPreview() must use the same one.
    simcore::VideoPainter::paint(m_tag, view, QStringLiteral("local camera"));
    answer("onCameraDidReady", [](ITRTCCloudCallback *c) { c->onCameraDidReady(); });
}

void SimulatedCloud::updateLocalView(TXView view)
{
    record("updateLocalView", {{"view", qlonglong(view)}});
    // Just paints to the given window; the camera is reported as ready by startLocalPreview()
    // alone.
    simcore::VideoPainter::paint(m_tag, view, QStringLiteral("local camera"));
}

void SimulatedCloud::stopLocalPreview()
{
    record("stopLocalPreview");
    simcore::VideoPainter::clear(m_tag, QStringLiteral("local camera"));
}

void SimulatedCloud::startRemoteView(const char *userId, int streamType, TXView view)
{
    // In this mode the call leaves no trace but the count: the relay does not hear of it either,
    // as calls reach it through record().
    if (countedOnly())
        return;
    QVariantMap args{{"streamType", streamType}, {"view", qlonglong(view)}};
    putText(args, "userId", userId);
    record("startRemoteView", args);
    // The name holds the user and the stream, so two streams of one user are separate pictures:
    // user "u1" with stream 0 gives "remote u1/0", with stream 2 "remote u1/2".
    simcore::VideoPainter::paint(m_tag, view, QStringLiteral("remote %1/%2").arg(QString::fromUtf8(userId)).arg(streamType));
}

void SimulatedCloud::updateRemoteView(const char *userId, int streamType, TXView view)
{
    if (countedOnly())
        return;
    QVariantMap args{{"streamType", streamType}, {"view", qlonglong(view)}};
    putText(args, "userId", userId);
    record("updateRemoteView", args);
    // Uses the name given by startRemoteView(), so stopRemoteView() still finds the picture after
    // an update.
    simcore::VideoPainter::paint(m_tag, view, QStringLiteral("remote %1/%2").arg(QString::fromUtf8(userId)).arg(streamType));
}

void SimulatedCloud::stopRemoteView(const char *userId, int streamType)
{
    if (countedOnly())
        return;
    QVariantMap args{{"streamType", streamType}};
    putText(args, "userId", userId);
    record("stopRemoteView", args);
    // Must be built exactly as in startRemoteView(), or the picture would stay on the window.
    simcore::VideoPainter::clear(m_tag, QStringLiteral("remote %1/%2").arg(QString::fromUtf8(userId)).arg(streamType));
}

void SimulatedCloud::setVideoEncoderParam(const TRTCVideoEncParam &param)
{
    record("setVideoEncoderParam", encParamArgs(param));
}

void SimulatedCloud::setNetworkQosParam(const TRTCNetworkQosParam &param)
{
    record("setNetworkQosParam", {{"preference", param.preference}, {"controlMode", param.controlMode}});
}

int SimulatedCloud::enableSmallVideoStream(bool enable, const TRTCVideoEncParam &smallParam)
{
    QVariantMap args = encParamArgs(smallParam);
    // The switch goes into the same map as the encoder settings, which are journaled even when the
    // small stream is turned off.
    args.insert("enable", enable);
    record("enableSmallVideoStream", args);
    return 0;
}

int SimulatedCloud::snapshotVideo(const char *userId, int streamType, int sourceType)
{
    QVariantMap args{{"streamType", streamType}, {"sourceType", sourceType}};
    putText(args, "userId", userId);
    record("snapshotVideo", args);
    // A null user is reported back as an empty id, while the journal entry leaves the key out.
    const std::string id = userId ? userId : "";
    answer("onSnapshotComplete", [id, streamType](ITRTCCloudCallback *c) {
        // A 4 x 4 BGRA test picture.
        std::vector<char> image(64, char(0x7f));
        // The 64 bytes are 4 x 4 pixels of 4 bytes each. They are freed when the callback returns,
        // so a listener that wants the picture later has to copy it.
        c->onSnapshotComplete(id.c_str(), streamType, image.data(), uint32_t(image.size()), 4, 4, 2);
    });
    return 0;
}

void SimulatedCloud::setLocalRenderParams(const TRTCRenderParams &params)
{
    record("setLocalRenderParams", renderParamArgs(params));
}

void SimulatedCloud::setRemoteRenderParams(const char *userId, int streamType, const TRTCRenderParams &params)
{
    QVariantMap args = renderParamArgs(params);
    args.insert("streamType", streamType);
    putText(args, "userId", userId);
    record("setRemoteRenderParams", args);
}

void SimulatedCloud::setVideoEncoderRotation(int rotation)
{
    record("setVideoEncoderRotation", {{"rotation", rotation}});
}

void SimulatedCloud::setVideoEncoderMirror(bool mirror)
{
    record("setVideoEncoderMirror", {{"mirror", mirror}});
}

void SimulatedCloud::muteLocalVideo(bool mute)
{
    record("muteLocalVideo", {{"mute", mute}});
}

void SimulatedCloud::muteRemoteVideoStream(const char *userId, bool mute)
{
    QVariantMap args{{"mute", mute}};
    putText(args, "userId", userId);
    record("muteRemoteVideoStream", args);
}

void SimulatedCloud::muteAllRemoteVideoStreams(bool mute)
{
    record("muteAllRemoteVideoStreams", {{"mute", mute}});
}

int SimulatedCloud::setLocalVideoRenderCallback(int pixelFormat, int bufferType, ITRTCVideoRenderCallback *callback)
{
    record("setLocalVideoRenderCallback",
           {{"pixelFormat", pixelFormat}, {"bufferType", bufferType}, {"set", callback != nullptr}});
    // Like the delivery of events: once this returns, a cleared callback gets no frame.
    frameThread().runAndWait([&] {
        // The frame thread alone writes this field, but localRenderCallback() may read it from
        // another thread, hence the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_renderCallback = callback;
    });
    return 0;
}

void SimulatedCloud::showDebugView(int showType)
{
    record("showDebugView", {{"showType", showType}});
}

// ---- audio ----

void SimulatedCloud::startLocalAudio(int quality)
{
    record("startLocalAudio", {{"quality", quality}});
    // Follows each start, whatever the quality asked for.
    answer("onMicDidReady", [](ITRTCCloudCallback *c) { c->onMicDidReady(); });
}

void SimulatedCloud::stopLocalAudio()
{
    record("stopLocalAudio");
}

void SimulatedCloud::muteLocalAudio(bool mute)
{
    record("muteLocalAudio", {{"mute", mute}});
}

void SimulatedCloud::muteRemoteAudio(const char *userId, bool mute)
{
    QVariantMap args{{"mute", mute}};
    putText(args, "userId", userId);
    record("muteRemoteAudio", args);
}

void SimulatedCloud::muteAllRemoteAudio(bool mute)
{
    record("muteAllRemoteAudio", {{"mute", mute}});
}

void SimulatedCloud::setAudioCaptureVolume(int volume)
{
    record("setAudioCaptureVolume", {{"volume", volume}});
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept as given, with no range check, so the getter returns exactly this number.
    m_captureVolume = volume;
}

int SimulatedCloud::getAudioCaptureVolume()
{
    // Reading the volume is a client call too and appears in the journal. The value is 100 until
    // one is set.
    record("getAudioCaptureVolume");
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_captureVolume;
}

void SimulatedCloud::setRemoteAudioVolume(const char *userId, int volume)
{
    QVariantMap args{{"volume", volume}};
    putText(args, "userId", userId);
    record("setRemoteAudioVolume", args);
}

void SimulatedCloud::setAudioPlayoutVolume(int volume)
{
    record("setAudioPlayoutVolume", {{"volume", volume}});
    std::lock_guard<std::mutex> lock(m_mutex);
    m_playoutVolume = volume;
}

int SimulatedCloud::getAudioPlayoutVolume()
{
    record("getAudioPlayoutVolume");
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playoutVolume;
}

void SimulatedCloud::enableAudioVolumeEvaluation(uint32_t interval)
{
    record("enableAudioVolumeEvaluation", {{"interval", interval}});
}

int SimulatedCloud::startAudioRecording(const TRTCAudioRecordingParams &params)
{
    QVariantMap args;
    putText(args, "filePath", params.filePath);
    record("startAudioRecording", args);
    // Gives -1 for a null or empty path. The pointer is tested first, so the first character is
    // read only if there is one.
    return params.filePath && *params.filePath ? 0 : -1;
}

void SimulatedCloud::stopAudioRecording()
{
    record("stopAudioRecording");
}

void SimulatedCloud::startLocalRecording(const TRTCLocalRecordingParams &params)
{
    QVariantMap args{{"recordType", params.recordType}, {"interval", params.interval}};
    putText(args, "filePath", params.filePath);
    record("startLocalRecording", args);
    const std::string path = params.filePath ? params.filePath : "";
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Remembered for stopLocalRecording(), which gets no path of its own.
        m_recordingPath = QString::fromStdString(path);
    }
    // There is no return value here, so a missing path is reported through the callback: "" gives
    // code -1, "a.mp4" gives 0.
    const int code = path.empty() ? -1 : 0;
    answer("onLocalRecordBegin", [code, path](ITRTCCloudCallback *c) { c->onLocalRecordBegin(code, path.c_str()); });
}

void SimulatedCloud::stopLocalRecording()
{
    record("stopLocalRecording");
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied under the lock and delivered without it. The path stays stored, so a stop reports
        // the one given to the latest start.
        path = m_recordingPath.toStdString();
    }
    answer("onLocalRecordComplete", [path](ITRTCCloudCallback *c) { c->onLocalRecordComplete(0, path.c_str()); });
}

void SimulatedCloud::startSystemAudioLoopback(const char *path)
{
    QVariantMap args;
    putText(args, "path", path);
    record("startSystemAudioLoopback", args);
}

void SimulatedCloud::stopSystemAudioLoopback()
{
    record("stopSystemAudioLoopback");
}

void SimulatedCloud::setSystemAudioLoopbackVolume(uint32_t volume)
{
    record("setSystemAudioLoopbackVolume", {{"volume", volume}});
}

// ---- screen sharing ----

ITRTCScreenCaptureSourceList *SimulatedCloud::getScreenCaptureSources(const TRTCSize &thumbSize, const TRTCSize &iconSize)
{
    record("getScreenCaptureSources", {{"thumbWidth", thumbSize.cx}, {"thumbHeight", thumbSize.cy},
                                       {"iconWidth", iconSize.cx}, {"iconHeight", iconSize.cy}});
    auto *sim = TrtcSimulator::instance();
    // A list that is not available gives null, which differs from a list with no sources in it; a
    // client has to handle both.
    if (!sim->screenCaptureListAvailable())
        return nullptr;
    // A new list for each call. It passes to the caller, who gives it back with release().
    return new SimScreenSourceList(sim->screenCaptureSources(), thumbSize, iconSize);
}

void SimulatedCloud::selectScreenCaptureTarget(const TRTCScreenCaptureSourceInfo &source, const TRTCRect &captureRect,
                                               const TRTCScreenCaptureProperty &property)
{
    // Records what identifies the source and how it is captured. The thumbnail and icon are left
    // out, so a test cannot find them in the journal.
    QVariantMap args{{"type", source.type}, {"sourceId", qlonglong(source.sourceId)}, {"rect", rectArgs(captureRect)},
                     {"captureMouse", property.enableCaptureMouse}, {"highlight", property.enableHighlightBorder},
                     {"highPerformance", property.enableHighPerformance},
                     {"highlightColor", property.highlightBorderColor}, {"highlightSize", property.highlightBorderSize},
                     {"captureChildWindow", property.enableCaptureChildWindow}};
    putText(args, "sourceName", source.sourceName);
    record("selectScreenCaptureTarget", args);
}

void SimulatedCloud::startScreenCapture(TXView view, int streamType, const TRTCVideoEncParam *encParam)
{
    QVariantMap args{{"view", qlonglong(view)}, {"streamType", streamType}};
    // The settings are optional. Null leaves out the whole "encParam" key instead of recording
    // defaults.
    if (encParam)
        args.insert("encParam", encParamArgs(*encParam));
    record("startScreenCapture", args);
    // Needs the same name in stopScreenCapture(), which clears it.
    simcore::VideoPainter::paint(m_tag, view, QStringLiteral("screen capture"));
    answer("onScreenCaptureStarted", [](ITRTCCloudCallback *c) { c->onScreenCaptureStarted(); });
}

void SimulatedCloud::stopScreenCapture()
{
    record("stopScreenCapture");
    simcore::VideoPainter::clear(m_tag, QStringLiteral("screen capture"));
    answer("onScreenCaptureStoped", [](ITRTCCloudCallback *c) { c->onScreenCaptureStoped(0); });
}

void SimulatedCloud::pauseScreenCapture()
{
    record("pauseScreenCapture");
    // Pausing touches just the client's state: the test picture stays on the window until the
    // capture is stopped.
    answer("onScreenCapturePaused", [](ITRTCCloudCallback *c) { c->onScreenCapturePaused(0); });
}

void SimulatedCloud::resumeScreenCapture()
{
    record("resumeScreenCapture");
    answer("onScreenCaptureResumed", [](ITRTCCloudCallback *c) { c->onScreenCaptureResumed(0); });
}

void SimulatedCloud::setSubStreamEncoderParam(const TRTCVideoEncParam &param)
{
    record("setSubStreamEncoderParam", encParamArgs(param));
}

void SimulatedCloud::setSubStreamMixVolume(uint32_t volume)
{
    record("setSubStreamMixVolume", {{"volume", volume}});
}

// ---- devices and tests ----

ITRTCDeviceManager *SimulatedCloud::getDeviceManager()
{
    record("getDeviceManager");
    // The manager is made with the cloud and stays its property. When set as unavailable it is
    // merely withheld, so a pointer handed out earlier keeps working.
    return TrtcSimulator::instance()->deviceManagerAvailable() ? m_deviceManager.get() : nullptr;
}

void SimulatedCloud::startSpeedTest(uint32_t sdkAppId, const char *userId, const char *userSig)
{
    QVariantMap args{{"sdkAppId", sdkAppId}};
    putText(args, "userId", userId);
    putText(args, "userSig", userSig);
    record("startSpeedTest", args);
    // A copy of the list set in the simulator at this moment; later changes do not affect this
    // test. An empty list gives no callback at all.
    const auto results = TrtcSimulator::instance()->speedTestResults();
    const uint32_t total = uint32_t(results.size());
    // Posts one callback per result and numbers them from 1: three results arrive as 1 of 3, 2 of
    // 3 and 3 of 3.
    for (uint32_t i = 0; i < total; ++i) {
        const SimSpeedTestResult r = results.at(int(i));
        const std::string ip = r.ip.toStdString();
        answer("onSpeedTest", [r, ip, i, total](ITRTCCloudCallback *c) {
            // Built within the job, because its address field points into the string captured
            // there.
            TRTCSpeedTestResult result;
            result.ip = ip.c_str();
            result.quality = r.quality;
            result.upLostRate = r.upLostRate;
            result.downLostRate = r.downLostRate;
            result.rtt = r.rtt;
            c->onSpeedTest(result, i + 1, total);
        });
    }
}

void SimulatedCloud::stopSpeedTest()
{
    // Cancels nothing: startSpeedTest() had already posted its results before it returned, and
    // they still arrive.
    record("stopSpeedTest");
}

void SimulatedCloud::setWaterMark(int streamType, const char *srcData, int srcType, uint32_t width, uint32_t height,
                                  float xOffset, float yOffset, float fWidthRatio)
{
    QVariantMap args{{"streamType", streamType}, {"srcType", srcType}, {"width", width}, {"height", height},
                     {"xOffset", xOffset}, {"yOffset", yOffset}, {"widthRatio", fWidthRatio}};
    putText(args, "srcData", srcData);
    record("setWaterMark", args);
}

void SimulatedCloud::setBeautyStyle(int style, uint32_t beautyLevel, uint32_t whitenessLevel, uint32_t ruddinessLevel)
{
    // The journal uses shorter keys than the parameters have, and tests must look for these:
    // "beauty", "white" and "ruddiness".
    record("setBeautyStyle", {{"style", style}, {"beauty", beautyLevel}, {"white", whitenessLevel},
                              {"ruddiness", ruddinessLevel}});
}

// ---- messages, publishing, mixing ----

bool SimulatedCloud::sendCustomCmdMsg(uint32_t cmdId, const uint8_t *data, uint32_t dataSize, bool reliable, bool ordered)
{
    // Copies the bytes, since the caller may reuse its buffer after the call. Null data is
    // recorded as an empty array, while "dataSize" keeps the number that was passed.
    record("sendCustomCmdMsg", {{"cmdId", cmdId},
                                {"data", data ? QByteArray(reinterpret_cast<const char *>(data), int(dataSize)) : QByteArray()},
                                {"dataSize", dataSize}, {"reliable", reliable}, {"ordered", ordered}});
    // The simulator's setting alone decides the answer. Nothing is delivered to another user; a
    // test does that with recvCustomCmdMsg().
    return TrtcSimulator::instance()->sendResult();
}

bool SimulatedCloud::sendSEIMsg(const uint8_t *data, uint32_t dataSize, int repeatCount)
{
    // Recorded like a custom message and answered from the same setting, so a test makes both
    // kinds of sending fail together.
    record("sendSEIMsg", {{"data", data ? QByteArray(reinterpret_cast<const char *>(data), int(dataSize)) : QByteArray()},
                          {"dataSize", dataSize}, {"repeatCount", repeatCount}});
    return TrtcSimulator::instance()->sendResult();
}

void SimulatedCloud::startPublishing(const char *streamId, int streamType)
{
    QVariantMap args{{"streamType", streamType}};
    putText(args, "streamId", streamId);
    record("startPublishing", args);
    // Taken at the time of the call and copied into the job, so changing the setting later does
    // not alter an answer already posted.
    const auto result = TrtcSimulator::instance()->startPublishingResult();
    const std::string msg = result.second.toStdString();
    const int code = result.first;
    answer("onStartPublishing", [code, msg](ITRTCCloudCallback *c) { c->onStartPublishing(code, msg.c_str()); });
}

void SimulatedCloud::stopPublishing()
{
    record("stopPublishing");
    answer("onStopPublishing", [](ITRTCCloudCallback *c) { c->onStopPublishing(0, ""); });
}

void SimulatedCloud::startPublishCDNStream(const TRTCPublishCDNParam &param)
{
    QVariantMap args{{"appId", param.appId}, {"bizId", param.bizId}};
    putText(args, "url", param.url);
    record("startPublishCDNStream", args);
    // A setting apart from that of startPublishing(), so a test can let one of them fail and the
    // other succeed.
    const auto result = TrtcSimulator::instance()->startPublishCDNStreamResult();
    const std::string msg = result.second.toStdString();
    const int code = result.first;
    answer("onStartPublishCDNStream", [code, msg](ITRTCCloudCallback *c) { c->onStartPublishCDNStream(code, msg.c_str()); });
}

void SimulatedCloud::stopPublishCDNStream()
{
    record("stopPublishCDNStream");
    answer("onStopPublishCDNStream", [](ITRTCCloudCallback *c) { c->onStopPublishCDNStream(0, ""); });
}

void SimulatedCloud::setMixTranscodingConfig(const TRTCTranscodingConfig *config)
{
    // A null config is a valid call; it is recorded as "set" false with no further keys.
    QVariantMap args{{"set", config != nullptr}};
    if (config) {
        const auto &c = *config;
        args.insert("mode", c.mode);
        args.insert("appId", c.appId);
        args.insert("bizId", c.bizId);
        args.insert("videoWidth", c.videoWidth);
        args.insert("videoHeight", c.videoHeight);
        args.insert("videoBitrate", c.videoBitrate);
        args.insert("videoFramerate", c.videoFramerate);
        args.insert("videoGOP", c.videoGOP);
        args.insert("backgroundColor", c.backgroundColor);
        putText(args, "backgroundImage", c.backgroundImage);
        args.insert("audioSampleRate", c.audioSampleRate);
        args.insert("audioBitrate", c.audioBitrate);
        args.insert("audioChannels", c.audioChannels);
        putText(args, "streamId", c.streamId);
        QVariantList users;
        // The array is tested in the loop condition, so a null array with a size above 0 is read
        // as no users.
        for (uint32_t i = 0; c.mixUsersArray && i < c.mixUsersArraySize; ++i) {
            const auto &u = c.mixUsersArray[i];
            QVariantMap user{{"rect", rectArgs(u.rect)}, {"zOrder", u.zOrder}, {"pureAudio", u.pureAudio},
                             {"streamType", u.streamType}, {"inputType", u.inputType}};
            putText(user, "userId", u.userId);
            putText(user, "roomId", u.roomId);
            users.append(user);
        }
        // Recorded apart from the users, so a mismatch shows: a size of 2 with a null array gives
        // 2 here and an empty "mixUsers".
        args.insert("mixUsersArraySize", c.mixUsersArraySize);
        args.insert("mixUsers", users);
    }
    record("setMixTranscodingConfig", args);
    // Reports success for a null config as well.
    answer("onSetMixTranscodingConfig", [](ITRTCCloudCallback *c) { c->onSetMixTranscodingConfig(0, ""); });
}

void SimulatedCloud::callExperimentalAPI(const char *jsonStr)
{
    QVariantMap args;
    putText(args, "json", jsonStr);
    record("callExperimentalAPI", args);
    if (!jsonStr) {
        // No command: the encoder hook goes away.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_encodedListener = nullptr;
        return;
    }
    // Text that is not a JSON object parses to an empty one. The name below then does not match,
    // and the call has no effect beyond its journal entry.
    const QJsonObject command = QJsonDocument::fromJson(QByteArray(jsonStr)).object();
    if (command.value("api").toString() == QLatin1String("setEncodedDataProcessingListener")) {
        // The listener's address travels within the JSON text; going through QVariant accepts it
        // as a number or as a string of digits. A missing value gives 0, which leaves no listener
        // set.
        const qint64 address = command.value("params").toObject().value("listener").toVariant().toLongLong();
        std::lock_guard<std::mutex> lock(m_mutex);
        // The cloud does not own the listener. The caller keeps it alive for as long as it is set
        // and frames are encoded.
        m_encodedListener = reinterpret_cast<liteav::ITXLiteAVEncodedDataProcessingListener *>(intptr_t(address));
    }
}

IVodPlayer *SimulatedCloud::createVodPlayer(const char *mediaFile, bool repeat)
{
    // The cloud keeps no list of its players and does not delete them in its destructor, so the
    // caller must hand each one to destroyVodPlayer().
    return new SimulatedVodPlayer(QString::fromUtf8(mediaFile), repeat);
}

void SimulatedCloud::destroyVodPlayer(IVodPlayer *player)
{
    record("destroyVodPlayer", {{"set", player != nullptr}});
    // The cast is needed because the interface's destructor is protected. Deleting null does
    // nothing, so a null player is just recorded.
    delete static_cast<SimulatedVodPlayer *>(player);
}

} // namespace sim
} // namespace trtc
