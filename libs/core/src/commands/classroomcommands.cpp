// The chat page's classroom commands during a live class: questions, tests,
// bullet comments and chat bans, praise, red envelopes, rankings, the coin
// list, the room data and the settings dialog.

#include "appproperties.h"
#include "classmanager.h"

#include "commandfamilies.h"
#include "commandsupport.h"
#include "corelogging.h"
#include "interactionlivemanager.h"
#include "jsonhandler.h"
#include "multipraise.h"
#include "noninteractivemanager.h"
#include "rankinglistdialog.h"
#include "singlepraise.h"
#include "threesplitscreenplaybackwidget.h"
#include "threesplitscreenwidget.h"
#include "toast.h"
#include "wholebodyscreenwidget.h"

#include <QTimer>

using namespace CommandSupport;

namespace {

InteractionLiveManager *driver()
{
    return InteractionLiveManager::getInstance();
}

// Null while there is no such window, so callers test it before use. It is asked for again each
// time rather than kept.
ThreeSplitScreenWidget *threeSplitWindow()
{
    return driver()->getThreeSplitScreenWidget();
}

bool problemStart(Call &call)
{
    qCDebug(lcCore).noquote() << QStringLiteral("收到老师发来的答题(") + QStringLiteral("11111") + QStringLiteral(")");
    // Copied into the timer's lambda, because this local is gone by the time the event loop runs
    // it. With driver() as the timer's context, the call is dropped if that object is deleted
    // first.
    QString problem;
    if (requireCount(call, 1) && readText(call, 0, problem)) {
        answer(call, true);
        // The card waits for the student in a loop of its own: the page has its
        // answer first, so that what the teacher sends next reaches the class
        // while the card is open.
        QTimer::singleShot(0, driver(), [problem] { driver()->startAnswerProblem(problem); });
    }
    // True means the command was handled, which includes a request with too few or unreadable
    // parameters.
    return true;
}

bool problemEnd(Call &call)
{
    // Reads no parameters: the end applies to whatever problem the driver has open.
    driver()->endAnswerProblem();
    answer(call, true);
    return true;
}

bool startTestPaper(Call &call)
{
    QString test;
    if (!requireCount(call, 1) || !readText(call, 0, test))
        return true;
    // Without a three-split window the test is not shown, and the page still gets a success
    // answer.
    if (ThreeSplitScreenWidget *window = threeSplitWindow())
        window->showClassroomTest(test);
    answer(call, true);
    return true;
}

bool endTestPaper(Call &call)
{
    if (ThreeSplitScreenWidget *window = threeSplitWindow())
        window->hideClassroomTest();
    answer(call, true);
    return true;
}

bool danmuMessage(Call &call)
{
    QString message;
    if (!requireCount(call, 1) || !readText(call, 0, message))
        return true;
    // Bullet comments go to the whole-body window, not the three-split one; with no such window
    // the message is dropped and still answered with true.
    if (WholeBodyScreenWidget *window = driver()->getWholeBodyScreenWidget())
        window->addDanmuMessage(message);
    answer(call, true);
    return true;
}

bool commandMessage(Call &call)
{
    QString command;
    if (!requireCount(call, 1) || !readText(call, 0, command))
        return true;
    ManagerInvoke::Instance().analyzingH5Command(command);
    // Confirms only that the text was read. Whether it changed a chat ban is not reported to the
    // page.
    answer(call, true);
    return true;
}

// Shows the praise over the window; false when the list is empty.
bool showPraise(Call &call, const QString &json, const QJsonValue &parsed, QWidget *window)
{
    // Anything but an array counts as 0, so {} is refused just like []. One entry gives the single
    // praise, two or more the multiple one.
    const int count = parsed.isArray() ? parsed.toArray().size() : 0;
    if (count == 0) {
        fail(call, QStringLiteral("praise json array is empty"));
        return false;
    }
    // The whole text goes on, not the parsed list.
    if (count >= 2)
        MultiPraise::showMultiPraise(json, window);
    else
        SinglePraise::showSinglePraise(json, window);
    return true;
}

bool praise(Call &call)
{
    QString json;
    if (!requireCount(call, 1) || !readText(call, 0, json))
        return true;
    QJsonValue parsed;
    QString error;
    const bool isJson = JsonHandler::Instance()->stringToObject(json, parsed, error);
    // The study type and the open window must agree: types 4 and 6 need the three-split live
    // window, type 5 the three-split playback window. With type 5 and only the live window open,
    // no window is chosen.
    const int studyType = ClassManager::getInstance()->getStudyType();

    QWidget *window = nullptr;
    if (isJson && threeSplitWindow() && (studyType == 4 || studyType == 6))
        window = threeSplitWindow();
    else if (isJson && NoninteractiveManager::getInstance()->getThreeSplitScreenPlaybackWidget() && studyType == 5)
        window = NoninteractiveManager::getInstance()->getThreeSplitScreenPlaybackWidget();
    // One refusal covers text that is not JSON, a study type without praise and a missing window.
    if (!window) {
        fail(call, QStringLiteral(" parse praise json error"));
        return true;
    }
    // On false, showPraise has already written the refusal, so no second answer may follow.
    if (showPraise(call, json, parsed, window))
        answer(call, true);
    return true;
}

bool redPacket(Call &call)
{
    int count = 0;
    QString envelopeId;
    if (!requireCount(call, 2) || !readInt(call, 0, count) || !readText(call, 1, envelopeId))
        return true;
    // A missing third parameter reads as the text "0", like any non-text value.
    QString text = QStringLiteral("0");
    // With two parameters the default stays; a third that is present but unreadable refuses the
    // whole command, before any envelope is shown.
    if (call.params.size() > 2 && !readText(call, 2, text))
        return true;
    // Set before the widget is shown, so that the property already names this envelope while the
    // widget opens.
    AppProperties::redEnvelopeId.set(envelopeId);
    driver()->showRedEnvelopeWidget(count, text);
    answer(call, true);
    return true;
}

bool closeRedPacket(Call &call)
{
    driver()->hideRedEnvelopeWidget();
    answer(call, true);
    // One close after a won envelope passes quietly; any other tells the student.
    if (driver()->getIsHaveRedEnvelope())
        driver()->setIsHaveRedEnvelope(false);
    else
        Toast::showToast(20, QStringLiteral("手慢了，红包已经抢完了"), nullptr);
    return true;
}

// Answered without "return".
bool refreshCoinRank(Call &)
{
    if (ThreeSplitScreenWidget *window = threeSplitWindow())
        window->refreshGoldList();
    // Still reported as handled, with or without a window to refresh, so the name is not taken for
    // an unknown command.
    return true;
}

bool joinInfo(Call &call)
{
    // The properties are read at the moment of the call, so a page that asks before they are set
    // gets their values as they stand then.
    const QJsonObject data{
        {QStringLiteral("userJoinLiveRoomId"), AppProperties::userJoinLiveRoomId.get()},
        {QStringLiteral("liveRoomId"), AppProperties::liveRoomId.get()},
        {QStringLiteral("tolvikLecturerId"), AppProperties::tolvikLecturerId.get()},
        {QStringLiteral("tolvikTutorId"), AppProperties::tolvikTutorId.get()},
    };
    answer(call, true, data);
    return true;
}

// Shared by both ranking commands; the type comes from the registration below, never from the
// page.
bool showRank(Call &call, RankingListDialog::RankType type)
{
    QString json, note;
    if (!requireCount(call, 2) || !readText(call, 0, json) || !readText(call, 1, note))
        return true;
    QJsonValue parsed;
    QString error;
    // Text that does not parse is refused with the JSON helper's own error, and no dialog opens.
    if (!JsonHandler::Instance()->stringToObject(json, parsed, error)) {
        fail(call, JsonHandler::Instance()->lastError());
        return true;
    }
    // Valid JSON that is not an array, such as {"a":1}, opens the dialog with an empty list, where
    // praise would refuse it. The window passed along may be null.
    RankingListDialog::showRank(type, parsed.isArray() ? parsed.toArray() : QJsonArray(), note,
                                threeSplitWindow());
    answer(call, true);
    return true;
}

bool showSettingDialog(Call &call)
{
    // The answer says only that the request was taken, since the dialog opens on a later turn of
    // the event loop.
    answer(call, true);
    // Modal until closed: answered first, as a question is.
    QTimer::singleShot(0, driver(), [] { driver()->showSettingDialog(); });
    return true;
}

} // namespace

namespace CommandFamilies {

void registerClassroom(QueryCommands &commands)
{
    // All of these belong to the second stage and are open to any page. A name must match the
    // page's text exactly, and the names follow no single pattern of prefix or case.
    const auto second = QueryCommands::Stage::Second;
    const QueryTrust anyPage = QueryTrust::anyPage();
    commands.registerCommand(second, QStringLiteral("PROBLEM_START"), anyPage, problemStart);
    commands.registerCommand(second, QStringLiteral("PROBLEM_END"), anyPage, problemEnd);
    commands.registerCommand(second, QStringLiteral("START_TEST_PAPER"), anyPage, startTestPaper);
    commands.registerCommand(second, QStringLiteral("END_TEST_PAPER"), anyPage, endTestPaper);
    commands.registerCommand(second, QStringLiteral("DANMU_MESSAGE"), anyPage, danmuMessage);
    commands.registerCommand(second, QStringLiteral("COMMAND_MESSAGE"), anyPage, commandMessage);
    commands.registerCommand(second, QStringLiteral("CHATVIEW.PRAISE"), anyPage, praise);
    commands.registerCommand(second, QStringLiteral("REWARD.REDPACKET"), anyPage, redPacket);
    commands.registerCommand(second, QStringLiteral("REWARD.CLOSEREDPACKET"), anyPage, closeRedPacket);
    commands.registerCommand(second, QStringLiteral("refreshCoinRank"), anyPage, refreshCoinRank);
    commands.registerCommand(second, QStringLiteral("joinInfo"), anyPage, joinInfo);
    // A handler receives only the call, so a small lambda adds the rank type for each of the two
    // ranking names.
    commands.registerCommand(second, QStringLiteral("COMMON.showSignInRank"), anyPage,
                           [](Call &call) { return showRank(call, RankingListDialog::SignInRank); });
    commands.registerCommand(second, QStringLiteral("COMMON.showAnswerScoreRank"), anyPage,
                           [](Call &call) { return showRank(call, RankingListDialog::AnswerScoreRank); });
    commands.registerCommand(second, QStringLiteral("SETTINGDIALOG.showSettingDialog"), anyPage, showSettingDialog);
}

} // namespace CommandFamilies
