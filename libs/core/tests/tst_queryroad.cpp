// The road of one page query, through each of the client's web views: the
// main view, a classroom view and the second-screen chat view. The same
// query from a trusted and from an untrusted page reaches the same handler
// with the same answer, or is refused with "permission denied", and its text
// is read as JSON exactly once on the way from the page to the handler.
// The trust table: each command family asked from a page of each kind (the
// client's own, the service's, its login page's, the classroom game's and any
// other) is answered or refused as its registration says.

#include "cefview.h"
#include "commandtest.h"
#include "chatcefview.h"
#include "dualpaneliveplayer.h"
#include "maincefview.h"
#include "managerinvoke.h"
#include "noninteractivemanager.h"
#include "pagetest.h"
#include "querycommands.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QSignalSpy>

#include <dlfcn.h>

#include <memory>

namespace {

// Every JSON parse in the process passes here: this definition stands in for
// Qt's, whose calls from our libraries resolve to it first.
QByteArray s_watchedText;
// Counts the parses whose bytes equal s_watchedText. While that text is empty nothing is counted,
// so tests switch the counter on by setting the text and off by clearing it.
int s_watchedParses = 0;

} // namespace

// The dynamic linker searches the executable before the shared libraries, so calls from them land
// here too. The signature has to stay identical to Qt's, or this becomes an unrelated overload
// that nobody calls.
QJsonDocument QJsonDocument::fromJson(const QByteArray &json, QJsonParseError *error)
{
    using Parse = QJsonDocument (*)(const QByteArray &, QJsonParseError *);
    // RTLD_NEXT asks for the next definition after this one, which is Qt's; a plain call by name
    // would recurse for ever. The string is the mangled form of this very signature and must
    // change with it. Being static, the pointer is looked up once.
    static const auto qtParse = reinterpret_cast<Parse>(
        dlsym(RTLD_NEXT, "_ZN13QJsonDocument8fromJsonERK10QByteArrayP15QJsonParseError"));
    // Whole texts are compared byte by byte, so parses of replies, parameters or settings that
    // happen meanwhile do not disturb the count.
    if (!s_watchedText.isEmpty() && json == s_watchedText)
        ++s_watchedParses;
    return qtParse(json, error);
}

// The commands registered in initTestCase note each run in m_runs, and a test sets m_currentView
// before it asks and reads m_runs afterwards. The views are shared by the test functions, and
// show() leaves a page in place when it is already the wanted one, which is why the data rows are
// grouped by page.
class TestQueryRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void parsesAreCounted_data();
    void parsesAreCounted();
    void oneRoadThroughEveryView_data();
    void oneRoadThroughEveryView();
    void trustTable_data();
    void trustTable();
    void roomsAndPlayersForServicePages_data();
    void roomsAndPlayersForServicePages();

private:
    QCefView *view(const QString &kind);
    bool show(QCefView *view, const QUrl &url);

    TempAppEnvironment *m_env = nullptr;
    TestHttpServer m_service;
    TestHttpServer m_login;
    TestHttpServer m_game;
    TestHttpServer m_stranger;
    std::unique_ptr<MainCefView> m_mainView;
    std::unique_ptr<CefView> m_classroomView;
    // One run of a test command's handler, as the handler itself saw it.
    struct Run
    {
        // Copied from m_currentView when the handler runs, so it names the view that the test was
        // asking at that moment.
        QString view;
        QUrl origin;
        QString param;
    };
    QList<Run> m_runs;
    QString m_currentView;
};

void TestQueryRoad::initTestCase()
{
    m_env = new TempAppEnvironment;
    QVERIFY(m_env->isValid());
    // The servers offer the same page, so a difference in answers can come only from the origin.
    for (TestHttpServer *server : {&m_service, &m_login, &m_game, &m_stranger}) {
        QVERIFY(server->listen());
        server->setFileReply(QStringLiteral("/page.html"), PageTest::page(), "text/html; charset=utf-8");
    }
    QVERIFY(m_env->writeFile(QStringLiteral("WebResources/page.html"), PageTest::page()));
    // The login entry is a page's full address, the other two are base addresses. m_stranger is
    // left out on purpose: that makes it the "other" kind of the trust table.
    QVERIFY(CommandTest::trustOrigins(
        {m_service.baseUrl(), m_login.url(QStringLiteral("/page.html")).toString(), m_game.baseUrl()}));
    ManagerInvoke::Instance();

    // One handler for pages of every kind, one for trusted pages only; both
    // note which view's page reached them.
    const auto handler = [this](QueryCommands::CommandCall &call) {
        // The handler keeps the address of this test object and stays registered in a process-wide
        // table, so the object must live as long as queries can arrive. It reads parameter 0,
        // which each request to the two commands carries.
        m_runs.append(Run{m_currentView, call.query.origin(), call.params.at(0).toString()});
        call.reply.insert(QStringLiteral("return"), true);
        call.reply.insert(QStringLiteral("data"), call.params.at(0));
        return true;
    };
    QueryCommands &commands = QueryCommands::instance();
    // The two commands differ in their stage as well as in their trust, so oneRoadThroughEveryView
    // also covers both stages from a page.
    commands.registerCommand(QueryCommands::Stage::Second, QStringLiteral("TEST.anyPage"), QueryTrust::anyPage(),
                             handler);
    commands.registerCommand(QueryCommands::Stage::First, QStringLiteral("TEST.trustedPage"),
                             QueryTrust::trustedPages(), handler);

    m_mainView = std::make_unique<MainCefView>(QString(), nullptr, false);
    m_classroomView = std::make_unique<CefView>();
    for (QCefView *each : {view("main"), view("classroom"), view("chat")})
        each->resize(400, 300);
}

void TestQueryRoad::cleanupTestCase()
{
    // Views go before the policy and the origins, so no page is left to ask while these
    // process-wide settings are being reset. The chat view is not owned here; it is reached
    // through the manager whose singleton is freed next. The environment goes last, since the main
    // view may still show a page from its folder.
    m_mainView.reset();
    m_classroomView.reset();
    NoninteractiveManager::freeSingleton();
    QCefQueryPolicy::clearPolicy();
    QCefTrustedOrigins::setCurrent(QCefTrustedOrigins());
    delete m_env;
}

// The returned pointer is borrowed. A kind other than "main" and "classroom" gives the chat view,
// so a misspelt kind is not reported but silently tests that view.
QCefView *TestQueryRoad::view(const QString &kind)
{
    if (kind == QLatin1String("main"))
        return m_mainView.get();
    if (kind == QLatin1String("classroom"))
        return m_classroomView.get();
    // The chat view answers through the second-screen window's manager.
    return NoninteractiveManager::getInstance()->getDualpaneLivePlayer()->getCefView();
}

bool TestQueryRoad::show(QCefView *view, const QUrl &url)
{
    // Rows that ask the same page again skip the load. The match is on the full address, not on
    // the origin.
    if (view->currentUrl() == url)
        return true;
    // Made before the navigation, so that a quick end of the load is not missed.
    QSignalSpy loaded(view->page(), &QWebEnginePage::loadFinished);
    view->navigateToUrl(url.toString());
    if (!loaded.wait(30000))
        return false;
    // The view's own end of the load may follow the engine's.
    auto *pageView = static_cast<PageView *>(view);
    // The status and then window.ask are waited for, because a query sent earlier could meet a
    // page that is not ready. A page from a file must report 200 as well, since trustTable shows
    // the client's page through this method.
    return QTest::qWaitFor([pageView] { return pageView->getCefLoadHttpStatusCode() == 200; }, 30000)
           && PageTest::waitFor(*view, QStringLiteral("typeof window.ask === 'function'"));
}

void TestQueryRoad::parsesAreCounted_data()
{
    QTest::addColumn<bool>("secondStage");
    QTest::addColumn<QString>("text");
    const QString plain = QStringLiteral(R"({"funcName":"TEST.anyPage","param":["counted"]})");
    // A parameter that carries a JSON text: the query log masks it without reading it again.
    const QString carried = QStringLiteral(R"({"funcName":"TEST.anyPage","param":["{\"lessonId\":7,\"token\":\"t-1\"}"]})");
    // TEST.anyPage is registered for the second stage, so its handler need not run in this row.
    // The test looks at the number of parses and not at the reply.
    QTest::newRow("first stage") << false << plain;
    QTest::newRow("second stage, logged") << true << plain;
    QTest::newRow("second stage, JSON text in a parameter") << true << carried;
}

void TestQueryRoad::parsesAreCounted()
{
    QFETCH(bool, secondStage);
    QFETCH(QString, text);
    // The counter sees our libraries' parses, not only this file's.
    s_watchedText = text.toUtf8();
    // Set back for each row, as the counter is shared by the whole process and keeps the last
    // row's count.
    s_watchedParses = 0;
    QJsonObject reply;
    // The two entry points are called directly, without a view, so a wrong count here points at
    // the libraries and not at a page or view.
    if (secondStage)
        ManagerInvoke::Instance().parseRequestInvokeC(text, reply);
    else
        ManagerInvoke::Instance().parseRequest(text, reply);
    // Exactly one is wanted. Two would mean the text was read again on the way; zero would mean
    // that the libraries' calls do not reach the definition above, and the counts in
    // oneRoadThroughEveryView would prove nothing.
    QCOMPARE(s_watchedParses, 1);
    s_watchedText.clear();
}

void TestQueryRoad::oneRoadThroughEveryView_data()
{
    QTest::addColumn<QString>("viewKind");
    QTest::addColumn<bool>("trustedPage");
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<bool>("reachesHandler");

    // Three views, two pages and two commands give 12 rows. The two rows of a pair share view and
    // page, so the second finds its page already loaded.
    for (const char *kind : {"main", "classroom", "chat"}) {
        for (bool trusted : {true, false}) {
            const char *page = trusted ? "trusted page" : "untrusted page";
            QTest::newRow(qPrintable(QStringLiteral("%1, %2, any page").arg(kind, page)))
                << kind << trusted << "TEST.anyPage" << true;
            // The expected result is the page's own trust: this command is reached from the
            // trusted page and refused to the other, while TEST.anyPage is reached from both.
            QTest::newRow(qPrintable(QStringLiteral("%1, %2, trusted only").arg(kind, page)))
                << kind << trusted << "TEST.trustedPage" << trusted;
        }
    }
}

void TestQueryRoad::oneRoadThroughEveryView()
{
    QFETCH(QString, viewKind);
    QFETCH(bool, trustedPage);
    QFETCH(QString, funcName);
    QFETCH(bool, reachesHandler);

    QCefView *target = view(viewKind);
    const QUrl page = (trustedPage ? m_service : m_stranger).url(QStringLiteral("/page.html"));
    QVERIFY(show(target, page));

    // The row's name makes the parameter unique, for example "main main, trusted page, any page".
    // An answer or a noted run left over from another row therefore cannot match.
    const QString param = QStringLiteral("%1 %2").arg(viewKind, QTest::currentDataTag());
    // Sent and watched text come from this one string. If they differed by a single byte, the
    // counter would stay at 0.
    const QString request = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("funcName"), funcName}, {QStringLiteral("param"), QJsonArray{param}}})
            .toJson(QJsonDocument::Compact));
    // Everything that the handler and the counter write is reset before the query goes out, so the
    // checks below see this row alone.
    m_runs.clear();
    m_currentView = viewKind;
    s_watchedText = request.toUtf8();
    s_watchedParses = 0;

    // Starts as the opposite of the expected outcome, so a query that never sets it fails the
    // comparison below.
    bool ok = !reachesHandler;
    const QJsonObject reply = PageTest::ask(*target, request, ok);
    // Counting ends here, before the checks, so nothing that follows can add to the number.
    s_watchedText.clear();

    // Holds for refused queries too: the text has to be read once to learn which command it names,
    // and not again to refuse it.
    QCOMPARE(s_watchedParses, 1);
    QCOMPARE(ok, reachesHandler);
    if (!reachesHandler) {
        QCOMPARE(reply, QJsonObject({{QStringLiteral("return"), false},
                                     {QStringLiteral("message"), QStringLiteral("permission denied")}}));
        // A refusal must stop the query before the handler, not merely replace its answer.
        QVERIFY(m_runs.isEmpty());
        return;
    }
    // The handler inserts only "return" and "data"; the empty "message" is already in the reply
    // when the handler gets it.
    QCOMPARE(reply, QJsonObject({{QStringLiteral("return"), true},
                                 {QStringLiteral("message"), QString()},
                                 {QStringLiteral("data"), param}}));
    QCOMPARE(m_runs.size(), 1);
    QCOMPARE(m_runs.first().view, viewKind);
    // The handler is given the address of the page, path included, and not just its scheme and
    // host.
    QCOMPARE(m_runs.first().origin, page);
    QCOMPARE(m_runs.first().param, param);
}

namespace {

// Who a command family was registered for.
enum class Reach { EveryPage, GamePages, ServicePages };

// The order decides the order of the rows and so of the page loads. reaches() and trustTable()
// compare these texts, so a renamed or added kind has to be changed there as well; otherwise
// trustTable() shows it the stranger's page.
const QStringList kOriginKinds{QStringLiteral("client page"), QStringLiteral("service"), QStringLiteral("login host"),
                               QStringLiteral("game host"), QStringLiteral("other")};

// Works by exclusion. GAME.appInfo, registered for game pages, is refused only to "other";
// DB.close, for service pages, is refused to "game host" as well. A new kind would count as
// trusted in both cases until it is named here.
bool reaches(Reach reach, const QString &originKind)
{
    switch (reach) {
    case Reach::EveryPage:
        return true;
    case Reach::GamePages:
        return originKind != QLatin1String("other");
    case Reach::ServicePages:
        return originKind != QLatin1String("other") && originKind != QLatin1String("game host");
    }
    return false;
}

// A game's request has to return this object whole, so the same text is used for setting the room
// data and for checking the answer.
const char kRoomData[] = R"({"rtcToken":"rtc-token-1","rtmToken":"rtm-token-1","userSig":"sig-1"})";

} // namespace

void TestQueryRoad::trustTable_data()
{
    QTest::addColumn<QString>("originKind");
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<bool>("answered");

    // The request is itself JSON text and travels as a string parameter, so it is serialised here
    // and once more inside the query.
    const QString roomDataRequest = QString::fromUtf8(
        QJsonDocument(CommandTest::object(R"({"type":"NATIVE_MESSAGE",
            "data":{"action":"GET_USER_JOIN_ROOM_DATA","gameID":"g-1"}})")).toJson(QJsonDocument::Compact));
    // One harmless command of each family.
    const struct
    {
        // Used only in the row's name; funcName is what gets sent, and reaches() turns reach into
        // the expected answer.
        const char *family;
        QString funcName;
        QJsonArray params;
        Reach reach;
    } families[] = {
        {"DB.", QStringLiteral("DB.close"), QJsonArray{987654}, Reach::ServicePages},
        {"FILE.", QStringLiteral("FILE.existFile"), QJsonArray{QStringLiteral("probe.txt")}, Reach::ServicePages},
        {"APP.", QStringLiteral("APP.DownloadControl"), QJsonArray{1, 2, 3}, Reach::ServicePages},
        {"LOGIN.", QStringLiteral("LOGIN.getLoginData"), QJsonArray(), Reach::ServicePages},
        {"getUserInfo", QStringLiteral("getUserInfo"), QJsonArray(), Reach::ServicePages},
        {"GAME.appInfo", QStringLiteral("GAME.appInfo"), QJsonArray(), Reach::GamePages},
        {"GAME.REQUEST", QStringLiteral("GAME.REQUEST"), QJsonArray{roomDataRequest}, Reach::GamePages},
        {"game relays", QStringLiteral("COCOS_MICROPHONE_END_ALL"), QJsonArray(), Reach::EveryPage},
        {"INFO.", QStringLiteral("INFO.appInfo"), QJsonArray(), Reach::EveryPage},
        {"COMMON.", QStringLiteral("COMMON.getSkin"), QJsonArray(), Reach::EveryPage},
        {"classroom", QStringLiteral("joinInfo"), QJsonArray(), Reach::EveryPage},
        // What reaches the student's files, rooms, camera or device id. Each
        // stops at its parameters where a page may call it.
        {"COMMON.getVideoData", QStringLiteral("COMMON.getVideoData"), QJsonArray{QStringLiteral("x")},
         Reach::ServicePages},
        {"COMMON.getPdfData", QStringLiteral("COMMON.getPdfData"), QJsonArray{QStringLiteral("x")},
         Reach::ServicePages},
        {"COMMON.deleteFile", QStringLiteral("COMMON.deleteFile"), QJsonArray(), Reach::ServicePages},
        {"MYCOURSE.lookVideo", QStringLiteral("MYCOURSE.lookVideo"), QJsonArray(), Reach::ServicePages},
        {"MYCOURSE.lookLiveVideo2", QStringLiteral("MYCOURSE.lookLiveVideo2"), QJsonArray(), Reach::ServicePages},
        {"COMMON.openVideo", QStringLiteral("COMMON.openVideo"), QJsonArray(), Reach::ServicePages},
        {"SWITCH_LINE", QStringLiteral("SWITCH_LINE"), QJsonArray(), Reach::ServicePages},
        {"MICROPHONE_SINGLE_AGREE", QStringLiteral("MICROPHONE_SINGLE_AGREE"), QJsonArray(), Reach::ServicePages},
        {"STUDENT_COCOS_NATIVE_MESSAGE", QStringLiteral("STUDENT_COCOS_NATIVE_MESSAGE"), QJsonArray(),
         Reach::ServicePages},
        {"INFO.deviceInfo", QStringLiteral("INFO.deviceInfo"), QJsonArray(), Reach::ServicePages},
    };
    // Grouped by origin, so the page loads once per kind.
    for (const QString &origin : kOriginKinds) {
        // 21 commands for each of 5 kinds of page make 105 rows. With the origin in the outer loop
        // the page changes five times instead of at nearly every row.
        for (const auto &family : families) {
            QTest::newRow(qPrintable(QStringLiteral("%1 from %2").arg(QLatin1String(family.family), origin)))
                << origin << family.funcName << family.params << reaches(family.reach, origin);
        }
    }
}

void TestQueryRoad::trustTable()
{
    QFETCH(QString, originKind);
    QFETCH(QString, funcName);
    QFETCH(QJsonArray, params);
    QFETCH(bool, answered);

    const QUrl page = originKind == QLatin1String("client page")
                          ? QUrl::fromLocalFile(m_env->filePath(QStringLiteral("WebResources/page.html")))
                      : originKind == QLatin1String("service")    ? m_service.url(QStringLiteral("/page.html"))
                      : originKind == QLatin1String("login host") ? m_login.url(QStringLiteral("/page.html"))
                      : originKind == QLatin1String("game host")  ? m_game.url(QStringLiteral("/page.html"))
                                                                  : m_stranger.url(QStringLiteral("/page.html"));
    QVERIFY(show(m_mainView.get(), page));
    // The last class's room data, tokens included, is what a game may ask for.
    ManagerInvoke::Instance().setEnterLiveRpbd(QString::fromUtf8(kRoomData));

    bool ok = false;
    const QJsonObject reply = PageTest::ask(*m_mainView, CommandTest::request(funcName, params), ok);
    // Has to come before the comparisons: a timeout reply also differs from the refusal, and would
    // pass below as an answer.
    QVERIFY2(!reply.contains(QStringLiteral("timeout")), "no answer");
    const QJsonObject refused{{QStringLiteral("return"), false},
                              {QStringLiteral("message"), QStringLiteral("permission denied")}};
    if (!answered) {
        QVERIFY(!ok);
        QCOMPARE(reply, refused);
        return;
    }
    // Being answered means only that the trust check let the command through. The command may
    // still fail on its own, as DB.close does for a handle that was never opened, so ok is not
    // checked for every family.
    QVERIFY2(reply != refused, qPrintable(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
    if (funcName == QLatin1String("GAME.REQUEST")) {
        QVERIFY(ok);
        // A missing level in this chain gives an empty object rather than an error, and the
        // comparison with the room data then fails.
        QCOMPARE(reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("extra")).toObject()
                     .value(QStringLiteral("returnData")).toObject(),
                 CommandTest::object(kRoomData));
    }
}

// Every command that enters a room or opens a player with the student's
// credentials, as registered (the table above asks one of them through pages).
void TestQueryRoad::roomsAndPlayersForServicePages_data()
{
    // The registration is read instead of calling the commands, so all of them can be covered
    // without entering a room or opening a player.
    QTest::addColumn<QString>("funcName");
    for (const char *name : {"MYCOURSE.lookLiveVideo2", "MYCOURSE.lookVideo", "MYCOURSE.lookVideoMark",
                             "MYCOURSE.lookLiveVideo3", "MYCOURSE.lookPlayBack3", "MYCOURSE.lookPlayBack3Mark",
                             "MYCOURSE.lookWholeBodyLive", "MYCOURSE.lookWholeBodyPlayback",
                             "MYCOURSE.lookWholeBodyPlaybackMark", "COMMON.openVideo", "SWITCH_LINE",
                             "MICROPHONE_SINGLE_AGREE"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestQueryRoad::roomsAndPlayersForServicePages()
{
    QFETCH(QString, funcName);
    // The set is compared as a whole: a kind too many, such as the game host, fails as well as one
    // too few. It is the same set that Reach::ServicePages stands for in reaches().
    QCOMPARE(QueryCommands::instance().trustOf(funcName).kinds(),
             OriginKinds(OriginKind::ClientPage | OriginKind::Service | OriginKind::LoginHost));
}

int main(int argc, char **argv)
{
    // The registered handlers hold this object's address, so it has to outlive the whole run.
    TestQueryRoad test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_queryroad.moc"
