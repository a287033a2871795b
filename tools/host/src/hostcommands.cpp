/*
 * Carries out what a page asks of the host and fills in the JSON reply. installPolicy() comes
 * first: it sets the trusted origins and the policy that uses trustOf() to decide which page may
 * send which command. dispatch() then picks a handler by name and does not check the sender's
 * trust again. The handlers pass the work to Login or the Controller and report through answer();
 * a parameter that does not fit is left to the WebQueryParams readers, which get the reply.
 */
#include "hostcommands.h"

#include "appproperties.h"
#include "classchatban.h"
#include "controller.h"
#include "deviceinfo.h"
#include "hostlogging.h"
#include "jsonutil.h"
#include "login.h"
#include "qcefquerypolicy.h"
#include "toast.h"
#include "webquery.h"
#include "webqueryparams.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>
#include <QUrl>

namespace HostCommands {

namespace {

const QString kReturn = QStringLiteral("return");
const QString kMessage = QStringLiteral("message");

// The message is left out when empty, so a page finds it only where there is something to say.
void answer(QJsonObject &reply, bool ok, const QString &message = QString())
{
    reply.insert(kReturn, ok);
    if (!message.isEmpty())
        reply.insert(kMessage, message);
}

// A missing parameter, or one that is not text, reads as empty, so setLoginData() needs no count
// check.
QString textParam(const WebQuery &query, int index)
{
    const QJsonValue value = query.params().at(index);
    return value.isString() ? value.toString() : QString();
}

// An empty url passes the check and goes to Login as it is. The check comes before Login is
// called, so a refused address leaves the stored login alone.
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
    // Keys the login lacks read as empty text below, or as 0 for grad.
    QMap<QString, QVariant> login;
    JsonUtil::getLoginData(&record, &login);
    const QJsonObject header{
        {QStringLiteral("did"), DeviceInfo::Instance().getDeviceValue(QStringLiteral("did"))},
        {QStringLiteral("os"), AppProperties::os.get()},
        {QStringLiteral("lgtk"), login.value(QStringLiteral("lgtk")).toString()},
        {QStringLiteral("client"), QStringLiteral("student")},
        {QStringLiteral("version"), QCoreApplication::applicationVersion()},
    };
    // The tmid passes through text, so it is read alike whether the login holds a number or text.
    const QJsonObject user{
        {QStringLiteral("tmid"), JsonUtil::toInt64(QJsonValue(login.value(QStringLiteral("tmid")).toString()))},
        {QStringLiteral("grad"), login.value(QStringLiteral("grad")).toInt()},
    };
    answer(reply, true);
    reply.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("header"), header}, {QStringLiteral("user"), user}});
}

// A true answer means the command was handed over and says nothing of what came of it.
void toFrame(const WebQuery &query, QJsonObject &reply)
{
    // The controller owns the map from here and frees it on every path.
    auto *event = new QMap<QString, QVariant>{{QStringLiteral("type"), query.funcName()},
                                              {QStringLiteral("jsonBytes"), query.request().toUtf8()}};
    Controller::getInstance()->onDispatchJsEvent(event);
    answer(reply, true);
}

// ---- the chat page's classroom commands, read by the client's rules ----

Controller *controller()
{
    return Controller::getInstance();
}

// The readers get the reply to fill in when a parameter does not fit, so the handler just returns.
// The text is captured by value because the timer fires after this call has returned; with the
// controller as its context, the call is dropped if the controller is destroyed first.
void problemStart(const WebQuery &query, QJsonObject &reply)
{
    QString problem;
    if (!WebQueryParams::requireCount(query.params(), 1, reply)
        || !WebQueryParams::readText(query.params(), 0, problem, reply))
        return;
    answer(reply, true);
    // The card waits for the student in a loop of its own: the page has its
    // answer first, so what the teacher sends next reaches the class meanwhile.
    QTimer::singleShot(0, controller(), [problem] { controller()->startAnswerProblem(problem); });
}

void problemEnd(QJsonObject &reply)
{
    controller()->endAnswerProblem();
    answer(reply, true);
}

// Takes the seconds, the envelope's id and an optional text: [30, "e1"] shows the packet with 30
// and "0", while [30, "e1", "hi"] passes "hi" on. If a reader fails, nothing is shown and the
// stored id stays.
void redPacket(const WebQuery &query, QJsonObject &reply)
{
    int seconds = 0;
    QString envelopeId;
    if (!WebQueryParams::requireCount(query.params(), 2, reply)
        || !WebQueryParams::readInt(query.params(), 0, seconds, reply)
        || !WebQueryParams::readText(query.params(), 1, envelopeId, reply))
        return;
    // A missing third parameter reads as the text "0", like any non-text value.
    QString text = QStringLiteral("0");
    if (query.params().size() > 2 && !WebQueryParams::readText(query.params(), 2, text, reply))
        return;
    // Set before the widget is shown, so what runs from there on finds this packet's id and not
    // the last one's.
    AppProperties::redEnvelopeId.set(envelopeId);
    controller()->showRedPacketWidget(seconds, text);
    answer(reply, true);
}

void closeRedPacket(QJsonObject &reply)
{
    controller()->hideRedPacketWidget();
    answer(reply, true);
    // One close after a won packet passes quietly; any other tells the student.
    if (controller()->getIsHaveRedPacket())
        controller()->setIsHaveRedPacket(false);
    else
        Toast::showToast(20, QStringLiteral("手慢了，红包已经抢完了"), nullptr);
}

// The parameter is required but only checked; the widget is shown without it.
void praise(const WebQuery &query, QJsonObject &reply)
{
    QString praised;
    if (!WebQueryParams::requireCount(query.params(), 1, reply)
        || !WebQueryParams::readText(query.params(), 0, praised, reply))
        return;
    controller()->showPraiseWidget();
    answer(reply, true);
}

// The command is read for the signed-in student's tmid. One that changes nothing for him is still
// answered true.
void commandMessage(const WebQuery &query, QJsonObject &reply)
{
    QString command;
    if (!WebQueryParams::requireCount(query.params(), 1, reply)
        || !WebQueryParams::readText(query.params(), 0, command, reply))
        return;
    switch (ClassChatBan::read(command, AppProperties::tmid.get())) {
    case ClassChatBan::Change::Ban:
        controller()->banned();
        break;
    case ClassChatBan::Change::Lift:
        controller()->removeBanned();
        break;
    case ClassChatBan::Change::Nothing:
        break;
    }
    answer(reply, true);
}

} // namespace

// The dot belongs to the prefix: "MYCOURSE.open" matches, "MYCOURSE" alone does not.
bool isFrameCommand(const QString &funcName)
{
    return funcName.startsWith(QLatin1String("MYCOURSE.")) || funcName == QLatin1String("SWITCH_LINE");
}

// dispatch() compares these six names itself, so a new classroom command has to be added in both
// places.
bool isClassroomCommand(const QString &funcName)
{
    static const QStringList names{QStringLiteral("PROBLEM_START"),         QStringLiteral("PROBLEM_END"),
                                   QStringLiteral("REWARD.REDPACKET"),      QStringLiteral("REWARD.CLOSEREDPACKET"),
                                   QStringLiteral("CHATVIEW.PRAISE"),       QStringLiteral("COMMAND_MESSAGE")};
    return names.contains(funcName);
}

// The classroom commands fall through to anyPage() too. A new command is therefore open to any
// page until it is named in the condition here.
QueryTrust trustOf(const QString &funcName)
{
    if (isFrameCommand(funcName) || funcName == QLatin1String("LOGIN.setLoginData")
        || funcName == QLatin1String("LOGIN.quitLogin") || funcName == QLatin1String("getUserInfo"))
        return QueryTrust::only(OriginKind::Service | OriginKind::LoginHost);
    // Answered as unknown, whoever asks.
    return QueryTrust::anyPage();
}

// The reply is filled in before this returns, even where the work itself comes later, as in
// problemStart().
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
    else if (name == QLatin1String("PROBLEM_START"))
        problemStart(query, reply);
    else if (name == QLatin1String("PROBLEM_END"))
        problemEnd(reply);
    else if (name == QLatin1String("REWARD.REDPACKET"))
        redPacket(query, reply);
    else if (name == QLatin1String("REWARD.CLOSEREDPACKET"))
        closeRedPacket(reply);
    else if (name == QLatin1String("CHATVIEW.PRAISE"))
        praise(query, reply);
    else if (name == QLatin1String("COMMAND_MESSAGE"))
        commandMessage(query, reply);
    else
        answer(reply, false, QStringLiteral("unknown command"));
}

// The origins go in before the policy, so that it does not start out over the earlier ones.
// setLoginData() reads the same origins.
void installPolicy()
{
    QCefTrustedOrigins::setCurrent(QCefTrustedOrigins::configured());
    QCefQueryPolicy::setPolicy(QCefQueryPolicy::registeredTrustPolicy(&trustOf));
}

} // namespace HostCommands
