/*
 * Tests sign-in, reading back, sign-out and forced sign-out through Login, together with the
 * sealing of the stored token. Each test has its own temporary environment, database and
 * CustomEventWindow, which records the events Login sends to the main window. The log is captured
 * throughout, and cleanup checks that the token never reached it. The row is read directly from
 * the database to see what is stored, while Login shows what the page receives. HttpUtil,
 * AppProperties and ManagerWindow keep state between tests, so that state is reset by hand.
 */
#include "appproperties.h"
#include "customeventwindow.h"
#include "dbmanager.h"
#include "httputil.h"
#include "login.h"
#include "logintokencipher.h"
#include "managerlibs.h"
#include "managerwindow.h"
#include "modalboxrecorder.h"
#include "path.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "userdatautil.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QtTest>

#include <memory>

namespace {

// One fixed, unmistakable text, so the log and the raw database file can be searched for it.
const QString kToken = QStringLiteral("LGTK-5f1c9e0d7a2b4c68");

// Builds the record a page would pass at sign-in. The id travels as a double, which is exact up to
// 2^53, so 123456789012 survives unchanged.
QString userJson(qint64 tmId, const QString &token)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{
        {"tmid", double(tmId)}, {"lgtk", token}, {"nick", "小明"}, {"stage", "junior"},
        {"mobile", "13800000000"}, {"grad", 7}}).toJson(QJsonDocument::Compact));
}

// Reads the row past Login, so the sealed form stays visible. A failed query gives an empty
// string, the same as no stored record.
QString storedRow()
{
    QString data, error;
    if (!DBManager::queryLoginTable(data, error))
        return QString();
    return data;
}

// Lives at namespace scope because qInstallMessageHandler takes a plain function pointer, which
// cannot carry an object.
QStringList s_log;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_log << message;
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    // The window must be registered before a test signs in or out, since Login reports to the main
    // window. The log is emptied before capturing starts, so lines from the previous test are not
    // blamed on this one.
    void init()
    {
        m_env = std::make_unique<TempAppEnvironment>();
        QVERIFY(m_env->isValid());
        QVERIFY(DBManager::initDB());
        m_window = std::make_unique<CustomEventWindow>();
        ManagerWindow::Instance().setMainWindow(m_window.get());
        s_log.clear();
        m_previousHandler = qInstallMessageHandler(captureLog);
    }
    void cleanup()
    {
        // The old handler goes back first, so failure messages print normally and s_log no longer
        // grows while it is searched.
        qInstallMessageHandler(m_previousHandler);
        for (const QString &line : qAsConst(s_log))
            QVERIFY2(!line.contains(kToken), "the login token reached the log");
        HttpUtil::getInstance()->clearLoginToken();
        // The window is unregistered before it is destroyed; otherwise ManagerWindow would hold a
        // dangling pointer.
        ManagerWindow::Instance().setMainWindow(nullptr);
        m_window.reset();
        m_env.reset();
    }

    void signInStoresSealedTokenAndOpensThePage()
    {
        QString error;
        // The id is larger than 32 bits can hold, whose limit is 4294967295, so a narrowing
        // anywhere on the way would show up.
        QVERIFY2(Login::Instance().setLoginData(userJson(123456789012, kToken),
                                                QStringLiteral("https://h5.example/course"), error),
                 qPrintable(error));

        // At rest: the table holds no token in the clear, and neither does the file.
        const QJsonObject row = QJsonDocument::fromJson(storedRow().toUtf8()).object();
        QVERIFY(!row.contains("lgtk"));
        QVERIFY(LoginTokenCipher::isSealed(row.value("lgtkSealed").toString()));
        // userJson sets no such field, so it was added during sign-in.
        QCOMPARE(row.value("isAutoLogin").toBool(), true);
        QCOMPARE(row.value("nick").toString(), QStringLiteral("小明"));
        QFile db(PATH::Instance().db());
        QVERIFY(db.open(QIODevice::ReadOnly));
        // Searching the raw bytes also finds a token left in a part of the file that no query
        // returns.
        QVERIFY(!db.readAll().contains(kToken.toUtf8()));
        QVERIFY(QFile::exists(LoginTokenCipher::keyFilePath()));
        QVERIFY(!LoginTokenCipher::keyFilePath().endsWith(QStringLiteral(".db")));

        // Read back: the page gets the token.
        QString data;
        QVERIFY(Login::Instance().getLoginData(data, error));
        const QJsonObject read = QJsonDocument::fromJson(data.toUtf8()).object();
        QCOMPARE(read.value("lgtk").toString(), kToken);
        // Reading swaps the sealed field for the clear one, so the page never has to deal with
        // both.
        QVERIFY(!read.contains("lgtkSealed"));
        QCOMPARE(read.value("tmid").toDouble(), 123456789012.0);

        // The session started and the main window moved on.
        QCOMPARE(Login::Instance().currentTmId(), 123456789012);
        QCOMPARE(UserDataUtil::getInstance()->userId(), QStringLiteral("123456789012"));
        QVERIFY(HttpUtil::getInstance()->hasLoginToken());
        QCOMPARE(m_window->received.size(), 1);
        // Signing in sends 0x100100 with the course address; the sign-out tests expect 0x100101
        // instead.
        QCOMPARE(m_window->received.first().first, 0x100100);
        QCOMPARE(m_window->received.first().second, QStringLiteral("https://h5.example/course"));
    }

    // The first row has good data and no address, the others a good address and bad data. An array
    // is valid JSON, yet it is refused with the same message because a record must be an object.
    void refusedSignInsStoreNothing_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty url") << userJson(1, kToken) << "" << "url 不能为空";
        QTest::newRow("not json") << "lgtk=" + kToken << "https://h5.example/" << "用户登录数据不是json";
        QTest::newRow("json array") << "[1,2]" << "https://h5.example/" << "用户登录数据不是json";
    }
    void refusedSignInsStoreNothing()
    {
        QFETCH(QString, data);
        QFETCH(QString, url);
        QFETCH(QString, error);
        QString actual;
        QVERIFY(!Login::Instance().setLoginData(data, url, actual));
        QCOMPARE(actual, error);
        // A refusal must come before the table is touched and before the window is told.
        QVERIFY(storedRow().isEmpty());
        QVERIFY(m_window->received.isEmpty());
    }

    void signOutClearsAutomaticSignIn()
    {
        QString error;
        QVERIFY(Login::Instance().setLoginData(userJson(42, kToken), QStringLiteral("https://h5.example/"), error));
        // Forgets the sign-in event, so the single event counted below belongs to the sign-out.
        m_window->received.clear();

        QVERIFY2(Login::Instance().quitLogin(error), qPrintable(error));
        const QJsonObject row = QJsonDocument::fromJson(storedRow().toUtf8()).object();
        // The default of true makes a missing field fail the check: the flag must be stored as
        // false, not just be absent.
        QCOMPARE(row.value("isAutoLogin").toBool(true), false);
        QVERIFY(!row.contains("lgtk"));
        QVERIFY(!HttpUtil::getInstance()->hasLoginToken());
        QCOMPARE(m_window->received.size(), 1);
        QCOMPARE(m_window->received.first().first, 0x100101);
        QCOMPARE(m_window->received.first().second, QString());
    }

    void signOutTellsTheServiceWithTheEndingLogin()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setJsonReply(QStringLiteral("/logout"), R"({"code":0})");
        // The address has to be set before signing out, because an empty one means no request is
        // sent.
        AppProperties::logoutUrl.set(server.url(QStringLiteral("/logout")).toString());
        // The login goes only to the configured service, as this one is here.
        QVERIFY(HttpUtil::getInstance()->setServiceAddress(server.baseUrl()));
        QString error;
        QVERIFY(Login::Instance().setLoginData(userJson(43, kToken), QStringLiteral("https://h5.example/"), error));
        // Signing in alone must not contact the logout address.
        QCOMPARE(server.requestCount(QStringLiteral("/logout")), 0);

        QVERIFY2(Login::Instance().quitLogin(error), qPrintable(error));
        // The request is sent without waiting for it, so the check retries while the event loop
        // runs.
        QTRY_COMPARE(server.requestCount(QStringLiteral("/logout")), 1);
        const RecordedRequest request = server.lastRequest(QStringLiteral("/logout"));
        QCOMPARE(request.method, QByteArray("POST"));
        // The local token is cleared right after the post, yet the request must still carry it.
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        // Signed out already: a second sign-out has no login to end.
        QVERIFY(Login::Instance().quitLogin(error));
        QCOMPARE(server.requestCount(QStringLiteral("/logout")), 1);
        // Both settings outlive the test, and the server is about to vanish, so later sign-outs
        // must not use them.
        AppProperties::logoutUrl.set(QString());
        HttpUtil::getInstance()->setServiceAddress(QString());
    }

    // With no record in the table, sign-out still succeeds and the window still gets its event.
    void signOutWithNothingStoredStillTellsTheWindow()
    {
        QString error;
        QVERIFY(Login::Instance().quitLogin(error));
        QCOMPARE(m_window->received.size(), 1);
        QCOMPARE(m_window->received.first().first, 0x100101);
    }

    // A missing record is a failure with a message, not an empty success.
    void readingWithNothingStoredFails()
    {
        QString data, error;
        QVERIFY(!Login::Instance().getLoginData(data, error));
        QVERIFY(!error.isEmpty());
    }

    void olderClearRecordIsReadAndSealed()
    {
        QString error;
        // Written straight to the table, because signing in through Login would already seal the
        // token.
        QVERIFY(DBManager::updataLoginTable(userJson(7, kToken), error));
        QString data;
        QVERIFY(Login::Instance().getLoginData(data, error));
        QCOMPARE(QJsonDocument::fromJson(data.toUtf8()).object().value("lgtk").toString(), kToken);
        // The read itself has rewritten the row, while its caller still received the clear token.
        const QJsonObject row = QJsonDocument::fromJson(storedRow().toUtf8()).object();
        QVERIFY(!row.contains("lgtk"));
        QVERIFY(LoginTokenCipher::isSealed(row.value("lgtkSealed").toString()));
    }

    void lostKeyDropsTheTokenAndAutomaticSignIn()
    {
        QString error;
        QVERIFY(Login::Instance().setLoginData(userJson(8, kToken), QStringLiteral("https://h5.example/"), error));
        // The cipher may still hold this key in memory, but it checks that the file exists, so the
        // removal takes effect without a restart.
        QVERIFY(QFile::remove(LoginTokenCipher::keyFilePath()));
        QString data;
        QVERIFY(Login::Instance().getLoginData(data, error));
        const QJsonObject read = QJsonDocument::fromJson(data.toUtf8()).object();
        QVERIFY(!read.contains("lgtk"));
        QCOMPARE(read.value("isAutoLogin").toBool(true), false);
        // Only the token is lost; the read succeeds and the rest of the record is kept.
        QCOMPARE(read.value("nick").toString(), QStringLiteral("小明"));
    }

    // An empty message selects the standard text; any other is shown as given.
    void forcedSignOutTellsClosesAndSignsOut_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("own text") << "账号异常" << "账号异常";
        QTest::newRow("standard text") << "" << "该账号在其他设备登录，您已被迫下线!";
    }
    void forcedSignOutTellsClosesAndSignsOut()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QString error;
        QVERIFY(Login::Instance().setLoginData(userJson(9, kToken), QStringLiteral("https://h5.example/"), error));
        m_window->received.clear();

        ModalBoxRecorder boxes;
        int closed = 0;
        // Starts at -1 so that a callback that never ran cannot be mistaken for one that ran
        // before a box appeared.
        int boxesWhenClosing = -1;
        QVERIFY(Login::Instance().forceQuitLogin(message, [&] {
            ++closed;
            boxesWhenClosing = boxes.count();
        }));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, shown);
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(closed, 1);
        QCOMPARE(boxesWhenClosing, 1);   // the student is told first
        QCOMPARE(m_window->received.size(), 1);
        QCOMPARE(m_window->received.first().first, 0x100101);
        // The open flag must be cleared at the end, or later forced sign-outs would be ignored.
        QVERIFY(!Login::Instance().isForcedQuitOpen());
    }

    void secondForcedSignOutWhileTheNoticeIsOpenIsIgnored()
    {
        ModalBoxRecorder boxes;
        int closed = 0;
        bool innerResult = false;
        // The answer runs while the first notice is still open, so the second call is truly
        // nested. Both calls count into the same variable, so closed == 1 proves that the inner
        // callback was skipped, although the inner call returns true.
        boxes.answerNext([&](QDialog *) {
            innerResult = Login::Instance().forceQuitLogin(QString(), [&] { ++closed; });
            return int(QMessageBox::Ok);
        });
        QVERIFY(Login::Instance().forceQuitLogin(QString(), [&] { ++closed; }));
        QVERIFY(innerResult);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(closed, 1);
        // One event means the nested call did not sign out a second time.
        QCOMPARE(m_window->received.size(), 1);
    }

private:
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<CustomEventWindow> m_window;
    // Remembered by init so that cleanup can restore it.
    QtMessageHandler m_previousHandler = nullptr;
};

// The window and the message boxes are widgets, so this test needs a full QApplication.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
