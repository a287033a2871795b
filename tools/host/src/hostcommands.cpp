#include "hostcommands.h"

#include "appproperties.h"
#include "controller.h"
#include "deviceinfo.h"
#include "hostlogging.h"
#include "jsonutil.h"
#include "login.h"
#include "qcefquerypolicy.h"
#include "webquery.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QUrl>

namespace HostCommands {

namespace {

const QString kReturn = QStringLiteral("return");
const QString kMessage = QStringLiteral("message");

void answer(QJsonObject &reply, bool ok, const QString &message = QString())
{
    reply.insert(kReturn, ok);
    if (!message.isEmpty())
        reply.insert(kMessage, message);
}

QString textParam(const WebQuery &query, int index)
{
    const QJsonValue value = query.params().at(index);
    return value.isString() ? value.toString() : QString();
}

void setLoginData(const WebQuery &query, QJsonObject &reply)
{
    const QString data = textParam(query, 0);
    const QString url = textParam(query, 1);
    // The main window opens this address signed in: only a page of the service or the login host.
    if (!url.isEmpty() && !QCefTrustedOrigins::current().isTrusted(QUrl(url))) {
        answer(reply, false, QStringLiteral("url 不是可信的地址"));
        return;
    }
    QString error;
    const bool ok = Login::Instance().setLoginData(data, url, error);
    answer(reply, ok, error);
}

void quitLogin(QJsonObject &reply)
{
    QString error;
    const bool ok = Login::Instance().quitLogin(error);
    answer(reply, ok, error);
}

// The signed-in student as the service's pages read him: the request header
// (with the login token the page's own requests carry) and the user.
void getUserInfo(QJsonObject &reply)
{
    QString data;
    QString error;
    Login::Instance().getLoginData(data, error);
    const QByteArray record = data.toUtf8();
    QMap<QString, QVariant> login;
    JsonUtil::getLoginData(&record, &login);
    const QJsonObject header{
        {QStringLiteral("did"), DeviceInfo::Instance().getDeviceValue(QStringLiteral("did"))},
        {QStringLiteral("os"), AppProperties::os.get()},
        {QStringLiteral("lgtk"), login.value(QStringLiteral("lgtk")).toString()},
        {QStringLiteral("client"), QStringLiteral("student")},
        {QStringLiteral("version"), QCoreApplication::applicationVersion()},
    };
    const QJsonObject user{
        {QStringLiteral("tmid"), JsonUtil::toInt64(QJsonValue(login.value(QStringLiteral("tmid")).toString()))},
        {QStringLiteral("grad"), login.value(QStringLiteral("grad")).toInt()},
    };
    answer(reply, true);
    reply.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("header"), header}, {QStringLiteral("user"), user}});
}

void toFrame(const WebQuery &query, QJsonObject &reply)
{
    // The controller owns the map from here and frees it on every path.
    auto *event = new QMap<QString, QVariant>{{QStringLiteral("type"), query.funcName()},
                                              {QStringLiteral("jsonBytes"), query.request().toUtf8()}};
    Controller::getInstance()->onDispatchJsEvent(event);
    answer(reply, true);
}

} // namespace

bool isFrameCommand(const QString &funcName)
{
    return funcName.startsWith(QLatin1String("MYCOURSE.")) || funcName == QLatin1String("SWITCH_LINE");
}

QueryTrust trustOf(const QString &funcName)
{
    if (isFrameCommand(funcName) || funcName == QLatin1String("LOGIN.setLoginData")
        || funcName == QLatin1String("LOGIN.quitLogin") || funcName == QLatin1String("getUserInfo"))
        return QueryTrust::only(OriginKind::Service | OriginKind::LoginHost);
    // Answered as unknown, whoever asks.
    return QueryTrust::anyPage();
}

void dispatch(const WebQuery &query, QJsonObject &reply)
{
    const QString name = query.funcName();
    // Only the name: a query may carry the login data.
    qCDebug(lcTamsohost).noquote() << "page query" << name;
    if (name == QLatin1String("LOGIN.setLoginData"))
        setLoginData(query, reply);
    else if (name == QLatin1String("LOGIN.quitLogin"))
        quitLogin(reply);
    else if (name == QLatin1String("getUserInfo"))
        getUserInfo(reply);
    else if (isFrameCommand(name))
        toFrame(query, reply);
    else
        answer(reply, false, QStringLiteral("unknown command"));
}

void installPolicy()
{
    QCefTrustedOrigins::setCurrent(QCefTrustedOrigins::configured());
    QCefQueryPolicy::setPolicy(QCefQueryPolicy::registeredTrustPolicy(&trustOf));
}

} // namespace HostCommands
