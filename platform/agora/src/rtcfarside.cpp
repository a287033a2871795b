/*
 * Turns what happens on the far side of a simulated Agora channel into callbacks on the engine's
 * event handler. Events copy their arguments into a closure, and deliver passes it to the engine
 * together with the callback's name. Joining, rejoining, leaving and a role change first write the
 * engine's state under its mutex, so that state is already new when the callback is posted.
 * linkLost and linkRestored are put together from other events here, and metadata goes through the
 * engine's post because its receiver is the metadata observer.
 */
#include "rtcfarside.h"

#include "agorasimprivate.h"
#include "videopainter.h"

#include <vector>

namespace agora {
namespace sim {

using Handler = rtc::IRtcEngineEventHandler;

void EngineFarSide::deliver(const char *name, std::function<void(Handler *)> call)
{
    m_engine->deliver(QString::fromLatin1(name), std::move(call));
}

void EngineFarSide::joinChannelSuccess(const std::string &channel, rtc::uid_t uid, int elapsed)
{
    {
        // The lock covers only these writes; deliver runs after the block, with the mutex free.
        std::lock_guard<std::mutex> lock(m_engine->d->mutex);
        m_engine->d->joined = true;
        m_engine->d->channel = QString::fromStdString(channel);
        m_engine->d->uid = uid;
    }
    // The string is copied into the closure because the event may run after the caller's own is
    // gone; the handler's pointer is good only for the length of the callback.
    deliver("onJoinChannelSuccess", [channel, uid, elapsed](Handler *h) { h->onJoinChannelSuccess(channel.c_str(), uid, elapsed); });
}

// Leaves d->uid as the first join set it; the uid given here only reaches the handler.
void EngineFarSide::rejoinChannelSuccess(const std::string &channel, rtc::uid_t uid, int elapsed)
{
    {
        std::lock_guard<std::mutex> lock(m_engine->d->mutex);
        m_engine->d->joined = true;
        m_engine->d->channel = QString::fromStdString(channel);
    }
    deliver("onRejoinChannelSuccess", [channel, uid, elapsed](Handler *h) { h->onRejoinChannelSuccess(channel.c_str(), uid, elapsed); });
}

// Keeps joined as it is, so a later linkRestored can tell that there is a channel to rejoin.
void EngineFarSide::linkLost()
{
    bool joined = false;
    {
        std::lock_guard<std::mutex> lock(m_engine->d->mutex);
        joined = m_engine->d->joined;
    }
    simcore::VideoPainter::clearAll(m_engine->tag(), QStringLiteral("remote "));
    connectionLost();
    // A uid of 0 means the local user in onNetworkQuality. A user outside any channel gets
    // onConnectionLost alone.
    if (joined)
        networkQuality(0, kNoNetworkQuality, kNoNetworkQuality);
}

void EngineFarSide::linkRestored()
{
    constexpr int kExcellentQuality = 1;
    bool joined = false;
    std::string channel;
    rtc::uid_t uid = 0;
    {
        // The three fields are copied under one lock so they belong to the same join, and the lock
        // is dropped before rejoinChannelSuccess, which takes this non-recursive mutex again.
        std::lock_guard<std::mutex> lock(m_engine->d->mutex);
        joined = m_engine->d->joined;
        channel = m_engine->d->channel.toStdString();
        uid = m_engine->d->uid;
    }
    if (!joined)
        return;
    rejoinChannelSuccess(channel, uid, 0);
    networkQuality(0, kExcellentQuality, kExcellentQuality);
}

// Clears only joined. The old channel and uid stay behind, and linkRestored checks joined before
// it uses them.
void EngineFarSide::leftChannel(const rtc::RtcStats &stats)
{
    {
        std::lock_guard<std::mutex> lock(m_engine->d->mutex);
        m_engine->d->joined = false;
    }
    deliver("onLeaveChannel", [stats](Handler *h) { h->onLeaveChannel(stats); });
}

// Both roles come from the caller; oldRole is not compared with the role stored so far.
void EngineFarSide::clientRoleChanged(int oldRole, int newRole)
{
    {
        std::lock_guard<std::mutex> lock(m_engine->d->mutex);
        m_engine->d->role = newRole;
    }
    deliver("onClientRoleChanged", [oldRole, newRole](Handler *h) { h->onClientRoleChanged(oldRole, newRole); });
}

void EngineFarSide::userJoined(rtc::uid_t uid, int elapsed)
{
    deliver("onUserJoined", [uid, elapsed](Handler *h) { h->onUserJoined(uid, elapsed); });
}

void EngineFarSide::userOffline(rtc::uid_t uid, int reason)
{
    deliver("onUserOffline", [uid, reason](Handler *h) { h->onUserOffline(uid, reason); });
}

void EngineFarSide::userMuteAudio(rtc::uid_t uid, bool muted)
{
    deliver("onUserMuteAudio", [uid, muted](Handler *h) { h->onUserMuteAudio(uid, muted); });
}

void EngineFarSide::userMuteVideo(rtc::uid_t uid, bool muted)
{
    deliver("onUserMuteVideo", [uid, muted](Handler *h) { h->onUserMuteVideo(uid, muted); });
}

void EngineFarSide::remoteAudioStateChanged(rtc::uid_t uid, int state, int reason, int elapsed)
{
    // [=] copies the four parameters and nothing of this object, as no member is used inside.
    deliver("onRemoteAudioStateChanged",
            [=](Handler *h) { h->onRemoteAudioStateChanged(uid, state, reason, elapsed); });
}

void EngineFarSide::remoteVideoStateChanged(rtc::uid_t uid, int state, int reason, int elapsed)
{
    deliver("onRemoteVideoStateChanged",
            [=](Handler *h) { h->onRemoteVideoStateChanged(uid, state, reason, elapsed); });
}

void EngineFarSide::videoSizeChanged(rtc::uid_t uid, int width, int height, int rotation)
{
    deliver("onVideoSizeChanged", [=](Handler *h) { h->onVideoSizeChanged(uid, width, height, rotation); });
}

void EngineFarSide::metadataReceived(rtc::uid_t uid, const std::string &data, long long timeStampMs)
{
    // Packets reach only a user who is in the channel when they are sent.
    {
        std::lock_guard<std::mutex> lock(m_engine->d->mutex);
        if (!m_engine->d->joined)
            return;
    }
    // Membership was checked when the packet was sent, but the observer is looked up when the task
    // runs: one registered in between gets the packet, and one removed in between does not.
    m_engine->post(QStringLiteral("onMetadataReceived"), [uid, data, timeStampMs](SimulatedRtcEngine::Private &p) {
        rtc::IMetadataObserver *observer;
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            observer = p.metadataObserver;
        }
        if (!observer)
            return false;
        // The observer gets a buffer of its own, valid during the call.
        std::vector<unsigned char> bytes(data.begin(), data.end());
        rtc::Metadata metadata;
        metadata.uid = uid;
        // Counts bytes, not text: a payload of 'a', a zero byte and 'b' has size 3.
        metadata.size = static_cast<unsigned int>(bytes.size());
        // An empty payload arrives as a null buffer with size 0.
        metadata.buffer = bytes.empty() ? nullptr : bytes.data();
        metadata.timeStampMs = timeStampMs;
        observer->onMetadataReceived(metadata);
        return true;
    });
}

void EngineFarSide::localAudioStateChanged(int state, int error)
{
    deliver("onLocalAudioStateChanged", [state, error](Handler *h) { h->onLocalAudioStateChanged(state, error); });
}

void EngineFarSide::localVideoStateChanged(int state, int error)
{
    deliver("onLocalVideoStateChanged", [state, error](Handler *h) { h->onLocalVideoStateChanged(state, error); });
}

void EngineFarSide::firstLocalVideoFrame(int width, int height, int elapsed)
{
    deliver("onFirstLocalVideoFrame", [=](Handler *h) { h->onFirstLocalVideoFrame(width, height, elapsed); });
}

void EngineFarSide::audioDeviceStateChanged(const std::string &deviceId, int deviceType, int deviceState)
{
    deliver("onAudioDeviceStateChanged",
            [=](Handler *h) { h->onAudioDeviceStateChanged(deviceId.c_str(), deviceType, deviceState); });
}

void EngineFarSide::videoDeviceStateChanged(const std::string &deviceId, int deviceType, int deviceState)
{
    deliver("onVideoDeviceStateChanged",
            [=](Handler *h) { h->onVideoDeviceStateChanged(deviceId.c_str(), deviceType, deviceState); });
}

void EngineFarSide::connectionLost()
{
    deliver("onConnectionLost", [](Handler *h) { h->onConnectionLost(); });
}

// Only reports the state; joined is left alone, whatever state is given.
void EngineFarSide::connectionStateChanged(int state, int reason)
{
    deliver("onConnectionStateChanged", [state, reason](Handler *h) { h->onConnectionStateChanged(state, reason); });
}

void EngineFarSide::networkTypeChanged(int type)
{
    deliver("onNetworkTypeChanged", [type](Handler *h) { h->onNetworkTypeChanged(type); });
}

void EngineFarSide::networkQuality(rtc::uid_t uid, int txQuality, int rxQuality)
{
    deliver("onNetworkQuality", [=](Handler *h) { h->onNetworkQuality(uid, txQuality, rxQuality); });
}

void EngineFarSide::lastmileQuality(int quality)
{
    deliver("onLastmileQuality", [quality](Handler *h) { h->onLastmileQuality(quality); });
}

void EngineFarSide::rtcStats(const rtc::RtcStats &stats)
{
    deliver("onRtcStats", [stats](Handler *h) { h->onRtcStats(stats); });
}

void EngineFarSide::requestToken()
{
    deliver("onRequestToken", [](Handler *h) { h->onRequestToken(); });
}

void EngineFarSide::tokenPrivilegeWillExpire(const std::string &token)
{
    deliver("onTokenPrivilegeWillExpire", [token](Handler *h) { h->onTokenPrivilegeWillExpire(token.c_str()); });
}

// A std::string cannot be built from a null pointer, so null travels as a flag of its own and the
// handler still gets null for null.
void EngineFarSide::warning(int code, const char *text)
{
    const bool null = text == nullptr;
    const std::string copy(text ? text : "");
    deliver("onWarning", [code, null, copy](Handler *h) { h->onWarning(code, null ? nullptr : copy.c_str()); });
}

// Handles a null text in the same way as warning.
void EngineFarSide::error(int code, const char *text)
{
    const bool null = text == nullptr;
    const std::string copy(text ? text : "");
    deliver("onError", [code, null, copy](Handler *h) { h->onError(code, null ? nullptr : copy.c_str()); });
}

} // namespace sim
} // namespace agora
