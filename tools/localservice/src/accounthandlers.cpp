#include "classroom.h"
#include "demodata.h"
#include "demosecrets.h"
#include "handlerhelpers.h"
#include "handlers.h"
#include "records.h"
#include "versionoffer.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace localservice {
namespace handlers {

ServiceReply login(ServiceContext &context, const ServiceRequest &request)
{
    const DemoStudent *student = context.data->studentByMobile(request.param("mobile").trimmed());
    const QString password = request.param("password");
    const QString expected = student ? context.secrets->password(student->mobile) : QString();
    if (!student || expected.isEmpty() || password != expected)
        return ServiceReply::failure(10001, QStringLiteral("手机号或密码错误"));
    const QString token = DemoSecrets::randomHex(24);
    context.records->addSession(token, student->tmId);
    context.records->add(QStringLiteral("login"), student->tmId, QString(),
                         {{QStringLiteral("mobile"), student->mobile}});
    return ServiceReply::ok(userObject(context, *student, token));
}

ServiceReply logout(ServiceContext &context, const ServiceRequest &request)
{
    context.records->add(QStringLiteral("logout"), tmIdOf(request), QString(), QJsonObject());
    context.records->removeSession(request.loginToken);
    return ServiceReply::ok();
}

ServiceReply loginStatus(ServiceContext &, const ServiceRequest &request)
{
    // "value" 1 would say the student signed in on another device; the demo has one device.
    return ServiceReply::ok(QJsonObject{{QStringLiteral("status"), 1},
                                        {QStringLiteral("value"), 0},
                                        {QStringLiteral("tmid"), QString::number(tmIdOf(request))}});
}

ServiceReply checkCode(ServiceContext &, const ServiceRequest &)
{
    // Demo accounts sign in with their password; no code is ever sent.
    return ServiceReply::failure(10002, QStringLiteral("演示服务不发送验证码，请用密码登录"));
}

ServiceReply version(ServiceContext &context, const ServiceRequest &)
{
    // No offer unless the console made one: the installed version is the newest the demo knows.
    return ServiceReply::ok(context.versionOffer->reply(QCoreApplication::applicationVersion()));
}

ServiceReply userInfo(ServiceContext &context, const ServiceRequest &request)
{
    // Other students of the class by their id ("uIds" as the link-mic panel asks); a
    // uid the demo does not know reads as a guest.
    qint64 uid = request.param("uIds").toLongLong();
    if (!uid)
        uid = request.param("uid").toLongLong();
    const DemoStudent *student = context.data->studentById(uid ? uid : tmIdOf(request));
    if (!student)
        return ServiceReply::ok(QJsonObject{{QStringLiteral("name"), QStringLiteral("同学")},
                                            {QStringLiteral("avatar"), QString()}});
    return ServiceReply::ok(QJsonObject{{QStringLiteral("name"), student->nick},
                                        {QStringLiteral("avatar"), portraitUrl(context, *student)},
                                        {QStringLiteral("tmid"), QString::number(student->tmId)}});
}

// The POST form of a Tencent class: {"liveRoomId", "rtcUids": [uid]}, answered as a
// list of {"rtcUid", "userName", "userPortrait"}.
ServiceReply userInfo2(ServiceContext &context, const ServiceRequest &request)
{
    const QString rtcUid = request.json.value(QStringLiteral("rtcUids")).toArray().at(0).toString();
    const DemoStudent *student = context.data->studentById(rtcUid.toLongLong());
    QJsonObject user{{QStringLiteral("rtcUid"), rtcUid},
                     {QStringLiteral("userName"), student ? student->nick : QStringLiteral("同学")},
                     {QStringLiteral("userPortrait"), student ? portraitUrl(context, *student) : QString()}};
    return ServiceReply::ok(QJsonArray{user});
}

} // namespace handlers
} // namespace localservice
