// LOGIN., INFO. and getUserInfo: their reply tables, the stored sign-in
// behind them, the forced sign-outs and the device and user facts.

#include "appdatamanager.h"
#include "commandtest.h"
#include "customeventwindow.h"
#include "datapointreport.h"
#include "dbmanager.h"
#include "deviceinfo.h"
#include "dualpaneliveplayer.h"
#include "dualpaneplaybackplayer.h"
#include "interactionlivemanager.h"
#include "logcapture.h"
#include "login.h"
#include "managerwindow.h"
#include "modalboxrecorder.h"
#include "noninteractivemanager.h"
#include "scopeddevicefacts.h"
#include "tempappenvironment.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace CommandTest;

namespace {

// This text goes into each user record built below, and cleanup searches the captured log for it,
// so a command that logs the token makes its test fail.
const QString kToken = QStringLiteral("LGTK-9a8b7c6d5e4f");

// Builds the user text that a page passes as first parameter of LOGIN.setLoginData. The id goes
// through a double, as JSON numbers do in Qt, so ids must stay below 2^53 (9007199254740992) to
// come back exact; the largest one used here, 123456789012345, does.
QString user(qint64 tmId, int grad = 11)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"tmid", double(tmId)}, {"lgtk", kToken}, {"grad", grad},
                                                       {"nick", "小红"}, {"stage", "senior"}})
                                 .toJson(QJsonDocument::Compact));
}


} // namespace

// Sends commands the way a page would and checks four places where they can leave a trace: the
// reply, the events the main window received, the user held by AppDataManager and the message
// boxes asked for. Much of that state sits in process-wide singletons, so init and cleanup put the
// window, the user and the environment back around every test.
class TestLoginCommands : public QObject
{
    Q_OBJECT
private slots:
    // The environment has to exist before the database is set up, and the window before it is
    // handed to ManagerWindow.
    void init()
    {
        m_env = std::make_unique<TempAppEnvironment>();
        QVERIFY(m_env->isValid());
        QVERIFY(DBManager::initDB());
        m_window = std::make_unique<CustomEventWindow>();
        ManagerWindow::Instance().setMainWindow(m_window.get());
        // AppDataManager outlives the single test. The empty user gives the next one a known
        // start, which refusals() relies on when it expects the id 0.
        AppDataManager::getInstance()->setUserInfo(UserInfo());
        // The classroom's report threads log too.
        m_log = std::make_unique<LogCapture>();
    }
    void cleanup()
    {
        // The lines are copied out because the next statement destroys the capture. The pointer is
        // still null if init stopped before creating it.
        const QStringList lines = m_log ? m_log->lines() : QStringList();
        m_log.reset();
        for (const QString &line : lines)
            QVERIFY2(!line.contains(kToken), qPrintable("token in the log: " + line));
        // ManagerWindow was given a bare pointer, so it is cleared before the window behind it is
        // destroyed.
        ManagerWindow::Instance().setMainWindow(nullptr);
        m_window.reset();
        // The data points the class started post, and log, on threads of their own.
        QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
        // The environment goes last, once no report is under way and the window is gone.
        m_env.reset();
    }

    void refusals_data();
    void refusals();
    void signInStoresAndMovesTheWindowOn();
    void secondParameterAsNumberIsItsText();
    void refusedStoreStillUpdatesTheUser();
    void storedLoginReadBack();
    void signOut();
    void forcedSignOutClosesTheOpenPlayers();
    void forceQuitPlayerAsksEvenWithRefusedTexts_data();
    void forceQuitPlayerAsksEvenWithRefusedTexts();
    void deviceInfoSetsTheProperty_data();
    void deviceInfoSetsTheProperty();
    void deviceInfoWithoutFactsKeepsTheProperty();
    void appInfo();
    void userInfoMembers();

private:
    // Declared in the order of creation: without cleanup, C++ would destroy the members in
    // reverse, with the environment last here too.
    std::unique_ptr<TempAppEnvironment> m_env;
    // The main window during a test. Its received list holds the events as pairs of number and
    // text, in order of arrival.
    std::unique_ptr<CustomEventWindow> m_window;
    std::unique_ptr<LogCapture> m_log;
};

// Two kinds of refusal: a wrong number of parameters and a null where a string is needed. The rows
// show the counts the commands want: two for setLoginData, one for quitLogin and forceQuitLogin,
// and not two for forceQuitPlayer. Parameters are numbered from 1 in the messages.
void TestLoginCommands::refusals_data()
{
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<QString>("message");
    QTest::newRow("setLoginData one") << "LOGIN.setLoginData" << QJsonArray{user(1)} << kCountMismatch;
    QTest::newRow("setLoginData null user") << "LOGIN.setLoginData" << array(R"([null,"https://a/"])")
                                            << "param1 is not string";
    // A default QJsonValue is JSON null. The first parameter is valid here, so the message has to
    // name the second.
    QTest::newRow("setLoginData null url") << "LOGIN.setLoginData" << QJsonArray{user(1), QJsonValue()}
                                           << "param2 is not string";
    QTest::newRow("quitLogin none") << "LOGIN.quitLogin" << QJsonArray() << kCountMismatch;
    QTest::newRow("quitLogin null") << "LOGIN.quitLogin" << array("[null]") << "param1 is not string";
    QTest::newRow("forceQuitLogin none") << "LOGIN.forceQuitLogin" << QJsonArray() << kCountMismatch;
    QTest::newRow("forceQuitLogin null") << "LOGIN.forceQuitLogin" << array("[null]") << "param1 is not string";
    QTest::newRow("forceQuitPlayer two") << "LOGIN.forceQuitPlayer" << array(R"(["q","ok"])") << kCountMismatch;
}

void TestLoginCommands::refusals()
{
    QFETCH(QString, funcName);
    QFETCH(QJsonArray, params);
    QFETCH(QString, message);
    ModalBoxRecorder boxes;
    const Answer answer = send(funcName, params);
    // Handled and successful are separate things: the first stage leaves the command alone, the
    // second one takes it and returns true, and the refusal shows only in the reply's "return".
    QVERIFY(!answer.firstHandled);
    QVERIFY(answer.secondResult);
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QCOMPARE(answer.reply.value("message").toString(), message);
    // Nothing was stored, nothing asked, nobody signed in or out.
    QCOMPARE(boxes.count(), 0);
    QVERIFY(m_window->received.isEmpty());
    QCOMPARE(AppDataManager::getInstance()->getUserInfo().tmId, 0);
    QString data, error;
    // The read fails as long as no login is stored, which proves that the refused command wrote
    // none.
    QVERIFY(!Login::Instance().getLoginData(data, error));
}

// A complete sign-in has three effects: a plain success reply, one event that carries the address
// to the main window, and the user's id and token in AppDataManager.
void TestLoginCommands::signInStoresAndMovesTheWindowOn()
{
    const Answer answer = send("LOGIN.setLoginData", QJsonArray{user(123456789012345), "https://h5.example/home"});
    // Comparing the whole object also catches an extra key in the reply.
    QCOMPARE(answer.reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(m_window->received.size(), 1);
    // 0x100100 is the event of a sign-in, with the address as its text; the sign-out tests expect
    // 0x100101.
    QCOMPARE(m_window->received.first().first, 0x100100);
    QCOMPARE(m_window->received.first().second, QStringLiteral("https://h5.example/home"));
    const UserInfo &info = AppDataManager::getInstance()->getUserInfo();
    QCOMPARE(info.tmId, 123456789012345);
    QCOMPARE(info.lgtk, kToken);
}

// A number passes where a string is wanted and is turned into its digits, so 2021 reaches the
// window as "2021". Null is refused instead, as the rows of refusals_data show.
void TestLoginCommands::secondParameterAsNumberIsItsText()
{
    const Answer answer = send("LOGIN.setLoginData", QJsonArray{user(5), 2021});
    QCOMPARE(answer.reply.value("return"), QJsonValue(true));
    // value(0) yields an empty pair if no event came, so the comparison fails instead of reading
    // past the end of the list.
    QCOMPARE(m_window->received.value(0).second, QStringLiteral("2021"));
}

// The two halves of setLoginData do not stand or fall together. With an empty address the reply is
// a failure and the window gets no event, yet the new user, id 77, is already in AppDataManager.
void TestLoginCommands::refusedStoreStillUpdatesTheUser()
{
    const Answer answer = send("LOGIN.setLoginData", QJsonArray{user(77), ""});
    QCOMPARE(answer.reply, object(R"({"return":false,"message":"url 不能为空"})"));
    QCOMPARE(AppDataManager::getInstance()->getUserInfo().tmId, 77);
    QVERIFY(m_window->received.isEmpty());
}

void TestLoginCommands::storedLoginReadBack()
{
    // With nothing stored the read fails and gives a reason. The surplus parameter does not
    // matter, or the second read without one could not behave as the same command.
    Answer answer = send("LOGIN.getLoginData", array(R"(["ignored"])"));
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QVERIFY(!answer.reply.value("message").toString().isEmpty());

    send("LOGIN.setLoginData", QJsonArray{user(8), "https://h5.example/"});
    answer = send("LOGIN.getLoginData");
    QCOMPARE(answer.reply.value("return"), QJsonValue(true));
    // "data" is a string that holds JSON, not an object, so it needs a second parse.
    const QJsonObject stored = QJsonDocument::fromJson(answer.reply.value("data").toString().toUtf8()).object();
    QCOMPARE(stored.value("lgtk").toString(), kToken);
    QCOMPARE(stored.value("tmid").toDouble(), 8.0);
    // user() writes no such key; storing the login adds it.
    QCOMPARE(stored.value("isAutoLogin").toBool(), true);
}

void TestLoginCommands::signOut()
{
    send("LOGIN.setLoginData", QJsonArray{user(9), "https://h5.example/"});
    // Drops the sign-in's own event, so that the size check below counts what the sign-out sends.
    m_window->received.clear();
    const Answer answer = send("LOGIN.quitLogin", array(R"(["whatever"])"));
    QCOMPARE(answer.reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(m_window->received.size(), 1);
    QCOMPARE(m_window->received.first().first, 0x100101);
    QCOMPARE(m_window->received.first().second, QString());
    const Answer stored = send("LOGIN.getLoginData");
    // The default of true makes a missing key fail the test. What passes is a stored false:
    // signing out keeps the record and turns off the automatic login in it.
    QCOMPARE(QJsonDocument::fromJson(stored.reply.value("data").toString().toUtf8())
                 .object().value("isAutoLogin").toBool(true), false);
}

// Opens both dual-pane players and the three-split classroom, then checks that one forced sign-out
// closes all three, asks once and sends the same window event as an ordinary sign-out.
void TestLoginCommands::forcedSignOutClosesTheOpenPlayers()
{
    NoninteractiveManager *players = NoninteractiveManager::getInstance();
    players->getDualpaneLivePlayer()->show();
    players->getDualpaneLivePlayerPlayback()->show();
    // The spies are created after the players are shown, so they count what the sign-out causes
    // and nothing from the opening.
    QSignalSpy liveClosed(players->getDualpaneLivePlayer(), &DualpaneLivePlayer::sigWindowState);
    QSignalSpy playbackClosed(players->getDualpaneLivePlayerPlayback(), &DualpanePlayBackPlayer::sigWindowState);
    InteractionLiveManager *live = InteractionLiveManager::getInstance();
    live->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    QSignalSpy classLeft(live->getThreeSplitScreenWidget(), &ThreeSplitScreenWidget::sigLeaveLive);

    ModalBoxRecorder boxes;
    // The empty text is accepted as a string and replaced by the default notice, which tells the
    // user that the account signed in on another device.
    const Answer answer = send("LOGIN.forceQuitLogin", array(R"([""])"));
    QCOMPARE(answer.reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("该账号在其他设备登录，您已被迫下线!"));
    QVERIFY(!players->getDualpaneLivePlayer()->isVisible());
    QVERIFY(!players->getDualpaneLivePlayerPlayback()->isVisible());
    QCOMPARE(liveClosed.size(), 1);
    QCOMPARE(playbackClosed.size(), 1);
    QCOMPARE(classLeft.size(), 1);
    // The classroom widget is hidden rather than gone, so it can still be asked for its state.
    QVERIFY(!live->getThreeSplitScreenWidget()->isVisible());
    QCOMPARE(m_window->received.size(), 1);
    QCOMPARE(m_window->received.first().first, 0x100101);
}

// Null texts do not stop this command: they become empty, the box is still shown, and the message
// keeps the complaint.
void TestLoginCommands::forceQuitPlayerAsksEvenWithRefusedTexts_data()
{
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("message");
    QTest::newRow("all texts") << array(R"(["关闭播放器?","确定","取消"])") << "关闭播放器?"
                               << QStringList{"确定", "取消"} << "";
    QTest::newRow("null question") << array(R"([null,"确定","取消"])") << "" << QStringList{"确定", "取消"}
                                   << "param1 is not string";
    // Parameters 1 and 3 are both null. The message about the first is overwritten by that about
    // the third, so the reply names param3.
    QTest::newRow("last refusal stays") << array(R"([null,"确定",null])") << "" << QStringList{"确定", ""}
                                        << "param3 is not string";
}

void TestLoginCommands::forceQuitPlayerAsksEvenWithRefusedTexts()
{
    QFETCH(QJsonArray, params);
    QFETCH(QString, question);
    QFETCH(QStringList, buttons);
    QFETCH(QString, message);
    ModalBoxRecorder boxes;
    const Answer answer = send("LOGIN.forceQuitPlayer", params);
    // True in every row, even where the message reports a refused text; a caller cannot tell from
    // "return" that a text was missing.
    QCOMPARE(answer.reply.value("return"), QJsonValue(true));
    QCOMPARE(answer.reply.value("message").toString(), message);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, question);
    QCOMPARE(boxes.last().buttons, buttons);
}

// The property is a list of five "key:value" parts in fixed order, joined by semicolons with none
// at the end. A missing fact and an empty one look the same in it: the key stays and nothing
// follows the colon.
void TestLoginCommands::deviceInfoSetsTheProperty_data()
{
    QTest::addColumn<QJsonObject>("facts");
    QTest::addColumn<QString>("property");
    // osType is among the facts but in none of the expected properties: it travels in the reply
    // alone.
    const QJsonObject all{{"did", "d-1"},        {"manufacturer", "Maker Inc."}, {"model", "M-2"},
                          {"resolution", "1920x1080"}, {"os", "Windows 10"},   {"osType", "windows"}};
    QTest::newRow("every fact")
        << all << "did:d-1;manufacturer:Maker Inc.;model:M-2;resolution:1920x1080;os:Windows 10";
    QJsonObject noModel = all;
    noModel.remove("model");
    QTest::newRow("model missing")
        << noModel << "did:d-1;manufacturer:Maker Inc.;model:;resolution:1920x1080;os:Windows 10";
    QJsonObject emptyFacts = all;
    emptyFacts["resolution"] = "";
    emptyFacts["did"] = "";
    QTest::newRow("empty facts") << emptyFacts << "did:;manufacturer:Maker Inc.;model:M-2;resolution:;os:Windows 10";
    // One fact that the property does not use is enough to have it rewritten, with all five values
    // blank. With no facts at all it is left as it was, which
    // deviceInfoWithoutFactsKeepsTheProperty checks.
    QTest::newRow("only an unrelated fact") << QJsonObject{{"cpuArch", "x86_64"}}
                                            << "did:;manufacturer:;model:;resolution:;os:";
}

void TestLoginCommands::deviceInfoSetsTheProperty()
{
    QFETCH(QJsonObject, facts);
    QFETCH(QString, property);
    ScopedDeviceFacts given(facts);
    // Clears what an earlier row left on the application object, so the value read at the end
    // comes from this command.
    qApp->setProperty("deviceInfo", QVariant());
    const Answer answer = send("INFO.deviceInfo");
    QCOMPARE(answer.reply.value("return"), QJsonValue(true));
    const QString data = answer.reply.value("data").toString();
    // Parsed objects are compared, so the order of keys in the text plays no part; every given
    // fact must come back, osType included.
    QCOMPARE(QJsonDocument::fromJson(data.toUtf8()).object(), facts);
    QVERIFY(data.contains("\n    \""));   // indented
    QCOMPARE(qApp->property("deviceInfo").toString(), property);
}

// Without facts the command fails with an empty message and no "data" key, and an earlier property
// survives.
void TestLoginCommands::deviceInfoWithoutFactsKeepsTheProperty()
{
    ScopedDeviceFacts given{QJsonObject()};
    qApp->setProperty("deviceInfo", QStringLiteral("did:earlier"));
    const Answer answer = send("INFO.deviceInfo");
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QCOMPARE(answer.reply.value("message").toString(), QString());
    QVERIFY(!answer.reply.contains("data"));
    QCOMPARE(qApp->property("deviceInfo").toString(), QStringLiteral("did:earlier"));
}

// The given parameter is ignored, and the data is the indented text of what DeviceInfo reports.
void TestLoginCommands::appInfo()
{
    const Answer answer = send("INFO.appInfo", array("[1]"));
    QCOMPARE(answer.reply.value("return"), QJsonValue(true));
    QCOMPARE(QJsonDocument::fromJson(answer.reply.value("data").toString().toUtf8()).object(),
             DeviceInfo::Instance().getAppInfo());
    QVERIFY(answer.reply.value("data").toString().contains("\n    \""));   // indented
}

void TestLoginCommands::userInfoMembers()
{
    qApp->setProperty("os", "win-pc");
    // Sets the user directly, without a sign-in, so the command is shown to read AppDataManager
    // and not the stored login.
    AppDataManager::getInstance()->setUserInfo(user(9007199254740, 29));
    const Answer answer = send("getUserInfo");
    QCOMPARE(answer.reply.value("return"), QJsonValue(true));
    const QJsonObject data = answer.reply.value("data").toObject();
    // QJsonObject returns its keys sorted, so this list and those below are alphabetical. They are
    // also complete: nick and stage are in the user text and must not appear under "user".
    QCOMPARE(data.keys(), (QStringList{"header", "user"}));
    const QJsonObject header = data.value("header").toObject();
    QCOMPARE(header.keys(), (QStringList{"client", "did", "lgtk", "os", "version"}));
    QCOMPARE(header.value("did").toString(), DeviceInfo::Instance().getDeviceValue("did"));
    QCOMPARE(header.value("os").toString(), QStringLiteral("win-pc"));
    QCOMPARE(header.value("lgtk").toString(), kToken);
    QCOMPARE(header.value("client").toString(), QStringLiteral("student"));
    QCOMPARE(header.value("version").toString(), DeviceInfo::Instance().getAppValue("version"));
    const QJsonObject student = data.value("user").toObject();
    QCOMPARE(student.keys(), (QStringList{"grad", "tmid"}));
    QVERIFY(student.value("tmid").isDouble());
    QCOMPARE(qint64(student.value("tmid").toDouble()), 9007199254740);
    QCOMPARE(student.value("grad").toString(), AppDataManager::getInstance()->getGradTable().value(29).first);
    // value(29) on a table without that entry gives an empty name, and the comparison above could
    // then pass with two empty texts. This check rules that out.
    QVERIFY(!student.value("grad").toString().isEmpty());
}

// Creates the QApplication that the windows and the qApp properties of these tests need.
QTEST_MAIN(TestLoginCommands)
#include "tst_logincommands.moc"
