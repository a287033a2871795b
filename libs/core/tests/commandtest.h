#pragma once

// Sending one web query down the dispatcher's road, the way every web view
// does: the first stage, then the second only when the first declines.

#include "managerinvoke.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace CommandTest {

// The answer to a short parameter array.
inline const QString kCountMismatch = QStringLiteral("The number of arguments does not match");

inline QString request(const QString &funcName, const QJsonArray &params)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"funcName", funcName}, {"param", params}})
                                 .toJson(QJsonDocument::Compact));
}

struct Answer
{
    QJsonObject reply;
    bool firstHandled = false;
    bool secondResult = false;
    // What the page is told: success exactly when "return" is true.
    bool success() const { return reply.value(QStringLiteral("return")).toBool(false); }
};

inline Answer sendText(const QString &text)
{
    Answer answer;
    ManagerInvoke &invoke = ManagerInvoke::Instance();
    answer.firstHandled = invoke.parseRequest(text, answer.reply);
    if (!answer.firstHandled)
        answer.secondResult = invoke.parseRequestInvokeC(text, answer.reply);
    return answer;
}

inline Answer send(const QString &funcName, const QJsonArray &params = QJsonArray())
{
    return sendText(request(funcName, params));
}

inline QJsonArray array(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

inline QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace CommandTest
