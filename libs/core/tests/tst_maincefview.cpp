// The main web view in a real page: queries travel page -> view -> two
// stages -> page callback, page messages reach the page's listener, the
// query policy keeps privileged commands from untrusted pages, and failed
// loads lead to the local error page.

#include "commandtest.h"
#include "corequerypolicy.h"
#include "maincefview.h"
#include "managerinvoke.h"
#include "pagetest.h"
#include "querycommands.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using Stage = QueryCommands::Stage;

// Two local servers deliver the same page, but only one is configured as the service, so a
// difference in what their pages may do comes from the origin alone. The query and message tests
// share one view that initTestCase loads; tests that navigate, fail or change origin build their
// own. load() and ask() are the way into the page for most of them.
class TestMainCefView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void queryAnswered_data();
    void queryAnswered();
    void pageMessages();
    void untrustedOrigin_data();
    void untrustedOrigin();
    void policyNames_data();
    void policyNames();
    void urlRequestNavigatesSameView();
    void localPagesOfTheApplicationFolderOnly();
    void failedLoadShowsErrorPage();
    void errorPageLimit();

private:
    bool load(MainCefView &view, const QUrl &url);
    QJsonObject ask(MainCefView &view, const QString &request, bool &ok);

    TempAppEnvironment *m_env = nullptr;
    TestHttpServer m_trusted;
    TestHttpServer m_untrusted;
    // Null until initTestCase. It stays on the trusted page throughout, so the page's lists of
    // answers and messages keep growing from test to test.
    MainCefView *m_view = nullptr;
    // Counts the runs of DB.testPrivileged. A denied query must leave it unchanged, which shows
    // more than the text of the reply could.
    int m_privilegedRuns = 0;
};

// The order matters: the servers must listen before their addresses exist, the service is
// configured from such an address, and the commands are registered before the first page can ask
// for them.
void TestMainCefView::initTestCase()
{
    m_env = new TempAppEnvironment;
    QVERIFY(m_env->isValid());
    QVERIFY(m_trusted.listen());
    QVERIFY(m_untrusted.listen());
    m_trusted.setFileReply(QStringLiteral("/page.html"), PageTest::page(), "text/html; charset=utf-8");
    m_untrusted.setFileReply(QStringLiteral("/page.html"), PageTest::page(), "text/html; charset=utf-8");

    // Only the first server is the configured service.
    QVERIFY(CommandTest::trustService(m_trusted.baseUrl()));

    QueryCommands &commands = QueryCommands::instance();
    // Gives its single string parameter back. Returning true means that the command was dealt
    // with, also when the reply says false. The count is checked first because at(0) needs a
    // parameter to be there.
    commands.registerCommand(Stage::Second, QStringLiteral("TEST.echo"), QueryTrust::anyPage(), [](QueryCommands::CommandCall &call) {
        QString text;
        if (!ManagerInvoke::checkParamCount(call.params, 1, call.reply)
            || !ManagerInvoke::getParamByTypeString(call.params.at(0), text)) {
            call.reply.insert(QStringLiteral("return"), false);
            return true;
        }
        call.reply.insert(QStringLiteral("return"), true);
        call.reply.insert(QStringLiteral("data"), text);
        return true;
    });
    // The message mixes Chinese text and quotation marks, so it arrives intact only if the reply
    // is properly escaped on its way into the page.
    commands.registerCommand(Stage::Second, QStringLiteral("TEST.fail"), QueryTrust::anyPage(), [](QueryCommands::CommandCall &call) {
        call.reply.insert(QStringLiteral("return"), false);
        call.reply.insert(QStringLiteral("message"), QStringLiteral("失败 \"quoted\""));
        return true;
    });
    // Claims the query but sets no "return", to see which of the page's callbacks is then called.
    commands.registerCommand(Stage::Second, QStringLiteral("TEST.noReturn"), QueryTrust::anyPage(), [](QueryCommands::CommandCall &) {
        return true;
    });
    // Stands for a command that runs SQL.
    commands.registerCommand(Stage::First, QStringLiteral("DB.testPrivileged"), QueryTrust::trustedPages(), [this](QueryCommands::CommandCall &call) {
        ++m_privilegedRuns;
        call.reply.insert(QStringLiteral("return"), true);
        return true;
    });

    m_view = new MainCefView(QString(), nullptr, false);
    m_view->resize(800, 600);
    // The status before anything was loaded; a successful load replaces it with 200.
    QCOMPARE(m_view->getCefLoadHttpStatusCode(), 403);
    QVERIFY(load(*m_view, m_trusted.url(QStringLiteral("/page.html"))));
    QCOMPARE(m_view->getCefLoadHttpStatusCode(), 200);
}

// The view goes first, so no page of it is open when the policy is cleared and the application
// folder goes.
void TestMainCefView::cleanupTestCase()
{
    delete m_view;
    QCefQueryPolicy::clearPolicy();
    delete m_env;
}

// Loads a test page and waits until it can be used. The end of loading is not enough: the page
// must also have defined window.ask, so this returns false for other pages such as the local error
// page.
bool TestMainCefView::load(MainCefView &view, const QUrl &url)
{
    // Created before the navigation, so that a fast load cannot finish unnoticed.
    QSignalSpy ended(&view, &MainCefView::sigLoadEnd);
    view.navigateToUrl(url.toString());
    return ended.wait(30000) && PageTest::waitFor(view, QStringLiteral("typeof window.ask === 'function'"));
}

// Sends one query from the page and returns the parsed reply; ok tells whether the success or the
// failure callback ran. The number of answers beforehand is the index of the new one, so one query
// at a time may be under way in a view.
QJsonObject TestMainCefView::ask(MainCefView &view, const QString &request, bool &ok)
{
    const int before = PageTest::eval(view, QStringLiteral("window.answers.length")).toInt();
    // Turns the request into a script string by way of a JSON array: abc becomes ["abc"], and
    // without the first and last character "abc" remains, with quotes and backslashes inside it
    // already escaped.
    PageTest::eval(view, QStringLiteral("window.ask(%1)")
                             .arg(QString::fromUtf8(QJsonDocument(QJsonArray{request}).toJson(QJsonDocument::Compact))
                                      .mid(1).chopped(1)));
    // On a timeout ok keeps the caller's value. Callers preset it to the opposite of what they
    // expect, and the object returned here matches no expected reply.
    if (!PageTest::waitFor(view, QStringLiteral("window.answers.length > %1").arg(before)))
        return QJsonObject{{QStringLiteral("timeout"), true}};
    const QJsonObject answer = PageTest::jsonArray(view, QStringLiteral("window.answers")).at(before).toObject();
    ok = answer.value(QStringLiteral("ok")).toBool();
    // Commands that fail do so with code 0. Another code means that the failure arose elsewhere,
    // so it is reported in place of a reply.
    if (!ok && answer.value(QStringLiteral("code")).toInt() != 0)
        return QJsonObject{{QStringLiteral("unexpected error code"), answer.value(QStringLiteral("code"))}};
    return QJsonDocument::fromJson(answer.value(QStringLiteral("response")).toString().toUtf8()).object();
}

// Replies start with an empty "message", which is why it shows up even where the command never set
// one. A reply without "return" counts as a failure, and so do an unknown name and text that is
// not JSON.
void TestMainCefView::queryAnswered_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("reply");

    QTest::newRow("success") << R"({"funcName":"TEST.echo","param":["你好"]})" << true
                             << R"({"return":true,"message":"","data":"你好"})";
    QTest::newRow("failing command") << R"({"funcName":"TEST.fail"})" << false
                                     << R"({"return":false,"message":"失败 \"quoted\""})";
    QTest::newRow("no return key") << R"({"funcName":"TEST.noReturn"})" << false << R"({"message":""})";
    QTest::newRow("unknown name") << R"({"funcName":"TEST.none"})" << false
                                  << R"({"return":false,"message":"未找到对应的funcName"})";
    QTest::newRow("not JSON") << "abc" << false << R"({"return":false,"message":"request not jsonobject"})";
}

void TestMainCefView::queryAnswered()
{
    QFETCH(QString, request);
    QFETCH(bool, success);
    QFETCH(QString, reply);

    // Starts out wrong on purpose, so the last comparison passes only if ask() really set it.
    bool ok = !success;
    QCOMPARE(ask(*m_view, request, ok), QJsonDocument::fromJson(reply.toUtf8()).object());
    QCOMPARE(ok, success);
}

// Sends an event with properties and a plain text to the page. The event arrives as an object with
// its types kept, the text wrapped as {"msg": text}.
void TestMainCefView::pageMessages()
{
    QCefEvent event(QStringLiteral("sendMessage"));
    event.setIntProperty(QStringLiteral("code"), 200);
    event.setStringProperty(QStringLiteral("message"), QStringLiteral("ok"));
    event.setStringProperty(QStringLiteral("body"), QStringLiteral(R"({"type":"PING","data":{"a":"\\ \""}})"));
    m_view->InvokeJs(event);
    m_view->InvokeJs(QStringLiteral("纯文本"));

    // Both messages are awaited before the list is read. The fixed positions 0 and 1 hold because
    // no other test sends messages to the shared view.
    QVERIFY(PageTest::waitFor(*m_view, QStringLiteral("window.events.receiveMessage.length >= 2")));
    const QJsonArray received = PageTest::jsonArray(*m_view, QStringLiteral("window.events.receiveMessage"));
    const QJsonObject first = received.at(0).toObject();
    QVERIFY(first.value(QStringLiteral("code")).isDouble());
    QCOMPARE(first.value(QStringLiteral("code")).toInt(), 200);
    QCOMPARE(first.value(QStringLiteral("message")).toString(), QStringLiteral("ok"));
    QCOMPARE(QJsonDocument::fromJson(first.value(QStringLiteral("body")).toString().toUtf8()).object()
                 .value(QStringLiteral("data")).toObject().value(QStringLiteral("a")).toString(),
             QStringLiteral("\\ \""));
    QCOMPARE(received.at(1).toObject(), QJsonObject({{QStringLiteral("msg"), QStringLiteral("纯文本")}}));
}

// The two sides of the policy: a page of the other server may use a command open to any page but
// is denied the privileged one, while the service's page may run it, exactly once.
void TestMainCefView::untrustedOrigin_data()
{
    QTest::addColumn<bool>("trustedPage");
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("privilegedRuns");

    const QString denied = QStringLiteral(R"({"return":false,"message":"permission denied"})");
    QTest::newRow("untrusted, privileged") << false << R"({"funcName":"DB.testPrivileged"})" << false << denied << 0;
    QTest::newRow("untrusted, harmless") << false << R"({"funcName":"TEST.echo","param":["x"]})" << true
                                         << R"({"return":true,"message":"","data":"x"})" << 0;
    QTest::newRow("trusted, privileged") << true << R"({"funcName":"DB.testPrivileged"})" << true
                                         << R"({"return":true,"message":""})" << 1;
}

// Each row opens a view of its own, since the page's server decides what it may ask.
void TestMainCefView::untrustedOrigin()
{
    QFETCH(bool, trustedPage);
    QFETCH(QString, request);
    QFETCH(bool, success);
    QFETCH(QString, reply);
    QFETCH(int, privilegedRuns);

    MainCefView view(QString(), nullptr, false);
    view.resize(400, 300);
    TestHttpServer &server = trustedPage ? m_trusted : m_untrusted;
    QVERIFY(load(view, server.url(QStringLiteral("/page.html"))));

    // The counter lives as long as the test object, so it has to start from zero in each row.
    m_privilegedRuns = 0;
    bool ok = !success;
    QCOMPARE(ask(view, request, ok), QJsonDocument::fromJson(reply.toUtf8()).object());
    QCOMPARE(ok, success);
    QCOMPARE(m_privilegedRuns, privilegedRuns);
}

// Pairs of similar names show that whole names count and not just prefixes: INFO.deviceInfo is
// privileged and INFO.appInfo is not, COMMON.openVideo is and COMMON.openUrl is not, getUserInfo
// is and getUserInfoX is not.
void TestMainCefView::policyNames_data()
{
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<bool>("privileged");

    for (const char *name : {"DB.exec", "DB.open", "FILE.readFile", "FILE.writeINI", "APP.quit",
                             "APP.DownloadControl", "LOGIN.getLoginData", "LOGIN.setLoginData", "getUserInfo",
                             "GAME.appInfo", "GAME.REQUEST", "INFO.deviceInfo", "MYCOURSE.lookLiveVideo3",
                             "COMMON.getVideoData", "COMMON.getPdfData", "COMMON.deleteFile", "COMMON.openVideo",
                             "SWITCH_LINE", "MICROPHONE_SINGLE_AGREE", "STUDENT_COCOS_NATIVE_MESSAGE"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // The last name is the empty string, which is not privileged; its row gets the tag "empty" to
    // be recognisable in the output.
    for (const char *name : {"STUDENT_COCOS_MESSAGE", "COMMON.openUrl", "INFO.appInfo", "getUserInfoX",
                             "PROBLEM_START", ""})
        QTest::newRow(*name ? name : "empty") << QString::fromLatin1(name) << false;
}

void TestMainCefView::policyNames()
{
    QFETCH(QString, funcName);
    QFETCH(bool, privileged);
    QCOMPARE(CoreQueryPolicy::isPrivileged(funcName), privileged);
}

// An address requested by the page must open in the view that received the request, not in a
// window of its own.
void TestMainCefView::urlRequestNavigatesSameView()
{
    MainCefView view(QString(), nullptr, false);
    QSignalSpy ended(&view, &MainCefView::sigLoadEnd);
    // Earlier toasts may fade out meanwhile: what matters is that no window appears.
    const QWidgetList before = QApplication::topLevelWidgets();
    view.onQCefUrlRequest(m_trusted.url(QStringLiteral("/page.html")).toString());
    QVERIFY(ended.wait(30000));
    QCOMPARE(view.currentUrl(), m_trusted.url(QStringLiteral("/page.html")));
    // The earlier list was taken after the view was built, so the view itself cannot be mistaken
    // for a new window.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(before.contains(widget), qPrintable(widget->metaObject()->className()));
}

// Local pages are judged by the application folder, whatever folder the process was started in.
// The other folder has a WebResources of the same name, so a rule built on the working folder
// would take its page for one of the client's.
void TestMainCefView::localPagesOfTheApplicationFolderOnly()
{
    // Started from another folder that has pages of its own.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QVERIFY(QDir(elsewhere.path()).mkpath(QStringLiteral("WebResources")));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    // The policy is installed again while the process stands in the other folder; had it used the
    // working folder, the two results below would be swapped.
    CoreQueryPolicy::install();
    const OriginKinds fromWorkingFolder = QCefTrustedOrigins::current().kindsOf(
        QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("WebResources/page.html"))));
    const OriginKinds fromApplication = QCefTrustedOrigins::current().kindsOf(
        QUrl::fromLocalFile(m_env->filePath(QStringLiteral("WebResources/page.html"))));
    const QString errorPage = MainCefView::localPagePath(QStringLiteral("error.html"));
    // The folder is restored and the policy installed anew before the comparisons, because a
    // failing QCOMPARE leaves the function at once and later tests would run with the wrong
    // folder.
    QDir::setCurrent(previous);
    CoreQueryPolicy::install();

    QCOMPARE(fromWorkingFolder, OriginKinds(OriginKind::OtherPage));
    QCOMPARE(fromApplication, OriginKinds(OriginKind::ClientPage));
    QCOMPARE(errorPage, m_env->filePath(QStringLiteral("WebResources/error.html")));
}

// Follows a refused connection to the end: first the error signal with a negative status and a
// count of one, then a second load, that of the local error page, which sets the status to 200.
void TestMainCefView::failedLoadShowsErrorPage()
{
    QVERIFY(m_env->writeFile(QStringLiteral("WebResources/error.html"),
                             "<html><body>error page</body></html>"));
    // The count is shared by all views, so errors of earlier tests would otherwise add to it.
    MainCefView::resetLoadErrorCountForTest();

    MainCefView view(QString(), nullptr, false);
    QSignalSpy errors(&view, &MainCefView::sigLoadError);
    QSignalSpy ended(&view, &MainCefView::sigLoadEnd);
    // Listening and closing again yields an address of this machine where nothing answers, so the
    // load fails quickly and without a network.
    TestHttpServer closed;
    QVERIFY(closed.listen());
    const QUrl refused = closed.url(QStringLiteral("/gone.html"));
    closed.close();

    view.navigateToUrl(refused.toString());
    QVERIFY(errors.wait(30000));
    QVERIFY(view.getCefLoadHttpStatusCode() < 0);
    QCOMPARE(MainCefView::loadErrorCount(), 1);
    // This wait is for the error page; it must come after the status check above, since that
    // page's load overwrites the negative status.
    QVERIFY(ended.wait(30000));
    QCOMPARE(view.currentUrl(), QUrl::fromLocalFile(m_env->filePath(QStringLiteral("WebResources/error.html"))));
    QCOMPARE(view.getCefLoadHttpStatusCode(), 200);
}

// The error page is shown only while the count is below kErrorPageLimit, which keeps failing loads
// from leading to it without end. The test calls onLoadError directly and goes through the last
// counts one by one: the error before the limit still shows the page, the one that reaches it does
// not.
void TestMainCefView::errorPageLimit()
{
    const QString errorPage = m_env->filePath(QStringLiteral("WebResources/error.html"));
    // The test before this one may have left its page in the shared folder.
    QFile::remove(errorPage);
    MainCefView::resetLoadErrorCountForTest();

    MainCefView view(QString(), nullptr, false);
    QSignalSpy errors(&view, &MainCefView::sigLoadError);
    QSignalSpy ended(&view, &MainCefView::sigLoadEnd);
    view.navigateToUrl(QStringLiteral("about:blank"));
    QVERIFY(ended.wait(30000));
    const QUrl blank = view.currentUrl();

    // Without the page nothing is shown, but every error counts.
    for (int i = 0; i < MainCefView::kErrorPageLimit - 2; ++i)
        view.onLoadError(-105, QStringLiteral("name not resolved"), QStringLiteral("http://nowhere.invalid/"));
    // Two short of the limit now. The next error is number kErrorPageLimit - 1 and may still show
    // the page, which is therefore written first.
    QCOMPARE(errors.count(), MainCefView::kErrorPageLimit - 2);

    QVERIFY(m_env->writeFile(QStringLiteral("WebResources/error.html"), "<html><body>error</body></html>"));
    ended.clear();
    view.onLoadError(-105, QStringLiteral("name not resolved"), QStringLiteral("http://nowhere.invalid/"));
    QVERIFY(ended.wait(30000));
    QCOMPARE(view.currentUrl(), QUrl::fromLocalFile(errorPage));

    // Back to the blank page, so that the address can tell whether the error page was shown once
    // more. The count does not start over with this successful load, as the check for the full
    // limit below shows.
    view.navigateToUrl(QStringLiteral("about:blank"));
    QVERIFY(ended.wait(30000));
    ended.clear();
    view.onLoadError(-105, QStringLiteral("name not resolved"), QStringLiteral("http://nowhere.invalid/"));
    QCOMPARE(MainCefView::loadErrorCount(), MainCefView::kErrorPageLimit);
    // The code given to onLoadError is kept as the status, since no page was loaded after it to
    // replace it.
    QCOMPARE(view.getCefLoadHttpStatusCode(), -105);
    // The local error page would have loaded well within this time.
    QVERIFY(!ended.wait(1500));
    QCOMPARE(view.currentUrl(), blank);
}

// The test object is built before PageTest::run, so the view, a widget that needs a running
// application, is left to initTestCase.
int main(int argc, char **argv)
{
    TestMainCefView test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_maincefview.moc"
