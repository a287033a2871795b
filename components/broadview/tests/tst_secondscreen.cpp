// The second-screen player manager and the chat view as the command bridge
// uses them: the windows made once under the inherit widget, what each window
// state does to the main window, the watermark and the main page, the close
// road behind the control lock, the chat view's load status, and the chat
// page's queries answered on the chat page through the page-query road.

#include "chatcefview.h"
#include "dualpaneliveplayer.h"
#include "dualpaneplaybackplayer.h"
#include "frametitle.h"
#include "managerwindow.h"
#include "noninteractivemanager.h"
#include "pagetest.h"
#include "playermanager.h"
#include "qcefevent.h"
#include "safetylock.h"
#include "testhttpserver.h"
#include "watermarktip.h"

#include <QJsonDocument>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

// The tests share one main window and one pair of player windows, as making them again would
// defeat what is tested. The facade, NoninteractiveManager, is freed after each test, while
// PlayerManager keeps the windows. A test must therefore leave the windows, the lock and the
// handlers as it found them.
class TestSecondScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void gettersMakeEachWindowOnce();
    void windowStates_data();
    void windowStates();
    void closeRoad_data();
    void closeRoad();
    void chatViewLoadStatus();
    void chatPageQueryAnswered();

private:
    TestHttpServer m_server;
    // Owns the inherit widget and, through it, the player windows, so resetting it deletes them
    // all.
    std::unique_ptr<QMainWindow> m_mainWindow;
    // Not owned here: it goes with the main window and must not be used after that.
    QWidget *m_inherit = nullptr;
    // Filled by the handler set in initTestCase() and emptied before each test, so a count of 1
    // means one message from the current test.
    QList<QCefEvent> m_pageMessages;
};

void TestSecondScreen::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.setFileReply(QStringLiteral("/chat.html"), PageTest::page(), "text/html; charset=utf-8");
    // A 404 that still carries a page, so the load itself succeeds and only the status tells that
    // something is missing.
    ScriptedReply missing;
    missing.status = 404;
    missing.body = "<html>gone</html>";
    m_server.setReply(QStringLiteral("/missing.html"), missing);
    m_mainWindow = std::make_unique<QMainWindow>();
    m_inherit = new QWidget(m_mainWindow.get());
    ManagerWindow::Instance().setMainWindow(m_mainWindow.get());
    // The inherit widget must be in place before the first player getter runs, since the windows
    // are made as its children.
    QVERIFY(ManagerWindow::Instance().setInheritWidget(m_inherit));
    // The handler keeps a pointer to this test object, so it has to be taken out before the object
    // goes.
    ManagerWindow::Instance().setMaincefInvokeJs([this](const QCefEvent &event) { m_pageMessages << event; });
}

void TestSecondScreen::cleanupTestCase()
{
    ManagerWindow::Instance().setMaincefInvokeJs(nullptr);
    // The pointer is cleared before the window is deleted, so the manager is never left holding a
    // deleted one.
    ManagerWindow::Instance().setMainWindow(nullptr);
    // The windows go with their parent.
    m_mainWindow.reset();
}

void TestSecondScreen::init()
{
    m_pageMessages.clear();
    // The minimised rows leave the main window minimised, and the next row would then see that
    // state instead of its own.
    m_mainWindow->showNormal();
}

void TestSecondScreen::cleanup()
{
    SafetyLock::setLocked(false);
    // Hides the watermark that windowStates() put on a player window, so it does not stay up for
    // the next test.
    WaterMarkTip::hideWaterMark();
    NoninteractiveManager::freeSingleton();
}

// Asks for the windows through both managers and again through a new facade; the pointers must
// agree throughout.
void TestSecondScreen::gettersMakeEachWindowOnce()
{
    DualpaneLivePlayer *live = NoninteractiveManager::getInstance()->getDualpaneLivePlayer();
    DualpanePlayBackPlayer *playback = NoninteractiveManager::getInstance()->getDualpaneLivePlayerPlayback();
    QCOMPARE(PlayerManager::Instance().getDualpaneLivePlayer(), live);
    QCOMPARE(PlayerManager::Instance().getDualpaneLivePlayerPlayback(), playback);
    QCOMPARE(live->parentWidget(), m_inherit);
    QCOMPARE(playback->parentWidget(), m_inherit);
    // The facade made again hands out the same windows.
    NoninteractiveManager::freeSingleton();
    QCOMPARE(NoninteractiveManager::getInstance()->getDualpaneLivePlayer(), live);

    // Connected once: one close, one page message.
    emit playback->sigWindowState(DualpanePlayBackPlayer::Closed, QVariant(qint64(7)));
    // The getters ran several times by now. Had they connected the signal on each call, or had the
    // new facade done so again, this one close would have given more than one message.
    QCOMPARE(m_pageMessages.size(), 1);
}

// State 0 minimises the main window and state 2 hides the watermark, for both players. A closed
// playback also tells the main page, while a closed live window does not. The values 1, 3 and -1
// must pass without any effect.
void TestSecondScreen::windowStates_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("mainMinimised");
    QTest::addColumn<bool>("watermarkGone");
    QTest::addColumn<bool>("pageTold");

    QTest::newRow("live minimised") << true << 0 << true << false << false;
    QTest::newRow("live closed") << true << 2 << false << true << false;
    QTest::newRow("live 1") << true << 1 << false << false << false;
    QTest::newRow("live 3") << true << 3 << false << false << false;
    QTest::newRow("playback minimised") << false << 0 << true << false << false;
    QTest::newRow("playback closed") << false << 2 << false << true << true;
    QTest::newRow("playback 1") << false << 1 << false << false << false;
    QTest::newRow("playback -1") << false << -1 << false << false << false;
}

void TestSecondScreen::windowStates()
{
    QFETCH(bool, live);
    QFETCH(int, state);
    QFETCH(bool, mainMinimised);
    QFETCH(bool, watermarkGone);
    QFETCH(bool, pageTold);

    // The two players are different classes, so they are cast to the base they share to fit one
    // variable.
    QWidget *window = live ? static_cast<QWidget *>(PlayerManager::Instance().getDualpaneLivePlayer())
                           : static_cast<QWidget *>(PlayerManager::Instance().getDualpaneLivePlayerPlayback());
    // The watermark has to be up beforehand, or finding it hidden afterwards would say nothing.
    WaterMarkTip::showWaterMark(window, QStringLiteral("600100200300"));
    // The signal is sent directly, without touching the window, so what is tested is the handling
    // of the state and not how a window comes to it.
    if (live)
        emit PlayerManager::Instance().getDualpaneLivePlayer()->sigWindowState(DualpaneLivePlayer::ShowState(state),
                                                                             QVariant(42));
    else
        emit PlayerManager::Instance().getDualpaneLivePlayerPlayback()->sigWindowState(
            DualpanePlayBackPlayer::ShowState(state), QVariant(qint64(42)));

    QCOMPARE(m_mainWindow->isMinimized(), mainMinimised);
    // Closing hides the watermark but does not delete it; the next line relies on current() still
    // giving one.
    QVERIFY(WaterMarkTip::current());
    QCOMPARE(WaterMarkTip::current()->isHidden(), watermarkGone);
    QCOMPARE(m_pageMessages.size(), pageTold ? 1 : 0);
    if (pageTold) {
        const QCefEvent &event = m_pageMessages.first();
        QCOMPARE(event.eventName(), QStringLiteral("sendMessage"));
        QCOMPARE(event.intProperty(QStringLiteral("code")), 200);
        QCOMPARE(event.stringProperty(QStringLiteral("message")), QStringLiteral("ok"));
        const QString body = event.stringProperty(QStringLiteral("body"));
        QVERIFY2(body.contains(QLatin1Char('\n')), "the body is indented JSON");
        // The lessonId is the 42 that was sent along with the signal. Comparing parsed objects
        // leaves key order out of it.
        QCOMPARE(QJsonDocument::fromJson(body.toUtf8()).object(),
                 QJsonObject({{QStringLiteral("type"), QStringLiteral("ON_PLAYER_CLOSE")},
                              {QStringLiteral("data"), QJsonObject{{QStringLiteral("lessonId"), 42}}}}));
    }
}

void TestSecondScreen::closeRoad_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("locked");

    QTest::newRow("live window") << true << false;
    QTest::newRow("live window, lock on") << true << true;
    QTest::newRow("playback window") << false << false;
    QTest::newRow("playback window, lock on") << false << true;
}

// Clicks the real close button. Without the lock the window hides and reports Closed once; with it
// the window stays and reports nothing.
void TestSecondScreen::closeRoad()
{
    QFETCH(bool, live);
    QFETCH(bool, locked);

    NoninteractiveManager *players = NoninteractiveManager::getInstance();
    QWidget *window = nullptr;
    FrameTitle *title = nullptr;
    // Held by pointer because the signal belongs to a different class in each branch, and the spy
    // must outlive the branch that makes it.
    std::unique_ptr<QSignalSpy> states;
    if (live) {
        DualpaneLivePlayer *player = players->getDualpaneLivePlayer();
        window = player;
        title = player->getTitleBar();
        states = std::make_unique<QSignalSpy>(player, &DualpaneLivePlayer::sigWindowState);
    } else {
        DualpanePlayBackPlayer *player = players->getDualpaneLivePlayerPlayback();
        window = player;
        title = player->getTitleBar();
        states = std::make_unique<QSignalSpy>(player, &DualpanePlayBackPlayer::sigWindowState);
    }
    window->show();
    // Set after show() and before the click, so the lock can affect nothing but the closing.
    SafetyLock::setLocked(locked);
    title->closeButton()->click();

    QCOMPARE(window->isVisible(), locked);
    QCOMPARE(states->count(), locked ? 0 : 1);
    if (!locked && live)
        QCOMPARE(states->first().at(0).value<DualpaneLivePlayer::ShowState>(), DualpaneLivePlayer::Closed);
    if (!locked && !live)
        QCOMPARE(states->first().at(0).value<DualpanePlayBackPlayer::ShowState>(), DualpanePlayBackPlayer::Closed);
    // A refused close leaves the window on the screen, and later tests use the same window.
    window->hide();
}

// The status goes back to 403 at the start of a load and then takes the load's outcome, which may
// be an HTTP status or a negative network error.
void TestSecondScreen::chatViewLoadStatus()
{
    ChatCefView view;
    // Before the first load the view already reports 403, so a view that has loaded nothing cannot
    // pass for a loaded one.
    QCOMPARE(view.getCefLoadHttpStatusCode(), 403);
    view.navigateToUrl(m_server.url(QStringLiteral("/chat.html")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(view.getCefLoadHttpStatusCode(), 200, 30000);
    // Called by hand, because in a real load the short time between start and finish could not be
    // caught reliably.
    view.onLoadStart();
    QCOMPARE(view.getCefLoadHttpStatusCode(), 403);
    view.navigateToUrl(m_server.url(QStringLiteral("/missing.html")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(view.getCefLoadHttpStatusCode(), 404, 30000);
    // The error is handed in directly, so no real network failure is needed. The negative code is
    // kept as it is, not turned into an HTTP status.
    view.onLoadError(-105, QStringLiteral("name not resolved"), QStringLiteral("http://x.invalid/"));
    QCOMPARE(view.getCefLoadHttpStatusCode(), -105);
    // The next load starts from 403 again.
    view.onLoadStart();
    QCOMPARE(view.getCefLoadHttpStatusCode(), 403);
}

// Follows a query from the chat page through the first handler and back to the page, then sends an
// event the other way.
void TestSecondScreen::chatPageQueryAnswered()
{
    int firstStageCalls = 0;
    int secondStageCalls = 0;
    // Returning true marks the request as handled. The request's own text is put into the reply,
    // so the page's answer shows that it arrived unchanged.
    ManagerWindow::Instance().setParseRequest([&firstStageCalls](const QString &request, QJsonObject &reply) {
        ++firstStageCalls;
        reply.insert(QStringLiteral("return"), true);
        reply.insert(QStringLiteral("data"), request);
        return true;
    });
    ManagerWindow::Instance().setParseRequestInvokeC([&secondStageCalls](const QString &, QJsonObject &) {
        ++secondStageCalls;
        return true;
    });

    DualpaneLivePlayer *player = PlayerManager::Instance().getDualpaneLivePlayer();
    ChatCefView *chat = player->getCefView();
    QCOMPARE(player->getCefView(), chat);
    QSignalSpy queries(chat, &ChatCefView::sigQCefQueryRequest);
    chat->navigateToUrl(m_server.url(QStringLiteral("/chat.html")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(chat->getCefLoadHttpStatusCode(), 200, 30000);
    // A status of 200 does not prove that the page's script has run, so the test waits for the
    // function it is about to call.
    QVERIFY(PageTest::waitFor(*chat, QStringLiteral("typeof window.ask === 'function'")));

    PageTest::eval(*chat, QStringLiteral("window.ask('{\"funcName\":\"CHAT.x\"}')"));
    // The answer comes back later, so the page collects it in a list that the test polls.
    QVERIFY(PageTest::waitFor(*chat, QStringLiteral("window.answers.length === 1")));
    const QJsonObject answer = PageTest::jsonArray(*chat, QStringLiteral("window.answers")).first().toObject();
    QCOMPARE(answer.value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(QJsonDocument::fromJson(answer.value(QStringLiteral("response")).toString().toUtf8()).object(),
             QJsonObject({{QStringLiteral("return"), true}, {QStringLiteral("data"), QStringLiteral(R"({"funcName":"CHAT.x"})")}}));
    // One question must raise the signal once; a second connection or a repeated query would show
    // here.
    QCOMPARE(queries.count(), 1);
    QCOMPARE(firstStageCalls, 1);
    // Handled by the first stage: the second never hears of it.
    QCOMPARE(secondStageCalls, 0);

    // Native page messages arrive as "receiveMessage".
    QCefEvent event(QStringLiteral("sendMessage"));
    event.setIntProperty(QStringLiteral("code"), 200);
    chat->InvokeJs(event);
    QVERIFY(PageTest::waitFor(*chat, QStringLiteral("window.events.receiveMessage.length === 1")));
    // Both handlers refer to local counters, so they are removed before the function returns.
    ManagerWindow::Instance().setParseRequest(nullptr);
    ManagerWindow::Instance().setParseRequestInvokeC(nullptr);
}

// PageTest::run() takes the place of the usual Qt Test main. The test object lives on the stack
// here and so outlasts the whole run.
int main(int argc, char **argv)
{
    TestSecondScreen test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_secondscreen.moc"
