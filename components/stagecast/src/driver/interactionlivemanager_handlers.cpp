// The handlers the dispatch tables and the reply signals reach. Each names
// itself to the test hook as it runs.
#include "interactionlivemanager.h"

#include <QJsonDocument>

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
