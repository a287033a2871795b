// Privileged commands in real pages: the client's own local page opens,
// writes and reads a database, a file and the stored sign-in; a page of
// another origin is refused the same commands and keeps the ordinary ones.

#include "commandtest.h"
#include "dbmanager.h"
#include "maincefview.h"
#include "pagetest.h"
#include "qcefquerypolicy.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The whole body of a refusal. The test compares complete objects, so an extra key such as "data"
// fails it just as a different message does.
const QJsonObject kRefused{{"return", false}, {"message", "permission denied"}};
}

// One view serves the test functions in turn, and a page stays loaded until another is asked for.
// Each function still checks or loads the page it needs, so it can run alone.
class TestPrivilegedCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void trustedLocalPage();
    void untrustedOriginIsRefused_data();
    void untrustedOriginIsRefused();
    void untrustedOriginKeepsOrdinaryCommands();

private:
    bool load(const QUrl &url);
    QJsonObject ask(const QString &funcName, const QJsonArray &params, bool &ok);

    TempAppEnvironment *m_env = nullptr;
    TestHttpServer m_service;
    // Its address is never passed to trustService, which makes its page one of another origin.
    TestHttpServer m_stranger;
    MainCefView *m_view = nullptr;
};

void TestPrivilegedCommands::initTestCase()
{
    m_env = new TempAppEnvironment;
    QVERIFY(m_env->isValid());
    QVERIFY(DBManager::initDB());
    QVERIFY(m_service.listen());
    QVERIFY(m_stranger.listen());
    // The same page is served here and written to the client's folder, so only the origin can
    // explain different answers.
    m_stranger.setFileReply(QStringLiteral("/page.html"), PageTest::page(), "text/html; charset=utf-8");
    // The client's own pages live in WebResources of its application folder.
    QVERIFY(m_env->writeFile(QStringLiteral("WebResources/privileged.html"), PageTest::page()));

    QVERIFY(CommandTest::trustService(m_service.baseUrl()));
    m_view = new MainCefView(QString(), nullptr, false);
    m_view->resize(800, 600);
}

void TestPrivilegedCommands::cleanupTestCase()
{
    // The view goes first, because the local page it may show lies in the folder that m_env
    // provides.
    delete m_view;
    QCefQueryPolicy::clearPolicy();
    delete m_env;
}

bool TestPrivilegedCommands::load(const QUrl &url)
{
    // The spy must exist before the navigation starts, or an early end of the load would be
    // missed. The end alone is not enough either: ask() needs window.ask, which the page's script
    // defines.
    QSignalSpy ended(m_view, &MainCefView::sigLoadEnd);
    m_view->navigateToUrl(url.toString());
    return ended.wait(30000) && PageTest::waitFor(*m_view, QStringLiteral("typeof window.ask === 'function'"));
}

QJsonObject TestPrivilegedCommands::ask(const QString &funcName, const QJsonArray &params, bool &ok)
{
    return PageTest::ask(*m_view, CommandTest::request(funcName, params), ok);
}

void TestPrivilegedCommands::trustedLocalPage()
{
    QVERIFY(load(QUrl::fromLocalFile(m_env->filePath(QStringLiteral("WebResources/privileged.html")))));
    bool ok = false;
    // The pages' paths are relative to the folder the client keeps for them.
    QJsonObject reply = ask("DB.open", QJsonArray{"page.db"}, ok);
    QVERIFY(ok);
    // toInt() gives 0 for a missing or non-numeric "data", so the check for a positive handle also
    // catches a reply without one.
    const int handle = reply.value("data").toInt();
    QVERIFY(handle > 0);
    reply = ask("DB.tanscation", QJsonArray{handle, QJsonArray{"CREATE TABLE t (v TEXT)", "INSERT INTO t VALUES ('页面')"}}, ok);
    QVERIFY(ok);
    reply = ask("DB.query", QJsonArray{handle, "SELECT v FROM t"}, ok);
    QVERIFY(ok);
    // The rows arrive as JSON text inside the string "data", not as a nested array, hence the
    // second parse.
    QCOMPARE(QJsonDocument::fromJson(reply.value("data").toString().toUtf8()).array(),
             CommandTest::array(R"([{"v":"页面"}])"));
    QVERIFY(ask("DB.close", QJsonArray{handle}, ok).value("return").toBool());

    const QString file = QStringLiteral("note.txt");
    ask("FILE.writeFile", QJsonArray{file, "本地"}, ok);
    QVERIFY(ok);
    reply = ask("FILE.readFile", QJsonArray{file}, ok);
    QVERIFY(ok);
    QCOMPARE(reply.value("message").toString(), QStringLiteral("本地"));

    reply = ask("getUserInfo", QJsonArray(), ok);
    QVERIFY(ok);
    // Only the key is looked for, so the test holds for whatever value the sign-in has.
    QVERIFY(reply.value("data").toObject().contains("header"));
}

void TestPrivilegedCommands::untrustedOriginIsRefused_data()
{
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<QJsonArray>("params");
    // The test looks for these two files by the same names in the working directory; change a name
    // in both places.
    const QString dbPath = QDir::currentPath() + QStringLiteral("/stranger.db");
    QTest::newRow("DB.open") << "DB.open" << QJsonArray{dbPath};
    QTest::newRow("FILE.writeFile") << "FILE.writeFile"
                                    << QJsonArray{QDir::currentPath() + QStringLiteral("/stranger.txt"), "x"};
    QTest::newRow("LOGIN.getLoginData") << "LOGIN.getLoginData" << QJsonArray();
    QTest::newRow("getUserInfo") << "getUserInfo" << QJsonArray();
    QTest::newRow("GAME.appInfo") << "GAME.appInfo" << QJsonArray();
    QTest::newRow("APP.quit") << "APP.quit" << QJsonArray();
}

void TestPrivilegedCommands::untrustedOriginIsRefused()
{
    QFETCH(QString, funcName);
    QFETCH(QJsonArray, params);
    if (!m_view->currentUrl().toString().startsWith(m_stranger.baseUrl()))
        QVERIFY(load(m_stranger.url(QStringLiteral("/page.html"))));
    // Starts as the opposite of what is expected, so the refusal itself has to set it to false.
    bool ok = true;
    const QJsonObject reply = ask(funcName, params, ok);
    QVERIFY(!ok);
    QCOMPARE(reply, kRefused);
    // A refusal must come before the command acts: an error reply after the file was made would
    // still fail here.
    QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/stranger.db")));
    QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/stranger.txt")));
}

void TestPrivilegedCommands::untrustedOriginKeepsOrdinaryCommands()
{
    if (!m_view->currentUrl().toString().startsWith(m_stranger.baseUrl()))
        QVERIFY(load(m_stranger.url(QStringLiteral("/page.html"))));
    // joinInfo reports this property, so finding the value in the reply proves that the command
    // really ran.
    qApp->setProperty("liveRoomId", QStringLiteral("room-5"));
    bool ok = false;
    const QJsonObject reply = ask("joinInfo", QJsonArray(), ok);
    QVERIFY(ok);
    QCOMPARE(reply.value("data").toObject().value("liveRoomId").toString(), QStringLiteral("room-5"));
}

int main(int argc, char **argv)
{
    // No application object exists yet at this point and a widget cannot be made without one, so
    // the view is created in initTestCase.
    TestPrivilegedCommands test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_privilegedcommands.moc"
