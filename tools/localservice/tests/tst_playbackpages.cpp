// The recorded lesson's pages in the browser layer, the command bridge stood
// in by the test: the chat shows the lines said up to the second the player
// names, the course page opens the marked entry with its command and hears a
// player close, the test page knows a replayed test.
#include "servicefixture.h"
#include "webviewtesthelpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

// Loads the service's pages into one view shared by every test and checks both directions of the
// bridge. A command from a page reaches the onQuery handler, which logs it in m_sent and answers
// it at once; a message to a page goes out through sendMessage as a broadcast event. The tests
// then read what the page made of it from its DOM, mostly from the data attributes on the body.
// The fixture and the view live from initTestCase to cleanupTestCase, while the log starts empty
// for each test.
class TestPlaybackPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs this before each test function and each data row, so a name found in the log
    // was sent since that row began.
    void init() { m_sent.clear(); }

    void chatShowsTheRecordingUpToTheSecond_data();
    void chatShowsTheRecordingUpToTheSecond();
    void coursePageOpensTheMarkedEntryAndHearsTheClose();
    void testPageKnowsAReplayedTest();

private:
    bool open(const QString &page);
    void sendMessage(const QJsonObject &body);
    QStringList sentNames() const;

    std::unique_ptr<ServiceFixture> m_fixture;
    std::unique_ptr<RecordingView> m_view;
    QString m_token;
    // Command name and its parameter array, in order of arrival; a "param" that is not an array is
    // stored as an empty one.
    QList<QPair<QString, QJsonArray>> m_sent;
};

void TestPlaybackPages::initTestCase()
{
    m_fixture = std::make_unique<ServiceFixture>();
    QString error;
    QVERIFY2(m_fixture->start(&error), qPrintable(error));
    m_token = m_fixture->signIn();
    m_view = std::make_unique<RecordingView>();
    // Set before the first page is loaded, so that commands a page sends while it loads are logged
    // and answered too.
    m_view->onQuery = [this](const QCefQuery &query) {
        const QJsonObject request = QJsonDocument::fromJson(query.request().toUtf8()).object();
        const QString funcName = request.value(QStringLiteral("funcName")).toString();
        m_sent.append({funcName, request.value(QStringLiteral("param")).toArray()});
        QJsonObject reply{{QStringLiteral("return"), true}, {QStringLiteral("message"), QString()}};
        // Only this command gets data, the signed-in token under header.lgtk; any other name gets
        // a bare success.
        if (funcName == QLatin1String("getUserInfo"))
            reply.insert(QStringLiteral("data"),
                         QJsonObject{{QStringLiteral("header"), QJsonObject{{QStringLiteral("lgtk"), m_token}}}});
        query.setResponseResult(true, QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        m_view->responseQCefQuery(query);
    };
    m_view->show();
}

void TestPlaybackPages::cleanupTestCase()
{
    // The view goes first, so no page is left open on a service that has already been destroyed.
    m_view.reset();
    m_fixture.reset();
}

bool TestPlaybackPages::open(const QString &page)
{
    // The ready flag is awaited only after a successful load; a failed load returns false without
    // the 20 s wait.
    return m_view->loadAndWait(m_fixture->url(QStringLiteral("page/") + page))
           && m_view->waitFor(QStringLiteral("document.body.dataset.ready === 'true'"), 20000);
}

// What the player sends a page: "sendMessage" with code, message and body, as
// the pages receive it ("receiveMessage").
void TestPlaybackPages::sendMessage(const QJsonObject &body)
{
    QCefEvent event(QStringLiteral("receiveMessage"));
    event.setIntProperty(QStringLiteral("code"), 200);
    event.setStringProperty(QStringLiteral("message"), QStringLiteral("ok"));
    // The body travels as a string holding JSON text, not as a nested object.
    event.setStringProperty(QStringLiteral("body"), QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Indented)));
    QVERIFY(m_view->broadcastEvent(QStringLiteral("receiveMessage"), event));
}

QStringList TestPlaybackPages::sentNames() const
{
    QStringList names;
    for (const auto &sent : m_sent)
        names << sent.first;
    return names;
}

void TestPlaybackPages::chatShowsTheRecordingUpToTheSecond_data()
{
    QTest::addColumn<QList<int>>("seconds"); // sent in this order
    QTest::addColumn<int>("shown");          // lines shown after the last
    // The recording's lines fall at 0, 1, 3, 5, 9, 12, 16 and 19 s.
    QTest::newRow("the start") << QList<int>{0} << 1;
    // The second itself counts: 0, 1, 3, 5, 9 and 12 make six lines, and repeating it must not add
    // them again.
    QTest::newRow("12 s, sent again and again") << QList<int>{12, 12, 12} << 6;
    QTest::newRow("the end") << QList<int>{20} << 8;
    // Second 19 brings out all eight lines; going back to 4 leaves those at 0, 1 and 3.
    QTest::newRow("a seek back hides what was said later") << QList<int>{19, 4} << 3;
}

void TestPlaybackPages::chatShowsTheRecordingUpToTheSecond()
{
    QFETCH(QList<int>, seconds);
    QFETCH(int, shown);
    QVERIFY(open(QStringLiteral("chat.html?liveRoomId=&lessonId=6005")));
    // A recording's chat has nothing to send and asks no live feed.
    QCOMPARE(m_view->eval(QStringLiteral("getComputedStyle(document.getElementById('form')).display")).toString(),
             QStringLiteral("none"));
    for (int second : seconds)
        sendMessage({{"type", "COMPUTED_DANMAMU"}, {"data", second}});
    // Only the last second is waited for, and the lines are counted after the page reports having
    // reached it.
    QVERIFY(m_view->waitFor(QStringLiteral("document.body.dataset.shownUntil === '%1'").arg(seconds.last())));
    QCOMPARE(m_view->eval(QStringLiteral("document.querySelectorAll('#messages .line').length")).toInt(), shown);
    QCOMPARE(m_view->eval(QStringLiteral("document.body.dataset.shownCount")).toString(), QString::number(shown));
    QVERIFY(!sentNames().contains(QStringLiteral("DANMU_MESSAGE")));
}

void TestPlaybackPages::coursePageOpensTheMarkedEntryAndHearsTheClose()
{
    QVERIFY(open(QStringLiteral("course.html")));
    m_view->eval(QStringLiteral("document.querySelector('[data-lesson-id=\"6005\"]').click()"));
    QTRY_VERIFY_WITH_TIMEOUT(sentNames().contains(QStringLiteral("MYCOURSE.lookPlayBack3Mark")), 10000);
    m_view->eval(QStringLiteral("document.querySelector('[data-lesson-id=\"6006\"]').click()"));
    // count() compares whole names, so the lookPlayBack3Mark logged by the first click does not
    // add to this one.
    QTRY_COMPARE_WITH_TIMEOUT(sentNames().count(QStringLiteral("MYCOURSE.lookPlayBack3")), 1, 10000);
    // The third parameter carries the media address; last() relies on this command being the
    // newest in the log.
    QCOMPARE(m_sent.last().second.at(2).toString(), m_fixture->url(QStringLiteral("media/missing-lesson.mp4")));

    // The player's close, as the playback window sends it to the main page.
    sendMessage({{"type", "ON_PLAYER_CLOSE"}, {"data", QJsonObject{{"lessonId", 6005}}}});
    QVERIFY(m_view->waitFor(QStringLiteral("document.body.dataset.playerClosed === '6005'")));
    QVERIFY(m_view->eval(QStringLiteral("document.getElementById('closed').textContent")).toString().contains(
        QStringLiteral("6005")));
    // Other messages leave it as it was.
    sendMessage({{"type", "ON_PLAYERTHEME_CHANGED"}, {"data", QJsonObject{{"skinCode", "classic"}}}});
    QCOMPARE(m_view->eval(QStringLiteral("document.body.dataset.playerClosed")).toString(), QStringLiteral("6005"));
}

void TestPlaybackPages::testPageKnowsAReplayedTest()
{
    // The JSON holds quotes, braces and non-ASCII text, so it is percent-encoded to survive as one
    // query value; both loads below use it.
    const QString test = QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral(R"({"testId":"replay-test-1","title":"课堂小测"})")));
    QVERIFY(m_view->loadAndWait(m_fixture->url(QStringLiteral("page/test.html?videoType=record&test=") + test)));
    QVERIFY(m_view->waitFor(QStringLiteral("document.body.dataset.videoType === 'record'")));
    QVERIFY(m_view->eval(QStringLiteral("document.getElementById('record').textContent")).toString().contains(
        QStringLiteral("videoType=record")));
    QCOMPARE(m_view->eval(QStringLiteral("document.getElementById('title').textContent")).toString(),
             QStringLiteral("课堂小测"));
    // A live test says nothing of a recording.
    QVERIFY(m_view->loadAndWait(m_fixture->url(QStringLiteral("page/test.html?test=") + test)));
    QVERIFY(m_view->waitFor(QStringLiteral("document.body.dataset.videoType === ''")));
    // The element must be absent altogether, not merely empty or hidden.
    QVERIFY(m_view->eval(QStringLiteral("document.getElementById('record') === null")).toBool());
}

QTEST_MAIN(TestPlaybackPages)
#include "tst_playbackpages.moc"
