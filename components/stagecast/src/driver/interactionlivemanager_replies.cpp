// The entries of the live class's asynchronous replies, the screenshot road
// and the credits of progress posts; the kit's ClassReplies runs them.
#include "interactionlivemanager.h"

#include "classreplies.h"

// The flag lives in m_replies, so this getter and its setter share one value with whatever the
// reply handlers do there.
bool InteractionLiveManager::getIsHaveRedEnvelope() const
{
    return m_replies->haveRedEnvelope();
}

void InteractionLiveManager::setIsHaveRedEnvelope(bool have)
{
    m_replies->setHaveRedEnvelope(have);
}

// Made from the three arguments alone by the ClassReplies class, without m_replies.
QByteArray InteractionLiveManager::screenShotBindBody(const QString &imageUrl, const QString &thumbnailUrl,
                                                      qint64 shotTime)
{
    return ClassReplies::screenShotBindBody(imageUrl, thumbnailUrl, shotTime);
}

// The reply pointer goes on as it came, neither tested nor dereferenced here, so what a null reply
// means is settled in m_replies. The other reply entries do the same.
void InteractionLiveManager::onSignIn(const QByteArray *reply)
{
    traceHandler("onSignIn");
    m_replies->onSignIn(reply);
}

void InteractionLiveManager::onMicrophoneEnd(const QByteArray *reply)
{
    traceHandler("onMicrophoneEnd");
    m_replies->onMicrophoneEnd(reply);
}

void InteractionLiveManager::onDrawRedEnvelope(const QByteArray *reply)
{
    traceHandler("onDrawRedEnvelope");
    m_replies->onDrawRedEnvelope(reply);
}

void InteractionLiveManager::onCanAssessment(const QByteArray *reply)
{
    traceHandler("onCanAssessment");
    m_replies->onCanAssessment(reply);
}

void InteractionLiveManager::onCurriculumAssessment(const QByteArray *reply)
{
    traceHandler("onCurriculumAssessment");
    m_replies->onCurriculumAssessment(reply);
}

// The mark is a non-const reference, so the caller's own string is what m_replies gets to work on.
void InteractionLiveManager::onScreenShot(int playerType, QString &mark)
{
    traceHandler("onScreenShot");
    m_replies->onScreenShot(playerType, mark);
}

void InteractionLiveManager::screenCB(int result, const char *path)
{
    traceHandler("screenCB");
    m_replies->screenCB(result, path);
}

// The player type travels with the reply, as it does in onScreenShot, because the reply bytes are
// passed on unread.
void InteractionLiveManager::onUploadFile(const QByteArray *reply, int playerType)
{
    traceHandler("onUploadFile");
    m_replies->onUploadFile(reply, playerType);
}

// The report is the caller's map, passed by reference without a copy.
void InteractionLiveManager::onFinishStudyReport(QMap<QString, QVariant> &report)
{
    traceHandler("onFinishStudyReport");
    m_replies->onFinishStudyReport(report);
}
