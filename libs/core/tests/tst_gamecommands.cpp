// The game bridge: opening and closing the game, the game's questions for the
// student and room data, and the messages relayed between the chat page and
// the game page, down to real pages.

#include "appdatamanager.h"
#include "classmanager.h"
#include "commandtest.h"
#include "datapointreport.h"
#include "deviceinfo.h"
#include "interactionlivemanager.h"
#include "managerwindow.h"
#include "pagetest.h"
#include "qcefview.h"
#include "tempappenvironment.h"
#include "threesplitscreenwidget.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace CommandTest;

namespace {

// Exceeds the largest signed 32-bit number (2147483647), so the id needs a 64-bit type. It must
// stay equal to the tmid written in initTestCase(), because appInfoMembers() and
// cameraInvitation() compare against it.
constexpr qint64 kThisStudent = 4000000002;

// Looked up on each call instead of being kept, because init() frees the singleton before every
// test and a stored pointer would go stale.
InteractionLiveManager *driver()
{
    return InteractionLiveManager::getInstance();
}

// Gives a test the window that relayed messages pass through. The tests leave its lifetime to the
// driver, so the returned pointer must not outlive the test that asked for it.
ThreeSplitScreenWidget *openThreeSplit()
{
    driver()->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitInteraction, QString(), QString());
    return driver()->getThreeSplitScreenWidget();
}

// Takes the chosen id as a QJsonValue so that a row can pass it as text or as a number. The id
// sits at extra.data.selectedUser.tm_id and the position one level further in, at
// extra.data.extra.position. The caller keeps the returned text, since the forwarded event must
// carry exactly this text.
QString cameraAgree(const QJsonValue &chosen, int position)
{
    const QJsonObject message{
        {"type", "COCOS_NATIVE_MESSAGE"},
        {"extra", QJsonObject{{"data", QJsonObject{{"action", "CAMERA_AGREE"},
                                                   {"selectedUser", QJsonObject{{"tm_id", chosen}}},
                                                   {"extra", QJsonObject{{"position", position}}}}}}}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// The body property is itself JSON text. A body that is not a JSON object parses to an empty
// object, so the comparison in the caller fails instead of the read.
QJsonObject bodyOf(const QCefEvent &event)
{
    return QJsonDocument::fromJson(event.stringProperty("body").toUtf8()).object();
}

} // namespace

// Each test sends a command through send() and checks two things apart: the reply, and the state
// or signal the command left behind. Many replies look alike, so the second check is what tells
// the cases apart.
class TestGameCommands : public QObject
{
    Q_OBJECT
private slots:
    // Runs once; the environment, main window, user and class set here are shared by all the
    // tests, while init() renews the driver and the room data before each one.
    void initTestCase()
    {
        m_env = std::make_unique<TempAppEnvironment>();
        QVERIFY(m_env->isValid());
        m_mainWindow = std::make_unique<QMainWindow>();
        // Hands over a raw pointer while m_mainWindow keeps the ownership. cleanupTestCase()
        // therefore clears it again before the window is destroyed.
        ManagerWindow::Instance().setMainWindow(m_mainWindow.get());
        AppDataManager::getInstance()->setUserInfo(QStringLiteral(R"({"tmid":4000000002,"nick":"小游","lgtk":"game-token","grad":29})"));
        ClassInfo info;
        // appInfoMembers() expects this number back as the member "subj".
        info.subjectId = 3;
        AppDataManager::getInstance()->setClassInfo(info);
    }
    // Takes things down in reverse dependency: the driver with its windows first, then the
    // borrowed pointer, then the main window it pointed to, and the environment last.
    void cleanupTestCase()
    {
        InteractionLiveManager::freeSingleton();
        ManagerWindow::Instance().setMainWindow(nullptr);
        m_mainWindow.reset();
        m_env.reset();
    }
    // startAndEndWithoutWindow() relies on the driver being freed here, as it expects no window to
    // exist. Clearing the room data keeps a row of roomData() from seeing the text of the row
    // before.
    void init()
    {
        InteractionLiveManager::freeSingleton();
        ManagerInvoke::Instance().setEnterLiveRpbd(QString());
    }
    // Runs after each test and each data row. If the count has not reached 0 within 30 seconds,
    // the test is reported as failed.
    void cleanup()
    {
        // The data points the class started post, and log, on threads of their own.
        QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
    }

    void refusals_data();
    void refusals();
    void startAndEnd();
    void startAndEndWithoutWindow();
    void appInfoMembers();
    void roomData_data();
    void roomData();
    void otherGameRequestsAreUnanswered_data();
    void otherGameRequestsAreUnanswered();
    void gameMessageReachesTheChatPage();
    void chatMessageReachesTheGamePage();
    void cameraInvitation_data();
    void cameraInvitation();
    void nativeMessageThatIsNotJson();
    void microphoneEndAll();

private:
    // Declared before the main window, so that it is destroyed after it should cleanupTestCase()
    // not have reset both.
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<QMainWindow> m_mainWindow;
};

// The rows cover two kinds of refusal: an empty parameter list, which gives the count mismatch
// text, and a JSON null in the first place, which has the right count but the wrong type.
void TestGameCommands::refusals_data()
{
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<QString>("message");
    QTest::newRow("START_INTERACTIVE_GAME none") << "START_INTERACTIVE_GAME" << QJsonArray() << kCountMismatch;
    QTest::newRow("GAME.REQUEST none") << "GAME.REQUEST" << QJsonArray() << kCountMismatch;
    QTest::newRow("GAME.REQUEST null") << "GAME.REQUEST" << array("[null]") << "param1 is not string";
    QTest::newRow("STUDENT_COCOS_MESSAGE null") << "STUDENT_COCOS_MESSAGE" << array("[null]") << "param1 is not string";
    QTest::newRow("STUDENT_COCOS_NATIVE_MESSAGE none") << "STUDENT_COCOS_NATIVE_MESSAGE" << QJsonArray()
                                                       << kCountMismatch;
}

// A refused command must answer and change nothing; the game flag stands for the state that
// START_INTERACTIVE_GAME would have changed.
void TestGameCommands::refusals()
{
    QFETCH(QString, funcName);
    QFETCH(QJsonArray, params);
    QFETCH(QString, message);
    // The flag lives on the application object, which init() does not reset, so the starting value
    // has to be set here for the last check to mean something.
    qApp->setProperty("isInteractiveGaming", false);
    const Answer answer = send(funcName, params);
    // Compared as a JSON value, so a reply without the member "return" fails here: a missing
    // member is undefined, not false. Relayed messages do lack that member.
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QCOMPARE(answer.reply.value("message").toString(), message);
    QCOMPARE(qApp->property("isInteractiveGaming").toBool(), false);
}

// Follows one game from start to end with a window open. The flag on the application and the state
// of the window are checked separately, as both have to change.
void TestGameCommands::startAndEnd()
{
    ThreeSplitScreenWidget *window = openThreeSplit();
    const QString game = QStringLiteral("{\"gameId\":1}");
    QCOMPARE(send("START_INTERACTIVE_GAME", QJsonArray{game}).reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(qApp->property("isInteractiveGaming").toBool(), true);
    QVERIFY(window->isInteractiveGameShown());
    // The game description reaches the window as the same text the page sent, not as parsed and
    // rewritten JSON.
    QCOMPARE(window->interactiveGame(), QStringLiteral("{\"gameId\":1}"));
    // Puts a video window at position 2, so that the check for an empty list after the end proves
    // that something was closed.
    window->openPullStreamWnd(2, QStringLiteral("55"));

    QCOMPARE(send("END_INTERACTIVE_GAME").reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(qApp->property("isInteractiveGaming").toBool(), false);
    QVERIFY(!window->isInteractiveGameShown());
    QVERIFY(window->gameVideoWindows().isEmpty());   // ending a game closes its video windows
}

// The flag follows the two commands even when no window is there to show the game, and both still
// answer with success. The last check proves that neither command created a window on its own.
void TestGameCommands::startAndEndWithoutWindow()
{
    QCOMPARE(send("START_INTERACTIVE_GAME", array(R"(["g"])")).reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(qApp->property("isInteractiveGaming").toBool(), true);
    QCOMPARE(send("END_INTERACTIVE_GAME").reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(qApp->property("isInteractiveGaming").toBool(), false);
    QVERIFY(!driver()->getThreeSplitScreenWidget());
}

void TestGameCommands::appInfoMembers()
{
    const Answer answer = send("GAME.appInfo");
    QCOMPARE(answer.reply.value("return"), QJsonValue(true));
    const QJsonObject data = answer.reply.value("data").toObject();
    // QJsonObject::keys() returns the names sorted, so this list must stay in alphabetical order.
    // Any member added to the reply or dropped from it fails here.
    QCOMPARE(data.keys(), (QStringList{"channel", "client", "did", "grade", "lgtk", "nick", "os", "platform", "subj",
                                       "tmid", "userId", "version"}));
    QCOMPARE(data.value("channel").toString(), QStringLiteral("pc_student"));
    QCOMPARE(data.value("platform").toString(), QStringLiteral("pc_student"));
    QCOMPARE(data.value("client").toString(), QStringLiteral("student"));
    QCOMPARE(data.value("os").toString(), QStringLiteral("win-pc"));
    // The device id and the version are compared with what DeviceInfo returns, since fixed texts
    // would tie the test to one machine or build.
    QCOMPARE(data.value("did").toString(), DeviceInfo::Instance().getDeviceValue("did"));
    QCOMPARE(data.value("lgtk").toString(), QStringLiteral("game-token"));
    QCOMPARE(data.value("nick").toString(), QStringLiteral("小游"));
    // toString() gives an empty text for a JSON number, so this expects the grade as text,
    // although initTestCase() supplied 29 as a number.
    QCOMPARE(data.value("grade").toString(), AppDataManager::getInstance()->getUserInfo().grad);
    QCOMPARE(data.value("version").toString(), DeviceInfo::Instance().getAppValue("version"));
    QVERIFY(data.value("userId").isDouble());
    QCOMPARE(qint64(data.value("userId").toDouble()), kThisStudent);
    QCOMPARE(data.value("tmid"), data.value("userId"));
    QCOMPARE(data.value("subj"), QJsonValue(3));
}

// The first column is the stored room data, the second what the game must get. Text that is not
// JSON, and JSON that is an array such as [1,2], both give an empty object instead of an error.
void TestGameCommands::roomData_data()
{
    QTest::addColumn<QString>("rpbd");
    QTest::addColumn<QJsonObject>("returnData");
    QTest::newRow("no class entered yet") << "" << QJsonObject();
    QTest::newRow("room data") << R"({"liveRoomId":9,"teams":[1,2]})" << object(R"({"liveRoomId":9,"teams":[1,2]})");
    QTest::newRow("not an object") << "[1,2]" << QJsonObject();
    QTest::newRow("not JSON") << "rpbd" << QJsonObject();
}

// Stores the room data as an entered class would, then asks for it as the game does. The stored
// text must come back as a parsed object in data.extra.returnData.
void TestGameCommands::roomData()
{
    QFETCH(QString, rpbd);
    QFETCH(QJsonObject, returnData);
    ManagerInvoke::Instance().setEnterLiveRpbd(rpbd);
    const QString request = R"({"type":"NATIVE_MESSAGE","data":{"action":"GET_USER_JOIN_ROOM_DATA","gameID":"g-7"}})";
    const Answer answer = send("GAME.REQUEST", QJsonArray{request});
    QVERIFY(answer.success());
    // The whole reply is compared, so the request's type, action and gameID must be echoed along
    // with the data; g-7 goes in and has to come out.
    const QJsonObject expected{
        {"return", true},
        {"message", ""},
        {"type", "NATIVE_MESSAGE"},
        {"data", QJsonObject{{"gameID", "g-7"}, {"action", "GET_USER_JOIN_ROOM_DATA"},
                             {"extra", QJsonObject{{"returnData", returnData}}}}}};
    QCOMPARE(answer.reply, expected);
}

// One row for each way to miss a handled request: a known type with another action, another type,
// and text that cannot be parsed.
void TestGameCommands::otherGameRequestsAreUnanswered_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("other action") << R"({"type":"NATIVE_MESSAGE","data":{"action":"OTHER","gameID":"g"}})";
    QTest::newRow("other type") << R"({"type":"SOMETHING"})";
    QTest::newRow("not JSON") << "game!";
}

// The reply holds an empty message and no "return", which success() reads as false. A window is
// opened so that a message passed on by mistake has somewhere to go and is seen by the spy.
void TestGameCommands::otherGameRequestsAreUnanswered()
{
    QFETCH(QString, request);
    ThreeSplitScreenWidget *window = openThreeSplit();
    QSignalSpy chat(window, &ThreeSplitScreenWidget::sigChatEvent);
    const Answer answer = send("GAME.REQUEST", QJsonArray{request});
    QCOMPARE(answer.reply, object(R"({"message":""})"));
    QVERIFY(!answer.success());
    QCOMPARE(chat.size(), 0);
}

// Covers the road from the game to the chat: GAME.REQUEST carries a COCOS_MESSAGE, the window
// passes it to its chat view, and the page's script receives it as a receiveMessage event.
void TestGameCommands::gameMessageReachesTheChatPage()
{
    ThreeSplitScreenWidget *window = openThreeSplit();
    QCefView chatPage(QString(), window);
    window->setChatCefView(&chatPage);
    chatPage.navigateToString(QString::fromUtf8(PageTest::page("chat")), QStringLiteral("https://chat.example/"));
    // The message may be sent once the page has defined listen(); before that the script has
    // nothing in place to record the event with.
    QVERIFY(PageTest::waitFor(chatPage, QStringLiteral("typeof window.listen === 'function'")));

    const QString message = R"({"type":"COCOS_MESSAGE","data":{"score":3}})";
    const Answer answer = send("GAME.REQUEST", QJsonArray{message});
    // Relayed, but the query itself is answered as unsuccessful.
    QCOMPARE(answer.reply, object(R"({"message":""})"));
    QVERIFY(PageTest::waitFor(chatPage, QStringLiteral("window.events['receiveMessage'].length === 1")));
    const QJsonObject event = PageTest::jsonArray(chatPage, QStringLiteral("window.events['receiveMessage']"))
                                  .first().toObject();
    QCOMPARE(event.value("code").toInt(), 200);
    // The data member is the complete original message as text, not its inner object. The score of
    // 3 is thus reached by parsing the body, then data, then the data inside that.
    QCOMPARE(QJsonDocument::fromJson(event.value("body").toString().toUtf8()).object(),
             (QJsonObject{{"type", "COCOS_MESSAGE"}, {"data", message}}));
    // The view is a local variable that ends with this test, while the window lives on until the
    // driver is freed. The window must therefore let go of the view first.
    window->setChatCefView(nullptr);
}

// The opposite direction, from the chat to the game. The parameter here is a bare payload without
// a type, and the bridge wraps it as a COCOS_MESSAGE before the page gets it.
void TestGameCommands::chatMessageReachesTheGamePage()
{
    ThreeSplitScreenWidget *window = openThreeSplit();
    QCefView gamePage(QString(), window);
    window->setGameCefView(&gamePage);
    gamePage.navigateToString(QString::fromUtf8(PageTest::page("game")), QStringLiteral("https://game.example/"));
    QVERIFY(PageTest::waitFor(gamePage, QStringLiteral("typeof window.listen === 'function'")));

    const Answer answer = send("STUDENT_COCOS_MESSAGE", QJsonArray{QStringLiteral("{\"round\":2}")});
    QCOMPARE(answer.reply, object(R"({"message":""})"));
    QVERIFY(PageTest::waitFor(gamePage, QStringLiteral("window.events['receiveMessage'].length === 1")));
    const QJsonObject event = PageTest::jsonArray(gamePage, QStringLiteral("window.events['receiveMessage']"))
                                  .first().toObject();
    QCOMPARE(event.value("code").toInt(), 200);
    // As on the way to the chat page, the payload stays text inside data, so {"round":2} arrives
    // as a string and not as an object.
    QCOMPARE(QJsonDocument::fromJson(event.value("body").toString().toUtf8()).object(),
             (QJsonObject{{"type", "COCOS_MESSAGE"}, {"data", "{\"round\":2}"}}));
    window->setGameCefView(nullptr);
}

// The position doubles as the key under which the window lists its video windows. Only the first
// row names this student, so only there is the student's own stream expected; the other rows get a
// window without publishing.
void TestGameCommands::cameraInvitation_data()
{
    QTest::addColumn<QJsonValue>("chosen");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("publishing");
    QTest::addColumn<QString>("shownId");
    QTest::newRow("this student") << QJsonValue(QString::number(kThisStudent)) << 3 << true
                                  << QString::number(kThisStudent);
    QTest::newRow("another student") << QJsonValue("1234") << 1 << false << "1234";
    // Ids compare as texts: a number reads as an empty text.
    QTest::newRow("id as a number") << QJsonValue(double(kThisStudent)) << 2 << false << "";
}

void TestGameCommands::cameraInvitation()
{
    QFETCH(QJsonValue, chosen);
    QFETCH(int, position);
    QFETCH(bool, publishing);
    QFETCH(QString, shownId);
    ThreeSplitScreenWidget *window = openThreeSplit();
    QCefView gamePage(QString(), window);
    // No page is loaded into this view. What goes to the game is read from the window's signal
    // instead of from a script.
    window->setGameCefView(&gamePage);
    QSignalSpy game(window, &ThreeSplitScreenWidget::sigGameEvent);
    const QString message = cameraAgree(chosen, position);
    const Answer answer = send("STUDENT_COCOS_NATIVE_MESSAGE", QJsonArray{message});
    QCOMPARE(answer.reply, object(R"({"message":""})"));
    QCOMPARE(window->isPublishing(), publishing);
    // The default "none" separates a missing window from one with an empty id. The row with a
    // numeric id expects an empty text at position 2, which a default of an empty text could not
    // tell from no window at all.
    QCOMPARE(window->gameVideoWindows().value(position, QStringLiteral("none")), shownId);
    // Forwarded to the game page whatever the action.
    QCOMPARE(game.size(), 1);
    // The event is the second argument of the signal, hence index 1.
    const QCefEvent event = game.first().at(1).value<QCefEvent>();
    QCOMPARE(event.eventName(), QStringLiteral("COCOS_NATIVE_MESSAGE"));
    QCOMPARE(bodyOf(event), (QJsonObject{{"type", "COCOS_NATIVE_MESSAGE"}, {"data", message}}));
}

// The reply is the same as for a message that was forwarded, so the spy is the part that shows the
// unreadable text went no further.
void TestGameCommands::nativeMessageThatIsNotJson()
{
    ThreeSplitScreenWidget *window = openThreeSplit();
    QSignalSpy game(window, &ThreeSplitScreenWidget::sigGameEvent);
    QCOMPARE(send("STUDENT_COCOS_NATIVE_MESSAGE", array(R"(["not json"])")).reply, object(R"({"message":""})"));
    QCOMPARE(game.size(), 0);
}

// The stream is opened on the window itself, without an invitation, so that the command has
// something to end. It must stop the publishing and also close the video windows.
void TestGameCommands::microphoneEndAll()
{
    ThreeSplitScreenWidget *window = openThreeSplit();
    window->openPushStreamWnd(1);
    QVERIFY(window->isPublishing());
    QCOMPARE(send("COCOS_MICROPHONE_END_ALL").reply, object(R"({"message":""})"));
    QVERIFY(!window->isPublishing());
    QVERIFY(window->gameVideoWindows().isEmpty());
}

// Starts through PageTest::run() in place of the usual QtTest macro, since two of the tests need
// pages that run scripts; its result becomes the exit code.
int main(int argc, char **argv)
{
    TestGameCommands test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_gamecommands.moc"
