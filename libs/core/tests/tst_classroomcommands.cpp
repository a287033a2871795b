// The chat page's classroom commands: their reply tables, the windows and
// driver operations they reach, praise and rankings over the right window,
// the red-envelope flag, and the chat bans of COMMAND_MESSAGE.

#include "appdatamanager.h"
#include "classmanager.h"
#include "danmulive.h"
#include "commandtest.h"
#include "datapointreport.h"
#include "interactionlivemanager.h"
#include "logcapture.h"
#include "managerwindow.h"
#include "modalbox.h"
#include "multipraise.h"
#include "noninteractivemanager.h"
#include "rankinglistdialog.h"
#include "singlepraise.h"
#include "tempappenvironment.h"
#include "threesplitscreenplaybackwidget.h"
#include "threesplitscreenwidget.h"
#include "toast.h"
#include "wholebodyscreenwidget.h"
#include "wholebodytoolbarwidget.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using namespace CommandTest;

namespace {

// Exceeds 2147483647, the largest signed 32-bit value, so a ban handler that passed the id through
// an int would not recognise this student. It is stored as tmId once for the whole run, and the
// ban cases write it into their JSON as a decimal string.
constexpr qint64 kThisStudent = 3000000001;   // above the 32-bit range

// Fetched anew on each call because init() frees the singleton before each case. A pointer kept
// from one case to the next would refer to a manager that is gone.
InteractionLiveManager *driver()
{
    return InteractionLiveManager::getInstance();
}

// A blank page is enough here, since the cases look at the window and its signals and not at web
// content. The returned pointer also serves as the expected parent of the praise and ranking
// dialogs, and it must not be used after the manager is freed.
ThreeSplitScreenWidget *openThreeSplit()
{
    driver()->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    return driver()->getThreeSplitScreenWidget();
}

} // namespace

// Each case sends a command as the chat page would, through send(), then checks two things: the
// JSON reply and what the command did to windows, signals, log or application properties. Many
// cases run the command first without a classroom window and then with one, because several
// commands still answer true when there is nothing to show. State that outlives a case sits in
// singletons and in qApp properties; init() resets the managers and the log, while the properties
// are reset by the case that reads them.
class TestClassroomCommands : public QObject
{
    Q_OBJECT
private slots:
    // The temporary environment is created first and released last, so the managers, the main
    // window and the log capture live entirely inside it. The main window is registered before any
    // command runs because a question has to bring it to the front.
    void initTestCase()
    {
        m_env = std::make_unique<TempAppEnvironment>();
        QVERIFY(m_env->isValid());
        m_mainWindow = std::make_unique<QMainWindow>();
        ManagerWindow::Instance().setMainWindow(m_mainWindow.get());
        UserInfo user;
        user.tmId = kThisStudent;
        AppDataManager::getInstance()->setUserInfo(user);
        // One millisecond on screen keeps a toast raised by one case from lingering into the next.
        // The cases count toasts through the notifier's signal, so the short display does not
        // affect them.
        Toast::setDisplayMs(1);
        // Opening a classroom starts report threads that log too.
        m_log = std::make_unique<LogCapture>();
    }
    // Teardown order matters: the managers go while the main window still exists, and
    // ManagerWindow lets go of its pointer before the window is destroyed, so it never holds a
    // dangling one.
    void cleanupTestCase()
    {
        m_log.reset();
        InteractionLiveManager::freeSingleton();
        NoninteractiveManager::freeSingleton();
        ManagerWindow::Instance().setMainWindow(nullptr);
        m_mainWindow.reset();
        m_env.reset();
    }
    void init()
    {
        // Each case starts before any classroom window exists.
        InteractionLiveManager::freeSingleton();
        NoninteractiveManager::freeSingleton();
        // The starting point for each case is a live three-split class. praise() replaces the
        // study type per row, and this line undoes that for whatever runs next.
        ClassManager::getInstance()->setStudyType(StudyThreeSplitLive);
        ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
        // Cleared last, so that lines logged while the old managers were torn down cannot satisfy
        // a check in the coming case.
        m_log->clear();
    }
    // Waits by polling with the event loop running, up to 30 seconds, until no report is under
    // way. Without it a late report could log into the next case, or still be running when the
    // environment is removed.
    void cleanup()
    {
        // The data points the class started post, and log, on threads of their own.
        QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
    }

    void refusals_data();
    void refusals();
    void problemStartLogsBeforeItsCount();
    void questions();
    void questionAnsweredBeforeItsCardWaits();
    void testPaperWithAndWithoutWindow();
    void bulletComments();
    void chatBans_data();
    void chatBans();
    void chatBanOfARepeatedStudent();
    void praise_data();
    void praise();
    void redEnvelope();
    void closingRedEnvelopes();
    void coinRankIsUnanswered();
    void joinInfoMembers();
    void rankings_data();
    void rankings();
    void rankingThatDoesNotParse();
    void settingDialog();

private:
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<QMainWindow> m_mainWindow;
    std::unique_ptr<LogCapture> m_log;
};

// Two kinds of refusal are covered. Too few parameters give the count message; a null in a
// required place passes the count but fails its type check, and the message names the position
// counted from 1. For example [1,null] has the two values REDPACKET needs, so the complaint is
// about param2. The third REDPACKET value may be left out, but when it is present it must be a
// string.
void TestClassroomCommands::refusals_data()
{
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<QString>("message");
    QTest::newRow("PROBLEM_START none") << "PROBLEM_START" << QJsonArray() << kCountMismatch;
    QTest::newRow("PROBLEM_START null") << "PROBLEM_START" << array("[null]") << "param1 is not string";
    QTest::newRow("START_TEST_PAPER none") << "START_TEST_PAPER" << QJsonArray() << kCountMismatch;
    QTest::newRow("DANMU_MESSAGE null") << "DANMU_MESSAGE" << array("[null]") << "param1 is not string";
    QTest::newRow("COMMAND_MESSAGE none") << "COMMAND_MESSAGE" << QJsonArray() << kCountMismatch;
    QTest::newRow("CHATVIEW.PRAISE none") << "CHATVIEW.PRAISE" << QJsonArray() << kCountMismatch;
    QTest::newRow("CHATVIEW.PRAISE null") << "CHATVIEW.PRAISE" << array("[null]") << "param1 is not string";
    QTest::newRow("REDPACKET one") << "REWARD.REDPACKET" << array("[1]") << kCountMismatch;
    QTest::newRow("REDPACKET null count") << "REWARD.REDPACKET" << array(R"([null,"e"])") << "param1 is not int";
    QTest::newRow("REDPACKET null id") << "REWARD.REDPACKET" << array("[1,null]") << "param2 is not string";
    QTest::newRow("REDPACKET null text") << "REWARD.REDPACKET" << array(R"([1,"e",null])")
                                         << "param3 is not string";
    QTest::newRow("showSignInRank one") << "COMMON.showSignInRank" << array(R"(["[]"])") << kCountMismatch;
    QTest::newRow("showSignInRank null list") << "COMMON.showSignInRank" << array(R"([null,""])")
                                              << "param1 is not string";
    QTest::newRow("showAnswerScoreRank null note") << "COMMON.showAnswerScoreRank" << array(R"(["[]",null])")
                                                   << "param2 is not string";
}

// The spies are attached before the command is sent, so a signal emitted during the call would be
// counted. A refusal must have no effect at all: no question, no envelope and no ranking dialog.
void TestClassroomCommands::refusals()
{
    QFETCH(QString, funcName);
    QFETCH(QJsonArray, params);
    QFETCH(QString, message);
    QSignalSpy problems(driver(), &InteractionLiveManager::sigAnswerProblemStarted);
    QSignalSpy envelopes(driver(), &InteractionLiveManager::sigRedEnvelopeShown);
    const Answer answer = send(funcName, params);
    // A refused command is still a handled one: the second result stays true while the reply says
    // false.
    QVERIFY(answer.secondResult);
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QCOMPARE(answer.reply.value("message").toString(), message);
    QCOMPARE(problems.size(), 0);
    QCOMPARE(envelopes.size(), 0);
    QVERIFY(!RankingListDialog::current());
}

// Sent without parameters, the command is refused for its count, yet the log line must be there.
// That fixes the order inside the handler: log first, check afterwards.
void TestClassroomCommands::problemStartLogsBeforeItsCount()
{
    send("PROBLEM_START");
    QVERIFY(m_log->lines().contains(QStringLiteral("收到老师发来的答题(11111)")));
}

// Follows a question from start to end with no classroom window open. The problem text has to
// arrive in the signal exactly as it was sent.
void TestClassroomCommands::questions()
{
    QSignalSpy started(driver(), &InteractionLiveManager::sigAnswerProblemStarted);
    QSignalSpy ended(driver(), &InteractionLiveManager::sigAnswerProblemEnded);
    // Hidden beforehand so that the later visibility check proves the command itself showed the
    // window.
    m_mainWindow->hide();
    const QString problem = QStringLiteral("{\"problemId\":7}");
    QCOMPARE(send("PROBLEM_START", QJsonArray{problem}).reply, object(R"({"return":true,"message":""})"));
    // The start is waited for, because the page gets its reply before the question is raised from
    // the event loop. The end further down is compared without waiting, so its signal has to be
    // out by the time send() returns.
    QTRY_COMPARE(started.size(), 1);
    QCOMPARE(started.first().first().toString(), QStringLiteral("{\"problemId\":7}"));
    QVERIFY(m_mainWindow->isVisible());   // brought to the front for the question
    QCOMPARE(send("PROBLEM_END", array("[1]")).reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(ended.size(), 1);
}

// Proves the order of reply and card with two flags. The answerer copies `replied` at the moment
// the card opens; if the card ran inside send(), the copy would be taken before `replied` is set
// and would stay false.
void TestClassroomCommands::questionAnsweredBeforeItsCardWaits()
{
    openThreeSplit();
    // The card stays open while the page hears more: the page's answer comes
    // before the card's loop, not after the student answered.
    bool replied = false;
    bool repliedWhenCardOpened = false;
    QList<QDialog *> cards;
    // Stands in for the student: it is called when a modal card would start waiting, records the
    // card and returns a result at once, so the test does not block.
    ModalBox::setAnswerer([&](QDialog *card) {
        cards << card;
        repliedWhenCardOpened = replied;
        return 0;
    });
    const QString problem = QStringLiteral(R"({"problemType":"0","problemId":"p-1","options":["A","B"],"correct":["B"]})");
    QCOMPARE(send("PROBLEM_START", QJsonArray{problem}).reply, object(R"({"return":true,"message":""})"));
    replied = true;
    // Runs the event loop until the postponed card has opened; nothing before this line gives it a
    // chance to.
    QTRY_COMPARE(cards.size(), 1);
    // The answerer captures locals by reference, so it has to be removed before they go out of
    // scope.
    ModalBox::clearAnswerer();
    QVERIFY(repliedWhenCardOpened);
    QCOMPARE(cards.first()->metaObject()->className(), "ChoiceQuestionDialog");
}

// Without a window both commands succeed and open none. With a window the paper's id reaches it,
// and ending the test hides the paper again.
void TestClassroomCommands::testPaperWithAndWithoutWindow()
{
    QCOMPARE(send("START_TEST_PAPER", array(R"(["test-1"])")).reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(send("END_TEST_PAPER").reply, object(R"({"return":true,"message":""})"));
    QVERIFY(!driver()->getThreeSplitScreenWidget());

    ThreeSplitScreenWidget *window = openThreeSplit();
    send("START_TEST_PAPER", array(R"(["test-2"])"));
    QVERIFY(window->isClassroomTestShown());
    QCOMPARE(window->classroomTest(), QStringLiteral("test-2"));
    send("END_TEST_PAPER");
    QVERIFY(!window->isClassroomTestShown());
}

// A comment is accepted with or without a window, but it reaches the barrage layer only when the
// window has one and its switch is on.
void TestClassroomCommands::bulletComments()
{
    QCOMPARE(send("DANMU_MESSAGE", array(R"(["hello"])")).reply, object(R"({"return":true,"message":""})"));
    driver()->showWholeBodyScreenWidget();
    WholeBodyScreenWidget *window = driver()->getWholeBodyScreenWidget();
    window->showWholeBodyScreenWidget(); // the barrage switch is on: the layer starts
    QVERIFY(window->danmuLive());
    // The layer exists only once the window has been shown with the switch on, so the spy cannot
    // be attached any earlier.
    QSignalSpy barrage(window->danmuLive(), &DanmuLive::sigAppendDanmuData);
    QCOMPARE(send("DANMU_MESSAGE", array(R"(["你好"])")).reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(barrage.count(), 1);
    QCOMPARE(barrage.at(0).at(0).toString(), QStringLiteral("你好"));
    window->toolbar()->barrageButton()->setChecked(false);
    send("DANMU_MESSAGE", array(R"(["off"])"));
    // Still 1: the comment sent after the switch went off was dropped and not queued.
    QCOMPARE(barrage.count(), 1);
}

// The start state is chosen so that a change can be seen: bans begin from false, lifts from true.
// Rows whose command must be ignored begin and end at false. Either messageName or messageType may
// mark the text as a CommandMessage; when neither does, the content is not acted on even if it
// names a ban.
void TestClassroomCommands::chatBans_data()
{
    QTest::addColumn<bool>("forbiddenBefore");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("forbiddenAfter");
    const QString me = QString::number(kThisStudent);
    QTest::newRow("room ban") << false << R"({"messageName":"CommandMessage","content":{"name":"FORBIDDEN_ALL"}})" << true;
    QTest::newRow("classroom ban") << false
                                   << R"({"messageName":"CommandMessage","content":{"name":"FORBIDDEN_CLASSROOM"}})"
                                   << true;
    QTest::newRow("lift by messageType") << true
                                         << R"({"messageType":"CommandMessage","content":{"name":"RELIEVE_CLASSROOM"}})"
                                         << false;
    QTest::newRow("lift all") << true << R"({"messageName":"CommandMessage","content":{"name":"RELIEVE_ALL"}})" << false;
    QTest::newRow("not a command message") << false
                                           << R"({"messageName":"TextMessage","messageType":"Other","content":{"name":"FORBIDDEN_ALL"}})"
                                           << false;
    // The id is put in as a quoted decimal string, 3000000001, which has to match the stored
    // 64-bit tmId.
    QTest::newRow("ban of this student (64-bit id)")
        << false << QString(R"({"messageName":"CommandMessage","content":{"name":"FORBIDDEN_USER","data":{"users":[{"userid":"%1"}]}}})").arg(me)
        << true;
    QTest::newRow("ban of another student") << false
                                            << R"({"messageName":"CommandMessage","content":{"name":"FORBIDDEN_USER","data":{"users":[{"userid":"12"}]}}})"
                                            << false;
    QTest::newRow("lift of this student")
        << true << QString(R"({"messageName":"CommandMessage","content":{"name":"RELIEVE_USER","data":{"users":[{"userid":"%1"}]}}})").arg(me)
        << false;
    QTest::newRow("per-student ban without users") << false
                                                   << R"({"messageName":"CommandMessage","content":{"name":"FORBIDDEN_USER","data":{}}})"
                                                   << false;
    QTest::newRow("user id not a number") << false
                                          << R"({"messageName":"CommandMessage","content":{"name":"FORBIDDEN_USER","data":{"users":[{"userid":"abc"}]}}})"
                                          << false;
    QTest::newRow("not JSON") << false << "FORBIDDEN_ALL" << false;
}

// Sends the same command twice, first with no window and then with the whole-body window open. The
// flag, the input box and its placeholder text must agree afterwards, since the student sees the
// latter two.
void TestClassroomCommands::chatBans()
{
    QFETCH(bool, forbiddenBefore);
    QFETCH(QString, command);
    QFETCH(bool, forbiddenAfter);
    // Without the whole-body window every command is only logged.
    QCOMPARE(send("COMMAND_MESSAGE", QJsonArray{command}).reply, object(R"({"return":true,"message":""})"));

    driver()->showWholeBodyScreenWidget();
    WholeBodyScreenWidget *window = driver()->getWholeBodyScreenWidget();
    window->setDanmuForbiddenStatus(forbiddenBefore);
    // The first send logged the same command line, so without this clear the log check below would
    // pass even if the second send logged nothing.
    m_log->clear();
    QCOMPARE(send("COMMAND_MESSAGE", QJsonArray{command}).reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(window->danmuForbidden(), forbiddenAfter);
    QCOMPARE(window->chatInput()->isEnabled(), !forbiddenAfter);
    QCOMPARE(window->chatInput()->placeholderText(),
             forbiddenAfter ? QStringLiteral("禁言中") : QStringLiteral("请输入文字"));
    QVERIFY(m_log->lines().contains(QStringLiteral("接收到融云指令=> ") + command));
    // Invalid text is logged twice: once as received, like each command here, and once as data
    // that is not JSON.
    if (QTest::currentDataTag() == QLatin1String("not JSON"))
        QVERIFY(m_log->lines().contains(QStringLiteral("弹幕数据不是有效的json格式 FORBIDDEN_ALL")));
}

// Lists this student, another one, and this student again. The ban must set the flag and not flip
// it: a flip per match would go false, true, false and leave the chat open.
void TestClassroomCommands::chatBanOfARepeatedStudent()
{
    driver()->showWholeBodyScreenWidget();
    WholeBodyScreenWidget *window = driver()->getWholeBodyScreenWidget();
    const QString me = QString::number(kThisStudent);
    const QString twice = R"({"messageName":"CommandMessage","content":{"name":"FORBIDDEN_USER","data":{"users":[{"userid":"%1"},{"userid":"5"},{"userid":"%1"}]}}})";
    // One arg() call replaces both occurrences of %1, so the first and third entries carry the
    // same id.
    send("COMMAND_MESSAGE", QJsonArray{twice.arg(me)});
    QVERIFY(window->danmuForbidden());
}

// The study type decides which window counts: 4 looks for the live three-split window, 5 for the
// playback one, and 0 gets no praise even with a live window open. Having the wrong window open is
// the same as having none, as in the row with type 5 and "live". A valid list without entries and
// an object in place of a list both give the empty-array message; text that is not JSON gives the
// parse message, as does a missing window.
void TestClassroomCommands::praise_data()
{
    QTest::addColumn<int>("studyType");
    QTest::addColumn<QString>("window");   // "live", "playback" or "none"
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("shown");    // "multi", "single" or ""
    QTest::addColumn<QString>("message");
    QTest::newRow("live, two students") << 4 << "live" << R"([{"userName":"甲"},{"userName":"乙"}])" << "multi" << "";
    QTest::newRow("live, one student") << 4 << "live" << R"([{"userName":"甲"}])" << "single" << "";
    QTest::newRow("live, empty list") << 4 << "live" << "[]" << "" << "praise json array is empty";
    QTest::newRow("live, object not list") << 4 << "live" << R"({"userName":"甲"})" << ""
                                           << "praise json array is empty";
    QTest::newRow("playback, one student") << 5 << "playback" << R"(["丙"])" << "single" << "";
    // The leading space belongs to the expected message, which is compared exactly.
    QTest::newRow("whole-body live") << 0 << "live" << R"(["甲"])" << "" << " parse praise json error";
    QTest::newRow("live without window") << 4 << "none" << R"(["甲"])" << "" << " parse praise json error";
    QTest::newRow("playback without window") << 5 << "live" << R"(["甲"])" << "" << " parse praise json error";
    QTest::newRow("not JSON") << 4 << "live" << "甲" << "" << " parse praise json error";
}

// Opens the window the row asks for, sends the praise, then checks which dialog appeared and that
// its parent is that window.
void TestClassroomCommands::praise()
{
    QFETCH(int, studyType);
    QFETCH(QString, window);
    QFETCH(QString, json);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    ClassManager::getInstance()->setStudyType(StudyType(studyType));
    QWidget *parent = nullptr;
    if (window == QLatin1String("live")) {
        parent = openThreeSplit();
    } else if (window == QLatin1String("playback")) {
        NoninteractiveManager::getInstance()->showThreeSplitScreenPlaybackWidget(false);
        parent = NoninteractiveManager::getInstance()->getThreeSplitScreenPlaybackWidget();
    }
    // A dialog left by the previous row would be mistaken for this row's result, so both kinds are
    // closed and the test waits until neither is current.
    if (SinglePraise::current())
        SinglePraise::current()->close();
    if (MultiPraise::current())
        MultiPraise::current()->close();
    QTRY_VERIFY(!SinglePraise::current() && !MultiPraise::current());

    const Answer answer = send("CHATVIEW.PRAISE", QJsonArray{json});
    // The expected result follows from `shown`: a row that names no dialog expects false, the
    // others true.
    QCOMPARE(answer.reply.value("return"), QJsonValue(shown.isEmpty() ? false : true));
    QCOMPARE(answer.reply.value("message").toString(), message);
    QCOMPARE(bool(MultiPraise::current()), shown == QLatin1String("multi"));
    QCOMPARE(bool(SinglePraise::current()), shown == QLatin1String("single"));
    if (shown == QLatin1String("multi"))
        QCOMPARE(MultiPraise::current()->parentWidget(), parent);
    if (shown == QLatin1String("single"))
        QCOMPARE(SinglePraise::current()->parentWidget(), parent);
}

// Covers the parameter forms as well as the target window: the count may come as text or as a
// number, so "12" reads as 12 and 3 stays 3.
void TestClassroomCommands::redEnvelope()
{
    // No classroom open: the envelope has no window to show in.
    QSignalSpy shown(driver(), &InteractionLiveManager::sigRedEnvelopeShown);
    QCOMPARE(send("REWARD.REDPACKET", array(R"(["12","env-0"])")).reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(shown.size(), 0);

    ThreeSplitScreenWidget *window = openThreeSplit();
    QCOMPARE(send("REWARD.REDPACKET", array(R"(["12","env-1"])")).reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(qApp->property("redEnvelopeId").toString(), QStringLiteral("env-1"));
    // Exactly one signal: the envelope sent before the classroom opened is not kept and shown
    // later.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().at(0).value<QWidget *>(), static_cast<QWidget *>(window));
    QCOMPARE(shown.first().at(1).toInt(), 12);
    QCOMPARE(shown.first().at(2).toString(), QStringLiteral("0"));   // the missing third reads as "0"

    send("REWARD.REDPACKET", array(R"([3,"env-2","雨"])"));
    QCOMPARE(shown.last().at(1).toInt(), 3);
    QCOMPARE(shown.last().at(2).toString(), QStringLiteral("雨"));
    QVERIFY(driver()->isRedEnvelopeShown());
}

// Closing twice shows both outcomes. The first close finds the flag set, clears it and stays
// silent; the second finds it cleared and tells the student that the envelopes are gone.
void TestClassroomCommands::closingRedEnvelopes()
{
    openThreeSplit();
    send("REWARD.REDPACKET", array(R"([1,"env"])"));
    QSignalSpy hidden(driver(), &InteractionLiveManager::sigRedEnvelopeHidden);
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);

    driver()->setIsHaveRedEnvelope(true);   // the student won this one
    QCOMPARE(send("REWARD.CLOSEREDPACKET").reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(hidden.size(), 1);
    QVERIFY(!driver()->getIsHaveRedEnvelope());
    QCOMPARE(toasts.size(), 0);

    QCOMPARE(send("REWARD.CLOSEREDPACKET").reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first().at(0).toInt(), 20);
    QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("手慢了，红包已经抢完了"));
}

// The reply lacks the "return" member altogether, so success() is false even when the command did
// its work. With a classroom open the effect is an event to the chat page.
void TestClassroomCommands::coinRankIsUnanswered()
{
    Answer answer = send("refreshCoinRank");
    QCOMPARE(answer.reply, object(R"({"message":""})"));
    QVERIFY(!answer.success());

    ThreeSplitScreenWidget *window = openThreeSplit();
    QSignalSpy chat(window, &ThreeSplitScreenWidget::sigChatEvent);
    answer = send("refreshCoinRank");
    QCOMPARE(answer.reply, object(R"({"message":""})"));
    QCOMPARE(chat.size(), 1);
    // The signal carries the event as its second argument. Its body is JSON held in a string, so
    // it is parsed before comparing and member order does not matter.
    const QCefEvent event = chat.first().at(1).value<QCefEvent>();
    QCOMPARE(event.eventName(), QStringLiteral("sendMessage"));
    QCOMPARE(event.intProperty("code"), 200);
    QCOMPARE(event.stringProperty("message"), QStringLiteral("ok"));
    QCOMPARE(QJsonDocument::fromJson(event.stringProperty("body").toUtf8()).object(),
             object(R"({"type":"UPDATE_TOTAL_RANK"})"));
}

// Checks the types as well as the values: room ids are strings and default to "", lecturer and
// tutor ids are numbers and default to 0. A tutor id stored as the text "42" still comes out as
// the number 42.
void TestClassroomCommands::joinInfoMembers()
{
    // Setting an invalid QVariant removes a dynamic property. qApp outlives the cases, so values
    // left by an earlier one would otherwise hide the defaults.
    for (const char *name : {"userJoinLiveRoomId", "liveRoomId", "tolvikLecturerId", "tolvikTutorId"})
        qApp->setProperty(name, QVariant());
    QCOMPARE(send("joinInfo").reply,
             object(R"({"return":true,"message":"","data":{"userJoinLiveRoomId":"","liveRoomId":"","tolvikLecturerId":0,"tolvikTutorId":0}})"));
    qApp->setProperty("userJoinLiveRoomId", "j-9");
    qApp->setProperty("liveRoomId", QStringLiteral("123"));
    qApp->setProperty("tolvikLecturerId", 41);
    qApp->setProperty("tolvikTutorId", "42");
    QCOMPARE(send("joinInfo").reply.value("data").toObject(),
             object(R"({"userJoinLiveRoomId":"j-9","liveRoomId":"123","tolvikLecturerId":41,"tolvikTutorId":42})"));
}

// Type 0 is the sign-in ranking and type 1 the answer score. An entry without a score still takes
// a row, so two entries give 2. An object in place of a list is not an error: the dialog opens
// with no rows.
void TestClassroomCommands::rankings_data()
{
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<bool>("classroom");
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rows");
    QTest::newRow("sign-in over the classroom") << "COMMON.showSignInRank" << true
                                                << R"([{"userName":"甲","signTime":"09:00"}])" << 0 << 1;
    QTest::newRow("answer score without classroom") << "COMMON.showAnswerScoreRank" << false
                                                    << R"([{"userName":"甲","score":9},{"userName":"乙"}])" << 1 << 2;
    QTest::newRow("object instead of list") << "COMMON.showSignInRank" << true << R"({"a":1})" << 0 << 0;
}

// The dialog belongs to the classroom window when one is open and has no parent otherwise; the
// note text is passed through unchanged.
void TestClassroomCommands::rankings()
{
    QFETCH(QString, funcName);
    QFETCH(bool, classroom);
    QFETCH(QString, json);
    QFETCH(int, type);
    QFETCH(int, rows);
    QWidget *window = classroom ? openThreeSplit() : nullptr;
    const Answer answer = send(funcName, QJsonArray{json, "你是第1名"});
    QCOMPARE(answer.reply, object(R"({"return":true,"message":""})"));
    RankingListDialog *dialog = RankingListDialog::current();
    QVERIFY(dialog);
    QCOMPARE(dialog->rankType(), type);
    QCOMPARE(dialog->rowCount(), rows);
    QCOMPARE(dialog->noteText(), QStringLiteral("你是第1名"));
    QCOMPARE(dialog->parentWidget(), window);
    // Closed so that the next row's current dialog is its own and not this one.
    dialog->close();
}

// The list breaks off after "[1,", so it is invalid JSON, unlike the object in the table above.
// The test fixes only that some message is given, not its wording.
void TestClassroomCommands::rankingThatDoesNotParse()
{
    const Answer answer = send("COMMON.showAnswerScoreRank", array(R"(["[1,", ""])"));
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QVERIFY(!answer.reply.value("message").toString().isEmpty());
}

// The reply is compared first and the dialog waited for afterwards, as the dialog opens from the
// event loop. It must be the same one the manager returns.
void TestClassroomCommands::settingDialog()
{
    // The dialog runs modally until the student closes it.
    QList<QDialog *> shown;
    ModalBox::setAnswerer([&shown](QDialog *dialog) {
        shown << dialog;
        return 0;
    });
    QCOMPARE(send("SETTINGDIALOG.showSettingDialog").reply, object(R"({"return":true,"message":""})"));
    QTRY_COMPARE(shown.size(), 1);
    ModalBox::clearAnswerer();
    QCOMPARE(shown.first(), driver()->getSettingDialog());
}

// Supplies main() with the application object the widgets need. The moc include must follow
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestClassroomCommands)
#include "tst_classroomcommands.moc"
