// The game bridge of a three-split live class: native code relays the game
// page's and the chat page's messages to each other, answers the game's
// questions for the student and room data and opens the game's video windows.

#include "appdatamanager.h"
#include "appproperties.h"
#include "commandfamilies.h"
#include "commandsupport.h"
#include "corelogging.h"
#include "deviceinfo.h"
#include "gameroomdata.h"
#include "interactionlivemanager.h"
#include "jsonhandler.h"
#include "threesplitscreenwidget.h"

#include <QJsonDocument>

using namespace CommandSupport;

namespace {

// May be null when there is no such window. Every caller tests it; without a window the message or
// the display step is dropped, and the command still counts as handled.
ThreeSplitScreenWidget *threeSplitWindow()
{
    return InteractionLiveManager::getInstance()->getThreeSplitScreenWidget();
}

bool startGame(Call &call)
{
    QString game;
    if (!requireCount(call, 1) || !readText(call, 0, game))
        return true;
    // Set only once the parameter is accepted, but whether or not a window exists; endGame clears
    // it the same way.
    AppProperties::isInteractiveGaming.set(true);
    if (ThreeSplitScreenWidget *window = threeSplitWindow())
        window->showInteractiveGame(game);
    answer(call, true);
    return true;
}

// Reads no parameters, so it cannot be refused, and the flag is cleared even when the window is
// already gone.
bool endGame(Call &call)
{
    AppProperties::isInteractiveGaming.set(false);
    if (ThreeSplitScreenWidget *window = threeSplitWindow()) {
        window->hideInteractiveGame();
        window->closeAllVideoWnd();
    }
    answer(call, true);
    return true;
}

bool appInfo(Call &call)
{
    const UserInfo &user = AppDataManager::getInstance()->getUserInfo();
    // The id goes out twice, as "userId" and "tmid", each a JSON number held as a double, which is
    // exact up to 2^53 (9007199254740992). The channel, client, os and platform are fixed texts;
    // the rest is read at the time of the query.
    const QJsonObject data{
        {QStringLiteral("channel"), QStringLiteral("pc_student")},
        {QStringLiteral("client"), QStringLiteral("student")},
        {QStringLiteral("did"), DeviceInfo::Instance().getDeviceValue(QStringLiteral("did"))},
        {QStringLiteral("os"), QStringLiteral("win-pc")},
        {QStringLiteral("platform"), QStringLiteral("pc_student")},
        {QStringLiteral("lgtk"), user.lgtk},
        {QStringLiteral("userId"), double(user.tmId)},
        {QStringLiteral("version"), applicationVersion()},
        {QStringLiteral("nick"), user.nickName},
        {QStringLiteral("grade"), user.grad},
        {QStringLiteral("tmid"), double(user.tmId)},
        {QStringLiteral("subj"), AppDataManager::getInstance()->getClassInfo().subjectId},
    };
    answer(call, true, data);
    return true;
}

// Sorts the game's message by its "type": a native message is answered here, a cocos message is
// relayed to the chat page, and any other type is handled without a reply.
bool gameRequest(Call &call)
{
    QString message;
    if (!requireCount(call, 1) || !readText(call, 0, message))
        return true;
    // noquote() keeps the JSON readable; QDebug would otherwise quote the text and escape the
    // quotes inside it.
    qCDebug(lcCore).noquote() << QStringLiteral("收到游戏消息：") << message;
    QJsonObject game;
    QString error;
    // Text that is no JSON object ends the command quietly: the parse error stays in the local
    // variable and the reply gets no "return".
    if (!JsonHandler::Instance()->stringToObject(message, game, error))
        return true;

    const QString type = game.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("NATIVE_MESSAGE")) {
        const QJsonObject data = game.value(QStringLiteral("data")).toObject();
        const QString action = data.value(QStringLiteral("action")).toString();
        // Only this one request is answered natively; other actions leave the reply as it was.
        if (action != QLatin1String("GET_USER_JOIN_ROOM_DATA"))
            return true;
        // The reply ends up as {"data": {"gameID": "7", "action": "GET_USER_JOIN_ROOM_DATA",
        // "extra": {"returnData": ...}}, "type": "NATIVE_MESSAGE", "return": true} for a gameID of
        // "7". The plain answer() below adds only "return", so the data inserted here stays.
        call.reply.insert(dataKey(), QJsonObject{
            {QStringLiteral("gameID"), data.value(QStringLiteral("gameID")).toString()},
            {QStringLiteral("action"), action},
            {QStringLiteral("extra"), QJsonObject{{QStringLiteral("returnData"),
                                             GameRoomData::roomData(ManagerInvoke::Instance().getEnterLiveRpbd())}}},
        });
        call.reply.insert(QStringLiteral("type"), type);
        answer(call, true);
    } else if (type == QLatin1String("COCOS_MESSAGE") || type == QLatin1String("COCOS_NATIVE_MESSAGE")) {
        // The whole game message goes to the chat page; the query itself gets no "return".
        if (ThreeSplitScreenWidget *window = threeSplitWindow())
            window->sendMsgToChat(type, message);
    }
    return true;
}

// The opposite direction to gameRequest: the chat page's text goes to the game without being
// parsed, so its form does not matter here. The query gets no "return".
bool cocosMessage(Call &call)
{
    QString message;
    if (!requireCount(call, 1) || !readText(call, 0, message))
        return true;
    qCDebug(lcCore).noquote() << QStringLiteral("STUDENT_COCOS_MESSAGE 收到聊天消息：") << message;
    if (ThreeSplitScreenWidget *window = threeSplitWindow())
        window->sendMsgToGame(QStringLiteral("STUDENT_COCOS_MESSAGE"), message);
    return true;
}

bool cocosNativeMessage(Call &call)
{
    QString message;
    if (!requireCount(call, 1) || !readText(call, 0, message))
        return true;
    qCDebug(lcCore).noquote() << QStringLiteral("STUDENT_COCOS_NATIVE_MESSAGE 收到聊天消息：") << message;
    QJsonObject game;
    QString error;
    // Unlike cocosMessage, this one must be a JSON object: a text that does not parse is not
    // passed on to the game either.
    if (!JsonHandler::Instance()->stringToObject(message, game, error))
        return true;

    ThreeSplitScreenWidget *window = threeSplitWindow();
    // A missing level yields an empty object, so a message without "extra" or "data" has an empty
    // action and is simply relayed. For {"extra": {"data": {"action": "CAMERA_AGREE",
    // "selectedUser": {"tm_id": "42"}, "extra": {"position": 2}}}}, the student with tmId 42 gets
    // openPushStreamWnd(2), everyone else openPullStreamWnd(2, "42").
    const QJsonObject data = game.value(QStringLiteral("extra")).toObject().value(QStringLiteral("data")).toObject();
    if (data.value(QStringLiteral("action")).toString() == QLatin1String("CAMERA_AGREE") && window) {
        // Ids compare as texts: a number never names this student.
        const QString chosen =
            data.value(QStringLiteral("selectedUser")).toObject().value(QStringLiteral("tm_id")).toString();
        // This "extra" is the one inside data, not the outer one. A missing position, or one sent
        // as text such as "2", becomes 0.
        const int position =
            data.value(QStringLiteral("extra")).toObject().value(QStringLiteral("position")).toInt(0);
        if (chosen == QString::number(AppDataManager::getInstance()->getUserInfo().tmId))
            window->openPushStreamWnd(position);
        else
            window->openPullStreamWnd(position, chosen);
    }
    // Relayed whatever the action was, and after the video window has been requested, so the game
    // also learns of a camera choice.
    if (window)
        window->sendMsgToGame(QStringLiteral("STUDENT_COCOS_NATIVE_MESSAGE"), message);
    return true;
}

// Needs nothing from the call and adds nothing to its reply. It asks for the push window alone to
// be closed, where endGame closes all video windows.
bool microphoneEndAll(Call &)
{
    if (ThreeSplitScreenWidget *window = threeSplitWindow())
        window->closePushStreamWnd();
    return true;
}

} // namespace

namespace CommandFamilies {

void registerGame(QueryCommands &commands)
{
    const auto second = QueryCommands::Stage::Second;
    const QueryTrust everyPage = anyPage();
    // The room data carries the class's tokens: the game's pages only.
    const QueryTrust games = gamePages();
    // The trust differs by command here, unlike in the file family, so a new command needs its own
    // choice: everyPage for steps that return no student data, games for answers that carry it.
    commands.registerCommand(second, QStringLiteral("START_INTERACTIVE_GAME"), everyPage, startGame);
    commands.registerCommand(second, QStringLiteral("END_INTERACTIVE_GAME"), everyPage, endGame);
    commands.registerCommand(second, QStringLiteral("GAME.appInfo"), games, appInfo);
    commands.registerCommand(second, QStringLiteral("GAME.REQUEST"), games, gameRequest);
    commands.registerCommand(second, QStringLiteral("STUDENT_COCOS_MESSAGE"), everyPage, cocosMessage);
    // Its "CAMERA_AGREE" turns on the student's camera and microphone: the
    // chat page of the service only, never the game host.
    commands.registerCommand(second, QStringLiteral("STUDENT_COCOS_NATIVE_MESSAGE"), servicePages(),
                             cocosNativeMessage);
    commands.registerCommand(second, QStringLiteral("COCOS_MICROPHONE_END_ALL"), everyPage, microphoneEndAll);
}

} // namespace CommandFamilies
