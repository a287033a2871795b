// The three-split window's pop-ups and page messages: every message's exact
// event, one received by a real chat page, game messages without a game page,
// the outcome of each question card, the teacher's stop while a card waits,
// and the once-per-showing network toast.
#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "classroomtest.h"
#include "deviceinfo.h"
#include "interactiveinviteddialog.h"
#include "classroomtestsupport.h"
#include "correctdialog.h"
#include "goldawardwidget.h"
#include "judgedialog.h"
#include "mistakedialog.h"
#include "pagetest.h"
#include "screenshotbtn.h"
#include "stopanswerdialog.h"
#include "studymanager.h"
#include "threesplitscreenwidget.h"
#include "toast.h"
#include "whethercarddialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrlQuery>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <functional>

namespace {

using Send = std::function<void(ThreeSplitScreenWidget &)>;

} // namespace

// Lets QVariant carry the callable, which addColumn and QFETCH need. It has to stand at global
// scope, because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Send)

class TestThreeSplitPopups : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pageMessages_data();
    void pageMessages();
    void chatPageReceivesTheBan();
    void gameMessagesWithoutAGamePage();
    void cardOutcomes_data();
    void cardOutcomes();
    void stopWhileACardWaits_data();
    void stopWhileACardWaits();
    void stopAfterAnAnswerShowsNothing();
    void yesNoCardStoppedByTheTeacher();
    void networkToastOncePerShowing();
    void invitationTitleAndText_data();
    void invitationTitleAndText();
    void queriesKeepEachValueWhole();
    void classroomTestRegisteredOnce();
    void switchChannelToTheCurrentRoom();
    void partnerCoursewareByViewType();

private:
    // Declared before m_window so that, even without cleanup(), the window is destroyed first and
    // never outlives the main window it was built on.
    std::unique_ptr<ClassroomFixture> m_fixture;
    std::unique_ptr<ThreeSplitScreenWidget> m_window;
};

void TestThreeSplitPopups::init()
{
    // The window is built but not shown here. Tests that depend on a showing call
    // showThreeSplitWidget themselves.
    m_fixture = std::make_unique<ClassroomFixture>();
    m_window = std::make_unique<ThreeSplitScreenWidget>(m_fixture->mainWindow.get(), QStringLiteral("about:blank"),
                                                        LiveModeThreeSplitStrip);
}

void TestThreeSplitPopups::cleanup()
{
    // The window goes first, since it was built on the fixture's main window.
    m_window.reset();
    m_fixture.reset();
}

void TestThreeSplitPopups::pageMessages_data()
{
    // Each row carries the call to make, so one test body can check every message. The lambdas are
    // wrapped in Send because the value streamed into a row must have exactly the column's type.
    QTest::addColumn<Send>("send");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("body");
    QTest::newRow("gold list") << Send([](ThreeSplitScreenWidget &w) { w.refreshGoldList(); }) << "sendMessage"
                               << "ok" << R"({"type":"UPDATE_TOTAL_RANK"})";
    // In this message 0 bans the student from the chat and 1, in the row below, lifts the ban.
    // QJsonObject writes its keys in alphabetical order, which puts "data" ahead of "type".
    QTest::newRow("ban") << Send([](ThreeSplitScreenWidget &w) { w.banned(); }) << "sendMessage" << "ok"
                         << R"({"data":0,"type":"SET_IS_DISABLED_CHAT"})";
    QTest::newRow("release") << Send([](ThreeSplitScreenWidget &w) { w.removeBanned(); }) << "sendMessage" << "ok"
                             << R"({"data":1,"type":"SET_IS_DISABLED_CHAT"})";
    // The data travels as a string inside the JSON body and is not parsed into it, so it is
    // escaped once more: a plain quote becomes \" and an already escaped \" becomes \\\". This
    // call also uses its own event name and leaves the message empty.
    QTest::newRow("to chat, data unparsed")
        << Send([](ThreeSplitScreenWidget &w) { w.sendMsgToChat("COCOS_MESSAGE", R"({"a":"\"q\""})"); })
        << "COCOS_MESSAGE" << QString() << R"({"data":"{\"a\":\"\\\"q\\\"\"}","type":"COCOS_MESSAGE"})";
    // Ending a test and ending a game send the chat page the very same event, so the page cannot
    // tell them apart by it.
    QTest::newRow("test ended") << Send([](ThreeSplitScreenWidget &w) { w.endClassroomTest(); }) << "EXIT_ROOM"
                                << "ok" << "{}";
    QTest::newRow("game ended") << Send([](ThreeSplitScreenWidget &w) { w.endInteractiveGame(); }) << "EXIT_ROOM"
                                << "ok" << "{}";
}

void TestThreeSplitPopups::pageMessages()
{
    QFETCH(Send, send);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, body);
    QSignalSpy chat(m_window.get(), &ThreeSplitScreenWidget::sigChatEvent);
    send(*m_window);
    QCOMPARE(chat.size(), 1);
    // The first argument is the name the page listens under and is the same for every message.
    // What differs between messages is the name inside the event.
    QCOMPARE(chat.first().at(0).toString(), QStringLiteral("receiveMessage"));
    const QCefEvent event = chat.first().at(1).value<QCefEvent>();
    QCOMPARE(event.eventName(), name);
    QCOMPARE(event.intProperty("code"), 200);
    QCOMPARE(event.stringProperty("message"), message);
    QCOMPARE(event.stringProperty("body"), body);
}

void TestThreeSplitPopups::chatPageReceivesTheBan()
{
    // The view lives on the stack with the window as its parent. It is destroyed at the end of the
    // test, before cleanup() deletes the window, so it is not deleted twice.
    QCefView chatPage(QString(), m_window.get());
    m_window->setChatCefView(&chatPage);
    chatPage.navigateToString(QString::fromUtf8(PageTest::page("chat")), QStringLiteral("https://chat.example/"));
    // The ban must not be sent before the page's script has run, or nothing would be there to
    // receive it.
    QVERIFY(PageTest::waitFor(chatPage, QStringLiteral("typeof window.listen === 'function'")));
    m_window->banned();
    QVERIFY(PageTest::waitFor(chatPage, QStringLiteral("window.events['receiveMessage'].length === 1")));
    const QJsonObject event =
        PageTest::jsonArray(chatPage, QStringLiteral("window.events['receiveMessage']")).first().toObject();
    QCOMPARE(event.value("code").toInt(), 200);
    QCOMPARE(event.value("message").toString(), QStringLiteral("ok"));
    // The body reaches the page as JSON text inside the event object, so the page has to parse it
    // a second time.
    QCOMPARE(event.value("body").toString(), QStringLiteral(R"({"data":0,"type":"SET_IS_DISABLED_CHAT"})"));
}

void TestThreeSplitPopups::gameMessagesWithoutAGamePage()
{
    QSignalSpy game(m_window.get(), &ThreeSplitScreenWidget::sigGameEvent);
    // With no game page set the message is dropped: no signal is emitted and nothing is kept for
    // later, as the count is still 0 after a page has been set.
    m_window->sendMsgToGame(QStringLiteral("STUDENT_COCOS_MESSAGE"), QStringLiteral("x"));
    QCOMPARE(game.size(), 0);

    QCefView gamePage(QString(), m_window.get());
    m_window->setGameCefView(&gamePage);
    m_window->sendMsgToGame(QStringLiteral("OTHER"), QStringLiteral("x"));
    QCOMPARE(game.size(), 0);
    // The STUDENT_ prefix is taken off on the way to the game, both in the event's name and in the
    // body's type. A name outside the known ones, such as OTHER above, is not passed on.
    m_window->sendMsgToGame(QStringLiteral("STUDENT_COCOS_NATIVE_MESSAGE"), QStringLiteral("x"));
    QCOMPARE(game.size(), 1);
    const QCefEvent event = game.first().at(1).value<QCefEvent>();
    QCOMPARE(event.eventName(), QStringLiteral("COCOS_NATIVE_MESSAGE"));
    QCOMPARE(event.stringProperty("body"), QStringLiteral(R"({"data":"x","type":"COCOS_NATIVE_MESSAGE"})"));
}

void TestThreeSplitPopups::cardOutcomes_data()
{
    // "card" picks which dialog is opened, "result" is what that dialog returns (1 right, 0
    // wrong), and "answered" says whether the student submitted anything before it closed.
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("coins");
    QTest::addColumn<QString>("shown");  // "gold", "correct", "mistake: <text>" or "nothing"
    // A right answer leads to one of two pop-ups: the gold award if coins were won, or the plain
    // correct card if the count is 0.
    QTest::newRow("right with coins") << "choice" << QStringList{"A"} << 1 << true << 3 << "gold";
    QTest::newRow("right without coins") << "choice" << QStringList{"A"} << 1 << true << 0 << "correct";
    // The answers are joined without a separator, so A and C read AC. For a true/false card the
    // letter is replaced by a word, as the F row shows.
    QTest::newRow("wrong choice") << "choice" << QStringList{"A", "C"} << 0 << true << 0 << "mistake: 正确答案:AC";
    QTest::newRow("wrong multi-answer") << "plus" << QStringList{"B", "D"} << 0 << true << 0 << "mistake: 正确答案:BD";
    QTest::newRow("wrong true/false") << "judge" << QStringList{"F"} << 0 << true << 0 << "mistake: 正确答案:错";
    // A card that closes without an answer returns 0 like a wrong one. Only the respondence flag
    // tells them apart, and then no mistake card is shown.
    QTest::newRow("wrong without an answer") << "choice" << QStringList{"A"} << 0 << false << 0 << "nothing";
}

void TestThreeSplitPopups::cardOutcomes()
{
    QFETCH(QString, card);
    QFETCH(QStringList, answers);
    QFETCH(int, result);
    QFETCH(bool, answered);
    QFETCH(int, coins);
    QFETCH(QString, shown);
    // Set before the card opens, because the outcome is chosen and shown inside the same call that
    // shows the card.
    StudyManager::getInstance()->setAcquireCoin(coins);
    QPoint placed;
    // Runs in place of the student while the card is open, and its return value becomes the
    // dialog's result. The flag is set in here, as it would be by someone answering the open card.
    m_fixture->boxes.answerNext([&](QDialog *dialog) {
        placed = dialog->pos();
        AppProperties::respondence.set(answered);
        return result;
    });
    QStringList options{"A", "B", "C", "D"};
    if (card == QLatin1String("choice"))
        m_window->showChoiceDialog(options, answers, SingleChoice);
    else if (card == QLatin1String("plus"))
        m_window->showChoiceDialogPlus(options, answers);
    else
        m_window->showJudgeDialog(answers);

    // The show call returns only after the card has closed and its outcome is up, so everything
    // below can be checked without waiting.
    const int goldCount = awards().size();
    QCOMPARE(goldCount, shown == QLatin1String("gold") ? 1 : 0);
    if (goldCount)
        QVERIFY(visibleText(awards().first()).contains(QStringLiteral("+3金币")));
    QCOMPARE(m_window->correctDialog()->isVisible(), shown == QLatin1String("correct"));
    QCOMPARE(m_window->mistakeDialog()->isVisible(), shown.startsWith(QLatin1String("mistake")));
    // mid(9) cuts off the nine characters of "mistake: " and leaves the text expected on the card.
    if (shown.startsWith(QLatin1String("mistake")))
        QVERIFY(visibleText(m_window->mistakeDialog()).contains(shown.mid(9)));
    QCOMPARE(m_window->stopAnswerDialog()->isVisible(), false);
    // The awards are found by a search and not through m_window, so they are deleted here to let
    // the next row count from zero again.
    qDeleteAll(awards());
}

void TestThreeSplitPopups::stopWhileACardWaits_data()
{
    // Type "0" is a choice question and "2" a true/false one. For the latter T is shown as a word,
    // while a value without a word of its own, like X, is shown unchanged.
    QTest::addColumn<QString>("problemType");
    QTest::addColumn<QStringList>("correct");
    QTest::addColumn<QString>("label");
    QTest::newRow("choice") << "0" << QStringList{"A", "C"} << "正确答案:AC";
    QTest::newRow("true/false") << "2" << QStringList{"T"} << "正确答案:对";
    QTest::newRow("true/false, other text") << "2" << QStringList{"X"} << "正确答案:X";
}

void TestThreeSplitPopups::stopWhileACardWaits()
{
    QFETCH(QString, problemType);
    QFETCH(QStringList, correct);
    QFETCH(QString, label);
    // showStopAnswerDialog takes no arguments and works from these shared properties. The
    // respondence flag must be false, or the stop shows nothing, as stopAfterAnAnswerShowsNothing
    // checks.
    AppProperties::problemType.set(problemType);
    AppProperties::correct.set(correct);
    AppProperties::respondence.set(false);
    // A QPointer turns null once its dialog is deleted, which is how the test sees that the card
    // is really gone and not merely hidden.
    QPointer<QDialog> waiting;
    // The stop arrives while showChoiceDialog is still on the call stack, so that method must cope
    // with its card being deleted before it returns.
    m_fixture->boxes.answerNext([&](QDialog *dialog) {
        waiting = dialog;
        m_window->showStopAnswerDialog();  // the teacher ends answering meanwhile
        return 0;
    });
    QStringList options{"A", "B", "C"};
    // The same choice card is opened in every row. The label follows the problemType property, not
    // the kind of card on screen.
    m_window->showChoiceDialog(options, correct, MultipleChoice);
    QVERIFY(!waiting);  // the card went with the stop
    QVERIFY(!m_window->mistakeDialog()->isVisible());
    QVERIFY(m_window->stopAnswerDialog()->isVisible());
    QVERIFY(visibleText(m_window->stopAnswerDialog()).contains(label));
}

void TestThreeSplitPopups::stopAfterAnAnswerShowsNothing()
{
    // A student who has already answered is not shown the right answer again when the teacher
    // stops.
    AppProperties::respondence.set(true);
    m_window->showStopAnswerDialog();
    QVERIFY(!m_window->stopAnswerDialog()->isVisible());
}

void TestThreeSplitPopups::yesNoCardStoppedByTheTeacher()
{
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    QPointer<QDialog> waiting;
    m_fixture->boxes.answerNext([&](QDialog *dialog) {
        waiting = dialog;
        m_window->showStopAnswerDialog();
        return 0;
    });
    QStringList unused;
    // A vote has no right answer to reveal, so a stop closes the card and gives a toast in place
    // of the stop dialog.
    m_window->showWhetherDialog(unused);
    QVERIFY(!waiting);
    QCOMPARE(toasts.size(), 1);
    // The signal's second argument is the toast's text.
    QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("老师已结束投票活动"));
    QVERIFY(!m_window->stopAnswerDialog()->isVisible());
}

void TestThreeSplitPopups::networkToastOncePerShowing()
{
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    m_window->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
    m_window->showRTCNetworkToast();
    // The second report within one showing is swallowed. Hiding and showing the window again makes
    // the next report count, so the total goes to 2 and not 3.
    m_window->showRTCNetworkToast();
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("音视频网络不佳"));
    m_window->hideThreeSplitWidget();
    m_window->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
    m_window->showRTCNetworkToast();
    QCOMPARE(toasts.size(), 2);
}

void TestThreeSplitPopups::invitationTitleAndText_data()
{
    // "mode" is cast to SpeakMode, 0 for single and 1 for multiple, and decides the confirm
    // button: agree or raise a hand. "media" is 1 for voice and 2 for video and decides the title.
    // The text depends on both.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("media");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("done");
    QTest::newRow("voice, single") << 0 << 1 << "语音互动邀请" << "老师正在邀请您进行【语音互动】同意后即可与老师交流啦" << "同意";
    QTest::newRow("voice, multiple") << 1 << 1 << "语音互动邀请" << "老师正在发起【语音互动】邀请，快来积极举手参加吧" << "举手";
    QTest::newRow("video, single") << 0 << 2 << "视频互动邀请" << "老师正在邀请您进行【视频互动】同意后即可与老师交流啦" << "同意";
    QTest::newRow("video, multiple") << 1 << 2 << "视频互动邀请" << "老师正在发起【视频互动】邀请，快来积极举手参加吧" << "举手";
    // Another media kind keeps the last title and text, but not the mode.
    QTest::newRow("kind 3") << 1 << 3 << "语音互动邀请" << "老师正在邀请您进行【语音互动】同意后即可与老师交流啦" << "举手";
}

void TestThreeSplitPopups::invitationTitleAndText()
{
    QFETCH(int, mode);
    QFETCH(int, media);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, done);
    // One countdown step now takes an hour, so the button still reads 8s when it is checked below.
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 3600 * 1000);
    // A first voice invitation gives the "kind 3" row a title and text to keep. Its 5 seconds also
    // differ from the 8 below, so a countdown that was not restarted would be noticed.
    m_window->showInteractiveInvitedDialog(SpeakModeSingle, 1, 5);
    m_window->hideInteractiveInvitedDialog();
    m_window->showInteractiveInvitedDialog(SpeakMode(mode), media, 8);
    InteractiveInvitedDialog *dialog = m_window->invitedDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->labelTitle->text(), title);
    QCOMPARE(dialog->textBrowser->toPlainText(), text);
    QCOMPARE(dialog->pushButtonDone->text(), done);
    QCOMPARE(dialog->pushButtonCancle->text(), QStringLiteral("取消(8s)"));
    QCOMPARE(dialog->size(), QSize(1920, 1080));
    // The media word stands out in its own colour.
    QVERIFY(dialog->textBrowser->toHtml().contains(QLatin1String("#0082f5")));
}

void TestThreeSplitPopups::queriesKeepEachValueWhole()
{
    // These values hold characters with a meaning in a URL. Unencoded, "r&1 #" would end at the
    // ampersand and be read as the room "r" followed by a stray key.
    AppProperties::liveRoomId.set(QStringLiteral("r&1 #"));
    AppProperties::subClassId.set(QStringLiteral("s=2"));
    ClassInfo info;
    info.lessonId = 77;
    info.productId = 88;
    AppDataManager::getInstance()->setClassInfo(info);
    const QUrlQuery test(ThreeSplitScreenWidget::classroomQuery(false));
    // The comparison covers the order of the pairs as well as their values.
    QCOMPARE(test.queryItems(QUrl::FullyDecoded),
             (QList<QPair<QString, QString>>{{"liveRoomId", "r&1 #"}, {"subClassId", "s=2"}, {"lessonId", "77"},
                                              {"goodsId", "88"}, {"videoType", "live"}}));
    const QUrlQuery game(ThreeSplitScreenWidget::classroomQuery(true));
    QCOMPARE(game.queryItemValue(QStringLiteral("os")), QStringLiteral("pc"));
    // Plain values give the query as the page knows it.
    AppProperties::liveRoomId.set(QStringLiteral("5"));
    AppProperties::subClassId.set(QStringLiteral("6"));
    QCOMPARE(ThreeSplitScreenWidget::classroomQuery(false),
             QStringLiteral("liveRoomId=5&subClassId=6&lessonId=77&goodsId=88&videoType=live"));
    AppProperties::liveRoomId.set(QStringLiteral("r&1"));
    const QUrlQuery order(ThreeSplitScreenWidget::questionOrderQuery());
    // The room id is sent under two names, channelNum and liveRoomId, and must come through whole
    // in both.
    QCOMPARE(order.queryItemValue(QStringLiteral("channelNum"), QUrl::FullyDecoded), QStringLiteral("r&1"));
    QCOMPARE(order.queryItemValue(QStringLiteral("liveRoomId"), QUrl::FullyDecoded), QStringLiteral("r&1"));
    QCOMPARE(order.queryItemValue(QStringLiteral("lessonId")), QStringLiteral("77"));
    QCOMPARE(order.queryItems().size(), 5);
}

void TestThreeSplitPopups::classroomTestRegisteredOnce()
{
    m_window->showClassroomTest(QStringLiteral("https://test.example/t?id=1"));
    ClassroomTest *view = m_window->classroomTestView();
    QVERIFY(view);
    // rect() starts at 0,0, so the test view covers the courseware area in that widget's own
    // coordinates.
    QCOMPARE(view->geometry(), m_window->getWidgetPptVideo()->rect());
    // getCefByName yields a QWidget pointer, and QCOMPARE wants both sides of one type, hence the
    // cast.
    QCOMPARE(ManagerWindow::Instance().getCefByName(QStringLiteral("ThreeSplitScreenWidgetClassroomTest")),
             static_cast<QWidget *>(view->getCefViewPtr()));
    // A second test page goes into the existing view, so the pointer stays the same and the
    // registration made above is not repeated.
    m_window->showClassroomTest(QStringLiteral("https://test.example/t?id=2"));
    QCOMPARE(m_window->classroomTestView(), view);
    m_window->hideClassroomTest();
    QVERIFY(!m_window->isClassroomTestShown());
}

void TestThreeSplitPopups::switchChannelToTheCurrentRoom()
{
    QSignalSpy chat(m_window.get(), &ThreeSplitScreenWidget::sigChatEvent);
    // The current teacher type decides whether the switch is a change: asking for the same type
    // returns 0 and sends nothing, while another type returns 0 and lifts the chat ban.
    RtcManager::getInstance()->setTeacherType(TeacherTypeAssistant);
    QCOMPARE(m_window->switchChannel(TeacherTypeAssistant), 0);
    QCOMPARE(chat.size(), 0);  // the chat is not released again
    QCOMPARE(m_window->switchChannel(TeacherTypeTeacher), 0);
    QCOMPARE(chat.size(), 1);
    QCOMPARE(chat.first().at(1).value<QCefEvent>().stringProperty("body"),
             QStringLiteral(R"({"data":1,"type":"SET_IS_DISABLED_CHAT"})"));
    QCOMPARE(RtcManager::getInstance()->getTeacherType(), TeacherTypeAssistant);  // the caller's to change
}

void TestThreeSplitPopups::partnerCoursewareByViewType()
{
    ClassManager *classes = ClassManager::getInstance();
    classes->setLiveMode(LiveModeThreeSplitInteraction);
    // The view type is set before each showing, because it is the showing that acts on it. While
    // hidden, no courseware view is made, the screenshot button is off and its spacer shrinks to 0
    // so that no gap remains.
    classes->setLectureSubsidiaryViewType(SubsidiaryViewHidden);
    m_window->showThreeSplitWidget(QString(), LiveModeThreeSplitInteraction, QStringLiteral("about:blank"), QString());
    QVERIFY(!m_window->coursewareView());
    QVERIFY(m_window->screenShotButton()->getBtn()->isHidden());
    QCOMPARE(m_window->screenShotSpacer()->sizeHint().width(), 0);

    // The same window is shown again with only the view type changed, and now the courseware view
    // appears, sized to its area and registered by name.
    classes->setLectureSubsidiaryViewType(SubsidiaryViewShown);
    m_window->showThreeSplitWidget(QString(), LiveModeThreeSplitInteraction, QStringLiteral("about:blank"), QString());
    QWidget *courseware = m_window->coursewareView();
    QVERIFY(courseware);
    QCOMPARE(courseware->size(), m_window->getWidgetPptVideo()->size());
    QCOMPARE(ManagerWindow::Instance().getCefByName(QStringLiteral("m_pptWebView")), courseware);

    // A class of layout 4 hides it and shows the screenshot button again.
    m_window->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
    // The pointer saved earlier is still valid: the view is kept and hidden, not deleted, when the
    // layout no longer needs it.
    QVERIFY(courseware->isHidden());
    QVERIFY(!m_window->screenShotButton()->getBtn()->isHidden());
    QCOMPARE(m_window->screenShotSpacer()->sizeHint().width(), 30);
}

int main(int argc, char **argv)
{
    // Built before PageTest::run receives argc and argv, so its constructor must not create
    // widgets. The fixture and the window are therefore made in init().
    TestThreeSplitPopups test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_threesplitpopups.moc"
