// The second-screen windows as the command bridge uses them: their close
// road behind the control lock, the chat view's load status, and the chat
// page's queries answered through the window registry.

#include "chatcefview.h"
#include "dualpaneliveplayer.h"
#include "dualpaneplaybackplayer.h"
#include "frametitle.h"
#include "managerwindow.h"
#include "noninteractivemanager.h"
#include "pagetest.h"
#include "safetylock.h"
#include "testhttpserver.h"

#include <QPushButton>
#include <QSignalSpy>

class TestSecondScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void closeRoad_data();
    void closeRoad();
    void chatViewLoadStatus();
    void chatPageQueryAnswered();

private:
    TestHttpServer m_server;
};

void TestSecondScreen::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.setFileReply(QStringLiteral("/chat.html"), PageTest::page(), "text/html; charset=utf-8");
    ScriptedReply missing;
    missing.status = 404;
    missing.body = "<html>gone</html>";
    m_server.setReply(QStringLiteral("/missing.html"), missing);
}

void TestSecondScreen::cleanup()
{
    SafetyLock::setLocked(false);
    NoninteractiveManager::freeSingleton();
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

void TestSecondScreen::closeRoad()
{
    QFETCH(bool, live);
    QFETCH(bool, locked);

    NoninteractiveManager *players = NoninteractiveManager::getInstance();
    QWidget *window = nullptr;
    FrameTitle *title = nullptr;
    QSignalSpy *states = nullptr;
    if (live) {
        DualpaneLivePlayer *player = players->getDualpaneLivePlayer();
        QCOMPARE(players->getDualpaneLivePlayer(), player);
        window = player;
        title = player->getTitleBar();
        states = new QSignalSpy(player, &DualpaneLivePlayer::sigWindowState);
    } else {
        DualpanePlayBackPlayer *player = players->getDualpaneLivePlayerPlayback();
        QCOMPARE(players->getDualpaneLivePlayerPlayback(), player);
        player->setLessonId(42);
        window = player;
        title = player->getTitleBar();
        states = new QSignalSpy(player, &DualpanePlayBackPlayer::sigWindowState);
    }
    window->show();
    SafetyLock::setLocked(locked);
    title->closeButton()->click();

    QCOMPARE(window->isVisible(), locked);
    QCOMPARE(states->count(), locked ? 0 : 1);
    if (!locked) {
        QCOMPARE(states->first().at(0).toInt(), 2);
        if (!live)
            QCOMPARE(states->first().at(1).toInt(), 42);
    }
    delete states;
}

void TestSecondScreen::chatViewLoadStatus()
{
    ChatCefView view;
    QCOMPARE(view.getCefLoadHttpStatusCode(), 403);
    view.navigateToUrl(m_server.url(QStringLiteral("/chat.html")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(view.getCefLoadHttpStatusCode(), 200, 30000);
    view.onLoadStart();
    QCOMPARE(view.getCefLoadHttpStatusCode(), 403);
    view.navigateToUrl(m_server.url(QStringLiteral("/missing.html")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(view.getCefLoadHttpStatusCode(), 404, 30000);
    view.onLoadError(-105, QStringLiteral("name not resolved"), QStringLiteral("http://x.invalid/"));
    QCOMPARE(view.getCefLoadHttpStatusCode(), -105);
}

void TestSecondScreen::chatPageQueryAnswered()
{
    int firstStageCalls = 0;
    ManagerWindow::Instance().setParseRequest([&firstStageCalls](const QString &request, QJsonObject &reply) {
        ++firstStageCalls;
        reply.insert(QStringLiteral("return"), true);
        reply.insert(QStringLiteral("data"), request);
        return true;
    });

    DualpaneLivePlayer *player = NoninteractiveManager::getInstance()->getDualpaneLivePlayer();
    ChatCefView *chat = player->getCefView();
    QCOMPARE(player->getCefView(), chat);
    QSignalSpy queries(chat, &ChatCefView::sigQCefQueryRequest);
    chat->navigateToUrl(m_server.url(QStringLiteral("/chat.html")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(chat->getCefLoadHttpStatusCode(), 200, 30000);
    QVERIFY(PageTest::waitFor(*chat, QStringLiteral("typeof window.ask === 'function'")));

    PageTest::eval(*chat, QStringLiteral("window.ask('{\"funcName\":\"CHAT.x\"}')"));
    QVERIFY(PageTest::waitFor(*chat, QStringLiteral("window.answers.length === 1")));
    const QJsonObject answer = PageTest::jsonArray(*chat, QStringLiteral("window.answers")).first().toObject();
    QCOMPARE(answer.value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(QJsonDocument::fromJson(answer.value(QStringLiteral("response")).toString().toUtf8()).object(),
             QJsonObject({{QStringLiteral("return"), true}, {QStringLiteral("data"), QStringLiteral(R"({"funcName":"CHAT.x"})")}}));
    QCOMPARE(queries.count(), 1);
    QCOMPARE(firstStageCalls, 1);

    // Native page messages arrive as "receiveMessage".
    QCefEvent event(QStringLiteral("sendMessage"));
    event.setIntProperty(QStringLiteral("code"), 200);
    chat->InvokeJs(event);
    QVERIFY(PageTest::waitFor(*chat, QStringLiteral("window.events.receiveMessage.length === 1")));
    ManagerWindow::Instance().setParseRequest(nullptr);
}

int main(int argc, char **argv)
{
    TestSecondScreen test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_secondscreen.moc"
