// The live class's stored login and forced log-out: the one login record the
// login commands keep too, the trusted-page rule for the page to open, and one
// forced log-out at a time for the whole client.

#include "configuremanager.h"
#include "datapointreport.h"
#include "forcedlogout.h"
#include "customeventwindow.h"
#include "dbmanager.h"
#include "httputil.h"
#include "interactionlivemanager.h"
#include "logcapture.h"
#include "login.h"
#include "loginmanager.h"
#include "managerwindow.h"
#include "modalboxrecorder.h"
#include "path.h"
#include "qcefquerypolicy.h"
#include "tempappenvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Searched for in the log, the login table and the raw database file, so it has to be a string
// that nothing else there could contain by chance.
const QString kToken = QStringLiteral("LGTK-0a93e1c57b2f4d86");
const QString kPage = QStringLiteral("https://h5.example/course");
// Expected when a forced log-out is given an empty message; a message of its own replaces it.
const QString kStandardText = QStringLiteral("该账号在其他设备登录，您已被迫下线!");

QString loginJson(qint64 tmId)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"tmid", double(tmId)}, {"lgtk", kToken}, {"nick", "小红"},
                                                       {"stage", "junior"}, {"isAutoLogin", true}})
                                 .toJson(QJsonDocument::Compact));
}

// Reads the login table directly, past both login classes, so it shows the row as stored, sealed
// token included. A failed query and an empty table both give an empty string.
QString storedRow()
{
    QString data, error;
    return DBManager::queryLoginTable(data, error) ? data : QString();
}

// An empty or unreadable row gives an empty object, so a lookup in it returns the default passed
// to toBool() or toString().
QJsonObject storedObject()
{
    return QJsonDocument::fromJson(storedRow().toUtf8()).object();
}


using Scenario = std::function<void(ModalBoxRecorder &)>;

} // namespace

// Lets a std::function travel through a QVariant, which addColumn and QFETCH need. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Scenario)

class TestLoginManager : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each test function and, for the data-driven ones,
    // around each row, so no row sees the login stored by the one before.
    void init();
    void cleanup();

    void edgeCases_data();
    void edgeCases();
    void refusedLoginsStoreNothing_data();
    void refusedLoginsStoreNothing();
    void aStoredLoginIsSealedAndStartsTheSession();
    void eachRoadReadsTheOthersRow();
    void logoutWithNoLoginHeldStartsFromTheStoredOne();
    void logoutWithNothingStored();
    void failingDatabaseReportsAndSendsNothing();
    void oneForcedLogoutForTheWholeClient_data();
    void oneForcedLogoutForTheWholeClient();
    void forcedLogoutMessageIsPlainText();

private:
    // Rebuilt for each run. Members are destroyed in reverse order, so the environment, on which
    // the database and the window's events depend, is declared first and goes last.
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<CustomEventWindow> m_window;
    std::unique_ptr<QSignalSpy> m_classroomLeaves;
    std::unique_ptr<LogCapture> m_log;
};

void TestLoginManager::init()
{
    // The environment comes before initDB(), because the database file is looked up through PATH
    // and should be the temporary one, not that of an installed client.
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    QVERIFY(DBManager::initDB());
    m_window = std::make_unique<CustomEventWindow>();
    // The window records the events it receives, and the tests read them from its list as pairs of
    // role and text.
    ManagerWindow::Instance().setMainWindow(m_window.get());
    QCefTrustedOrigins trusted;
    trusted.addHost(QStringLiteral("h5.example"));
    // The one trusted host of these tests. kPage lies on it, so setLoginData accepts that page and
    // refuses the ones on other hosts.
    QCefTrustedOrigins::setCurrent(trusted);
    // A class is open: a forced log-out leaves it.
    InteractionLiveManager *live = InteractionLiveManager::getInstance();
    // Has to run before the spy is made, since the spy needs the three-split widget to exist.
    live->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    m_classroomLeaves = std::make_unique<QSignalSpy>(live->getThreeSplitScreenWidget(),
                                                     &ThreeSplitScreenWidget::sigLeaveLive);
    // The classroom's report threads log too.
    m_log = std::make_unique<LogCapture>();
}

void TestLoginManager::cleanup()
{
    // Copied out before the capture is dropped, as the lines are checked only afterwards. A test
    // that stopped early in init() may have no capture at all.
    const QStringList lines = m_log ? m_log->lines() : QStringList();
    m_log.reset();
    for (const QString &line : lines)
        QVERIFY2(!line.contains(kToken), "the login token reached the log");
    // The token, the configuration's login data and the trusted hosts belong to process-wide
    // objects that outlive the temporary environment. Left in place, they would make checks such
    // as !hasLoginToken() depend on the order of the tests.
    HttpUtil::getInstance()->clearLoginToken();
    ConfigureManager::Instance().setUserLoginData(QJsonObject());
    QCefTrustedOrigins::setCurrent(QCefTrustedOrigins());
    // The spy watches the classroom's widget, so it goes before the singleton that holds the
    // widget.
    m_classroomLeaves.reset();
    InteractionLiveManager::freeSingleton();
    // Unhooked before the window is destroyed, so the manager is never left with a dangling
    // pointer.
    ManagerWindow::Instance().setMainWindow(nullptr);
    m_window.reset();
    // The data points the class started post, and log, on threads of their own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
    // Removed only once no report is under way, since those threads still use what the environment
    // provides.
    m_env.reset();
}

// Each row carries a scenario to run and everything it should leave behind: boxes, events,
// classroom exits and the stored flag. An empty list or 0 is itself a check that nothing happened.
void TestLoginManager::edgeCases_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QStringList>("boxes");       // texts of the boxes shown
    QTest::addColumn<QList<int>>("events");       // roles sent to the main window
    QTest::addColumn<int>("classroomLeaves");
    QTest::addColumn<QString>("autoLogin");       // stored "isAutoLogin": "true", "false" or "" for none stored

    const QList<int> loggedOut{0x100101};
    QTest::newRow("forced log-out, empty message")
        << Scenario([](ModalBoxRecorder &) { QVERIFY(LoginManager::Instance()->forceLogout(QString())); })
        << QStringList{kStandardText} << loggedOut << 1 << "false";
    QTest::newRow("forced log-out, own message")
        << Scenario([](ModalBoxRecorder &) { QVERIFY(LoginManager::Instance()->forceLogout(QStringLiteral("账号异常"))); })
        << QStringList{QStringLiteral("账号异常")} << loggedOut << 1 << "false";
    QTest::newRow("forced log-out twice before the box closes")
        << Scenario([](ModalBoxRecorder &boxes) {
               // The second request is made while the first box is still open. It returns true,
               // yet its text never appears: the row expects one box with the standard text, one
               // event and one classroom exit. The result is kept in a variable because QVERIFY
               // returns without a value and cannot be used in a handler that returns int.
               bool inner = false;
               boxes.answerNext([&](QDialog *) {
                   inner = LoginManager::Instance()->forceLogout(QStringLiteral("第二次"));
                   return int(QMessageBox::Ok);
               });
               QVERIFY(LoginManager::Instance()->forceLogout(QString()));
               QVERIFY(inner);
           })
        << QStringList{kStandardText} << loggedOut << 1 << "false";
    QTest::newRow("logout after a JSON login")
        << Scenario([](ModalBoxRecorder &) {
               QString error;
               QVERIFY(LoginManager::Instance()->setLoginData(loginJson(5), kPage, error));
               // An ordinary log-out sends its event but shows no box and does not leave the
               // class, hence the empty box list and 0 exits in this row.
               QVERIFY(LoginManager::Instance()->logout());
               // The same object, "isAutoLogin" false, the token still there.
               QString data;
               QVERIFY(LoginManager::Instance()->getLoginData(data, error));
               QJsonObject expected = QJsonDocument::fromJson(loginJson(5).toUtf8()).object();
               expected.insert("isAutoLogin", false);
               QCOMPARE(QJsonDocument::fromJson(data.toUtf8()).object(), expected);
           })
        << QStringList() << QList<int>{0x100100, 0x100101} << 0 << "false";
    QTest::newRow("login data not JSON is refused")
        << Scenario([](ModalBoxRecorder &) {
               QString error;
               QVERIFY(!LoginManager::Instance()->setLoginData(QStringLiteral("lgtk=") + kToken, kPage, error));
               QCOMPARE(error, QStringLiteral("用户登录数据不是json"));
           })
        << QStringList() << QList<int>() << 0 << "";
}

// Runs the scenario, then compares the traces it left. A QVERIFY that fails inside a scenario
// returns from the lambda only, but the failure is still recorded for the row.
void TestLoginManager::edgeCases()
{
    QFETCH(Scenario, scenario);
    QFETCH(QStringList, boxes);
    QFETCH(QList<int>, events);
    QFETCH(int, classroomLeaves);
    QFETCH(QString, autoLogin);

    // Has to exist before the scenario runs: it answers each modal box with Ok, where a real one
    // would wait for a user.
    ModalBoxRecorder recorder(QMessageBox::Ok);
    scenario(recorder);

    QStringList shown;
    for (const ShownBox &box : recorder.shown())
        shown << box.text;
    QCOMPARE(shown, boxes);
    for (const ShownBox &box : recorder.shown())
        QCOMPARE(box.title, QStringLiteral("提示"));
    // Only the roles are compared, in the order they arrived; a log-in followed by a log-out gives
    // 0x100100, then 0x100101.
    QList<int> roles;
    for (const auto &event : qAsConst(m_window->received))
        roles << event.first;
    QCOMPARE(roles, events);
    QCOMPARE(m_classroomLeaves->count(), classroomLeaves);

    const QString row = storedRow();
    // Holds for every row, including those that store a login, as the token may be kept only in
    // sealed form.
    QVERIFY2(!row.contains(kToken), "the login table holds the token in the clear");
    if (autoLogin.isEmpty())
        QVERIFY(row.isEmpty());
    else
        QCOMPARE(storedObject().value("isAutoLogin").toBool(), autoLogin == QLatin1String("true"));
    // The mark of a running forced log-out has to be cleared at the end, or later requests would
    // be taken as part of this one.
    QVERIFY(!ForcedLogout::isUnderWay());
}

void TestLoginManager::refusedLoginsStoreNothing_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty url") << loginJson(1) << "" << "url 不能为空";
    QTest::newRow("url of another site") << loginJson(1) << "https://evil.example/steal" << "url 不是可信的地址";
    // Begins with the trusted name, but the host is the whole of h5.example.evil.example, so a
    // check on the prefix alone would let it through.
    QTest::newRow("look-alike host") << loginJson(1) << "https://h5.example.evil.example/" << "url 不是可信的地址";
    QTest::newRow("not a web page") << loginJson(1) << "javascript:alert(1)" << "url 不是可信的地址";
    // Valid JSON, but not an object; it gets the same message as text that is not JSON at all.
    QTest::newRow("json array") << "[1,2]" << kPage << "用户登录数据不是json";
}

void TestLoginManager::refusedLoginsStoreNothing()
{
    QFETCH(QString, data);
    QFETCH(QString, url);
    QFETCH(QString, error);
    QString actual;
    // A refusal must come before any side effect: no row, no event to the window and no token for
    // later requests.
    QVERIFY(!LoginManager::Instance()->setLoginData(data, url, actual));
    QCOMPARE(actual, error);
    QVERIFY(storedRow().isEmpty());
    QVERIFY(m_window->received.isEmpty());
    QVERIFY(!HttpUtil::getInstance()->hasLoginToken());
}

void TestLoginManager::aStoredLoginIsSealedAndStartsTheSession()
{
    QString error;
    QVERIFY2(LoginManager::Instance()->setLoginData(loginJson(9001), kPage, error), qPrintable(error));
    const QJsonObject row = storedObject();
    // The plain "lgtk" key is replaced by "lgtkSealed", whose value starts with the version mark
    // "v1:".
    QVERIFY(!row.contains("lgtk"));
    QVERIFY(row.value("lgtkSealed").toString().startsWith(QStringLiteral("v1:")));
    // Reads the file's raw bytes as well, since a token left elsewhere in the database would not
    // show in the queried row.
    QFile db(PATH::Instance().db());
    QVERIFY(db.open(QIODevice::ReadOnly));
    QVERIFY(!db.readAll().contains(kToken.toUtf8()));

    QCOMPARE(ConfigureManager::Instance().getUserLoginData().value("tmid").toDouble(), 9001.0);
    QCOMPARE(ConfigureManager::Instance().getStage(), QStringLiteral("junior"));
    QVERIFY(HttpUtil::getInstance()->hasLoginToken());
    QCOMPARE(m_window->received.size(), 1);
    // The accepted page travels with the event, so the window receives the same address that was
    // checked.
    QCOMPARE(m_window->received.first(), qMakePair(0x100100, kPage));
}

// Login and LoginManager share one row, and each has to be able to unseal what the other wrote.
// Login 11 goes in through Login and out through LoginManager, then 12 the other way round;
// reading 12 at the end shows that the row was replaced and not merely left over.
void TestLoginManager::eachRoadReadsTheOthersRow()
{
    QString error, data;
    QVERIFY(Login::Instance().setLoginData(loginJson(11), kPage, error));
    QVERIFY(LoginManager::Instance()->getLoginData(data, error));
    QCOMPARE(QJsonDocument::fromJson(data.toUtf8()).object().value("lgtk").toString(), kToken);

    QVERIFY(LoginManager::Instance()->setLoginData(loginJson(12), kPage, error));
    QVERIFY(Login::Instance().getLoginData(data, error));
    const QJsonObject read = QJsonDocument::fromJson(data.toUtf8()).object();
    QCOMPARE(read.value("lgtk").toString(), kToken);
    QCOMPARE(read.value("tmid").toDouble(), 12.0);
}

void TestLoginManager::logoutWithNoLoginHeldStartsFromTheStoredOne()
{
    // A start with an automatic login: the login commands stored it, this
    // object holds none. Only "isAutoLogin" changes.
    LoginManager manager;
    QString error, data;
    QVERIFY(Login::Instance().setLoginData(loginJson(77), kPage, error));
    // Drops whatever the login sent, so the single event counted below belongs to the log-out.
    m_window->received.clear();

    QVERIFY(manager.logout());
    QVERIFY(manager.getLoginData(data, error));
    // Comparing the whole object, not just the flag, shows that the log-out keeps "tmid", "nick",
    // "stage" and the token as they were.
    QJsonObject expected = QJsonDocument::fromJson(loginJson(77).toUtf8()).object();
    expected.insert("isAutoLogin", false);
    QCOMPARE(QJsonDocument::fromJson(data.toUtf8()).object(), expected);
    QVERIFY(!storedRow().contains(kToken));
    QVERIFY(!HttpUtil::getInstance()->hasLoginToken());
    QCOMPARE(m_window->received.size(), 1);
    QCOMPARE(m_window->received.first().first, 0x100101);
}

void TestLoginManager::logoutWithNothingStored()
{
    // A local object instead of Instance(), which the other tests share and which may still hold a
    // login of theirs.
    LoginManager manager;
    QVERIFY(manager.logout());
    // With nothing to start from, the log-out still succeeds and writes an object with the flag
    // alone, and the window is still told.
    QCOMPARE(storedObject(), QJsonObject({{"isAutoLogin", false}}));
    QCOMPARE(m_window->received.size(), 1);
}

void TestLoginManager::failingDatabaseReportsAndSendsNothing()
{
    LoginManager manager;
    QString error;
    // Login 3 is stored while the database works. After the file is removed, login 4 fails, and
    // the configuration must still say 3: it may change only after the row has been written.
    QVERIFY(manager.setLoginData(loginJson(3), kPage, error));
    m_window->received.clear();
    // The login table is gone from under the client.
    QVERIFY(QFile::remove(PATH::Instance().db()));

    QVERIFY(!manager.setLoginData(loginJson(4), kPage, error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!manager.logout());
    QVERIFY(m_window->received.isEmpty());
    // The configuration keeps the last login that was stored.
    QCOMPARE(ConfigureManager::Instance().getUserLoginData().value("tmid").toDouble(), 3.0);
}

// Each row names the class that starts the forced log-out and the one that asks again while it
// runs.
void TestLoginManager::oneForcedLogoutForTheWholeClient_data()
{
    QTest::addColumn<bool>("firstFromLoginManager");
    QTest::addColumn<bool>("secondFromLoginManager");
    QTest::newRow("live class, then the login commands") << true << false;
    QTest::newRow("login commands, then the live class") << false << true;
    QTest::newRow("login commands twice") << false << false;
}

// One forced log-out is interrupted twice, first from its open box and then from the classroom's
// leave signal. Both late requests return true but add no box, event or classroom exit of their
// own.
void TestLoginManager::oneForcedLogoutForTheWholeClient()
{
    QFETCH(bool, firstFromLoginManager);
    QFETCH(bool, secondFromLoginManager);
    QString error;
    // Stores a login with "isAutoLogin" true, so the false checked at the end is the work of the
    // forced log-out.
    QVERIFY(Login::Instance().setLoginData(loginJson(21), kPage, error));
    m_window->received.clear();

    auto forced = [](bool fromLoginManager, const QString &message) {
        if (fromLoginManager)
            return LoginManager::Instance()->forceLogout(message);
        // The login commands take the step that closes the class as a callback; LoginManager is
        // given only the message.
        return Login::Instance().forceQuitLogin(message, [] { InteractionLiveManager::getInstance()->logout(); });
    };
    ModalBoxRecorder boxes;
    int secondDuringSignOut = 0;
    bool secondFromTheBox = false;
    boxes.answerNext([&](QDialog *) {
        // From the box's own event loop: another road asks too.
        secondFromTheBox = forced(secondFromLoginManager, QStringLiteral("第二条"));
        return int(QMessageBox::Ok);
    });
    // And once more while the classroom is closing.
    auto connection = connect(InteractionLiveManager::getInstance()->getThreeSplitScreenWidget(),
                              &ThreeSplitScreenWidget::sigLeaveLive, this,
                              [&] { secondDuringSignOut += forced(secondFromLoginManager, QString()) ? 1 : 0; });
    QVERIFY(forced(firstFromLoginManager, QStringLiteral("第一条")));
    // The lambda refers to local variables, while the connection is bound to the test object,
    // which outlives this function. It has to be cut before they go, and before the next forced
    // log-out could trigger it again.
    disconnect(connection);

    QVERIFY(secondFromTheBox);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("第一条"));
    QCOMPARE(m_classroomLeaves->count(), 1);
    // A count, not a flag: exactly one leave signal arrived, and the request made from it was
    // answered with true.
    QCOMPARE(secondDuringSignOut, 1);
    QCOMPARE(m_window->received.size(), 1);
    QCOMPARE(m_window->received.first().first, 0x100101);
    QVERIFY(!ForcedLogout::isUnderWay());
    // The default of true makes a missing flag fail here instead of passing as false.
    QCOMPARE(storedObject().value("isAutoLogin").toBool(true), false);

    // Once over, the next forced log-out runs again.
    QVERIFY(forced(secondFromLoginManager, QString()));
    QCOMPARE(boxes.count(), 2);
}

void TestLoginManager::forcedLogoutMessageIsPlainText()
{
    ModalBoxRecorder boxes(QMessageBox::Ok);
    bool seen = false;
    // Starts as AutoText, under which Qt would render the markup as a link, so PlainText can only
    // have come from the box.
    Qt::TextFormat format = Qt::AutoText;
    Qt::WindowFlags flags;
    QWidget *parent = nullptr;
    // The properties are copied while the box is open, as it may be gone once forceLogout()
    // returns. "seen" tells a box that was inspected from a dialog of some other type.
    boxes.answerNext([&](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            seen = true;
            format = box->textFormat();
            flags = box->windowFlags();
            parent = box->parentWidget();
        }
        return int(QMessageBox::Ok);
    });
    const QString markup = QStringLiteral("<a href='https://evil.example/'>点此重新登录</a>");
    QVERIFY(LoginManager::Instance()->forceLogout(markup));
    QVERIFY(seen);
    QCOMPARE(format, Qt::PlainText);
    // The text has to arrive unchanged: the markup is shown literally, neither stripped nor
    // escaped.
    QCOMPARE(boxes.last().text, markup);
    QCOMPARE(boxes.last().icon, QMessageBox::Information);
    // The box stays on top and belongs to the main window, so it cannot get lost behind the
    // client's other windows.
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(parent, static_cast<QWidget *>(m_window.get()));
}

// Creates the application object that the widgets need and runs the slots. The class is declared
// in a .cpp file, so its generated moc code has to be included below it.
QTEST_MAIN(TestLoginManager)
#include "tst_loginmanager.moc"
