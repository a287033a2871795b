#include "pacelog.h"

#include "jsonutil.h"
#include "network.h"
#include "pacelogging.h"
#include "systemlog.h"

#include <QJsonDocument>

namespace {

// Every line that shows a body or a reply goes through here: tokens masked.
QString loggable(const QByteArray &text)
{
    return SystemLog::redact(QString::fromUtf8(text));
}

QJsonObject dataOf(const QJsonObject &reply)
{
    return reply.value(QLatin1String("data")).toObject();
}

int codeOf(const QJsonObject &reply)
{
    return JsonUtil::toInt(reply.value(QLatin1String("code")), 0);
}

} // namespace

Pacelog::Pacelog(const QString &postUrl, const QString &tokenUrl)
    : QObject(nullptr)
    , m_netWork(std::make_unique<NetWork>())
    , m_tokenUrl(tokenUrl)
    , m_postUrl(postUrl)
{
    qRegisterMetaType<Pacelog::VideoCreditInfo>();
}

Pacelog::~Pacelog() = default;

void Pacelog::setConfigure(const QJsonObject &configure)
{
    m_netWork->getHttpHeader();
    m_configure = configure;
    m_lastPostReply = QJsonObject();
    m_firstTokenReply = QJsonObject();
}

bool Pacelog::getFirstPostToken()
{
    QByteArray reply;
    if (!m_netWork->get(m_tokenUrl, reply))
        return false;
    QJsonObject object;
    if (!JsonUtil::parseObject(reply, object))
        return false;
    if (codeOf(object) != 0) {
        qCDebug(lcPacelog).noquote() << "录播进度上报出错=>" << loggable(reply);
        return false;
    }
    if (dataOf(object).value(QLatin1String("reportToken")).toString().size() < kMinTokenLength)
        return false;
    m_firstTokenReply = object;
    return true;
}

QString Pacelog::getPostData(const QJsonArray &ranges)
{
    auto id = [this](const char *key) { return JsonUtil::toInt64(m_configure.value(QLatin1String(key)), 0); };
    const QJsonObject tokenData = dataOf(m_firstTokenReply);
    const QString token = m_lastPostReply.isEmpty()
                              ? tokenData.value(QLatin1String("reportToken")).toString()
                              : dataOf(m_lastPostReply).value(QLatin1String("token")).toString();
    const QJsonObject body{
        {QStringLiteral("learnRangeSet"), ranges},
        {QStringLiteral("classId"), id("classId")},
        {QStringLiteral("lessonId"), id("lessonId")},
        {QStringLiteral("goodsId"), id("productId")},
        {QStringLiteral("playSerialNum"), JsonUtil::toInt64(tokenData.value(QLatin1String("playSerialNum")), 0)},
        {QStringLiteral("reportToken"), token},
    };
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

bool Pacelog::postPacelog(const QJsonArray &ranges)
{
    if (m_firstTokenReply.isEmpty() && !getFirstPostToken())
        return false;

    const QString body = getPostData(ranges);
    QByteArray reply;
    const bool sent = m_netWork->post(m_postUrl, body, reply);
    qCDebug(lcPacelog).noquote() << "postPacelog" << loggable(body.toUtf8());
    if (!sent) {
        qCDebug(lcPacelog).noquote() << "postPacelog error" << loggable(body.toUtf8()) << loggable(reply);
        return false;
    }
    QJsonObject object;
    if (!JsonUtil::parseObject(reply, object))
        return false;
    if (codeOf(object) != 0) {
        qCDebug(lcPacelog).noquote() << "postPacelog error" << loggable(body.toUtf8()) << loggable(reply);
        qCDebug(lcPacelog).noquote() << "录播进度上报出错" << loggable(reply);
        return false;
    }

    m_lastPostReply = object;
    // A null reward is no reward.
    const QJsonValue reward = dataOf(object).value(QLatin1String("creditRewardVO"));
    if (reward.isObject()) {
        const QJsonObject rewardObject = reward.toObject();
        m_creditInfo.rewardCreditPoint = rewardObject.value(QLatin1String("rewardCreditPoint")).toInt();
        m_creditInfo.rewardPromptTitle = rewardObject.value(QLatin1String("rewardPromptTitle")).toString();
        m_creditInfo.rewardResult = rewardObject.value(QLatin1String("rewardResult")).toBool();
        emit sigVideoCreditInfo(m_creditInfo);
    }
    return true;
}
