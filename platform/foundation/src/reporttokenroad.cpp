/*
 * Gets a report token with a GET and later sends reports by POST, keeping only the last accepted
 * reply of each kind as state. token() reads the fetched reply until a post has been accepted, and
 * that post's reply from then on, so the token moves forward with each accepted post. A failed
 * fetch or post leaves both stored replies as they were.
 */
#include "reporttokenroad.h"

#include "foundationlogging.h"
#include "jsonutil.h"
#include "network.h"
#include "systemlog.h"

namespace {

QJsonObject dataOf(const QJsonObject &reply)
{
    return reply.value(QLatin1String("data")).toObject();
}

int codeOf(const QJsonObject &reply)
{
    return JsonUtil::toInt(reply.value(QLatin1String("code")), 0);
}

} // namespace

void ReportTokenRoad::reset()
{
    m_tokenReply = QJsonObject();
    m_lastPostReply = QJsonObject();
}

QString ReportTokenRoad::loggable(const QByteArray &text)
{
    return SystemLog::redact(QString::fromUtf8(text));
}

bool ReportTokenRoad::fetch(NetWork &network, const QString &tokenUrl, const char *refusalLabel)
{
    QByteArray reply;
    if (!network.get(tokenUrl, reply))
        return false;
    QJsonObject object;
    if (!JsonUtil::parseObject(reply, object))
        return false;
    if (codeOf(object) != 0) {
        qCDebug(lcFoundation).noquote() << refusalLabel << loggable(reply);
        return false;
    }
    if (dataOf(object).value(QLatin1String("reportToken")).toString().size() < kMinTokenLength)
        return false;
    // m_lastPostReply is left alone, so once a post has been accepted, token() shows a newly
    // fetched token only after reset().
    m_tokenReply = object;
    return true;
}

QString ReportTokenRoad::token() const
{
    // After an accepted post there is no falling back: a reply without data.token gives an empty
    // string.
    if (m_lastPostReply.isEmpty())
        return dataOf(m_tokenReply).value(QLatin1String("reportToken")).toString();
    return dataOf(m_lastPostReply).value(QLatin1String("token")).toString();
}

qint64 ReportTokenRoad::playSerialNum() const
{
    return JsonUtil::toInt64(dataOf(m_tokenReply).value(QLatin1String("playSerialNum")), 0);
}

ReportTokenRoad::PostResult ReportTokenRoad::post(NetWork &network, const QString &url, const QString &body,
                                                  QJsonObject *reply, QByteArray *rawReply)
{
    QByteArray bytes;
    const bool sent = network.post(url, body, bytes);
    // Handed over before the checks, so the caller has the bytes of a refused or unparsable reply
    // too; reply is filled only on Posted.
    if (rawReply)
        *rawReply = bytes;
    if (!sent)
        return PostResult::TransportFailed;
    QJsonObject object;
    if (!JsonUtil::parseObject(bytes, object))
        return PostResult::Unparsable;
    if (codeOf(object) != 0)
        return PostResult::Refused;
    m_lastPostReply = object;
    if (reply)
        *reply = object;
    return PostResult::Posted;
}
