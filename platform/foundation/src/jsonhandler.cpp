/*
 * Converts between JSON text and Qt's JSON values. The object parser runs the general one first
 * and then narrows its result. A failure is reported through the error argument and also kept as
 * the calling thread's last error, which the next successful parse clears.
 */
#include "jsonhandler.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// One per thread, so threads sharing the single instance need no lock and do not overwrite each
// other's error.
thread_local QString t_lastError;

} // namespace

JsonHandler *JsonHandler::Instance()
{
    static JsonHandler instance;
    return &instance;
}

bool JsonHandler::stringToObject(const QString &text, QJsonValue &value, QString &error)
{
    value = QJsonValue(QJsonValue::Undefined);
    if (text.trimmed().isEmpty()) {
        error = QStringLiteral("empty text");
        setLastError(error);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || document.isNull()) {
        // The offset counts bytes of the UTF-8 text, not characters of the QString.
        error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        setLastError(error);
        return false;
    }
    if (document.isObject())
        value = document.object();
    else
        value = document.array();
    error.clear();
    setLastError(QString());
    return true;
}

bool JsonHandler::stringToObject(const QString &text, QJsonObject &object, QString &error)
{
    object = QJsonObject();
    QJsonValue value;
    if (!stringToObject(text, value, error))
        return false;
    // Text such as "[1]" passes the general parser, which clears the error, so it has to be set
    // again here.
    if (!value.isObject()) {
        error = QStringLiteral("not a JSON object");
        setLastError(error);
        return false;
    }
    object = value.toObject();
    return true;
}

QString JsonHandler::objectToString(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString JsonHandler::objectToString(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString JsonHandler::lastError() const
{
    return t_lastError;
}

void JsonHandler::setLastError(const QString &error)
{
    t_lastError = error;
}
