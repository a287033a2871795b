// The link-mic prize end to end on the client's side: the service's reply to a
// link's end reaches the driver, which hands the prize's text to the chat page
// of the class's three-split window as a page message, and the local service's
// chat page shows the coins it names.

#include "wholebodytestsupport.h"

#include "cefview.h"
#include "pagetest.h"
#include "soundplayer.h"
#include "threesplitscreenwidget.h"

#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

class TestLinkMicPrize : public QObject
{
    Q_OBJECT
private slots:
    void prizeReachesTheChatPage_data();
    void prizeReachesTheChatPage();
};

void TestLinkMicPrize::prizeReachesTheChatPage_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");
    QTest::newRow("five coins") << QByteArray(R"({"code":0,"message":"ok","data":5})") << QStringLiteral("获得 5 金币");
    QTest::newRow("no coins: nothing") << QByteArray(R"({"code":0,"message":"ok","data":0})") << QString();
    QTest::newRow("a failed end: nothing") << QByteArray(R"({"code":7,"message":"ok","data":5})") << QString();
}

void TestLinkMicPrize::prizeReachesTheChatPage()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);

    WholeBodyFixture fixture;
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    auto *window = new ThreeSplitScreenWidget(fixture.mainWindow.get(), QString(), LiveModeThreeSplitStrip);
    InteractionLiveManager *driver = InteractionLiveManager::getInstance();
    driver->setThreeSplitScreenWidget(window);
    auto *chat = qobject_cast<CefView *>(window->chatView());
    QVERIFY(chat);
    chat->navigateToUrl(QUrl::fromLocalFile(QStringLiteral(CHAT_PAGE)).toString() + QStringLiteral("?liveRoomId=8001"));
    QVERIFY(PageTest::waitFor(*chat, QStringLiteral("document.body.dataset.listening === 'true'")));
    QSignalSpy events(window, &ThreeSplitScreenWidget::sigChatEvent);

    driver->onMicrophoneEnd(&reply);

    if (shown.isEmpty()) {
        QCOMPARE(events.size(), 0);
        QCOMPARE(PageTest::eval(*chat, QStringLiteral("document.getElementById('prize').textContent")).toString(),
                 QString());
        return;
    }
    // The event's text as the teacher sent it, in a page message.
    QCOMPARE(events.size(), 1);
    const QCefEvent event = events.first().at(1).value<QCefEvent>();
    QCOMPARE(event.eventName(), QStringLiteral("sendMessage"));
    QCOMPARE(event.intProperty(QStringLiteral("code")), 200);
    QCOMPARE(event.stringProperty(QStringLiteral("body")),
             QStringLiteral("{\"type\": \"SHOW_PRIZE\",\"data\" : {\"flag\": true,\"coinNum\" : 5}}"));
    QVERIFY(PageTest::waitFor(*chat, QStringLiteral("document.getElementById('prize').textContent === '%1'").arg(shown)));
}

int main(int argc, char **argv)
{
    TestLinkMicPrize test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_linkmicprize.moc"
