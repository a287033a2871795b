/*
 * Turns engine callbacks into typed event maps and hands them to the RtcManager held by the
 * outlet. Most of the forwarded callbacks go through passOn, which adds the raw JSON bytes.
 * In-stream messages and network quality are parsed first, because one needs a sender check and
 * the other is reduced to two numbers. The handler keeps no state besides the outlet, so callbacks
 * do not depend on one another.
 */
#include "tencentrtchandler.h"

#include "confhublogging.h"
#include "roomsendercheck.h"

#include <QJsonDocument>
#include <QJsonObject>

TencentRtcHandler::TencentRtcHandler() : m_outlet(RtcManager::EventSignal::Tencent) {}

void TencentRtcHandler::passOn(const QString &type, const char *json)
{
    // QByteArray(json) makes a deep copy, so the event outlives the engine's buffer; a null
    // pointer becomes empty bytes. The lambda itself holds only the raw pointer, so it has to run
    // before the callback returns.
    m_outlet.send(type, [json](QVariantMap &vm) {
        vm.insert(EventOutlet::jsonBytesKey(), json ? QByteArray(json) : QByteArray());
    });
}

void TencentRtcHandler::onRemoteUserEnterRoom(const char *json)
{
    passOn(QStringLiteral("remoteUserEnterRoom"), json);
}

void TencentRtcHandler::onRemoteUserLeaveRoom(const char *json)
{
    passOn(QStringLiteral("remoteUserLeaveRoom"), json);
}

void TencentRtcHandler::onUserVideoAvailable(const char *json)
{
    passOn(QStringLiteral("tencentOnUserVideoAvailable"), json);
}

void TencentRtcHandler::onUserSubStreamAvailable(const char *json)
{
    passOn(QStringLiteral("tencentOnUserSubStreamAvailable"), json);
}

void TencentRtcHandler::onFirstVideoFrame(const char *json)
{
    // The string is the event's type, lower-case "on" included; a change here must be matched
    // wherever the type is compared.
    passOn(QStringLiteral("tencentonFirstVideoFrame"), json);
}

void TencentRtcHandler::onSpeedTest(const char *json)
{
    passOn(QStringLiteral("tencentonSpeedTest"), json);
}

void TencentRtcHandler::onRecvSEIMsg(const char *json)
{
    const QByteArray text = json ? QByteArray(json) : QByteArray();
    // Takes the inner text out of the envelope: {"userId":"t1","message":"go"} gives the payload
    // go, checked against stream t1. Text that does not parse is logged and then read as an empty
    // object, so the check below sees an empty id and an empty payload.
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (document.isNull())
        qCDebug(lcConfhub) << "onRecvSEIMsg QJsonDocument：" << text;
    const QJsonObject event = document.object();
    const QByteArray payload = event.value(QStringLiteral("message")).toString().toUtf8();
    // The payload commands the classroom: only a teacher's stream may carry it.
    if (!RoomSenderCheck::instance().allowsStream(event.value(QStringLiteral("userId")).toString(), payload))
        return;
    // Capturing by reference relies on send running the lambda before it returns, while payload
    // still exists.
    m_outlet.send(QStringLiteral("metaData"),
                  [&payload](QVariantMap &vm) { vm.insert(EventOutlet::jsonBytesKey(), payload); });
}

// The classroom's network display on this vendor too, as on the other: the
// local user's quality sends, the first remote user's (else the local one)
// receives. A cloud out of reach reports a quality below the scale, which the
// monitor shows as no network.
void TencentRtcHandler::onNetworkQuality(const char *json)
{
    const QJsonObject event = QJsonDocument::fromJson(json ? QByteArray(json) : QByteArray()).object();
    const QJsonValue local = event.value(QStringLiteral("localQuality")).toObject().value(QStringLiteral("quality"));
    // Without a numeric local quality no event goes out, so the display is not fed a made-up
    // value.
    if (!local.isDouble())
        return;
    const QJsonValue remote = event.value(QStringLiteral("remoteQuality")).toObject().value(QStringLiteral("quality"));
    const int tx = local.toInt();
    // Local 2 and remote 4 give txQuality 2 and rxQuality 4; with no remote user in the report,
    // both are 2.
    const int rx = remote.isDouble() ? remote.toInt() : tx;
    m_outlet.send(QStringLiteral("networkQuality"), [tx, rx](QVariantMap &vm) {
        vm.insert(QStringLiteral("txQuality"), tx);
        vm.insert(QStringLiteral("rxQuality"), rx);
    });
}

// The video areas repaint themselves, as on the other vendor.
void TencentRtcHandler::onConnectionLost(const char *)
{
    // Carries no data: the event type alone is the message, and the engine's text is ignored.
    m_outlet.send(QStringLiteral("networkDisconnected"));
}

// Events the classroom does not need.
void TencentRtcHandler::onError(const char *) {}
void TencentRtcHandler::onWarning(const char *) {}
void TencentRtcHandler::onEnterRoom(const char *) {}
void TencentRtcHandler::onExitRoom(const char *) {}
void TencentRtcHandler::onSwitchRole(const char *) {}
void TencentRtcHandler::onConnectOtherRoom(const char *) {}
void TencentRtcHandler::onDisconnectOtherRoom(const char *) {}
void TencentRtcHandler::onUserAudioAvailable(const char *) {}
void TencentRtcHandler::onFirstAudioFrame(const char *) {}
void TencentRtcHandler::onSendFirstLocalVideoFrame(const char *) {}
void TencentRtcHandler::onSendFirstLocalAudioFrame(const char *) {}
void TencentRtcHandler::onStatistics(const char *) {}
void TencentRtcHandler::onTryToReconnect(const char *) {}
void TencentRtcHandler::onConnectionRecovery(const char *) {}
void TencentRtcHandler::onCameraDidReady(const char *) {}
void TencentRtcHandler::onMicDidReady(const char *) {}
void TencentRtcHandler::onUserVoiceVolume(const char *) {}
void TencentRtcHandler::onDeviceChange(const char *) {}
void TencentRtcHandler::onTestMicVolume(const char *) {}
void TencentRtcHandler::onTestSpeakerVolume(const char *) {}
void TencentRtcHandler::onAudioDeviceCaptureVolumeChanged(const char *) {}
void TencentRtcHandler::onAudioDevicePlayoutVolumeChanged(const char *) {}
void TencentRtcHandler::onRecvCustomCmdMsg(const char *) {}
void TencentRtcHandler::onMissCustomCmdMsg(const char *) {}
void TencentRtcHandler::onStartPublishing(const char *) {}
void TencentRtcHandler::onStopPublishing(const char *) {}
void TencentRtcHandler::onStartPublishCDNStream(const char *) {}
void TencentRtcHandler::onStopPublishCDNStream(const char *) {}
void TencentRtcHandler::onSetMixTranscodingConfig(const char *) {}
void TencentRtcHandler::onScreenCaptureCovered(const char *) {}
void TencentRtcHandler::onScreenCaptureStarted(const char *) {}
void TencentRtcHandler::onScreenCapturePaused(const char *) {}
void TencentRtcHandler::onScreenCaptureResumed(const char *) {}
void TencentRtcHandler::onScreenCaptureStoped(const char *) {}
void TencentRtcHandler::onSnapshotComplete(const char *, char *) {}
void TencentRtcHandler::onLocalRecordBegin(const char *) {}
void TencentRtcHandler::onLocalRecording(const char *) {}
void TencentRtcHandler::onLocalRecordComplete(const char *) {}

void TencentRtcHandler::onRecvMessage(const char *) {}
