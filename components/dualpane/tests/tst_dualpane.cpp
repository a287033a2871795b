// The standalone second-screen live window against a local stand-in of the
// service, with a player of its own on a clip served as a line: the lesson's
// and the live room's texts as a table, the form, a switch to line 2 (the
// timer's period starts again, no data point, no sign-in), the stream's end
// with the room's state, the close with its one last post and one quit, the
// sign-in replies and the award, five periods and five posts, the chat view's
// load status, the chat page's queries passed on, the credit tip, another
// window's upload, the volume keys, Esc and the lock.

#include "standalonetest.h"

#include "chatcefview.h"
#include "customslider.h"
#include "dualpane.h"
#include "frametitle.h"
#include "goldawardwidget.h"
#include "httputil.h"
#include "liveplayercontrol.h"
#include "liveplayercontrolui.h"
#include "liveprogress.h"
#include "liveroom.h"
#include "logcapture.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "vlcplayer.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidgetAction>
#include <QtTest>

#include <memory>

namespace {

// The ids come back in later checks: lessonId 77 in the data points, the room status query and the
// closing signal, productId 5001 as the goodsId of a bound screenshot.
const QString kLesson = QStringLiteral(
    R"({"lessonId": 77, "liveRoomName": "数列求和（直播）", "productId": "5001", "classId": 7001})");

// Nests the lines as pullConfs.conf, one object with an rtmpUrl for each. An empty list still
// gives the conf array, only with nothing in it, which is how the "no line" row gets its input.
QString liveInfo(const QStringList &lines)
{
    QJsonArray pull;
    for (const QString &line : lines)
        pull.append(QJsonObject{{QStringLiteral("rtmpUrl"), line}});
    // The join id holds a space and an ampersand on purpose: sent unencoded, the ampersand would
    // cut the query value short, and signIn() looks for the whole of it.
    const QJsonObject live{{QStringLiteral("liveRoomId"), QStringLiteral("room-1")},
                           {QStringLiteral("subClassId"), QStringLiteral("sub-2")},
                           {QStringLiteral("userJoinLiveRoomId"), QStringLiteral("join 3&x")},
                           {QStringLiteral("pullConfs"), QJsonObject{{QStringLiteral("conf"), pull}}}};
    return QString::fromUtf8(QJsonDocument(live).toJson(QJsonDocument::Compact));
}

// An entry's text sits on a label inside a widget action, not on the action itself. The casts are
// unchecked, so each entry in the menu has to be a QWidgetAction whose default widget is a QLabel;
// a plain action or a separator would be a null dereference here.
QStringList menuTexts(LivePlayerControlUi *bar)
{
    QStringList texts;
    for (QAction *action : bar->streamLineMenu->actions())
        texts << qobject_cast<QLabel *>(qobject_cast<QWidgetAction *>(action)->defaultWidget())->text();
    return texts;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and, for those with a _data
// function, around each row. So each case gets a new Dualpane, while the fixture with its server,
// its recorded boxes and its clip is shared by them all. What a test changes on the server or in
// static state has to be put back in cleanup().
class TestDualpane : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void initConfig_data();
    void initConfig();
    void lineTwoStartsThePeriodAgain();
    void streamEnd_data();
    void streamEnd();
    void closeRoad();
    void signIn_data();
    void signIn();
    void fivePeriodsFivePosts();
    void chatViewLoadStatus();
    void chatQueriesPassOn();
    void creditTipReused();
    void anotherWindowsUploadIsIgnored();
    void volumeKeys();
    void escapeAndTheLock();

private:
    // Starts the lesson on the good lines; true once the first line's stream opened.
    bool start(const QStringList &lines);
    // Each line is the same clip under a different query, so the lines play alike and only the
    // player's url() tells which one was opened.
    QString line(int n) const { return m_fixture.clipUrl() + QStringLiteral("?line=%1").arg(n); }

    // Declared before the window, so that it is destroyed after it: the window may still talk to
    // the server while it goes.
    StandaloneFixture m_fixture;
    std::unique_ptr<Dualpane> m_window;
};

// A failed check here keeps Qt Test from running the test functions at all, so they can rely on
// the server and the clip being there.
void TestDualpane::initTestCase()
{
    QString error;
    QVERIFY2(m_fixture.setUp(&error), qPrintable(error));
    QVERIFY2(m_fixture.makeClip(60, &error), qPrintable(error));
    AppProperties::subjectId.set(QStringLiteral("3"));
}

// The tests compare absolute counts of requests and boxes, so both records start empty. The stored
// volume is set before the window is built; volumeKeys() counts its steps from this 40.
void TestDualpane::init()
{
    m_fixture.server.clearRequests();
    m_fixture.boxes.clear();
    ConfigureManager::Instance().setPlayerSpeakerVolume(40);
    m_window = std::make_unique<Dualpane>();
}

// Unlocks first, since a test may have left the lock on, and lets the outstanding posts end while
// the window still exists. Only then is the window destroyed and the shared state restored. A
// QVERIFY that fails returns at once, so the steps after it are skipped for that case.
void TestDualpane::cleanup()
{
    SafetyLock::setLocked(false);
    if (m_window)
        QVERIFY(StandaloneFixture::endPosts(*m_window));
    m_window.reset();
    // The period is static and would otherwise carry over from the tests that shorten it to the
    // next window.
    Dualpane::setReportIntervalForTest(0);
    // These three replies are overwritten by signIn(), streamEnd() and creditTipReused(). The
    // token in the last one is also what fivePeriodsFivePosts() expects in its final post.
    m_fixture.server.setJsonReply(StandaloneFixture::signInPath(), R"({"code": 0, "message": "ok", "data": 5})");
    m_fixture.server.setJsonReply(StandaloneFixture::roomStatusPath(), R"({"code": 0, "rpco": 200, "rpbd": 1})");
    m_fixture.server.setJsonReply(StandaloneFixture::liveProgressPath(), R"({"code": 0, "data": {"token": "next-token-17aa"}})");
    // Waits for the data points still under way, which would otherwise arrive after the next
    // init() has cleared the requests and be counted there.
    QVERIFY(StandaloneFixture::dataPointsDone());
}

// The spy is connected before initConfig(), so a length announced early is not missed. When
// initConfig() refuses the input, the && ends the call without waiting for a stream that will not
// come.
bool TestDualpane::start(const QStringList &lines)
{
    QSignalSpy durations(m_window->player(), &VLCPlayer::duration);
    const QString chat = m_fixture.server.url(StandaloneFixture::chatPath()).toString();
    return m_window->initConfig(kLesson, chat, liveInfo(lines)) && StandaloneFixture::waitForLength(durations) > 0;
}

// Checks the window as its constructor leaves it, before initConfig() has been called.
void TestDualpane::form()
{
    Dualpane &window = *m_window;
    QCOMPARE(window.objectName(), QStringLiteral("Dualpane"));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.getTitleBar()->maximizeButton()->isHidden());
    QVERIFY(!window.getTitleBar()->dragEnabled());
    // The title row: the screenshot button, the lock button, then the bar's own.
    QHBoxLayout *row = window.getTitleBar()->contentLayout();
    // indexOf() gives -1 for a widget that is not in the layout, so the position is checked before
    // the neighbours are looked up from it.
    const int shot = row->indexOf(window.screenShotButton()->getBtn());
    QVERIFY(shot >= 0);
    QCOMPARE(row->itemAt(shot + 1)->widget()->objectName(), QStringLiteral("btn_safetyLock"));
    QCOMPARE(row->itemAt(shot + 2)->widget()->objectName(), QStringLiteral("btn_changeTheme"));
    QCOMPARE(window.onlinePeopleLabel()->text(), QString());
    QCOMPARE(window.controlBar()->objectName(), QStringLiteral("WidgetControl"));
    QCOMPARE(window.controlBar()->parentWidget(), window.videoContainer());
    auto *grid = qobject_cast<QGridLayout *>(window.layout());
    // Spare width is shared 3 to 1: of 400 extra pixels, column 0 takes 300 and column 1 takes
    // 100, as far as the size limits of the widgets allow.
    QCOMPARE(grid->columnStretch(0), 3);
    QCOMPARE(grid->columnStretch(1), 1);
    // No chat view before a stream; the poster's thread runs, its timer waits.
    QVERIFY(!window.getCefView());
    QVERIFY(window.posterThread()->isRunning());
    // The poster belongs to the other thread, which is why tests that count its posts wait with
    // QTRY_COMPARE instead of comparing at once.
    QCOMPARE(window.poster()->thread(), window.posterThread());
    QVERIFY(!window.reportTimer()->isActive());
    QCOMPARE(window.reportTimer()->interval(), Dualpane::kReportIntervalMs);
    // Without a parent the player is not deleted along with the window's child objects; its
    // lifetime has to be managed explicitly.
    QVERIFY(!window.player()->parent());
}

// Refusals come in two kinds: text that does not parse gives no box, only a log line, while a
// missing or unplayable line gives one box. The menu column shows how far the set-up came, as it
// can be filled although nothing started.
void TestDualpane::initConfig_data()
{
    QTest::addColumn<QString>("lesson");
    QTest::addColumn<QString>("live");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("menu");

    // LINE1 and LINE2 are placeholders that initConfig() swaps for the clip's real addresses.
    const QString two = liveInfo({QStringLiteral("LINE1"), QStringLiteral("LINE2")});
    QTest::newRow("lesson not JSON") << "lesson" << two << false << QString() << QStringList();
    QTest::newRow("live not JSON") << kLesson << "{live" << false << QString() << QStringList();
    QTest::newRow("no line") << kLesson << liveInfo({}) << false << QString::fromUtf8(LiveRoom::kNoLineText)
                             << QStringList();
    // Here the nesting is the other way round, conf.pullConfs instead of pullConfs.conf. It has to
    // count as no line, even though an rtmpUrl is present.
    QTest::newRow("lines where the client's window has them")
        << kLesson << R"({"conf": {"pullConfs": [{"rtmpUrl": "http://127.0.0.1/x.flv"}]}})" << false
        << QString::fromUtf8(LiveRoom::kNoLineText) << QStringList();
    // A file address is refused with a box, and the good second line is not tried in its place.
    // Both entries are in the menu all the same.
    QTest::newRow("first line a file") << kLesson << liveInfo({QStringLiteral("file:///etc/passwd"), QStringLiteral("LINE2")})
                                       << false << QString::fromUtf8(LiveRoom::kCannotPlayText)
                                       << QStringList{QStringLiteral("线路1"), QStringLiteral("线路2")};
    QTest::newRow("two lines") << kLesson << two << true << QString()
                               << QStringList{QStringLiteral("线路1"), QStringLiteral("线路2")};
    // A lesson without an id is not refused: the stream starts and the id counts as 0.
    QTest::newRow("no lesson id: 0") << R"({"liveRoomName": "直播"})" << two << true << QString()
                                     << QStringList{QStringLiteral("线路1"), QStringLiteral("线路2")};
}

// Runs one row of the table. A refused row must leave no trace: no chat view, no running timer, no
// sign-in and no data point. A started row is followed on to the join data point and the first
// progress post.
void TestDualpane::initConfig()
{
    QFETCH(QString, lesson);
    QFETCH(QString, live);
    QFETCH(bool, started);
    QFETCH(QString, box);
    QFETCH(QStringList, menu);
    // Replacing in the finished JSON text works because the clip's address needs no escaping
    // there. Rows without a placeholder pass through unchanged.
    live.replace(QStringLiteral("LINE1"), line(1)).replace(QStringLiteral("LINE2"), line(2));
    Dualpane &window = *m_window;
    // The capture and the spy have to exist before initConfig() is called, as both the log line
    // and the length may come during the call.
    LogCapture log("tamso.dualpane");
    QSignalSpy durations(window.player(), &VLCPlayer::duration);
    QCOMPARE(window.initConfig(lesson, m_fixture.server.url(StandaloneFixture::chatPath()).toString(), live), started);
    QCOMPARE(m_fixture.boxes.count(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(m_fixture.boxes.last().text, box);
    QCOMPARE(menuTexts(window.controlBar()), menu);
    QCOMPARE(window.getCefView() != nullptr, started);
    QCOMPARE(window.controlBar()->startOrPauseBtn->isChecked(), started);
    QCOMPARE(window.reportTimer()->isActive(), started);
    QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::signInPath()), started ? 1 : 0);
    if (!started) {
        QVERIFY(!window.player()->IsOpen());
        if (box.isEmpty())
            QVERIFY(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("lessonInfo error:")));
        // Waits until pending data points are through; an empty list compared straight away would
        // also pass when one was merely late.
        QVERIFY(StandaloneFixture::dataPointsDone());
        QCOMPARE(m_fixture.dataPoints(), QStringList());
        return;
    }
    QVERIFY(StandaloneFixture::waitForLength(durations) > 0);
    QCOMPARE(window.controlBar()->streamLineBtn->text(), QStringLiteral("线路1"));
    QCOMPARE(window.currentLine(), 0);
    QCOMPARE(window.player()->url(), line(1));
    QCOMPARE(window.getCefView()->objectName(), QStringLiteral("CefViewTalk"));
    // The expected id follows the row: 77 when the lesson names one, otherwise 0. The application
    // property, the join data point and the progress post must all agree on it.
    const qint64 lessonId = window.lessonInfo().contains(QStringLiteral("lessonId")) ? 77 : 0;
    QCOMPARE(qApp->property("lessonId").toString(), QString::number(lessonId));
    QCOMPARE(qApp->property("userJoinLiveRoomId").toString(), QStringLiteral("join 3&x"));
    QCOMPARE(window.lessonInfo().value(QStringLiteral("liveRoomId")).toString(), QStringLiteral("room-1"));
    QTRY_COMPARE(m_fixture.dataPoints(), QStringList{QStringLiteral("join_live_room")});
    const QJsonObject join = m_fixture.bodyOf(m_fixture.server.lastRequest(StandaloneFixture::dataPointPath()));
    // Going through QVariant accepts the id as a JSON number or as a string, since both convert to
    // the same integer.
    QCOMPARE(join.value(QStringLiteral("lessonId")).toVariant().toLongLong(), lessonId);
    // The poster took the lesson with its room.
    window.slotReportTimeout();
    // The slot was called directly, so no period has to pass, but the request is made on the
    // poster's thread and has to be waited for.
    QTRY_COMPARE(m_fixture.server.requestCount(StandaloneFixture::liveProgressPath()), 1);
    const QJsonObject post = m_fixture.bodyOf(m_fixture.server.lastRequest(StandaloneFixture::liveProgressPath()));
    QCOMPARE(post.value(QStringLiteral("liveRoomId")).toString(), QStringLiteral("room-1"));
    QCOMPARE(post.value(QStringLiteral("lessonId")).toVariant().toLongLong(), lessonId);
    QCOMPARE(post.value(QStringLiteral("reportToken")).toString(), QString::fromLatin1(StandaloneFixture::reportToken()));
}

// Shows the restart by the time left on the timer: with a period of 4000 ms it waits until less
// than 2000 ms remain, switches, and then wants more than 3000 ms. A timer that merely ran on
// could not show that.
void TestDualpane::lineTwoStartsThePeriodAgain()
{
    Dualpane::setReportIntervalForTest(4000);
    // The window from init() was built before the short period was set, so it is replaced by one
    // built afterwards.
    m_window = std::make_unique<Dualpane>();
    Dualpane &window = *m_window;
    QVERIFY(start({line(1), line(2)}));
    QTRY_COMPARE(m_fixture.dataPoints(), QStringList{QStringLiteral("join_live_room")});
    // Half a period gone...
    QTRY_VERIFY_WITH_TIMEOUT(window.reportTimer()->remainingTime() < 2000, 5000);
    // A new spy, because start() has used up the length of the first stream; this one can only see
    // the second line's.
    QSignalSpy durations(window.player(), &VLCPlayer::duration);
    window.controlBar()->streamLineMenu->actions().at(1)->trigger();
    // ... and a whole one to come on the new line.
    QVERIFY(window.reportTimer()->isActive());
    QVERIFY(window.reportTimer()->remainingTime() > 3000);
    QCOMPARE(window.currentLine(), 1);
    QCOMPARE(window.controlBar()->streamLineBtn->text(), QStringLiteral("线路2"));
    QCOMPARE(window.player()->url(), line(2));
    QVERIFY(StandaloneFixture::waitForLength(durations) > 0);
    // No sign-in and no data point for a line.
    QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::signInPath()), 1);
    QVERIFY(StandaloneFixture::dataPointsDone());
    QCOMPARE(m_fixture.dataPoints(), QStringList{QStringLiteral("join_live_room")});
}

// Only rpbd 2 counts as the end of the lesson. A reply that cannot be read is treated like a room
// still in class, so no box claims otherwise.
void TestDualpane::streamEnd_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("over");
    QTest::newRow("over: rpbd 2") << QByteArray(R"({"code": 0, "rpco": 200, "rpbd": 2})") << true;
    QTest::newRow("in class: rpbd 1") << QByteArray(R"({"code": 0, "rpco": 200, "rpbd": 1})") << false;
    QTest::newRow("not JSON") << QByteArray("over") << false;
}

// Lets the stream end while the lesson may or may not be over. Playing stops in both cases; only
// the box depends on the room's state.
void TestDualpane::streamEnd()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, over);
    m_fixture.server.setJsonReply(StandaloneFixture::roomStatusPath(), reply);
    Dualpane &window = *m_window;
    QVERIFY(start({line(1)}));
    QTRY_COMPARE(m_fixture.dataPoints(), QStringList{QStringLiteral("join_live_room")});
    // Position 1.0 is the end of the stream; emitting it saves playing the whole clip. The checks
    // below do not wait, so the room's state has to be asked and answered before emit returns.
    emit window.player()->positionChanged(1.0f);
    QVERIFY(!window.player()->IsOpen());
    QVERIFY(!window.reportTimer()->isActive());
    QVERIFY(!window.controlBar()->startOrPauseBtn->isChecked());
    QCOMPARE(m_fixture.server.lastRequest(StandaloneFixture::roomStatusPath()).query.queryItemValue(QStringLiteral("lesson_id")),
             QStringLiteral("77"));
    QCOMPARE(m_fixture.boxes.count(), over ? 1 : 0);
    if (over)
        QCOMPARE(m_fixture.boxes.last().text, QStringLiteral("已下课"));
    // Closed afterwards: it left once.
    window.close();
    // Both the stream's end and the close are ways of leaving, yet only one quit may be sent. The
    // size is compared again after the pending data points are through, to catch a late second
    // one.
    QTRY_COMPARE(m_fixture.dataPoints(), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));
    QVERIFY(StandaloneFixture::dataPointsDone());
    QCOMPARE(m_fixture.dataPoints().size(), 2);
}

// Follows a press on the title bar's close button through everything it must stop or reset, with
// the window shown and the chat page loaded beforehand.
void TestDualpane::closeRoad()
{
    Dualpane &window = *m_window;
    QVERIFY(start({line(1)}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(m_fixture.dataPoints(), QStringList{QStringLiteral("join_live_room")});
    // The chat page must have loaded first, otherwise the blank address at the end would not prove
    // that closing changed it.
    QTRY_COMPARE(window.chatView()->getCefLoadHttpStatusCode(), 200);
    // Connected after the start, so the counts hold only what the close itself emits.
    QSignalSpy states(&window, &Dualpane::sigWindowState);
    QSignalSpy reports(&window, &Dualpane::sigStartReport);
    // Switched on so that the check after the click can see the close switch it off.
    window.getTitleBar()->setProtectEyes(true);
    window.getTitleBar()->closeButton()->click();
    QVERIFY(!window.isVisible());
    QVERIFY(!window.player()->IsOpen());
    QVERIFY(!window.reportTimer()->isActive());
    QVERIFY(!window.getTitleBar()->protectEyes());
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.first().at(0).value<Dualpane::ShowState>(), Dualpane::Closed);
    QCOMPARE(states.first().at(1).toLongLong(), 77LL);
    // One last post and one quit; the chat page is blanked.
    QCOMPARE(reports.count(), 1);
    // No period has run out by now, so the single post can only be the closing one.
    QTRY_COMPARE(m_fixture.server.requestCount(StandaloneFixture::liveProgressPath()), 1);
    QTRY_COMPARE(m_fixture.dataPoints(), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));
    QVERIFY(StandaloneFixture::dataPointsDone());
    QCOMPARE(m_fixture.dataPoints().size(), 2);
    QTRY_COMPARE(window.getCefView()->currentUrl(), QUrl(QStringLiteral("about:blank")));
}

// An award needs all three: HTTP status 200, code 0 and more than zero coins. "failed" carries the
// same body as "5 coins" and differs only in its status 500, so the body alone must not be
// believed.
void TestDualpane::signIn_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("awards");
    QTest::newRow("5 coins") << 200 << QByteArray(R"({"code": 0, "data": 5})") << true << 1;
    QTest::newRow("no coins") << 200 << QByteArray(R"({"code": 0, "data": 0})") << true << 0;
    QTest::newRow("refused") << 200 << QByteArray(R"({"code": 1})") << false << 0;
    QTest::newRow("not JSON") << 200 << QByteArray("signed in") << false << 0;
    QTest::newRow("failed") << 500 << QByteArray(R"({"code": 0, "data": 5})") << false << 0;
}

// The sign-in runs twice: once inside start(), where its result is not visible, and once by a
// direct call that returns it.
void TestDualpane::signIn()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, result);
    QFETCH(int, awards);
    m_fixture.server.setReply(StandaloneFixture::signInPath(), scriptedReply(status, reply));
    Dualpane &window = *m_window;
    // The stream plays whatever the sign-in answered.
    QVERIFY(start({line(1)}));
    QCOMPARE(window.findChildren<GoldAwardWidget *>().size(), awards);
    const RecordedRequest request = m_fixture.server.lastRequest(StandaloneFixture::signInPath());
    QCOMPARE(request.query.queryItemValue(QStringLiteral("live_room_id")), QStringLiteral("room-1"));
    // The values go percent-encoded: a space and an ampersand stay inside the value.
    QCOMPARE(request.query.queryItemValue(QStringLiteral("user_join_id"), QUrl::FullyDecoded), QStringLiteral("join 3&x"));
    // Removes the award from the first sign-in, so the count after the direct call covers that
    // call alone. Without this, "5 coins" would find two widgets instead of one.
    qDeleteAll(window.findChildren<GoldAwardWidget *>());
    QCOMPARE(window.liveRoomSignIn(), result);
    QCOMPARE(window.findChildren<GoldAwardWidget *>().size(), awards);
    QVERIFY(window.player()->IsOpen());
}

// Stopping in the very timeout that ends the fifth period must not swallow that period's post: the
// server has to see five, not four.
void TestDualpane::fivePeriodsFivePosts()
{
    // Five periods of 300 ms take about 1.5 seconds; the 20 seconds allowed below leave room for
    // the stream to open on a slow machine.
    Dualpane::setReportIntervalForTest(300);
    m_window = std::make_unique<Dualpane>();
    Dualpane &window = *m_window;
    int periods = 0;
    // The stream stops right at the fifth period's end.
    QObject context; // the connection goes with this function's count
    // Counts the same timeouts that the window reports on, and stops the play from inside the
    // fifth.
    connect(window.reportTimer(), &QTimer::timeout, &context, [&] {
        if (++periods == 5)
            window.stopPlay();
    });
    QVERIFY(start({line(1)}));
    QTRY_COMPARE_WITH_TIMEOUT(periods, 5, 20000);
    QTRY_COMPARE(m_fixture.server.requestCount(StandaloneFixture::liveProgressPath()), 5);
    QVERIFY(!window.reportTimer()->isActive());
    // One token fetched, then each post carries the reply's.
    QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::tokenPath()), 1);
    // The posts form a chain: the first carries the fetched token, and a later one the token from
    // a reply, here next-token-17aa. That is why one token request is enough for all five.
    const QList<RecordedRequest> posts = m_fixture.server.requests(StandaloneFixture::liveProgressPath());
    QCOMPARE(m_fixture.bodyOf(posts.first()).value(QStringLiteral("reportToken")).toString(),
             QString::fromLatin1(StandaloneFixture::reportToken()));
    QCOMPARE(m_fixture.bodyOf(posts.last()).value(QStringLiteral("reportToken")).toString(), QStringLiteral("next-token-17aa"));
    // Still 5 after the waits above, so the timer did not fire again once the play was stopped.
    QCOMPARE(periods, 5);
}

// The status code serves as a loading state: 403 stands for nothing loaded yet and gives way to
// the real HTTP status once the page has answered.
void TestDualpane::chatViewLoadStatus()
{
    // A view without a page: nothing there yet.
    ChatCefView empty;
    QCOMPARE(empty.getCefLoadHttpStatusCode(), 403);
    Dualpane &window = *m_window;
    QVERIFY(start({line(1)}));
    ChatCefView *view = window.chatView();
    QTRY_COMPARE(view->getCefLoadHttpStatusCode(), 200);
    // A new load: 403 again until it has answered.
    m_fixture.server.setReply(QStringLiteral("/slow.html"), scriptedReply(200, "<html></html>", 1000));
    view->navigateToUrl(m_fixture.server.url(QStringLiteral("/slow.html")).toString());
    QTRY_COMPARE(view->getCefLoadHttpStatusCode(), 403);
    QTRY_COMPARE(view->getCefLoadHttpStatusCode(), 200);
}

// Hands a query to the view's own handler, without a page, and expects the window to emit it
// exactly once with its request text unchanged.
void TestDualpane::chatQueriesPassOn()
{
    Dualpane &window = *m_window;
    QVERIFY(start({line(1)}));
    QSignalSpy queries(&window, &Dualpane::sigQCefQueryRequest);
    const QCefQuery query(QStringLiteral(R"({"funcName": "DANMU_MESSAGE", "param": ["好"]})"), 7);
    window.chatView()->onQCefQueryRequest(query);
    QCOMPARE(queries.count(), 1);
    QCOMPARE(queries.first().first().value<QCefQuery>().reqeust(), query.reqeust());
}

void TestDualpane::creditTipReused()
{
    // Adds a reward to the usual progress reply, so that a post brings up the tip: 3 points become
    // "+3学分".
    m_fixture.server.setJsonReply(StandaloneFixture::liveProgressPath(), R"({"code": 0, "data": {"token": "next-token-17aa",
        "rewardCreditPoint": 3, "rewardPromptTitle": "看直播"}})");
    Dualpane &window = *m_window;
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(start({line(1)}));
    window.slotReportTimeout();
    QTRY_VERIFY(window.creditTip());
    CreditTipUi *tip = window.creditTip();
    QCOMPARE(tip->titleText(), QStringLiteral("看直播"));
    QCOMPARE(tip->pointsText(), QStringLiteral("+3学分"));
    // The tip sits 50 pixels above the window's lower edge: at a height of 800 its y is 750.
    QCOMPARE(tip->pos(), QPoint(window.x(), window.height() - 50));
    // The tip hides by itself but is not destroyed. The second post has to show the same object
    // again, hence the compared pointer and the single child.
    QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), 5000);
    window.slotReportTimeout();
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(window.creditTip(), tip);
    QCOMPARE(window.findChildren<CreditTipUi *>().size(), 1);
}

// The upload signal comes from one shared HttpUtil, so each window that listens hears the uploads
// of the others. An answer to an upload this window did not start may neither bind nor show a
// toast.
void TestDualpane::anotherWindowsUploadIsIgnored()
{
    Dualpane &window = *m_window;
    QVERIFY(start({line(1)}));
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    const QByteArray reply = R"({"code": 0, "data": {"url": "http://127.0.0.1/other.png", "thumbnailUrl": ""}})";
    emit HttpUtil::getInstance()->finishUploadFileV2ScreenLive(&reply, ScreenShotBtn::kLiveMode);
    QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::bindPath()), 0);
    QCOMPARE(toasts.count(), 0);
    // Its own answer binds, as "LIVE", to the lesson.
    window.grabScreenCB(ScreenShotBtn::kUploaded, QJsonObject{{QStringLiteral("imageUrl"), QStringLiteral("http://127.0.0.1/a.png")},
                                                              {QStringLiteral("playType"), QStringLiteral("LIVE")},
                                                              {QStringLiteral("shotTime"), 1500}});
    // Read without waiting, so the bind request must have reached the server before grabScreenCB()
    // returns. The number 77 goes out as the string "77" in courseId.
    const QJsonObject body = m_fixture.bodyOf(m_fixture.server.lastRequest(StandaloneFixture::bindPath()));
    QCOMPARE(body.value(QStringLiteral("courseId")).toString(), QStringLiteral("77"));
    QCOMPARE(body.value(QStringLiteral("goodsId")).toString(), QStringLiteral("5001"));
    QCOMPARE(body.value(QStringLiteral("playType")).toString(), QStringLiteral("LIVE"));
    QCOMPARE(body.value(QStringLiteral("shotTime")).toInt(), 1500);
}

// One key press moves the volume by 10: from the 40 set in init(), up once gives 50 and down twice
// gives 30. The slider and the stored setting must move together.
void TestDualpane::volumeKeys()
{
    Dualpane &window = *m_window;
    QVERIFY(start({line(1)}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Up);
    QCOMPARE(window.controlBar()->voiceSlider->value(), 50);
    QCOMPARE(ConfigureManager::Instance().getPlayerSpeakerVolume(), 50);
    QTest::keyClick(&window, Qt::Key_Down);
    QTest::keyClick(&window, Qt::Key_Down);
    QCOMPARE(window.controlBar()->voiceSlider->value(), 30);
    QCOMPARE(ConfigureManager::Instance().getPlayerSpeakerVolume(), 30);
}

// Escape must leave the window open even when unlocked. With the lock on, full screen, minimize
// and close are all refused, and the stream plays on.
void TestDualpane::escapeAndTheLock()
{
    Dualpane &window = *m_window;
    QVERIFY(start({line(1)}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    SafetyLock::setLocked(true);
    // Connected only once the lock is on, so a count of zero means that none of the refused
    // presses reported a change of state.
    QSignalSpy states(&window, &Dualpane::sigWindowState);
    window.controlBar()->fullScreen->click();
    // In its normal place the video container is a child widget; isWindow() would be true if the
    // press had turned it into a top-level window. The button must not stay checked either.
    QVERIFY(!window.videoContainer()->isWindow());
    QVERIFY(!window.controlBar()->fullScreen->isChecked());
    window.getTitleBar()->minimizeButton()->click();
    window.getTitleBar()->closeButton()->click();
    QVERIFY(window.isVisible());
    QVERIFY(window.player()->IsOpen());
    QCOMPARE(states.count(), 0);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDualpane)
#include "tst_dualpane.moc"
