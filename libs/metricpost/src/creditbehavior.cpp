/*
 * Talks to the credit and responder service and hands the answers back as plain structs. The
 * addresses are put together from the configuration when the object is built. Every request goes
 * through get or post, and both pass the outcome to handleReply, which alone decides between
 * success and failure and records the error text. The public calls copy fields out of the reply
 * only after that check has passed, so a failed call leaves the caller's struct as it was.
 */
#include "creditbehavior.h"

#include "configuremanager.h"
#include "httputil.h"
#include "jsonhandler.h"
#include "metricpostlogging.h"
#include "path.h"

#include <QDebug>
#include <QUrl>

namespace {

// Text ids come from pages and signalling: encoded, they stay one query value.
QString queryValue(const QString &text)
{
    // Everything but letters, digits and "-._~" is escaped, so "5&admin=1" becomes "5%26admin%3D1"
    // and cannot start a second parameter.
    return QString::fromUtf8(QUrl::toPercentEncoding(text));
}

} // namespace

CreditBehavior::CreditBehavior()
{
    initUrl();
}

void CreditBehavior::initUrl()
{
    // The addresses are copies: an object built before the configuration is loaded keeps what it
    // found at that moment.
    const QJsonObject json = ConfigureManager::Instance().getConfigJson()->JsonObject();
    const QString domain = json.value(QStringLiteral("Config")).toObject().value(QStringLiteral("serverDomain")).toString();
    const QJsonObject api = json.value(QStringLiteral("serverApi")).toObject();
    // Domain and path are joined without a separator, so the slash has to be in one of them. A key
    // missing from serverApi leaves just the domain.
    auto url = [&](const char *key) { return domain + api.value(QLatin1String(key)).toString(); };
    m_finishLessonTipUrl = url("finishLessonCreditAddTip");
    m_multiResponderJoinUrl = url("multi/responder/join");
    m_multiResponderCallUrl = url("multi/responder/call");
    m_multiResponderEndCallUrl = url("multi/responder/end/call");
    m_singleResponderCallUrl = url("signal/responder/call");
    m_singleResponderFinishUrl = url("signal/responder/finish");
    m_reportDataUrl = url("report/data");
    m_creditPointUrl = url("continue_login/credit_point");
}

// Checks in a fixed order: transport, then JSON, then the service's own code. The object is
// written once the reply has parsed, so after a refusal it holds the refusal, while after the
// first two failures it is untouched. m_lastError is set on failure and not cleared on success, so
// read it only after a false return.
bool CreditBehavior::handleReply(int result, const QString &url, const QByteArray &reply, QJsonObject &object,
                                 const char *logPrefix)
{
    const QString prefix = QString::fromLatin1(logPrefix);
    if (result != HttpUtil::Ok) {
        // The body says more than the result name, so it wins: a 502 with "bad gateway" reports
        // that text, and an empty reply falls back to the name of the result.
        m_lastError = reply.isEmpty() ? HttpUtil::resultName(result) : QString::fromUtf8(reply);
        qCCritical(lcMetricpost).noquote() << (prefix.isEmpty() ? QStringLiteral("https") : prefix) + QStringLiteral(" error=>")
                              << url << QString::fromUtf8(reply);
        return false;
    }
    QJsonObject parsed;
    QString error;
    if (!JsonHandler::Instance()->stringToObject(QString::fromUtf8(reply), parsed, error)) {
        // The handler's own text comes first; the error filled in by this parse stands in when
        // that is empty.
        m_lastError = JsonHandler::Instance()->lastError();
        if (m_lastError.isEmpty())
            m_lastError = error;
        qCCritical(lcMetricpost).noquote() << (prefix.isEmpty() ? QString() : prefix + QLatin1Char(' ')) + QStringLiteral("stringToObject error=>")
                              << m_lastError;
        return false;
    }
    object = parsed;
    // A missing or non-numeric code reads as 0 and counts as success; 1001 is a refusal explained
    // by "message".
    if (parsed.value(QStringLiteral("code")).toInt(0) != 0) {
        m_lastError = parsed.value(QStringLiteral("message")).toString();
        qCCritical(lcMetricpost).noquote() << (prefix.isEmpty() ? QStringLiteral("code") : prefix) + QStringLiteral(" ret error=>")
                              << QString::fromUtf8(reply);
        return false;
    }
    return true;
}

bool CreditBehavior::get(const QString &url, QJsonObject &object, const char *logPrefix)
{
    QByteArray reply;
    // Any bytes come back: an unreadable reply is told apart from a transport failure.
    const int result = HttpUtil::getInstance()->get(url, reply, HttpUtil::ReplyFormat::Any);
    return handleReply(result, url, reply, object, logPrefix);
}

bool CreditBehavior::post(const QString &url, const QJsonObject &body, QJsonObject &object, const char *logPrefix)
{
    QByteArray reply;
    const QByteArray text = JsonHandler::Instance()->objectToString(body).toUtf8();
    const int result = HttpUtil::getInstance()->post(url, text, reply, HttpUtil::ReplyFormat::Any);
    return handleReply(result, url, reply, object, logPrefix);
}

// The empty prefix makes handleReply log with its general words, "https" or "code", instead of a
// method name.
bool CreditBehavior::reportBehavior(const QString &url, QJsonObject &object)
{
    return get(url, object, "");
}

// Only success or failure is passed on; the content of the reply is dropped.
bool CreditBehavior::reportData()
{
    const bool firstRun = PATH::Instance().isFirstInstall();
    const QJsonObject body{{QStringLiteral("reportType"),
                            firstRun ? QStringLiteral("app_install") : QStringLiteral("app_start")}};
    QJsonObject reply;
    return post(m_reportDataUrl, body, reply, "reportData");
}

bool CreditBehavior::getCreditPoint(CreditPointResult &result, int otherUserId)
{
    QString url = m_creditPointUrl;
    // The parameter is added only for another user: 42 gives "?other_user_id=42", kNoOtherUser
    // leaves the address bare.
    if (otherUserId != kNoOtherUser)
        url += QStringLiteral("?other_user_id=") + QString::number(otherUserId);
    QJsonObject reply;
    if (!reportBehavior(url, reply))
        return false;
    // These fields sit beside "code" at the top level, not under "data". A field the reply lacks
    // overwrites the caller's value with 0, false or empty text.
    result.continueReportCount = reply.value(QStringLiteral("continueReportCount")).toInt(0);
    result.creditPoint = reply.value(QStringLiteral("creditPoint")).toInt(0);
    result.isShow = reply.value(QStringLiteral("isShow")).toBool(false);
    result.title = reply.value(QStringLiteral("title")).toString();
    return true;
}

bool CreditBehavior::finishLessonCreditAddTip(int lessonId, CreditInfo &info)
{
    QJsonObject reply;
    if (!get(m_finishLessonTipUrl + QStringLiteral("?lesson_id=") + QString::number(lessonId), reply,
             "finishLessonCreditAddTip"))
        return false;
    // A reply without "data" gives an empty object, so the fields take their defaults and the call
    // still succeeds.
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    info.rewardCreditPoint = data.value(QStringLiteral("rewardCreditPoint")).toInt();
    info.rewardFailDesc = data.value(QStringLiteral("rewardFailDesc")).toString();
    info.rewardPromptTitle = data.value(QStringLiteral("rewardPromptTitle")).toString();
    info.rewardResult = data.value(QStringLiteral("rewardResult")).toBool();
    return true;
}

bool CreditBehavior::multiResponderJoin(const QString &liveRoomId, const QString &name, const QString &portrait,
                                        const QString &responderId, CreditInfo &info)
{
    const QJsonObject body{
        {QStringLiteral("liveRoomId"), liveRoomId},
        {QStringLiteral("name"), name},
        {QStringLiteral("portrait"), portrait},
        {QStringLiteral("responderId"), responderId},
    };
    QJsonObject reply;
    if (!post(m_multiResponderJoinUrl, body, reply, "multiResponderJoin"))
        return false;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // The reward fields are touched only when the reply has a reward. A reused info therefore
    // keeps its earlier points, title and result.
    if (data.contains(QStringLiteral("creditReward"))) {
        const QJsonObject reward = data.value(QStringLiteral("creditReward")).toObject();
        info.rewardCreditPoint = reward.value(QStringLiteral("rewardCreditPoint")).toInt();
        info.rewardPromptTitle = reward.value(QStringLiteral("rewardPromptTitle")).toString();
        info.rewardResult = reward.value(QStringLiteral("rewardResult")).toBool();
    }
    // The id may arrive as a number or as text. Going through QVariant turns both 77 and "78" into
    // text, where toString on the JSON value would give an empty string for the number.
    info.userResponderId = data.value(QStringLiteral("userResponderId")).toVariant().toString();
    // The description is read beside "data", not inside the reward, and is replaced on each
    // successful join, with empty text if it is missing.
    info.rewardFailDesc = reply.value(QStringLiteral("errorMessage")).toString();
    return true;
}

bool CreditBehavior::multiResponderCall(const QString &id)
{
    QJsonObject reply;
    return reportBehavior(m_multiResponderCallUrl + QStringLiteral("?id=") + queryValue(id), reply);
}

bool CreditBehavior::multiResponderEndCall(int responderId)
{
    QJsonObject reply;
    return reportBehavior(m_multiResponderEndCallUrl + QStringLiteral("?responderId=") + QString::number(responderId), reply);
}

bool CreditBehavior::signalResponderCall(int interactionId, int userJoinId)
{
    QJsonObject reply;
    // The arguments fill only the literal pattern: 11 and 22 give
    // "?interaction_id=11&user_join_id=22". The address is added outside it, so a percent sign
    // there is not taken for a placeholder.
    return reportBehavior(m_singleResponderCallUrl
                              + QStringLiteral("?interaction_id=%1&user_join_id=%2").arg(interactionId).arg(userJoinId),
                          reply);
}

bool CreditBehavior::signalResponderFinish(int interactionId, int finishUserJoinId)
{
    QJsonObject reply;
    return reportBehavior(m_singleResponderFinishUrl
                              + QStringLiteral("?interaction_id=%1&finish_user_join_id=%2")
                                    .arg(interactionId).arg(finishUserJoinId),
                          reply);
}
