// The main window in a real web view against a local server: how it is built
// and registered, the sign-in and sign-out roads through the transition page
// (also driven by the real login store), the credit notice, the classroom
// windows that follow its state, the log shortcut, the log sender and the
// quit question on close, and the delayed notice when it cannot prepare.

#include "tamsodesk.h"

#include "agorasimulator.h"
#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "configuremanager.h"
#include "creditdialogui.h"
#include "customevent.h"
#include "httputil.h"
#include "interactionlivemanager.h"
#include "login.h"
#include "logcapture.h"
#include "loguploadstarter.h"
#include "maincefview.h"
#include "managerinvoke.h"
#include "managerwindow.h"
#include "modalboxrecorder.h"
#include "path.h"
#include "qcefsetting.h"
#include "rtcmanager.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "threesplitscreenplaybackwidget.h"
#include "threesplitscreenwidget.h"
#include "userdatautil.h"
#include "wholebodyscreenplaybackwidget.h"
#include "wholebodyscreenwidget.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWindowStateChangeEvent>
#include <QtTest>

#include <algorithm>
#include <memory>

using agora::sim::AgoraSimulator;

namespace {

// loadConfig() writes this size into the configuration, and the tests expect the window to take it
// from there.
const int kLoginWidth = 900;
const int kLoginHeight = 600;
const QString kReportPath = QStringLiteral("/credit/report/data");
const QString kCreditPointPath = QStringLiteral("/credit/point");

// The title fills both places marked %1. The script keeps each message it receives in
// window.messages, where pageMessagesReachTheLoginPage() reads them. A fresh load of the page
// starts with an empty list.
QByteArray page(const QString &title)
{
    return QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>%1</title></head>
<body><h1>%1</h1><script>
window.messages = [];
window.QCefClient.addEventListener('receiveMessage', function (e) { window.messages.push(e); });
</script></body></html>)").arg(title).toUtf8();
}

// runJavaScript() returns at once and hands its result to the callback later, so the event loop
// has to run until then. After 10 seconds without an answer the result is an invalid QVariant,
// which reads as 0 or an empty string.
QVariant eval(QCefView *view, const QString &script)
{
    bool done = false;
    QVariant result;
    view->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, 10000) ? result : QVariant();
}

// Receives what the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name, "open", so it has to stay a slot with one QUrl
    // parameter.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

// One window serves nearly all the tests, and QtTest runs them in the order declared here. init()
// brings it back to the login page before each of them. quitConfirmedEndsTheLoopWithZero()
// destroys it, so a test that needs the shared window has to stand before that one.
// initFailureNoticeThenQuit() comes after it and builds a window of its own.
class TestTamsodesk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void windowAsBuilt();
    void pageMessagesReachTheLoginPage();
    void logShortcutOpensTheLogFolder();
    void signInShowsTransitionThenTarget_data();
    void signInShowsTransitionThenTarget();
    void signOutReturnsToTheLoginSize();
    void lastEventBeforeTheLoadWins();
    void otherCustomEventsAreConsumed();
    void loginStoreDrivesTheWindow();
    void windowStateReachesFirstClassroomWindow_data();
    void windowStateReachesFirstClassroomWindow();
    void logSenderStartsOnlyWithNumberAndFolder_data();
    void logSenderStartsOnlyWithNumberAndFolder();
    void closeAsksAndCancelSendsNoLogs();
    void quitConfirmedEndsTheLoopWithZero();
    void initFailureNoticeThenQuit();

private:
    QString url(const QString &path) const { return m_server.url(path).toString(); }
    void loadConfig(const QString &stage);
    bool waitForRequest(const QString &path, int count);
    void signIn(const QString &target);
    void backToLogin();
    int runEventLoopUntilExit();
    void setMobile(const QString &mobile);
    // The log sender in place, as a probe that writes its arguments to the
    // returned file, and a signed-in number: empty when it could not be placed.
    QString placeLogSender();

    std::unique_ptr<TempAppEnvironment> m_env;
    TestHttpServer m_server;
    // Null once quitConfirmedEndsTheLoopWithZero() has destroyed the window; init() checks for
    // that.
    std::unique_ptr<Tamsodesk> m_window;
    // The address of every finished load of the main view, in order.
    QStringList m_loaded;
};

void TestTamsodesk::loadConfig(const QString &stage)
{
    // The first arg() call fills %1 to %3 in one pass. The two that follow each take the lowest
    // marker left, so the width goes to %4 and the height to %5.
    const QByteArray json = QStringLiteral(R"({
        "Config": {"serverDomain": "%1", "environment": 0, "stage": "%2"},
        "Login": {"url": "%3", "width": %4, "height": %5},
        "serverApi": {"report/data": "credit/report/data", "continue_login/credit_point": "credit/point"}})")
                                .arg(m_server.baseUrl(), stage, url(QStringLiteral("/login.html")))
                                .arg(kLoginWidth)
                                .arg(kLoginHeight)
                                .toUtf8();
    QString error;
    QVERIFY2(ConfigureManager::Instance().loadFromJson(json, &error), qPrintable(error));
}

// The order matters: the server has to listen before its address goes into the configuration, and
// the configuration has to be loaded before the window is built, as the window takes its login
// address and size from it.
void TestTamsodesk::initTestCase()
{
    // Set before the first window is built, so that no window in this program runs with the usual
    // delays.
    Tamsodesk::setDelaysForTest(20, 50);
    m_env.reset(new TempAppEnvironment);
    QVERIFY(m_env->isValid());
    QVERIFY(m_server.listen());
    HttpUtil::getInstance()->setServiceAddress(m_server.baseUrl());
    for (const char *name : {"login", "target", "second"})
        m_server.setFileReply(QStringLiteral("/%1.html").arg(QLatin1String(name)), page(QLatin1String(name)),
                              "text/html; charset=utf-8");
    m_server.setJsonReply(kReportPath, R"({"code":0})");
    m_server.setJsonReply(kCreditPointPath, R"({"code":0,"isShow":true,"title":"连续登录3天","continueReportCount":3})");

    // The local pages live under the current directory, as in the installed tree.
    for (const char *name : {"transition.html", "error.html"}) {
        QFile source(QStringLiteral(WEB_RESOURCES_DIR "/") + QLatin1String(name));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QVERIFY(m_env->writeFile(QStringLiteral("WebResources/") + QLatin1String(name), source.readAll()));
    }
    loadConfig(QStringLiteral("senior"));

    m_window.reset(new Tamsodesk);
    QVERIFY(m_window->initSucceeded());
    // Connected before the waits below run the event loop, so the end of the first login load is
    // recorded too. backToLogin() relies on that entry to see that the window is already where it
    // should be.
    connect(m_window->mainCefView(), &MainCefView::sigLoadEnd, this,
            [this]() { m_loaded << m_window->mainCefView()->currentUrl().toString(); });
    m_window->show();
    // The request shows that the page was asked for, the status code below that the view has
    // received it. The tests need both before they send events.
    QVERIFY(waitForRequest(QStringLiteral("/login.html"), 1));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->mainCefView()->getCefLoadHttpStatusCode(), 200, 20000);
}

void TestTamsodesk::init()
{
    // signInShowsTransitionThenTarget() replaces this reply in each of its rows, so the usual one
    // is put back before the next test or row.
    m_server.setJsonReply(kCreditPointPath, R"({"code":0,"isShow":true,"title":"连续登录3天","continueReportCount":3})");
    if (m_window)
        backToLogin();
}

void TestTamsodesk::cleanupTestCase()
{
    // Taken down in the reverse order of initTestCase(): the window goes while the server and the
    // folder it uses are still there. If the window is already gone, reset() does nothing.
    m_window.reset();
    HttpUtil::getInstance()->clearLoginToken();
    m_server.close();
    m_env.reset();
}

bool TestTamsodesk::waitForRequest(const QString &path, int count)
{
    // More requests than asked for also pass. Tests that need an exact number compare
    // requestCount() themselves.
    return QTest::qWaitFor([&] { return m_server.requestCount(path) >= count; }, 20000);
}

void TestTamsodesk::signIn(const QString &target)
{
    // sendEvent() returns only after the window has handled the event, so callers can check the
    // pending load and the credit requests straight away. A posted event would need a wait first.
    CustomEvent event(CustomEvent::LoginFinished, target);
    QVERIFY(QCoreApplication::sendEvent(m_window.get(), &event));
}

// The window as after start: login page at login size, nothing pending.
void TestTamsodesk::backToLogin()
{
    const QString login = url(QStringLiteral("/login.html"));
    // An empty list says nothing about the page on show, so it also leads to a sign-out. That is
    // the case after a test that loaded nothing, because the list is cleared at the end of this
    // method.
    if (m_loaded.isEmpty() || m_loaded.last() != login || m_window->isMaximized()
        || m_window->pendingLoad() != SignInNavigation::PendingLoad::None) {
        m_loaded.clear();
        CustomEvent event(CustomEvent::LogoutFinished, QString());
        QCoreApplication::sendEvent(m_window.get(), &event);
        // The transition page finishes loading first, so it is the last entry that counts and not
        // merely a non-empty list.
        QTRY_VERIFY_WITH_TIMEOUT(!m_loaded.isEmpty() && m_loaded.last() == login, 20000);
    }
    QTRY_VERIFY(!m_window->isMaximized());
    QCOMPARE(m_window->pendingLoad(), SignInNavigation::PendingLoad::None);
    // Later tests compare the whole list, for example with exactly the transition page and the
    // target, so an old entry would make them fail.
    m_loaded.clear();
    // Deleted at once rather than with deleteLater(), so that the next test finds only the notices
    // it caused itself.
    for (CreditDialogUi *dialog : m_window->findChildren<CreditDialogUi *>())
        delete dialog;
    // From here requestCount() starts at zero, which lets the tests expect exactly one credit
    // request for a sign-in.
    m_server.clearRequests();
}

int TestTamsodesk::runEventLoopUntilExit()
{
    // A window that never ends the loop fails the test instead of hanging it.
    QTimer fallback;
    fallback.setSingleShot(true);
    // The callers expect 0, so 99 tells a loop ended by this timer from one ended by the window.
    connect(&fallback, &QTimer::timeout, []() { QCoreApplication::exit(99); });
    fallback.start(30000);
    return QCoreApplication::exec();
}

QString TestTamsodesk::placeLogSender()
{
    // QFile::copy() does not overwrite, so a sender placed by an earlier test has to go first.
    QFile::remove(m_env->filePath(QStringLiteral("Logsend")));
    if (!QDir().mkpath(m_env->filePath(QStringLiteral("log")))
        || !QFile::copy(QStringLiteral(PROBE_PATH), m_env->filePath(QStringLiteral("Logsend"))))
        return QString();
    const QString output = m_env->filePath(QStringLiteral("probe.txt"));
    // With the old output gone, a file found later proves that the sender ran after this call.
    QFile::remove(output);
    // The sender inherits this variable from the test program. It holds for the whole process, so
    // the tests unset it when they are done.
    qputenv("PROBE_OUTPUT", QFile::encodeName(output));
    // quitConfirmedEndsTheLoopWithZero() expects this same number among the sender's arguments.
    setMobile(QStringLiteral("13912345678"));
    return output;
}

void TestTamsodesk::setMobile(const QString &mobile)
{
    // The whole record is read, changed and stored again, so the user's other fields keep their
    // values.
    UserInfo user = AppDataManager::getInstance()->getUserInfo();
    user.mobile = mobile;
    AppDataManager::getInstance()->setUserInfo(user);
}

void TestTamsodesk::windowAsBuilt()
{
    Tamsodesk &window = *m_window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamso学生端"));
    QVERIFY(!window.windowIcon().isNull());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::FramelessWindowHint));
    // Fixed to the configured login size.
    QCOMPARE(window.size(), QSize(kLoginWidth, kLoginHeight));
    // Equal minimum and maximum sizes keep the user from resizing the window while the login page
    // is shown.
    QCOMPARE(window.minimumSize(), QSize(kLoginWidth, kLoginHeight));
    QCOMPARE(window.maximumSize(), QSize(kLoginWidth, kLoginHeight));

    ManagerWindow &registry = ManagerWindow::Instance();
    QCOMPARE(registry.getMainWindowPtr(), &window);
    QCOMPARE(registry.getCefByName(QStringLiteral("MainCef")), window.mainCefView());
    QCOMPARE(registry.getInheritWidget(), window.inheritWidget());
    QCOMPARE(window.inheritWidget()->parentWidget(), &window);
    // The main view's download handler reached the command bridge: APP.DownloadControl
    // finds one and goes on to check its parameters.
    QVERIFY(window.mainCefView()->getDownloadHandler());
    QJsonObject controlReply;
    QVERIFY(ManagerInvoke::Instance().parseRequest(QStringLiteral(R"({"funcName":"APP.DownloadControl","param":[]})"),
                                                   controlReply));
    QCOMPARE(controlReply.value(QStringLiteral("message")).toString(), QStringLiteral("Too few parameters"));

    MainCefView *view = window.mainCefView();
    // The view has a native window of its own. The second attribute keeps Qt from making its
    // parent widgets native as well, which it would otherwise do.
    QVERIFY(view->testAttribute(Qt::WA_NativeWindow));
    QVERIFY(view->testAttribute(Qt::WA_DontCreateNativeAncestors));
    auto *layout = qobject_cast<QGridLayout *>(window.centralWidget()->layout());
    QVERIFY(layout);
    QCOMPARE(layout->itemAtPosition(0, 0)->widget(), view);
    // A default QMargins is zero on all sides, so the view reaches the edges of the window.
    QCOMPARE(layout->contentsMargins(), QMargins());
    QCOMPARE(window.loginUrl(), url(QStringLiteral("/login.html")));
    QCOMPARE(QCefSetting::logfile(), PATH::Instance().cefLogFile());
}

void TestTamsodesk::pageMessagesReachTheLoginPage()
{
    QCefEvent event(QStringLiteral("sendMessage"));
    event.setStringProperty(QStringLiteral("msg"), QStringLiteral("hello"));
    QVERIFY(ManagerWindow::Instance().maincefInvokeJs(event));
    // The message crosses to the page asynchronously, so the count is polled. It has to be exactly
    // 1: a message delivered twice fails here.
    QTRY_COMPARE(eval(m_window->mainCefView(), QStringLiteral("window.messages.length")).toInt(), 1);
    QCOMPARE(eval(m_window->mainCefView(), QStringLiteral("window.messages[0].msg")).toString(),
             QStringLiteral("hello"));
}

void TestTamsodesk::logShortcutOpensTheLogFolder()
{
    QAction *action = m_window->openLogAction();
    QVERIFY(action);
    QVERIFY(m_window->actions().contains(action));
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    // Holding the keys down must not open the folder again and again.
    QVERIFY(!action->autoRepeat());

    UrlCatcher catcher;
    // While this handler is set, file addresses go to the catcher and no file manager opens. It is
    // removed before the catcher goes out of scope, since QDesktopServices would otherwise keep a
    // pointer to a dead object.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    action->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(m_env->filePath(QStringLiteral("log")))});
}

void TestTamsodesk::signInShowsTransitionThenTarget_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QByteArray>("creditReply");
    QTest::addColumn<bool>("notice");
    // The same willing reply serves the first two rows, so the stage alone makes the difference
    // between them.
    const QByteArray shown = R"({"code":0,"isShow":true,"title":"连续登录3天","continueReportCount":3})";
    QTest::newRow("junior, notice wanted") << "junior" << shown << true;
    QTest::newRow("senior") << "senior" << shown << false;
    QTest::newRow("junior, no notice wanted")
        << "junior" << QByteArray(R"({"code":0,"isShow":false,"title":"x","continueReportCount":1})") << false;
    // The reply asks for the notice and reports an error at the same time; the error wins.
    QTest::newRow("junior, service error")
        << "junior" << QByteArray(R"({"code":500,"message":"busy","isShow":true})") << false;
    QTest::newRow("junior, unreadable reply") << "junior" << QByteArray("<html>") << false;
}

void TestTamsodesk::signInShowsTransitionThenTarget()
{
    QFETCH(QString, stage);
    QFETCH(QByteArray, creditReply);
    QFETCH(bool, notice);
    ConfigureManager::Instance().setStage(stage);
    // Served as raw bytes, because the last row's reply is not JSON at all.
    m_server.setFileReply(kCreditPointPath, creditReply, "application/json");
    MainCefView *view = m_window->mainCefView();

    signIn(url(QStringLiteral("/target.html")));
    // The credit calls run while the event is handled.
    QCOMPARE(m_window->pendingLoad(), SignInNavigation::PendingLoad::OpenTarget);
    QCOMPARE(m_window->targetUrl(), url(QStringLiteral("/target.html")));
    // Both calls go out in each row, senior included. The stage and the reply decide only whether
    // the notice appears.
    QCOMPARE(m_server.requestCount(kReportPath), 1);
    QCOMPARE(m_server.requestCount(kCreditPointPath), 1);
    QVERIFY(!m_server.lastRequest(kCreditPointPath).query.hasQueryItem(QStringLiteral("other_user_id")));

    // No wait is needed: the reply was dealt with inside signIn(), and the notice is a child of
    // the window.
    const QList<CreditDialogUi *> dialogs = m_window->findChildren<CreditDialogUi *>();
    QCOMPARE(dialogs.size(), notice ? 1 : 0);
    if (notice) {
        QVERIFY(dialogs.first()->titleText().contains(QStringLiteral("连续登录3天")));
        QVERIFY(dialogs.first()->countText().contains(QLatin1Char('3')));
    }

    // The transition page, then the target page in a maximised window.
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded, (QStringList{SignInNavigation::transitionPageUrl(),
                                                     url(QStringLiteral("/target.html"))}), 20000);
    QVERIFY(m_window->isMaximized());
    QCOMPARE(m_window->pendingLoad(), SignInNavigation::PendingLoad::None);
    QCOMPARE(view->currentUrl().toString(), url(QStringLiteral("/target.html")));
    // QWIDGETSIZE_MAX is Qt's value for no limit. The fixed login size has to be lifted, or the
    // window could not fill the screen.
    QCOMPARE(m_window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    ConfigureManager::Instance().setStage(QStringLiteral("senior"));
}

void TestTamsodesk::signOutReturnsToTheLoginSize()
{
    signIn(url(QStringLiteral("/target.html")));
    // The sign-out has to start from a finished sign-in. The two loads are the transition page and
    // the target; sent earlier, the event would replace the pending target, which is the case of
    // the next test.
    QTRY_VERIFY_WITH_TIMEOUT(m_loaded.size() == 2 && m_window->isMaximized(), 20000);
    m_loaded.clear();

    CustomEvent event(CustomEvent::LogoutFinished, QString());
    QVERIFY(QCoreApplication::sendEvent(m_window.get(), &event));
    QCOMPARE(m_window->pendingLoad(), SignInNavigation::PendingLoad::BackToLogin);

    // The way out also passes through the transition page, and the fixed login size returns with
    // the login page.
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded, (QStringList{SignInNavigation::transitionPageUrl(),
                                                     url(QStringLiteral("/login.html"))}), 20000);
    QVERIFY(!m_window->isMaximized());
    QCOMPARE(m_window->size(), QSize(kLoginWidth, kLoginHeight));
    QCOMPARE(m_window->maximumSize(), QSize(kLoginWidth, kLoginHeight));
    // No credit calls on the way out.
    QCOMPARE(m_server.requestCount(kReportPath), 1);
}

void TestTamsodesk::lastEventBeforeTheLoadWins()
{
    signIn(url(QStringLiteral("/target.html")));
    CustomEvent signOut(CustomEvent::LogoutFinished, QString());
    // No event loop runs between the two events, so the first target is still pending when the
    // sign-out arrives and takes its place.
    QVERIFY(QCoreApplication::sendEvent(m_window.get(), &signOut));
    QCOMPARE(m_window->pendingLoad(), SignInNavigation::PendingLoad::BackToLogin);

    QTRY_VERIFY_WITH_TIMEOUT(!m_loaded.isEmpty() && m_loaded.last() == url(QStringLiteral("/login.html")), 20000);
    // The target was not merely covered by the login page: the server never received a request for
    // it.
    QCOMPARE(m_server.requestCount(QStringLiteral("/target.html")), 0);
    QCOMPARE(m_window->pendingLoad(), SignInNavigation::PendingLoad::None);
    QVERIFY(!m_window->isMaximized());
}

void TestTamsodesk::otherCustomEventsAreConsumed()
{
    const QString before = m_window->mainCefView()->currentUrl().toString();
    // It carries a usable address on purpose. A handler that looked at the address without
    // checking the kind of event would start a load.
    CustomEvent other(0x100102, url(QStringLiteral("/target.html")));
    QVERIFY(QCoreApplication::sendEvent(m_window.get(), &other));
    // This one has the type number of a CustomEvent but is a plain QEvent. A handler that cast by
    // the number alone would read fields that are not there.
    QEvent bare(CustomEvent::kEventType);
    QVERIFY(QCoreApplication::sendEvent(m_window.get(), &bare));
    QCOMPARE(m_window->pendingLoad(), SignInNavigation::PendingLoad::None);
    QCOMPARE(m_window->mainCefView()->currentUrl().toString(), before);
    QCOMPARE(m_server.requestCount(kReportPath), 0);
}

void TestTamsodesk::loginStoreDrivesTheWindow()
{
    QString error;
    const QString user = QStringLiteral(
        R"({"tmid":"1001","lgtk":"token-abcdef-123456","nick":"小明","stage":"senior","mobile":"13800000000"})");
    // No event is sent by hand here. The login store has to notify the window itself, and the same
    // two loads follow as in the tests above.
    QVERIFY2(Login::Instance().setLoginData(user, url(QStringLiteral("/second.html")), error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded, (QStringList{SignInNavigation::transitionPageUrl(),
                                                     url(QStringLiteral("/second.html"))}), 20000);
    QVERIFY(m_window->isMaximized());
    // The credit calls are made as the signed-in student.
    QCOMPARE(m_server.lastRequest(kCreditPointPath).header("Authorization"), QByteArray("Bearer token-abcdef-123456"));

    m_loaded.clear();
    QVERIFY2(Login::Instance().quitLogin(error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(m_loaded, (QStringList{SignInNavigation::transitionPageUrl(),
                                                     url(QStringLiteral("/login.html"))}), 20000);
    QVERIFY(!m_window->isMaximized());
    // Requests of later tests must not carry this student's token.
    HttpUtil::getInstance()->clearLoginToken();
}

void TestTamsodesk::windowStateReachesFirstClassroomWindow_data()
{
    // Which windows exist (w whole-body live, W whole-body playback,
    // t three-split live, T three-split playback; lower case after '-'
    // means hidden).
    QTest::addColumn<QStringList>("windows");
    QTest::newRow("whole-body live") << QStringList{"w"};
    QTest::newRow("whole-body playback") << QStringList{"W"};
    QTest::newRow("three-split live") << QStringList{"t"};
    QTest::newRow("three-split playback") << QStringList{"T"};
    QTest::newRow("hidden ones are passed over") << QStringList{"-t", "-W", "T"};
    QTest::newRow("two visible") << QStringList{"t", "W"};
    QTest::newRow("all four") << QStringList{"w", "W", "t", "T"};
    QTest::newRow("none visible") << QStringList{"-w", "-T"};
}

void TestTamsodesk::windowStateReachesFirstClassroomWindow()
{
    QFETCH(QStringList, windows);
    // Local variables are destroyed in reverse order, so the spies in spyOwner go before the
    // windows they watch.
    std::vector<std::unique_ptr<QWidget>> owned;
    QList<QWidget *> visible;
    QHash<QWidget *, QSignalSpy *> spies;
    std::vector<std::unique_ptr<QSignalSpy>> spyOwner;
    for (QString kind : windows) {
        const bool hidden = kind.startsWith(QLatin1Char('-'));
        kind.remove(QLatin1Char('-'));
        QWidget *window = nullptr;
        QSignalSpy *spy = nullptr;
        if (kind == QLatin1String("w")) {
            auto *w = new WholeBodyScreenWidget;
            // Each of the four classes is named in its own connection, because QWidget, their
            // common base, has no sigEventMapped.
            spy = new QSignalSpy(w, &WholeBodyScreenWidget::sigEventMapped);
            window = w;
        } else if (kind == QLatin1String("W")) {
            auto *w = new WholeBodyScreenPlaybackWidget;
            spy = new QSignalSpy(w, &WholeBodyScreenPlaybackWidget::sigEventMapped);
            window = w;
        } else if (kind == QLatin1String("t")) {
            auto *w = new ThreeSplitScreenWidget;
            spy = new QSignalSpy(w, &ThreeSplitScreenWidget::sigEventMapped);
            window = w;
        } else {
            auto *w = new ThreeSplitScreenPlaybackWidget;
            spy = new QSignalSpy(w, &ThreeSplitScreenPlaybackWidget::sigEventMapped);
            window = w;
        }
        owned.emplace_back(window);
        spyOwner.emplace_back(spy);
        spies.insert(window, spy);
        if (!hidden) {
            window->show();
            visible << window;
        }
    }

    // The state change is handled inside this call, so the counts below are read without a wait.
    m_window->setWindowState(Qt::WindowMinimized);
    // The first visible classroom window in the application's own order.
    QWidget *expected = nullptr;
    // allWidgets() promises no order of creation, so with "t" and "W" both visible either may come
    // first. The expected window is therefore looked up in the same list and not taken from the
    // row.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (visible.contains(widget)) {
            expected = widget;
            break;
        }
    }
    // With no visible window expected stays null, no key equals it, and all the counts have to be
    // 0.
    for (auto it = spies.cbegin(); it != spies.cend(); ++it)
        QCOMPARE(it.value()->count(), it.key() == expected ? 1 : 0);
    // Going back to normal is a second state change, so the same window has now had two signals.
    // It also leaves the main window restored for the next row.
    m_window->setWindowState(Qt::WindowNoState);
    if (expected)
        QCOMPARE(spies.value(expected)->count(), 2);
}

void TestTamsodesk::logSenderStartsOnlyWithNumberAndFolder_data()
{
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<bool>("logFolder");
    QTest::addColumn<bool>("sender");
    QTest::addColumn<bool>("started");
    // The sender starts only when the number, the folder and the program are all there. Each of
    // the other rows takes away exactly one of them.
    QTest::newRow("number and folder") << "13800000000" << true << true << true;
    QTest::newRow("no number") << "" << true << true << false;
    QTest::newRow("no log folder") << "13800000000" << false << true << false;
    QTest::newRow("no sender program") << "13800000000" << true << false << false;
}

void TestTamsodesk::logSenderStartsOnlyWithNumberAndFolder()
{
    QFETCH(QString, mobile);
    QFETCH(bool, logFolder);
    QFETCH(bool, sender);
    QFETCH(bool, started);
    TempAppEnvironment env;
    if (logFolder)
        QVERIFY(QDir().mkpath(env.filePath(QStringLiteral("log"))));
    if (sender)
        QVERIFY(QFile::copy(QStringLiteral(PROBE_PATH), env.filePath(QStringLiteral("Logsend"))));
    const QString output = env.filePath(QStringLiteral("probe.txt"));
    qputenv("PROBE_OUTPUT", QFile::encodeName(output));

    LogUploadStarter starter(env.appDir());
    QCOMPARE(starter.senderProgram(), env.filePath(QStringLiteral("Logsend")));
    QCOMPARE(starter.logFolder(), env.filePath(QStringLiteral("log")));
    QCOMPARE(starter.start(mobile), started);
    if (started) {
        // The sender is a process of its own and writes its file some time after start() has
        // returned.
        QTRY_VERIFY(QFile::exists(output));
        // Exactly three lines are expected, in this order. A line break after the last would give
        // a fourth, empty part and fail.
        QCOMPARE(QString::fromUtf8(env.readFile(QStringLiteral("probe.txt"))).split(QLatin1Char('\n')),
                 (QStringList{env.appDir(), mobile, env.filePath(QStringLiteral("log"))}));
    }
    qunsetenv("PROBE_OUTPUT");
}

void TestTamsodesk::closeAsksAndCancelSendsNoLogs()
{
    // Number, folder and program are all in place, so only the cancelled question can be what
    // holds the logs back.
    const QString output = placeLogSender();
    QVERIFY(!output.isEmpty());
    // A class's Agora engine object is up.
    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerAgora);
    RtcManager::getInstance()->initRtcAgora();
    QVERIFY(AgoraSimulator::instance()->engine());

    ModalBoxRecorder boxes;
    // The answer has to be set before close(), because the question is modal and nothing after
    // that call runs until it is answered.
    boxes.answerNext(QMessageBox::Cancel);
    LogCapture log("tamso.tamsodesk");
    // close() returns false when the window refuses its close event, which is what Cancel has to
    // bring about.
    QVERIFY(!m_window->close());
    qunsetenv("PROBE_OUTPUT");

    QCOMPARE(boxes.count(), 1);
    const ShownBox box = boxes.last();
    QCOMPARE(box.title, QStringLiteral("提示"));
    QCOMPARE(box.text, QStringLiteral("确定退出程序吗?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.standardButtons, QMessageBox::Ok | QMessageBox::Cancel);
    QVERIFY(box.buttons.contains(QStringLiteral("确定")));
    QVERIFY(box.buttons.contains(QStringLiteral("取消")));

    // Cancelled: the window and the engines stay, and no log leaves.
    QVERIFY(m_window->isVisible());
    QVERIFY(RtcManager::getInstance()->getStudentLive());
    QVERIFY(AgoraSimulator::instance()->engine());
    QVERIFY(!log.lines().contains(QStringLiteral("Upload log")));

    // quitApp itself always answers true.
    boxes.answerNext(QMessageBox::Cancel);
    QVERIFY(m_window->quitApp());
    // The second box shows that quitApp() asked again. Its return value does not tell what the
    // user chose.
    QCOMPARE(boxes.count(), 2);
    QVERIFY(m_window->isVisible());
    setMobile(QString());
}

void TestTamsodesk::quitConfirmedEndsTheLoopWithZero()
{
    // The engine object of a class (made once: the one of the test before, if it is there).
    RtcManager::getInstance()->initRtcAgora();
    QVERIFY(RtcManager::getInstance()->getStudentLive());
    // Kept now, because after the quit there is no engine left to ask for its tag.
    const QString engine = AgoraSimulator::instance()->engine()->tag();
    // Calls recorded by earlier tests are dropped, so the releases counted at the end belong to
    // this quit.
    AgoraSimulator::instance()->clearCalls();
    const QString output = placeLogSender();
    QVERIFY(!output.isEmpty());
    // A class is still open behind the course page.
    m_server.setJsonReply(QStringLiteral("/leave"), R"({"code":0})");
    // The leave request goes to the local server, where it can be counted.
    AppProperties::leaveLiveUrl.set(m_server.url(QStringLiteral("/leave")).toString());
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    InteractionLiveManager::getInstance()->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip,
                                                                QString(), QString());
    QVERIFY(InteractionLiveManager::getInstance()->getThreeSplitScreenWidget()->isVisible());
    LogCapture log("tamso.tamsodesk");
    ModalBoxRecorder boxes;
    boxes.answerNext(QMessageBox::Ok);
    // The close has to happen inside the event loop, since an exit asked for before exec() has no
    // effect. The timer fires once runEventLoopUntilExit() is running.
    QTimer::singleShot(0, m_window.get(), [this]() { m_window->close(); });
    QCOMPARE(runEventLoopUntilExit(), 0);
    qunsetenv("PROBE_OUTPUT");
    setMobile(QString());
    // The quit left the class: its leave request went out.
    QCOMPARE(m_server.requestCount(QStringLiteral("/leave")), 1);
    QVERIFY(!InteractionLiveManager::getInstance()->getThreeSplitScreenWidget()->isVisible());
    QCOMPARE(boxes.count(), 1);
    QVERIFY(!m_window->isVisible());
    // Confirmed: the logs go out, with the number and the folder.
    QVERIFY(log.lines().contains(QStringLiteral("Upload log")));
    // The sender outlives the event loop that started it, so its output may still be on the way.
    QTRY_VERIFY(QFile::exists(output));
    QCOMPARE(QString::fromUtf8(m_env->readFile(QStringLiteral("probe.txt"))).split(QLatin1Char('\n')),
             (QStringList{m_env->appDir(), QStringLiteral("13912345678"), m_env->filePath(QStringLiteral("log"))}));
    // The Agora engine object is gone, its engines released.
    QVERIFY(!RtcManager::getInstance()->getStudentLive());
    QVERIFY(!AgoraSimulator::instance()->engine());
    const auto releases = AgoraSimulator::instance()->calls(QStringLiteral("release"));
    // Exactly one release is allowed for this engine: none would leave it running, and two would
    // release an engine already gone. The tag filters out releases of other engines.
    QCOMPARE(std::count_if(releases.cbegin(), releases.cend(), [&engine](const auto &call) { return call.engine == engine; }), 1);

    // Destroying the window has to take it and its views out of the registry, or later lookups
    // would return dangling pointers. From here on init() and cleanupTestCase() work without a
    // window.
    m_window.reset();
    QCOMPARE(ManagerWindow::Instance().getMainWindowPtr(), nullptr);
    QVERIFY(ManagerWindow::Instance().cefViewNames().isEmpty());
    // A page message after the window has gone goes nowhere, harmlessly.
    ManagerWindow::Instance().maincefInvokeJs(QCefEvent(QStringLiteral("sendMessage")));
}

void TestTamsodesk::initFailureNoticeThenQuit()
{
    // A data folder where the database cannot be opened.
    TempAppEnvironment env;
    // A folder is made at the very path of the database file, so opening it as a database fails.
    QVERIFY(QDir().mkpath(PATH::Instance().db()));

    ModalBoxRecorder boxes;
    Tamsodesk window;
    QVERIFY(!window.initSucceeded());
    // A failed start leaves the log shortcut unmade, so callers of openLogAction() have to expect
    // null.
    QVERIFY(!window.openLogAction());
    window.show();
    // The notice does not come out of the constructor or show(). It waits for the event loop,
    // which has to be running for the quit that follows to work.
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(runEventLoopUntilExit(), 0);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("提示"));
    QCOMPARE(boxes.last().text, QStringLiteral("软件初始化失败,请联系Tamso教育售后!"));
    QCOMPARE(boxes.last().standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The window was still built.
    QVERIFY(window.mainCefView());
    // The local window could register because the test before had destroyed the shared one.
    QCOMPARE(ManagerWindow::Instance().getMainWindowPtr(), &window);
}

int main(int argc, char **argv)
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute has an effect only if it is set
    // before the application object exists. That is why this program has its own main().
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestTamsodesk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tamsodesk.moc"
