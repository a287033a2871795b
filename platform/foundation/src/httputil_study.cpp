// The calls of study reporting and of the in-class widgets.
#include "httputil.h"

#include "appproperties.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

QByteArray HttpUtil::answer(const QString &url, const QByteArray &body)
{
    QByteArray reply;
    if (post(url, body, reply) != Ok)
        return QByteArray();
    return reply;
}

QByteArray HttpUtil::answerBody()
{
    const QJsonObject body{
        {QStringLiteral("answerScene"), AppProperties::answerScene.get()},
        {QStringLiteral("duration"), AppProperties::duration.get()},
        {QStringLiteral("problemId"), AppProperties::problemId.get()},
        {QStringLiteral("select"), AppProperties::select.get()},
    };
    // The writer orders members by name, which is the service's order.
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QByteArray HttpUtil::answer(const QString &url)
{
    return answer(url, answerBody());
}

int HttpUtil::liveProgress(const QString &url, const QByteArray &body, bool announce, QByteArray &reply)
{
    Q_UNUSED(announce)
    return post(url, body, reply);
}

int HttpUtil::playbackProgress(const QString &url, const QByteArray &body, bool announce, QByteArray &reply)
{
    Q_UNUSED(announce)
    return post(url, body, reply);
}

void HttpUtil::drawRedEnvelope(const QString &url, const QByteArray &body)
{
    postAsync(url, body, this, [this](const Response &response) {
        if (!response.ok())
            return;
        const QByteArray reply = response.body;
        emit finishDrawRedEnvelope(&reply);
    });
}

void HttpUtil::drawRedPacket(const QString &url)
{
    // The service knows the student's room and its open packet from the signed-in student.
    postAsync(url, QByteArray(), this, [this](const Response &response) {
        if (!response.ok())
            return;
        const QByteArray reply = response.body;
        emit finishDrawRedPacket(&reply);
    });
}

void HttpUtil::getUserInfo(const QString &uid, const QString &url)
{
    getAsync(url, this, [this, uid](const Response &response) {
        if (response.ok())
            emit userInfo(uid, response.body);
    });
}

void HttpUtil::getUserInfo(const QString &uid, const QString &url, const QByteArray &body)
{
    postAsync(url, body, this, [this, uid](const Response &response) {
        if (response.ok())
            emit userInfo(uid, response.body);
    });
}

void HttpUtil::downloadHeadPhoto(const QString &uid, const QString &url)
{
    Request request;
    request.url = url;
    request.expect = ReplyFormat::Any;
    // The far side names the address: a picture that big is no head photo.
    request.maxReplyBytes = kMaxHeadPhotoBytes;
    // Head photos mostly live on picture hosts: the service's credentials go only to
    // the service's own address, as on every request.
    executeAsync(request, this, [this, uid](const Response &response) {
        if (!response.ok())
            return;
        const QByteArray photo = response.body;
        emit headPhoto(uid, &photo);
    });
}
