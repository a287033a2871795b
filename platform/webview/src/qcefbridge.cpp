/*
 * Packs and unpacks the single texts that queries and their answers cross the web channel in, and
 * passes queries and method calls on to the two handlers given at construction.
 */
#include "qcefbridge.h"

#include <utility>

namespace {
const QChar kKeyEnd = QLatin1Char(' ');
const QChar kHeadEnd = QLatin1Char(':');

void appendReply(QString &text, bool success, const QString &response, int error)
{
    text += QLatin1Char(success ? '1' : '0');
    // Success without an error starts "1:", a failure with error -2 starts "0-2:".
    if (error != 0)
        text += QString::number(error);
    text += kHeadEnd;
    text += response;
}
} // namespace

QCefBridge::QCefBridge(QueryHandler onQuery, MethodHandler onMethod, QObject *parent)
    : QObject(parent)
    , m_onQuery(std::move(onQuery))
    , m_onMethod(std::move(onMethod))
{
}

QString QCefBridge::replyText(bool success, const QString &response, int error)
{
    QString text;
    // 13 is the longest head: the success digit, 11 characters for an error like -2147483648, and
    // the colon. reply() adds one for the space.
    text.reserve(response.size() + 13);
    appendReply(text, success, response, error);
    return text;
}

void QCefBridge::reply(const QString &key, bool success, const QString &response, int error)
{
    QString message;
    message.reserve(key.size() + response.size() + 14);
    message += key;
    message += kKeyEnd;
    appendReply(message, success, response, error);
    emit queryReplied(message);
}

QString QCefBridge::query(const QString &message)
{
    if (!m_onQuery)
        return QString();
    // A text without the separator is all key: its request is empty and
    // fails to read like any other malformed query.
    const int keyEnd = message.indexOf(kKeyEnd);
    if (keyEnd < 0)
        return m_onQuery(message, QString());
    // Only the first space splits: "7 a b" gives key "7" and request "a b".
    return m_onQuery(message.left(keyEnd), message.mid(keyEnd + 1));
}

void QCefBridge::invokeMethod(const QString &method, const QVariantList &arguments)
{
    if (m_onMethod)
        m_onMethod(method, arguments);
}
