#pragma once

// Sending one web query down the dispatcher's road, the way every web view
// does: the first stage, then the second only when the first declines.

#include "configuremanager.h"
#include "corequerypolicy.h"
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

// The configuration names this address as the service, the one trusted host;
// the client's query policy is set from it, as at start.
inline bool trustService(const QString &baseUrl)
{
    const QByteArray config =
        QStringLiteral(R"({"Config":{"serverDomain":"%1","environment":0}})").arg(baseUrl).toUtf8();
    if (!ConfigureManager::Instance().loadFromJson(config))
        return false;
    CoreQueryPolicy::install();
    return true;
}

// The configuration names an address for each kind of trusted page: the
// service, its login page and the classroom games; the client's query policy
// is set from it, as at start.
struct TrustedOrigins
{
    QString service;
    QString loginPage;
    QString gameHost;
};
inline bool trustOrigins(const TrustedOrigins &origins)
{
    const QJsonObject config{
        {"Config", QJsonObject{{"serverDomain", origins.service},
                               {"environment", 0},
                               {"classroomGameDomain", origins.gameHost}}},
        {"Login", QJsonObject{{"url", origins.loginPage}}},
    };
    if (!ConfigureManager::Instance().loadFromJson(QJsonDocument(config).toJson(QJsonDocument::Compact)))
        return false;
    CoreQueryPolicy::install();
    return true;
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
