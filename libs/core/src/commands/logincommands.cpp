// LOGIN., INFO. and getUserInfo: the stored sign-in, the forced sign-outs and
// the facts about this device, this program and the signed-in student.

#include "appdatamanager.h"
#include "appproperties.h"
#include "commandfamilies.h"
#include "commandsupport.h"
#include "corelogging.h"
#include "deviceinfo.h"
#include "interactionlivemanager.h"
#include "login.h"
#include "playerquitquestion.h"

#include <QJsonDocument>

using namespace CommandSupport;

namespace {

// Puts the outcome in the reply first and adds the error text under the message key only on
// failure, so a successful reply carries no message from here.
void answerStore(Call &call, bool ok)
{
    answer(call, ok);
    if (!ok)
        call.reply.insert(messageKey(), call.errorText);
}

// Success carries the stored text as the reply's data; failure hands over the error that Login
// wrote. Like the other handlers here it returns true either way, so a failure shows in the reply
// and not in the return value.
bool getLoginData(Call &call)
{
    QString data;
    if (Login::Instance().getLoginData(data, call.errorText))
        answer(call, true, data);
    else
        fail(call, call.errorText);
    return true;
}

bool setLoginData(Call &call)
{
    QString user, url;
    // The count is checked first, so both reads find their parameter; the first check that fails
    // ends the command before the store or the user is touched.
    if (!requireCount(call, 2) || !readText(call, 0, user) || !readText(call, 1, url))
        return true;
    const bool stored = Login::Instance().setLoginData(user, url, call.errorText);
    // The page's user is the client's user whatever the store answered.
    AppDataManager::getInstance()->setUserInfo(user);
    // The answer reports the store alone: a false here can go with a user that has already been
    // replaced above.
    answerStore(call, stored);
    return true;
}

bool quitLogin(Call &call)
{
    QString unused;
    if (requireCount(call, 1) && readText(call, 0, unused))
        answerStore(call, Login::Instance().quitLogin(call.errorText));
    return true;
}

// Hands Login the message and a callback that closes the second-screen players and then logs out
// of the live interaction. When the callback runs is up to Login. It captures nothing, so it does
// not depend on this call's variables.
bool forceQuitLogin(Call &call)
{
    QString message;
    if (!requireCount(call, 1) || !readText(call, 0, message))
        return true;
    const bool ok = Login::Instance().forceQuitLogin(message, [] {
        PlayerQuitQuestion::closeSecondScreenPlayers();
        InteractionLiveManager::getInstance()->logout();
    }, call.errorText);
    answerStore(call, ok);
    return true;
}

bool forceQuitPlayer(Call &call)
{
    // A wrong count ends the command, while an unreadable text further down does not.
    if (!requireCount(call, 3))
        return true;
    // A refused text is asked as empty; the last refusal's message stays.
    QString texts[3];
    for (int i = 0; i < 3; ++i) {
        if (!readText(call, i, texts[i]))
            texts[i].clear();
    }
    ManagerInvoke::Instance().forceQuitPlayer(texts[0], texts[1], texts[2]);
    answer(call, true);
    return true;
}

QString indented(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

bool deviceInfo(Call &call)
{
    const QJsonObject device = DeviceInfo::Instance().getDeviceInfo();
    // No device facts means a plain false, and the shared deviceInfo property keeps its earlier
    // value.
    if (device.isEmpty()) {
        answer(call, false);
        return true;
    }
    const QString text = indented(device);
    answer(call, true, text);
    qCDebug(lcCore).noquote() << "toJson：" << text;
    const auto value = [&](const char *key) { return device.value(QLatin1String(key)).toString(); };
    // The five values go in through one arg call, which fills all the markers in a single pass;
    // with chained calls a model named "A%4" would have its own "%4" replaced. A key the device
    // lacks gives an empty part, as in "did:d1;manufacturer:;model:X".
    AppProperties::deviceInfo.set(QStringLiteral("did:%1;manufacturer:%2;model:%3;resolution:%4;os:%5")
                                      .arg(value("did"), value("manufacturer"), value("model"),
                                           value("resolution"), value("os")));
    return true;
}

bool appInfo(Call &call)
{
    answer(call, true, indented(DeviceInfo::Instance().getAppInfo()));
    return true;
}

bool getUserInfo(Call &call)
{
    const UserInfo &user = AppDataManager::getInstance()->getUserInfo();
    const QJsonObject header{
        {QStringLiteral("did"), DeviceInfo::Instance().getDeviceValue(QStringLiteral("did"))},
        {QStringLiteral("os"), AppProperties::os.get()},
        {QStringLiteral("lgtk"), user.lgtk},
        {QStringLiteral("client"), QStringLiteral("student")},
        {QStringLiteral("version"), applicationVersion()},
    };
    // tmId is sent as a double, which holds whole numbers exactly up to 2^53 (9007199254740992).
    const QJsonObject student{
        {QStringLiteral("tmid"), double(user.tmId)},
        {QStringLiteral("grad"), user.grad},
    };
    answer(call, true, QJsonObject{{QStringLiteral("header"), header}, {QStringLiteral("user"), student}});
    return true;
}

} // namespace

namespace CommandFamilies {

// Binds each name a page calls to its handler, all in the second stage. INFO.appInfo is the one
// command open to every page; the others, which read or change the sign-in, the student or the
// device id, are kept to the service pages.
void registerLogin(QueryCommands &commands)
{
    const auto second = QueryCommands::Stage::Second;
    const QueryTrust everyPage = anyPage();
    const QueryTrust trusted = servicePages();
    commands.registerCommand(second, QStringLiteral("LOGIN.getLoginData"), trusted, getLoginData);
    commands.registerCommand(second, QStringLiteral("LOGIN.setLoginData"), trusted, setLoginData);
    commands.registerCommand(second, QStringLiteral("LOGIN.quitLogin"), trusted, quitLogin);
    commands.registerCommand(second, QStringLiteral("LOGIN.forceQuitLogin"), trusted, forceQuitLogin);
    commands.registerCommand(second, QStringLiteral("LOGIN.forceQuitPlayer"), trusted, forceQuitPlayer);
    // The device id follows the student across accounts.
    commands.registerCommand(second, QStringLiteral("INFO.deviceInfo"), trusted, deviceInfo);
    commands.registerCommand(second, QStringLiteral("INFO.appInfo"), everyPage, appInfo);
    commands.registerCommand(second, QStringLiteral("getUserInfo"), trusted, getUserInfo);
}

} // namespace CommandFamilies
