/*
 * Turns the RTC engine's callbacks into event maps on the Agora signal, and keeps the ids and
 * window handles it is given. A callback that matters to the classroom picks a type string and
 * lets EventOutlet::send build and dispatch the map; the fills capture their few numbers by value
 * and run before send() returns. Callbacks with empty bodies end here without an event. Numeric
 * states and qualities pass through as received, so their meaning is left to the receiver.
 */
#include "rtchandler.h"

#include "confhublogging.h"

RtcHandler::RtcHandler() : m_outlet(RtcManager::EventSignal::Agora) {}

// Replaces the whole set of ids at once. A null channel is stored as the empty text, because a
// string must not be assigned from a null pointer.
void RtcHandler::setUserID(CSeatlink *studentLive, const char *channel, int userId, int hostUserId,
                           int windowUserId, int videoUserId)
{
    m_studentLive.store(studentLive);
    m_channel = channel ? channel : "";
    m_userId = userId;
    m_hostUserId = hostUserId;
    m_windowUserId = windowUserId;
    m_videoUserId = videoUserId;
}

// A second handle for the same user replaces the first.
void RtcHandler::setHwnd(const QString &userId, HWND hwnd)
{
    m_windows.insert(userId, hwnd);
}

// Null for a user without a stored window, so callers must be ready for it.
HWND RtcHandler::getHwnd(const QString &userId) const
{
    return m_windows.value(userId, nullptr);
}

void RtcHandler::onLastmileQuality(int quality)
{
    m_outlet.send(QStringLiteral("lastmileQuality"),
                  [quality](QVariantMap &vm) { vm.insert(QStringLiteral("networkQuality"), quality); });
}

// Nothing is sent or logged for an empty callback like this one, and the outlet's unheard count
// stays as it is.
void RtcHandler::onWarning(int, const char *) {}

void RtcHandler::onError(int, const char *) {}

void RtcHandler::onRequestToken() {}

void RtcHandler::onTokenPrivilegeWillExpire(const char *) {}

// The uid goes to the log alone; the event carries just its type. nospace() keeps the brackets
// tight around the number.
void RtcHandler::onJoinChannelSuccess(const char *, unsigned uid)
{
    qCDebug(lcConfhub).nospace() << "加入rtc频道成功(" << uid << ")";
    m_outlet.send(QStringLiteral("joinChannelSuccess"));
}

void RtcHandler::onRejoinChannelSuccess(const char *, unsigned uid)
{
    qCDebug(lcConfhub).nospace() << "重新加入rtc频道成功(" << uid << ")";
    m_outlet.send(QStringLiteral("rejoinChannelSuccess"));
}

// The duration is logged but not put in the map.
void RtcHandler::onLeaveChannel(unsigned duration)
{
    qCDebug(lcConfhub) << "离开rtc频道成功:" << duration;
    m_outlet.send(QStringLiteral("leaveChannel"));
}

void RtcHandler::onFirstLocalAudioFrame(int) {}

void RtcHandler::onFirstLocalVideoFrame(int, int) {}

void RtcHandler::onLocalAudioStateChanged(int, int) {}

void RtcHandler::onLocalVideoStateChanged(int state, int)
{
    // Only the start of the local capture matters to the classroom.
    if (state == 1)
        m_outlet.send(QStringLiteral("localVideoStateChanged"));
}

void RtcHandler::onAudioDeviceStateChanged(const char *, int, int) {}

void RtcHandler::onVideoDeviceStateChanged(const char *, int, int) {}

void RtcHandler::onNetworkTypeChanged(int) {}

// The event is named "networkDisconnected", unlike the callback, so search for that string to find
// its receivers.
void RtcHandler::onConnectionLost()
{
    m_outlet.send(QStringLiteral("networkDisconnected"));
}

void RtcHandler::onRtcConnectionStateChanged(int, int) {}

void RtcHandler::onClientRoleChanged(int oldRole, int newRole)
{
    m_outlet.send(QStringLiteral("clientRoleChanged"), [oldRole, newRole](QVariantMap &vm) {
        vm.insert(QStringLiteral("newRole"), newRole);
        vm.insert(QStringLiteral("oldRole"), oldRole);
    });
}

// The uid stays unsigned in the QVariant: 3000000000 arrives as that number, where an int would
// turn negative. Receivers should read it with toUInt().
void RtcHandler::onUserJoined(unsigned uid)
{
    qCDebug(lcConfhub) << "远端用户加入rtc频道:" << uid;
    m_outlet.send(QStringLiteral("userJoined"), [uid](QVariantMap &vm) { vm.insert(QStringLiteral("uid"), uid); });
}

void RtcHandler::onUserOffline(unsigned uid, int)
{
    qCDebug(lcConfhub) << "远端用户离开：" << uid;
    m_outlet.send(QStringLiteral("userOffline"), [uid](QVariantMap &vm) { vm.insert(QStringLiteral("uid"), uid); });
}

void RtcHandler::onFirstRemoteAudioFrame(unsigned, int) {}

void RtcHandler::onFirstRemoteVideoFrame(unsigned, int, int) {}

void RtcHandler::onRemoteAudioStateChanged(unsigned, int, int) {}

// Unlike the local video state, no state is filtered out here; the receiver gets them all, with
// the reason.
void RtcHandler::onRemoteVideoStateChanged(unsigned uid, int state, int reason)
{
    m_outlet.send(QStringLiteral("remoteVideoStateChanged"), [uid, state, reason](QVariantMap &vm) {
        vm.insert(QStringLiteral("uid"), uid);
        vm.insert(QStringLiteral("state"), state);
        vm.insert(QStringLiteral("reason"), reason);
    });
}

void RtcHandler::onUserMuteAudio(unsigned, bool) {}

void RtcHandler::onUserMuteVideo(unsigned, bool) {}

void RtcHandler::onAudioVolumeIndication(unsigned, unsigned, unsigned, int) {}

// The uid is dropped, so the receiver cannot tell which user the two qualities belong to.
void RtcHandler::onNetworkQuality(unsigned, int txQuality, int rxQuality)
{
    m_outlet.send(QStringLiteral("networkQuality"), [txQuality, rxQuality](QVariantMap &vm) {
        vm.insert(QStringLiteral("txQuality"), txQuality);
        vm.insert(QStringLiteral("rxQuality"), rxQuality);
    });
}

// Of the two CPU figures the second, the total, is sent; the event type and its field share the
// name "cpuOccupy".
void RtcHandler::onRtcStats(unsigned, double, double cpuTotalUsage)
{
    m_outlet.send(QStringLiteral("cpuOccupy"),
                  [cpuTotalUsage](QVariantMap &vm) { vm.insert(QStringLiteral("cpuOccupy"), cpuTotalUsage); });
}

void RtcHandler::onLocalAudioStats() {}

void RtcHandler::onLocalVideoStats() {}

void RtcHandler::onRemoteAudioStats() {}

void RtcHandler::onRemoteVideoStats() {}

void RtcHandler::onRecvBroadcastMsg(unsigned char *data, int length)
{
    // Every byte of the packet, NULs included.
    m_outlet.send(QStringLiteral("metaData"), [data, length](QVariantMap &vm) {
        // The constructor copies the bytes, so the map does not depend on the engine's buffer
        // after this call. The length test matters: QByteArray takes a negative length as a
        // request to measure up to the first NUL. A null pointer or a length of 0 gives an empty
        // array, and the event is still sent.
        const QByteArray bytes = data && length > 0 ? QByteArray(reinterpret_cast<const char *>(data), length)
                                                    : QByteArray();
        vm.insert(EventOutlet::jsonBytesKey(), bytes);
    });
}
