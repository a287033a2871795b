// The interactive game view in a real page: the composed address (every value
// encoded), the delayed load, bad game data, hideGame, page messages, and the
// query policy judging the game page by its origin.
#include "interactivegamewidget.h"

#include "appproperties.h"
#include "configuremanager.h"
#include "logcapture.h"
#include "managerwindow.h"
#include "pagetest.h"
#include "pageview.h"
#include "qcefquerypolicy.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

// The test server answers on this path, and the request counts below are taken for it alone.
const QString kGamePath = QStringLiteral("/classroom/index.html");
// None of these values needs percent encoding, so the text can be pasted unchanged into an exact
// expected address.
const QString kExtraQuery = QStringLiteral("liveRoomId=11&subClassId=22&lessonId=33&goodsId=44&videoType=live&os=pc");

using Items = QList<QPair<QString, QString>>;

// Decodes the values fully and keeps the items as an ordered list, so a comparison also catches a
// wrong order or a repeated key, which a map would hide.
Items itemsOf(const QUrl &url)
{
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

} // namespace

// Runs InteractiveGameWidget against a local HTTP server that records what the browser asks for.
// init() gives each test and each data row a fresh server and writes its address into the
// configuration, so a frame must be made and shown after init(). The tests then check three sides:
// the widget's own state, the requests that reached the server, and the script state inside the
// loaded page. Frames are locals of the test functions, so they are destroyed before cleanup()
// drops the server.
class TestInteractiveGameWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void composedAddress_data();
    void composedAddress();
    void showGameLoadsAfterTheDelay();
    void gameFromTheProperties();
    void badGameDataShowsNothing();
    void hideGameBlanksAndDropsAPendingLoad();
    void hideGameOnANeverShownFrame();
    void pageMessages();
    void gamePageQueriesJudgedByOrigin_data();
    void gamePageQueriesJudgedByOrigin();

private:
    std::unique_ptr<InteractiveGameWidget> makeFrame();
    // Dereferences m_server, so it can be called only between init() and cleanup().
    QString gameDomain() const { return m_server->url(kGamePath).toString(); }
    // The browser's loads of the game page, without the status probe's HEAD.
    QList<RecordedRequest> gameLoads() const;
    bool waitForGameLoad(InteractiveGameWidget &frame);

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<QWidget> m_courseware;
};

void TestInteractiveGameWidget::initTestCase()
{
    // Stands in for the application's query handler and echoes the command name as "data".
    // gamePageQueriesJudgedByOrigin() relies on the echo to see that a query got through to here.
    ManagerWindow::Instance().setParseRequest([](const QString &request, QJsonObject &reply) {
        const QString name = QCefQueryPolicy::commandName(request);
        reply.insert(QStringLiteral("return"), true);
        reply.insert(QStringLiteral("data"), name);
        return true;
    });
    // This widget is never shown, so the tests ask a frame for isHidden(), its own explicit state,
    // rather than isVisible(), which also depends on the ancestors.
    m_courseware = std::make_unique<QWidget>();
    m_courseware->resize(800, 600);
}

void TestInteractiveGameWidget::cleanupTestCase()
{
    ManagerWindow::Instance().setParseRequest(nullptr);
    m_courseware.reset();
}

void TestInteractiveGameWidget::init()
{
    // A server of its own for each test: a request of an earlier test's page
    // (its load, the browser layer's status probe after it) never counts here.
    m_server = std::make_unique<TestHttpServer>();
    // The server must be listening before gameDomain() is written into the configuration below.
    QVERIFY(m_server->listen());
    m_server->setFileReply(kGamePath, PageTest::page(QStringLiteral("game")), "text/html; charset=utf-8");
    m_env = std::make_unique<TempAppEnvironment>();
    // "env" and "serverDomain" come back in the game address as env and apiBaseUrl;
    // showGameLoadsAfterTheDelay() compares both with these literals.
    const QByteArray config = QStringLiteral(R"({"Config": {"serverDomain": "https://api.example.test/",
        "environment": 0, "env": "test", "classroomGameDomain": "%1"}})").arg(gameDomain()).toUtf8();
    QVERIFY(ConfigureManager::Instance().loadFromJson(config));
    // The flag and the load delay outlive a frame, so both are set to a known state before each
    // test.
    AppProperties::isInteractiveGaming.set(false);
    InteractiveGameWidget::setLoadDelayMs(100);
}

void TestInteractiveGameWidget::cleanup()
{
    InteractiveGameWidget::setLoadDelayMs(0);
    // The policy and the trusted origins are static too; left in place, they would judge the pages
    // of the tests that follow.
    QCefQueryPolicy::clearPolicy();
    QCefTrustedOrigins::setCurrent(QCefTrustedOrigins());
    AppProperties::gameTheme.clear();
    AppProperties::gameUrl.clear();
    AppProperties::publishGameId.clear();
    m_env.reset();
    m_server.reset();
}

std::unique_ptr<InteractiveGameWidget> TestInteractiveGameWidget::makeFrame()
{
    auto frame = std::make_unique<InteractiveGameWidget>(m_courseware.get(), QRect(10, 20, 640, 480));
    return frame;
}

QList<RecordedRequest> TestInteractiveGameWidget::gameLoads() const
{
    QList<RecordedRequest> loads;
    for (const RecordedRequest &request : m_server->requests(kGamePath)) {
        if (request.method == "GET")
            loads << request;
    }
    return loads;
}

// Waits in three stages: a request reaches the server, the view reports status 200, and the page's
// script has defined window.ask. Returns false at the first stage that times out. The request
// count is cumulative, so for a second game on the same server the first stage passes at once
// unless clearRequests() was called before.
bool TestInteractiveGameWidget::waitForGameLoad(InteractiveGameWidget &frame)
{
    if (!QTest::qWaitFor([this] { return m_server->requestCount(kGamePath) > 0; }, 30000))
        return false;
    // static_cast makes no check at run time, so the frame's view has to be a PageView.
    auto *view = static_cast<PageView *>(frame.getCefViewPtr());
    return QTest::qWaitFor([view] { return view->getCefLoadHttpStatusCode() == 200; }, 30000)
        && PageTest::waitFor(*frame.getCefViewPtr(), QStringLiteral("typeof window.ask === 'function'"));
}

void TestInteractiveGameWidget::composedAddress_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("gameId");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("api");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("exact"); // empty: compared item by item only

    QTest::newRow("plain values")
        << "https://game.example/classroom/index.html" << "7" << kExtraQuery << "apiBase" << "spring" << "gameurl"
        << "https://game.example/classroom/index.html?publishGameId=7&" + kExtraQuery
               + "&env=test&apiBaseUrl=apiBase&gameTheme=spring&gameUrl=gameurl";
    // An empty extra query must add nothing: publishGameId is followed directly by env, with no
    // empty item between them.
    QTest::newRow("no extra query") << "https://game.example/g" << "7" << "" << "A" << "T" << "G"
                                    << "https://game.example/g?publishGameId=7&env=test&apiBaseUrl=A&gameTheme=T&gameUrl=G";
    // The theme and the game address contain separators of their own. Unencoded, "a b&c=d" would
    // split off an item c=d, and "#top" would become the fragment of the whole address.
    QTest::newRow("a game address with its own query")
        << "https://game.example/g" << "7" << kExtraQuery << "https://api.example.test/" << "a b&c=d"
        << "https://cdn.example/play/index.html?level=2&mode=x#top" << "";
    // Pasted in raw, this id would add a second env item and cut off the rest at '#'. The extra
    // text is a query already, so its x=%26 means the value "&", while the theme "%zz" is no valid
    // escape and must survive as plain text.
    QTest::newRow("hostile id") << "https://game.example/g" << "7&env=prod#" << "x=%26&y=1 2" << "A" << "%zz" << "G"
                                << "";
    // Ids, themes and addresses are raw text: "%41" has to come back as those three characters,
    // not as "A", and "100%25" not as "100%".
    QTest::newRow("escapes in values") << "https://game.example/g" << "%41" << "" << "a+b" << "100%25" << "G%3F"
                                       << "";
}

void TestInteractiveGameWidget::composedAddress()
{
    QFETCH(QString, domain);
    QFETCH(QString, gameId);
    QFETCH(QString, extra);
    QFETCH(QString, api);
    QFETCH(QString, theme);
    QFETCH(QString, game);
    QFETCH(QString, exact);
    const QUrl address = InteractiveGameWidget::gameAddress(domain, gameId, extra, "test", api, theme, game);
    // The exact text also pins the encoded form, which the decoded comparison below can't see.
    if (!exact.isEmpty())
        QCOMPARE(address.toString(QUrl::FullyEncoded), exact);

    // Every value comes back whole, in the game page's order, the caller's items in between.
    Items expected{{"publishGameId", gameId}};
    // The extra argument is parsed because it is itself a query string; the other values are
    // expected exactly as they were passed.
    expected += QUrlQuery(extra).queryItems(QUrl::FullyDecoded);
    expected += Items{{"env", "test"}, {"apiBaseUrl", api}, {"gameTheme", theme}, {"gameUrl", game}};
    // The address goes through its encoded text and is parsed again, so the check covers what a
    // receiver would read, not just what the QUrl object holds.
    QCOMPARE(itemsOf(QUrl(address.toString(QUrl::FullyEncoded))), expected);
    QCOMPARE(address.adjusted(QUrl::RemoveQuery).toString(), domain);
    QVERIFY(!address.hasFragment());
}

void TestInteractiveGameWidget::showGameLoadsAfterTheDelay()
{
    auto frame = makeFrame();
    QCOMPARE(frame->geometry(), QRect(10, 20, 640, 480));
    QVERIFY(frame->isHidden());
    // Set after the frame was made, so the delay has to take effect when the game is shown, not
    // when the frame is constructed.
    InteractiveGameWidget::setLoadDelayMs(300);
    // The spy and the clock start before showGame(), so no request can be missed and the measured
    // time includes the whole delay.
    QSignalSpy requests(m_server.get(), &TestHttpServer::requestReceived);
    QElapsedTimer clock;
    clock.start();
    frame->showGame(R"({"gameTheme":"spring","gameUrl":"https://cdn.example/g.html?level=2&mode=x","publishGameId":"7"})",
                    kExtraQuery, false);
    // The flag and the visibility change inside showGame() itself; the page request must still be
    // outstanding at this point.
    QVERIFY(AppProperties::isInteractiveGaming.get());
    QVERIFY(!frame->isHidden());
    QCOMPARE(m_server->requestCount(kGamePath), 0);

    QVERIFY(requests.wait(30000));
    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
    // Takes the first request of any path, so this also checks that nothing else was fetched ahead
    // of the game page.
    const RecordedRequest request = m_server->requests().first();
    QCOMPARE(request.path, kGamePath);
    QCOMPARE(request.method, QByteArray("GET"));
    Items expected{{"publishGameId", "7"}};
    expected += QUrlQuery(kExtraQuery).queryItems();
    expected += Items{{"env", "test"}, {"apiBaseUrl", "https://api.example.test/"}, {"gameTheme", "spring"},
                      {"gameUrl", "https://cdn.example/g.html?level=2&mode=x"}};
    QCOMPARE(request.query.queryItems(QUrl::FullyDecoded), expected);
}

// With true as the last argument the game comes from AppProperties. The JSON carries different
// values on purpose: "ignored" or "1" in the request would show that it was read instead.
void TestInteractiveGameWidget::gameFromTheProperties()
{
    AppProperties::gameTheme.set(QStringLiteral("winter"));
    AppProperties::gameUrl.set(QStringLiteral("G"));
    AppProperties::publishGameId.set(QStringLiteral("99"));
    auto frame = makeFrame();
    frame->showGame(QStringLiteral(R"({"gameTheme":"ignored","publishGameId":"1"})"), QString(), true);
    QTRY_VERIFY_WITH_TIMEOUT(!gameLoads().isEmpty(), 30000);
    const QUrlQuery query = gameLoads().first().query;
    QCOMPARE(query.queryItemValue("publishGameId"), QStringLiteral("99"));
    QCOMPARE(query.queryItemValue("gameTheme"), QStringLiteral("winter"));
    QCOMPARE(query.queryItemValue("gameUrl"), QStringLiteral("G"));
    QVERIFY(AppProperties::isInteractiveGaming.get());
}

void TestInteractiveGameWidget::badGameDataShowsNothing()
{
    auto frame = makeFrame();
    {
        // The capture is scoped to the one bad call, so the count of critical lines takes in
        // nothing logged by the later steps.
        LogCapture log;
        frame->showGame(QStringLiteral("{not json"), kExtraQuery, false);
        QCOMPARE(log.lines(QtCriticalMsg).size(), 1);
        QVERIFY(log.lines(QtCriticalMsg).first().contains(QStringLiteral("无效的互动游戏id")));
    }
    QVERIFY(frame->isHidden());
    QVERIFY(!AppProperties::isInteractiveGaming.get());

    // Over a running game: the game goes on, still gaming.
    frame->showGame(QStringLiteral(R"({"publishGameId":"5"})"), QString(), false);
    QVERIFY(waitForGameLoad(*frame));
    // Remembered so that the view can be shown to be still on the same address after the bad call.
    const QUrl running = frame->getCefViewPtr()->currentUrl();
    frame->showGame(QStringLiteral("[1,2"), QString(), false);
    QVERIFY(!frame->isHidden());
    QVERIFY(AppProperties::isInteractiveGaming.get());
    // No load is left to go out after the running game's.
    auto *load = frame->findChild<QTimer *>(QStringLiteral("gameLoadTimer"));
    // The timer is found by its object name; if that name changes, the lookup gives null and the
    // test stops here instead of dereferencing it.
    QVERIFY(load);
    QTRY_VERIFY(!load->isActive());
    QCOMPARE(frame->getCefViewPtr()->currentUrl(), running);
    // The browser may fetch a page twice, and the status probe asks it once more; every one is of the running game.
    for (const RecordedRequest &request : m_server->requests(kGamePath))
        QCOMPARE(request.query.queryItemValue(QStringLiteral("publishGameId")), QStringLiteral("5"));
}

void TestInteractiveGameWidget::hideGameBlanksAndDropsAPendingLoad()
{
    auto frame = makeFrame();
    frame->showGame(QStringLiteral(R"({"publishGameId":"5"})"), QString(), false);
    QVERIFY(waitForGameLoad(*frame));
    frame->hideGame();
    QVERIFY(frame->isHidden());
    QVERIFY(!AppProperties::isInteractiveGaming.get());
    // Hiding takes effect at once, but the view navigates to the blank page asynchronously, hence
    // the wait.
    QTRY_COMPARE_WITH_TIMEOUT(frame->getCefViewPtr()->currentUrl(), QUrl(QStringLiteral("about:blank")), 30000);

    // A game hidden before its page loads never loads.
    InteractiveGameWidget::setLoadDelayMs(200);
    // Forgets the requests of game 5, so the zero count below speaks for game 6.
    m_server->clearRequests();
    frame->showGame(QStringLiteral(R"({"publishGameId":"6"})"), QString(), false);
    // No event loop runs between showGame() and hideGame(), so the delay can't run out in between.
    frame->hideGame();
    // The load waiting for its delay went with the game.
    auto *load = frame->findChild<QTimer *>(QStringLiteral("gameLoadTimer"));
    QVERIFY(load);
    QTRY_VERIFY(!load->isActive());
    QCOMPARE(m_server->requestCount(kGamePath), 0);
    QCOMPARE(frame->getCefViewPtr()->currentUrl(), QUrl(QStringLiteral("about:blank")));
}

void TestInteractiveGameWidget::hideGameOnANeverShownFrame()
{
    // init() leaves the flag false; it is raised by hand so that hideGame() has something to
    // clear.
    AppProperties::isInteractiveGaming.set(true);
    auto frame = makeFrame();
    frame->hideGame();
    QVERIFY(frame->isHidden());
    QVERIFY(!AppProperties::isInteractiveGaming.get());
    QTRY_COMPARE_WITH_TIMEOUT(frame->getCefViewPtr()->currentUrl(), QUrl(QStringLiteral("about:blank")), 30000);
}

void TestInteractiveGameWidget::pageMessages()
{
    auto frame = makeFrame();
    frame->showGame(QStringLiteral(R"({"publishGameId":"5"})"), QString(), false);
    QVERIFY(waitForGameLoad(*frame));
    frame->notifyJs(QStringLiteral(R"({"type":"GAME_END"})"));
    // The message reaches the page asynchronously, so the test waits for its arrival before
    // reading the array.
    QVERIFY(PageTest::waitFor(*frame->getCefViewPtr(), QStringLiteral("window.events.receiveMessage.length === 1")));
    const QJsonArray received = PageTest::jsonArray(*frame->getCefViewPtr(), QStringLiteral("window.events.receiveMessage"));
    // The page gets an object whose "msg" holds the message as a string; it is not parsed into a
    // nested object.
    QCOMPARE(received.first().toObject(), (QJsonObject{{"msg", R"({"type":"GAME_END"})"}}));
}

void TestInteractiveGameWidget::gamePageQueriesJudgedByOrigin_data()
{
    QTest::addColumn<QString>("gameHost");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("answered");
    QTest::newRow("untrusted origin, privileged") << "game.example.test" << "DB.get" << false;
    QTest::newRow("untrusted origin, harmless") << "game.example.test" << "harmless" << true;
    QTest::newRow("the configured game host, privileged") << "127.0.0.1" << "DB.get" << true;
}

void TestInteractiveGameWidget::gamePageQueriesJudgedByOrigin()
{
    QFETCH(QString, gameHost);
    QFETCH(QString, command);
    QFETCH(bool, answered);
    QCefTrustedOrigins trusted;
    trusted.addHost(gameHost, OriginKind::GameHost);
    QCefTrustedOrigins::setCurrent(trusted);
    // Commands starting with "DB." need a trusted origin, so DB.get is judged by where the page
    // comes from, while "harmless" passes from anywhere. The policy is in place before the frame
    // loads its page.
    QCefQueryPolicy::setPolicy(QCefQueryPolicy::trustedOriginsPolicy(
        trusted, QCefQueryPolicy::namesAndPrefixes({QStringLiteral("DB.")})));

    auto frame = makeFrame();
    frame->showGame(QStringLiteral(R"({"publishGameId":"5"})"), QString(), false);
    QVERIFY(waitForGameLoad(*frame));
    bool ok = false;
    const QJsonObject reply = PageTest::ask(*frame->getCefViewPtr(),
                                            QStringLiteral(R"({"funcName":"%1","param":[]})").arg(command), ok);
    // A query that was never answered must not pass for a refused one.
    QVERIFY(!reply.contains(QStringLiteral("timeout")));
    QCOMPARE(ok, answered);
    if (answered) {
        // The echoed name proves that the query reached the handler set in initTestCase().
        QCOMPARE(reply.value(QStringLiteral("data")).toString(), command);
    } else {
        QCOMPARE(reply.value(QStringLiteral("message")).toString(), QStringLiteral("permission denied"));
        // The default of true makes a missing or non-boolean "return" fail; the refusal has to
        // carry an explicit false.
        QCOMPARE(reply.value(QStringLiteral("return")).toBool(true), false);
    }
}

int main(int argc, char **argv)
{
    // Constructed before run() is entered, when main() has created no application object yet, so
    // widgets belong in initTestCase() and not in a constructor.
    TestInteractiveGameWidget test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_interactivegamewidget.moc"
