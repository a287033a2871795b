#pragma once

#include "metricpost_export.h"

#include <QJsonObject>
#include <QString>

// The credit service's calls: start report, continuous-login credit points,
// lesson reward and responder rounds. Each call is one synchronous request on
// the caller's thread; false on a transport failure, an unreadable reply or a
// "code" other than 0, with the reason in lastError().
class METRICPOST_EXPORT CreditBehavior
{
public:
    struct CreditInfo
    {
        int rewardCreditPoint = 0;
        QString rewardFailDesc;
        QString rewardPromptTitle;
        bool rewardResult = false;
        QString userResponderId;
    };

    struct CreditPointResult
    {
        int continueReportCount = -1;
        int creditPoint = -1;
        bool isShow = false;
        QString title;
    };

    static constexpr int kNoOtherUser = -1;

    CreditBehavior();
    CreditBehavior(const CreditBehavior &other) = default;
    CreditBehavior &operator=(const CreditBehavior &other) = default;
    ~CreditBehavior() = default;

    // Builds the endpoint addresses from the configuration ("Config"/"serverDomain"
    // followed by each "serverApi" path).
    void initUrl();
    QString lastError() const { return m_lastError; }

    // "app_install" on the first run after installation, "app_start" after.
    bool reportData();
    bool getCreditPoint(CreditPointResult &result, int otherUserId = kNoOtherUser);
    bool finishLessonCreditAddTip(int lessonId, CreditInfo &info);
    bool multiResponderJoin(const QString &liveRoomId, const QString &name, const QString &portrait,
                            const QString &responderId, CreditInfo &info);
    bool multiResponderCall(const QString &id);
    bool multiResponderEndCall(int responderId);
    bool signalResponderCall(int interactionId, int userJoinId);
    bool signalResponderFinish(int interactionId, int finishUserJoinId);
    // The common GET: fills object with the parsed reply.
    bool reportBehavior(const QString &url, QJsonObject &object);

    QString reportDataUrl() const { return m_reportDataUrl; }
    QString creditPointUrl() const { return m_creditPointUrl; }

private:
    bool get(const QString &url, QJsonObject &object, const char *logPrefix);
    bool post(const QString &url, const QJsonObject &body, QJsonObject &object, const char *logPrefix);
    bool handleReply(int result, const QString &url, const QByteArray &reply, QJsonObject &object,
                     const char *logPrefix);

    QString m_finishLessonTipUrl;
    QString m_multiResponderJoinUrl;
    QString m_multiResponderCallUrl;
    QString m_multiResponderEndCallUrl;
    QString m_singleResponderCallUrl;
    QString m_singleResponderFinishUrl;
    QString m_reportDataUrl;
    QString m_creditPointUrl;
    QString m_lastError;
};
