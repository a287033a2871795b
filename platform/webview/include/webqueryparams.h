#pragma once

#include "webview_export.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Exported for the programs' dispatchers (core's command bridge, the frame's
// host), which read their commands' parameters by the same rules.
//
// The parameter rules of a web query's commands: the conversions of one value
// (each refuses null and undefined), and the command's checks with the
// refusal they write into the reply ("return" false with a "message").
namespace WebQueryParams {

// A whole JSON number in the 32-bit range, or a text read as a decimal (0 when
// it does not read); any other value gives 0.
WEBVIEW_EXPORT bool toInt(const QJsonValue &value, int &result);
// A text as it is; a whole number in decimal; any other value "0".
WEBVIEW_EXPORT bool toText(const QJsonValue &value, QString &result);
// An array's elements as texts (non-texts empty); anything else refused.
WEBVIEW_EXPORT bool toTextList(const QJsonValue &value, QStringList &result);

// count or more parameters pass; fewer write "Too few parameters".
WEBVIEW_EXPORT bool checkCount(const QJsonArray &params, int count, QJsonObject &reply);
// As checkCount, with the commands' message "The number of arguments does not match".
WEBVIEW_EXPORT bool requireCount(const QJsonArray &params, int count, QJsonObject &reply);
// The parameter at index (from 0); the refusal names it from 1 ("param1 is
// not string", "param2 is not int") unless one is given.
WEBVIEW_EXPORT bool readText(const QJsonArray &params, int index, QString &value, QJsonObject &reply,
                             const QString &refusal = QString());
WEBVIEW_EXPORT bool readInt(const QJsonArray &params, int index, int &value, QJsonObject &reply,
                            const QString &refusal = QString());
// "return" false and the message.
WEBVIEW_EXPORT void fail(QJsonObject &reply, const QString &message);

} // namespace WebQueryParams
