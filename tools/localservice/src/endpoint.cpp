/*
 * Reads request parameters for the handlers and wraps their answers in JSON envelopes, which all
 * go through json() to be serialised compactly.
 */
#include "endpoint.h"

#include <QJsonDocument>

namespace localservice {

QString ServiceRequest::param(const char *name) const
{
    const QString key = QString::fromLatin1(name);
    // A key in the query wins even with an empty value; the body is not consulted then.
    if (query.hasQueryItem(key))
        return query.queryItemValue(key, QUrl::FullyDecoded);
    const QJsonValue value = json.value(key);
    if (value.isString())
        return value.toString();
    // Numbers become whole-number text: 12 and 12.7 both give "12".
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    // A missing key, a boolean, null, an array or an object all end here as an empty string, so a
    // handler cannot tell them apart.
    return QString();
}

ServiceReply ServiceReply::json(const QJsonObject &object, int status)
{
    ServiceReply reply;
    reply.status = status;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

ServiceReply ServiceReply::ok(const QJsonValue &data)
{
    return json({{QStringLiteral("code"), 0}, {QStringLiteral("message"), QStringLiteral("ok")},
                 {QStringLiteral("data"), data}});
}

ServiceReply ServiceReply::failure(int code, const QString &message)
{
    return json({{QStringLiteral("code"), code}, {QStringLiteral("message"), message}});
}

ServiceReply ServiceReply::rpco(const QJsonValue &rpbd)
{
    return json({{QStringLiteral("rpco"), 200}, {QStringLiteral("msg"), QStringLiteral("ok")},
                 {QStringLiteral("rpbd"), rpbd}});
}

ServiceReply ServiceReply::refusal(const Refusal &refusal)
{
    return json({{QStringLiteral("code"), refusal.code}, {QStringLiteral("message"), refusal.message}},
                refusal.httpStatus);
}

} // namespace localservice
