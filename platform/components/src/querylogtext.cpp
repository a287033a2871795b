/*
 * Prepares query text for the log: the one-argument form digs the function name out of the JSON,
 * and the other uses it to choose between logging the name alone and masking the request. Text
 * that is not a JSON object yields an empty name and is masked.
 */
#include "querylogtext.h"

#include "secretmatcher.h"

#include <QJsonDocument>
#include <QJsonObject>

QString QueryLogText::redacted(const QString &request)
{
    const QJsonDocument document = QJsonDocument::fromJson(request.toUtf8());
    const QString funcName =
        document.isObject() ? document.object().value(QStringLiteral("funcName")).toString() : QString();
    return redacted(funcName, request);
}

QString QueryLogText::redacted(const QString &funcName, const QString &request)
{
    // A sign-in query is all credentials: only its name is logged.
    if (funcName.startsWith(QLatin1String("LOGIN.")))
        return funcName;
    return SecretMatcher::redact(request);
}
