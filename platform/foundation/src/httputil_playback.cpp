// The calls of recorded lessons and of the screenshot marks every player
// binds: the marks, the login-status check and the one binding body.
#include "httputil.h"

#include "appproperties.h"
#include "jsonutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The caller decides by the returned code; reply holds bytes only when that code is Ok.
int HttpUtil::getPlaybackMarks(const QString &url, bool announce, QByteArray &reply)
{
    Q_UNUSED(announce)
    const int result = get(url, reply);
    // A refusal's body or half a reply is no list of marks.
    if (result != Ok)
        reply.clear();
    return result;
}

// Returns before the answer is there. The body comes through loginStatus, and a failed request
// raises nothing.
quint64 HttpUtil::getLoginStatus(const QString &url)
{
    return asyncLiveCall(Method::Get, url, QByteArray(), &HttpUtil::loginStatus);
}

// Builds the body from the binding and from the tag held in AppProperties, so the tag properties
// must be set before this is called.
QByteArray HttpUtil::screenShotBindBody(const ScreenShotBinding &binding)
{
    QJsonObject body;
    body.insert(QStringLiteral("goodsId"), binding.goodsId);
    body.insert(QStringLiteral("subjectId"), binding.subjectId);
    body.insert(QStringLiteral("screenshots"),
                QJsonArray{QJsonObject{{QStringLiteral("imageUrl"), binding.imageUrl},
                                       {QStringLiteral("thumbnailUrl"), binding.thumbnailUrl},
                                       {QStringLiteral("shotIndex"), QStringLiteral("1")}}});
    body.insert(QStringLiteral("playType"), binding.playType);
    // Read once, so the value tested is the value sent. With an empty name the whole "types"
    // member is left out.
    const QString tagName = AppProperties::tagName.get();
    if (!tagName.isEmpty())
        body.insert(QStringLiteral("types"),
                    QJsonArray{QJsonObject{{QStringLiteral("tagName"), tagName},
                                           {QStringLiteral("tagId"), AppProperties::tagId.get()},
                                           {QStringLiteral("keyPoint"), AppProperties::keyPoint.get()}}});
    body.insert(QStringLiteral("shotTime"), binding.shotTimeMs);
    body.insert(QStringLiteral("courseId"), binding.courseId);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Both the parse and the status must succeed. An empty reply, which is what a failed liveCall
// returns, does not parse and so counts as not bound.
bool HttpUtil::screenShotBound(const QByteArray &bindReply)
{
    QJsonObject reply;
    return JsonUtil::parseObject(bindReply, reply) && JsonUtil::isSuccess(reply);
}
