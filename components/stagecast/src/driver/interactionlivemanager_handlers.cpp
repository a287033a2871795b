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

// ---- server replies, screenshots and study-report credits ----
// The reply buffers stay HttpUtil's: read during the call, never kept.

void InteractionLiveManager::onSignIn(const QByteArray *reply)
{
    Q_UNUSED(reply)
    traceHandler("onSignIn");
}

void InteractionLiveManager::onMicrophoneEnd(const QByteArray *reply)
{
    Q_UNUSED(reply)
    traceHandler("onMicrophoneEnd");
}

void InteractionLiveManager::onDrawRedEnvelope(const QByteArray *reply)
{
    Q_UNUSED(reply)
    traceHandler("onDrawRedEnvelope");
}

void InteractionLiveManager::onCanAssessment(const QByteArray *reply)
{
    Q_UNUSED(reply)
    traceHandler("onCanAssessment");
}

void InteractionLiveManager::onCurriculumAssessment(const QByteArray *reply)
{
    Q_UNUSED(reply)
    traceHandler("onCurriculumAssessment");
}

void InteractionLiveManager::onUploadFile(const QByteArray *reply, int playerType)
{
    Q_UNUSED(reply)
    Q_UNUSED(playerType)
    traceHandler("onUploadFile");
}

void InteractionLiveManager::onScreenShot(int playerType, QString &mark)
{
    Q_UNUSED(playerType)
    Q_UNUSED(mark)
    traceHandler("onScreenShot");
}

void InteractionLiveManager::screenCB(int result, const char *path)
{
    Q_UNUSED(result)
    Q_UNUSED(path)
    traceHandler("screenCB");
}

void InteractionLiveManager::onFinishStudyReport(QMap<QString, QVariant> &report)
{
    Q_UNUSED(report)
    traceHandler("onFinishStudyReport");
}
