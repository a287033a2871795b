// The handlers the dispatch tables and the reply signals reach. Each names
// itself to the test hook as it runs.
#include "interactionlivemanager.h"

#include <QJsonDocument>

// ---- class phases and room events, video streams, link-mic ----

void InteractionLiveManager::beginClass()
{
    traceHandler("beginClass");
}

void InteractionLiveManager::userOffline(QVariantMap *event, QMap<QString, QVariant> &replies)
{
    Q_UNUSED(event)
    Q_UNUSED(replies)
    traceHandler("userOffline");
}

void InteractionLiveManager::userJoined(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("userJoined");
}

void InteractionLiveManager::lastmileQuality(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("lastmileQuality");
}

void InteractionLiveManager::networkQuality(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("networkQuality");
}

void InteractionLiveManager::cpuOccupy(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("cpuOccupy");
}

void InteractionLiveManager::networkDisconnected()
{
    traceHandler("networkDisconnected");
}

void InteractionLiveManager::remoteVideoStateChanged(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("remoteVideoStateChanged");
}

void InteractionLiveManager::localVideoStateChanged()
{
    traceHandler("localVideoStateChanged");
}

void InteractionLiveManager::switchCamera(QJsonDocument &command)
{
    Q_UNUSED(command)
    traceHandler("switchCamera");
}

void InteractionLiveManager::tencentOnUserVideoAvailable(QVariantMap *event, LiveMode liveMode, QWidget *window)
{
    Q_UNUSED(event)
    Q_UNUSED(liveMode)
    Q_UNUSED(window)
    traceHandler("tencentOnUserVideoAvailable");
}

void InteractionLiveManager::tencentOnUserSubStreamAvailable(QVariantMap *event, LiveMode liveMode, QWidget *window)
{
    Q_UNUSED(event)
    Q_UNUSED(liveMode)
    Q_UNUSED(window)
    traceHandler("tencentOnUserSubStreamAvailable");
}

void InteractionLiveManager::tencentRemoteUserEnterRoom(QVariantMap *event, LiveMode liveMode)
{
    Q_UNUSED(event)
    Q_UNUSED(liveMode)
    traceHandler("tencentRemoteUserEnterRoom");
}

void InteractionLiveManager::tencentRemoteUserLeaveRoom(QVariantMap *event, LiveMode liveMode)
{
    Q_UNUSED(event)
    Q_UNUSED(liveMode)
    traceHandler("tencentRemoteUserLeaveRoom");
}

void InteractionLiveManager::muteInteractiveVideo(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("muteInteractiveVideo");
}

void InteractionLiveManager::multipleLinkHangUp(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("multipleLinkHangUp");
}

void InteractionLiveManager::hangUpAll(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("hangUpAll");
}

void InteractionLiveManager::multipleLinkMicrophoneInvitation(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("multipleLinkMicrophoneInvitation");
}

void InteractionLiveManager::multipleLinkHandsUpFailure()
{
    traceHandler("multipleLinkHandsUpFailure");
}

void InteractionLiveManager::multipleLinkHandsUpSucceed()
{
    traceHandler("multipleLinkHandsUpSucceed");
}

void InteractionLiveManager::multipleLinkCancleHandsUpFailure()
{
    traceHandler("multipleLinkCancleHandsUpFailure");
}

void InteractionLiveManager::multipleLinkCancleHandsUpSucceed()
{
    traceHandler("multipleLinkCancleHandsUpSucceed");
}

void InteractionLiveManager::multipleLinkTeacherAgreeOnself(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("multipleLinkTeacherAgreeOnself");
}

void InteractionLiveManager::multipleLinkTeacherAgreeOther(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("multipleLinkTeacherAgreeOther");
}

void InteractionLiveManager::multipleLinkTeacherHangupOneself()
{
    traceHandler("multipleLinkTeacherHangupOneself");
}

void InteractionLiveManager::clientRoleChanged(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("clientRoleChanged");
}

void InteractionLiveManager::singleLinkMicrophoneInvitation(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("singleLinkMicrophoneInvitation");
}

void InteractionLiveManager::singleLinkConnectFailed()
{
    traceHandler("singleLinkConnectFailed");
}

void InteractionLiveManager::singleLinkConnectOneselfSucceed()
{
    traceHandler("singleLinkConnectOneselfSucceed");
}

void InteractionLiveManager::singleTeacherConnectOther(QVariantMap *event)
{
    Q_UNUSED(event)
    traceHandler("singleTeacherConnectOther");
}

void InteractionLiveManager::singleLinkTeacherCancle()
{
    traceHandler("singleLinkTeacherCancle");
}
