/*
 * Turns watched ranges into JSON posts and carries the report token from one post to the next.
 * Configurations and posts both run through m_sequence, because both work on m_configure and
 * m_tokenRoad. A post first makes sure a token is held, builds the body from the current ids and
 * token, sends it, then reads a reward out of the reply. Without a configuration the ids go out as
 * 0.
 */
#include "pacelog.h"

#include "jsonutil.h"
#include "network.h"
#include "pacelogging.h"

#include <QJsonDocument>
#include <QThread>

Pacelog::Pacelog(const QString &postUrl, const QString &tokenUrl)
    : QObject(nullptr)
    // A child: it moves to the poster's thread with it.
    , m_netWork(new NetWork(this))
    , m_tokenUrl(tokenUrl)
    , m_postUrl(postUrl)
{
    // Lets the signal's argument travel through a queued connection, which needs the type to be
    // registered.
    qRegisterMetaType<Pacelog::VideoCreditInfo>();
}

Pacelog::~Pacelog() = default;

void Pacelog::setConfigure(const QJsonObject &configure)
{
    if (QThread::currentThread() != thread()) {
        // Queued behind the posts asked before it: none of them sees half a lesson.
        QMetaObject::invokeMethod(this, [this, configure] { applyConfigure(configure); }, Qt::QueuedConnection);
        return;
    }
    applyConfigure(configure);
}

void Pacelog::applyConfigure(const QJsonObject &configure)
{
    m_sequence.run([this, configure] {
        m_netWork->getHttpHeader();
        m_configure = configure;
        // Dropped in the same step as the ids change, so no body pairs the new lesson with the old
        // token.
        m_tokenRoad.reset();
        return true;
    });
}

bool Pacelog::getFirstPostToken()
{
    return m_tokenRoad.fetch(*m_netWork, m_tokenUrl, "录播进度上报出错=>");
}

QString Pacelog::getPostData(const QJsonArray &ranges)
{
    // Digits held as text count too: "8589934593" gives 8589934593. A missing id gives 0.
    auto id = [this](const char *key) { return JsonUtil::toInt64(m_configure.value(QLatin1String(key)), 0); };
    const QJsonObject body{
        {QStringLiteral("learnRangeSet"), ranges},
        {QStringLiteral("classId"), id("classId")},
        {QStringLiteral("lessonId"), id("lessonId")},
        {QStringLiteral("goodsId"), id("productId")},
        {QStringLiteral("playSerialNum"), m_tokenRoad.playSerialNum()},
        {QStringLiteral("reportToken"), m_tokenRoad.token()},
    };
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

bool Pacelog::postPacelog(const QJsonArray &ranges)
{
    return m_sequence.run([this, ranges] { return postNow(ranges); });
}

bool Pacelog::postNow(const QJsonArray &ranges)
{
    if (!m_tokenRoad.hasToken() && !getFirstPostToken())
        return false;

    // Built before the post, because a successful reply replaces the token this body carries.
    const QString body = getPostData(ranges);
    QJsonObject object;
    QByteArray reply;
    const ReportTokenRoad::PostResult result = m_tokenRoad.post(*m_netWork, m_postUrl, body, &object, &reply);
    // Body and reply can both carry a token, so each goes through loggable() before it is logged.
    const QString loggedBody = ReportTokenRoad::loggable(body.toUtf8());
    qCDebug(lcPacelog).noquote() << "postPacelog" << loggedBody;
    switch (result) {
    case ReportTokenRoad::PostResult::TransportFailed:
        qCDebug(lcPacelog).noquote() << "postPacelog error" << loggedBody << ReportTokenRoad::loggable(reply);
        return false;
    case ReportTokenRoad::PostResult::Unparsable:
        return false;
    case ReportTokenRoad::PostResult::Refused:
        qCDebug(lcPacelog).noquote() << "postPacelog error" << loggedBody << ReportTokenRoad::loggable(reply);
        qCDebug(lcPacelog).noquote() << "录播进度上报出错" << ReportTokenRoad::loggable(reply);
        return false;
    case ReportTokenRoad::PostResult::Posted:
        break;
    }

    // A null reward is no reward.
    const QJsonValue reward = object.value(QLatin1String("data")).toObject().value(QLatin1String("creditRewardVO"));
    // An empty object still emits, with 0, an empty title and false: all three fields are
    // overwritten, so nothing stays from an earlier reward.
    if (reward.isObject()) {
        const QJsonObject rewardObject = reward.toObject();
        m_creditInfo.rewardCreditPoint = rewardObject.value(QLatin1String("rewardCreditPoint")).toInt();
        m_creditInfo.rewardPromptTitle = rewardObject.value(QLatin1String("rewardPromptTitle")).toString();
        m_creditInfo.rewardResult = rewardObject.value(QLatin1String("rewardResult")).toBool();
        emit sigVideoCreditInfo(m_creditInfo);
    }
    return true;
}
