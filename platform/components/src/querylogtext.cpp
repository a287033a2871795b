#include "querylogtext.h"

#include "secretmatcher.h"
#include "systemlog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
// A secret key's string value inside a JSON text carried as a string
// parameter (\"lgtk\":\"v\"), which the log's own masking does not see as JSON.
const QRegularExpression &escapedSecretPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((\\+"[A-Za-z0-9_]*(?:lgtk|token|sig|signature|secret|password|privatemapkey)\\+"\s*:\s*\\+")((?:[^"\\]|\\(?!"))*))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}
} // namespace

QString QueryLogText::redacted(const QString &request)
{
    const QJsonDocument document = QJsonDocument::fromJson(request.toUtf8());
    const QString funcName =
        document.isObject() ? document.object().value(QStringLiteral("funcName")).toString() : QString();
    return redacted(funcName, request);
}

QString QueryLogText::redacted(const QString &funcName, const QString &request)
{
    if (funcName.startsWith(QLatin1String("LOGIN.")))
        return funcName;
    if (!SecretMatcher::mayHoldSecret(request))
        return request;
    QString text = SystemLog::redact(request);
    text.replace(escapedSecretPattern(), QStringLiteral("\\1***"));
    return text;
}
