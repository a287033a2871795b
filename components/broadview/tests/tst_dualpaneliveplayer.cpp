// The second-screen live window against a local stand-in of the service and
// the real player on a local clip served as a stream: a lesson's texts as a
// table, a line switch (a line nobody serves gives the box), the next lesson
// on its first line, the sign-in replies and the award, the room state at the
// end of the stream, the screenshot's binding body, the volume keys, the
// close road with its one quit and live progress post, the control lock, Esc,
// the bar's zone and the credit tip.

#include "secondscreentest.h"

#include "chatcefview.h"
#include "credittipui.h"
#include "customslider.h"
#include "dualpaneliveplayer.h"
#include "frametitle.h"
#include "goldawardwidget.h"
#include "liveplayercontrol.h"
#include "liveplayercontrolui.h"
#include "safetylock.h"
#include "pagetest.h"
#include "screenshotbtn.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

namespace {

// The id is a JSON number here, while the last row of initConfig() sends the same id as text. The
// room state query and the close signal are both compared with 77.
const QString kLesson = QStringLiteral(R"({"lessonId": 77, "liveRoomName": "数列求和（直播）"})");

QString liveInfo(const QStringList &lines)
{
    QJsonArray pull;
    for (const QString &line : lines)
        pull.append(QJsonObject{{QStringLiteral("rtmpUrl"), line}});
    const QJsonObject live{{QStringLiteral("liveRoomId"), QStringLiteral("room-1")},
                           {QStringLiteral("subClassId"), QStringLiteral("sub-2")},
                           {QStringLiteral("userJoinLiveRoomId"), QStringLiteral("join 3&x")},
                           {QStringLiteral("conf"), QJsonObject{{QStringLiteral("pullConfs"), pull}}}};
    return QString::fromUtf8(QJsonDocument(live).toJson(QJsonDocument::Compact));
}

// findChildren searches the whole tree under the window, so an award left by an earlier lesson is
// found too. A test that counts awards has to delete the old ones first.
QList<GoldAwardWidget *> awards(QWidget *window)
{
    return window->findChildren<GoldAwardWidget *>();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and most of them share the one
// window that PlayerManager keeps. windowNeverMadeHearsNothing() has to stay first, because form()
// makes that window and it lives on. What a test changes in the shared window, the server's
// replies or the managers has to be put back for the next one.
class TestDualpaneLivePlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void windowNeverMadeHearsNothing();
    void form();
    void initConfig_data();
    void initConfig();
    void lineSwitchAndNextLesson();
    void errorAfterTheStreamPlayedReopensOnce();
    void signIn_data();
    void signIn();
    void roomStateAtTheEnd_data();
    void roomStateAtTheEnd();
    void bindingBody_data();
    void bindingBody();
    void uploadFailed();
    void volumeKeys_data();
    void volumeKeys();
    void closeRoad();
    void lockRefusesWindowCommands();
    void escAndTheBarZone();
    void creditTip_data();
    void creditTip();

private:
    // The first call makes the window, later calls give the same one. Code that must not make it
    // asks livePlayerIfMade() instead.
    DualpaneLivePlayer *window() { return PlayerManager::Instance().getDualpaneLivePlayer(); }
    bool startGood(DualpaneLivePlayer *player, QString *error);
    void stop(DualpaneLivePlayer *player);

    SecondScreenFixture m_fixture;
    // Address of the playable stream, set once by initTestCase() after the clip has been made.
    QString m_goodLine;
};

// Sets up the service first, then the clip, then takes the clip's address. A failure here makes Qt
// Test skip the test functions, so they can take the server and the line as present.
void TestDualpaneLivePlayer::initTestCase()
{
    QString error;
    QVERIFY2(m_fixture.setUp(&error), qPrintable(error));
    QVERIFY2(m_fixture.makeClip(20, &error), qPrintable(error));
    m_goodLine = m_fixture.clipUrl();
}

// Asks for the window without making it, so a run that never reached form() does not build one
// just to stop it. The manager lets go of the main window before the fixture destroys it; the
// other way round it would hold a dangling pointer for a moment.
void TestDualpaneLivePlayer::cleanupTestCase()
{
    if (DualpaneLivePlayer *player = PlayerManager::Instance().livePlayerIfMade())
        stop(player);
    PacelogReport::getInstance()->endReport();
    ManagerWindow::Instance().setMainWindow(nullptr);
    m_fixture.mainWindow.reset();
}

// Brings the shared state back to a live lesson: creditTip() changes the study type and
// bindingBody() the class info. The counts are cleared last, since a request that came in after
// clearRequests() would be counted for the wrong test.
void TestDualpaneLivePlayer::init()
{
    ClassManager::getInstance()->setStudyType(StudyDualpaneLive);
    AppDataManager::getInstance()->setClassInfo(kLesson);
    // The last test's data points post from threads of their own: all are in
    // before this test's count starts.
    QVERIFY(SecondScreenFixture::settleDataPoints());
    m_fixture.server.clearRequests();
    m_fixture.boxes.clear();
}

// Qt Test calls this after a failed test too, so a lock set just before a failing check does not
// block the next test's buttons. A posted deleteLater() is carried out here at once, so widgets on
// their way out do not live on into the next test.
void TestDualpaneLivePlayer::cleanup()
{
    SafetyLock::setLocked(false);
    AppProperties::tagName.set(QString());
    PacelogReport::getInstance()->endReport();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Ends a lesson without the close button, whose own road is tested by closeRoad(). It can follow a
// lesson that has already stopped: roomStateAtTheEnd() checks that no second quit is posted then.
void TestDualpaneLivePlayer::stop(DualpaneLivePlayer *player)
{
    player->stopPlay();
    player->hide();
}

// Starts the lesson with three lines: playable, unreachable, playable. lineSwitchAndNextLesson()
// depends on that order. The reason for a failure goes out through the error pointer, because
// QVERIFY2 contains a plain return and does not compile in a function that returns bool.
bool TestDualpaneLivePlayer::startGood(DualpaneLivePlayer *player, QString *error)
{
    // The spy has to exist before the lesson starts, or a length reported early would be missed
    // and the wait would run out.
    QSignalSpy durations(VideoEngineManager::getInstance(), &VideoEngineManager::duration);
    if (!player->initConfig(kLesson, QStringLiteral("about:blank"), liveInfo({m_goodLine, SecondScreenFixture::unreachableLine(), m_goodLine}))) {
        *error = QStringLiteral("the lesson did not start");
        return false;
    }
    if (SecondScreenFixture::waitForLength(durations) <= 0) {
        *error = QStringLiteral("the stream did not open");
        return false;
    }
    return true;
}

// The engine manager is shared and can report while no live window exists. A listener that reached
// for the window through its normal getter would make one, which the second check of
// livePlayerIfMade() catches. The reporter must not start on such signals either.
void TestDualpaneLivePlayer::windowNeverMadeHearsNothing()
{
    QVERIFY(!PlayerManager::Instance().livePlayerIfMade());
    emit VideoEngineManager::getInstance()->duration(20000);
    emit VideoEngineManager::getInstance()->positionChanged(1.0f);
    emit VideoEngineManager::getInstance()->errorEncountered();
    QVERIFY(!PlayerManager::Instance().livePlayerIfMade());
    QVERIFY(!PacelogReport::getInstance()->isReporting());
}

// Checks the window as it stands before a lesson has started, so the label for the people online
// is still empty.
void TestDualpaneLivePlayer::form()
{
    DualpaneLivePlayer *player = window();
    QCOMPARE(player->objectName(), QStringLiteral("DualpaneLivePlayer"));
    QVERIFY(player->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(player->getTitleBar()->maximizeButton()->isHidden());
    // The screenshot button stands just before the lock button, both before the theme button.
    QHBoxLayout *row = player->getTitleBar()->contentLayout();
    const int shot = row->indexOf(player->screenShotButton()->getBtn());
    // indexOf gives -1 for a widget that is not in the row. Without this check the next line would
    // read item 0 and compare the wrong button.
    QVERIFY(shot >= 0);
    QCOMPARE(row->itemAt(shot + 1)->widget()->objectName(), QStringLiteral("btn_safetyLock"));
    QCOMPARE(player->onlinePeopleLabel()->text(), QString());
    QCOMPARE(player->controlBar()->objectName(), QStringLiteral("WidgetControl"));
    QCOMPARE(player->controlBar()->parentWidget(), player->videoContainer());
    // The attribute gives the surface a native window handle of its own instead of sharing its
    // parent's.
    QVERIFY(player->renderSurface()->testAttribute(Qt::WA_NativeWindow));
}

// The rows fall into three groups. A lesson or live text that cannot be read is refused silently.
// A readable live text without a usable first line is refused with a box. The last row starts. An
// empty box column means that no box may appear, and the chat column says whether a chat view must
// exist afterwards.
void TestDualpaneLivePlayer::initConfig_data()
{
    QTest::addColumn<QString>("lesson");
    QTest::addColumn<QString>("live");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("chat");

    // GOOD is a placeholder; initConfig() puts the real address in its place before it uses the
    // row.
    const QString good = liveInfo({QStringLiteral("GOOD")});
    QTest::newRow("lesson not JSON") << "lesson" << good << false << QString() << false;
    QTest::newRow("lesson a list") << "[1]" << good << false << QString() << false;
    QTest::newRow("lessonId a list") << R"({"lessonId": [77]})" << good << false << QString() << false;
    // A signed 64-bit number ends at about 9.2e18 and this id is far above that. It must be
    // refused, not rounded or cut to some other lesson's id.
    QTest::newRow("lessonId beyond 64 bits") << R"({"lessonId": 9007111111111111111111111993})" << good << false << QString()
                                             << false;
    QTest::newRow("lessonId a fraction") << R"({"lessonId": 77.5})" << good << false << QString() << false;
    QTest::newRow("live not JSON") << kLesson << "{live" << false << QString() << false;
    // With no line to choose from, the box says that there is no connection. Where a line exists
    // but cannot be used, the two rows further down expect the other text.
    QTest::newRow("no conf") << kLesson << R"({"liveRoomId": "room-1"})" << false << "没有可用的视频连接" << false;
    QTest::newRow("conf a number") << kLesson << R"({"conf": 3})" << false << "没有可用的视频连接" << false;
    QTest::newRow("no lines") << kLesson << R"({"conf": {"pullConfs": []}})" << false << "没有可用的视频连接" << false;
    // A good line stands second, yet the lesson is refused: initConfig() judges the first line and
    // does not fall back to the next one. The scheme is what spoils it, since a live line must not
    // name a local file.
    QTest::newRow("first line a file") << kLesson << liveInfo({QStringLiteral("file:///etc/passwd"), QStringLiteral("GOOD")})
                                       << false << QString::fromUtf8(DualpaneLivePlayer::kCannotPlayText) << false;
    // The list has one entry, so this is not the case of no lines. The address is a number instead
    // of a text, which leaves that entry without anything to play.
    QTest::newRow("first line no address") << kLesson << R"({"conf": {"pullConfs": [{"rtmpUrl": 5}]}})" << false
                                           << QString::fromUtf8(DualpaneLivePlayer::kCannotPlayText) << false;
    QTest::newRow("good, lesson id as text") << R"({"lessonId": "77", "liveRoomName": "直播"})" << good << true
                                             << QString() << true;
}

// Runs each row on a fresh window and compares what initConfig() leaves behind: its result, the
// boxes, the chat view, the start button, the sign-in and the data points. A refused lesson must
// leave no trace in any of them apart from its box.
void TestDualpaneLivePlayer::initConfig()
{
    QFETCH(QString, lesson);
    QFETCH(QString, live);
    QFETCH(bool, started);
    QFETCH(QString, box);
    QFETCH(bool, chat);
    live.replace(QStringLiteral("GOOD"), m_goodLine);

    // A window of its own, so no earlier lesson made its chat view.
    DualpaneLivePlayer player(m_fixture.inherit);
    QCOMPARE(player.initConfig(lesson, QStringLiteral("about:blank"), live), started);
    QCOMPARE(m_fixture.boxes.count(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(m_fixture.boxes.last().text, box);
    QCOMPARE(player.chatView() != nullptr, chat);
    QCOMPARE(player.controlBar()->startOrPauseBtn->isChecked(), started);
    // Compared without waiting, so the sign-in has to reach the server before initConfig()
    // returns.
    QCOMPARE(m_fixture.server.requestCount(SecondScreenFixture::signInPath()), started ? 1 : 0);
    if (started) {
        // The number 77 and the text "77" must end as the same property. The join id is kept here
        // as it came, without percent-encoding.
        QCOMPARE(qApp->property("lessonId").toString(), QStringLiteral("77"));
        QCOMPARE(qApp->property("userJoinLiveRoomId").toString(), QStringLiteral("join 3&x"));
        QTRY_COMPARE(m_fixture.dataPoints(), QStringList{QStringLiteral("join_live_room")});
    } else {
        QCOMPARE(VideoEngineManager::getInstance()->getVlcPlayer()->IsOpen(), false);
        // Waiting with QTRY for an empty list would pass at once and prove nothing. The posting
        // threads have to finish first; then an empty list means that nobody joined.
        QVERIFY(SecondScreenFixture::settleDataPoints());
        QCOMPARE(m_fixture.dataPoints(), QStringList());
    }
    // Called for refused rows as well, where there is no lesson to quit. For a started one it
    // posts the quit that the check below waits for.
    player.stopPlay();
    // Each data point posts from a thread of its own: all of this lesson's are in before the next test.
    if (started)
        QTRY_COMPARE(m_fixture.dataPoints(), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));
}

// Walks one lesson over its three lines and then starts it anew. Menu actions and currentLine()
// count from 0 while the button's text counts from 1, so action 2 shows as 线路3.
void TestDualpaneLivePlayer::lineSwitchAndNextLesson()
{
    DualpaneLivePlayer *player = window();
    QString error;
    QVERIFY2(startGood(player, &error), qPrintable(error));
    LivePlayerControlUi *bar = player->controlBar();
    // The first and third lines have the same address and still get an entry each: the menu does
    // not merge duplicates.
    QCOMPARE(bar->streamLineMenu->actions().size(), 3);
    QCOMPARE(bar->streamLineBtn->text(), QStringLiteral("线路1"));
    QCOMPARE(player->currentLine(), 0);
    // Nobody replays a live stream's SEI: the player does not fetch it a second time.
    QVERIFY(!SecondScreenFixture::player()->readsSei());

    // The second line answers nobody: the engine's error before it opened gives the box.
    bar->streamLineMenu->actions().at(1)->trigger();
    // The switch counts at once, before the engine has tried the address. A line that then fails
    // stays the current one until the user picks another.
    QCOMPARE(player->currentLine(), 1);
    // The engine needs time to give up on an address that nobody serves, hence the 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.boxes.count(), 1, 20000);
    QCOMPARE(m_fixture.boxes.last().text, QString::fromUtf8(DualpaneLivePlayer::kCannotPlayText));
    QCOMPARE(m_fixture.boxes.last().buttons, QStringList{QStringLiteral("确定")});

    // The third plays.
    QSignalSpy durations(VideoEngineManager::getInstance(), &VideoEngineManager::duration);
    // The stream's length is the sign that this line really opened. The spy is made before the
    // switch so that it does not take in a length from the first line.
    bar->streamLineMenu->actions().at(2)->trigger();
    QCOMPARE(bar->streamLineBtn->text(), QStringLiteral("线路3"));
    QVERIFY(SecondScreenFixture::waitForLength(durations) > 0);
    QVERIFY(player->getPlayerControl()->streamOpened());
    // Still the one box from the second line; the switch to a working line adds none.
    QCOMPARE(m_fixture.boxes.count(), 1);
    // A switch posts no data point and signs in no one.
    QCOMPARE(m_fixture.dataPoints(), QStringList{QStringLiteral("join_live_room")});
    QCOMPARE(m_fixture.server.requestCount(SecondScreenFixture::signInPath()), 1);

    // The next lesson starts on its first line.
    stop(player);
    QVERIFY2(startGood(player, &error), qPrintable(error));
    QCOMPARE(player->currentLine(), 0);
    QCOMPARE(bar->streamLineBtn->text(), QStringLiteral("线路1"));
    stop(player);
    // Two starts and two stops give two joins and two quits, four points. The line switches add
    // none.
    QTRY_COMPARE(m_fixture.dataPoints().size(), 4);
}

// The same engine error has two outcomes, told apart by whether the stream had opened. After it
// opened, the line is started again without a word; before that, the box comes and the player
// closes. Because a reopened stream counts as not yet opened, a line that stays broken ends in the
// box and not in an endless round of reopening.
void TestDualpaneLivePlayer::errorAfterTheStreamPlayedReopensOnce()
{
    DualpaneLivePlayer *player = window();
    QString error;
    QVERIFY2(startGood(player, &error), qPrintable(error));
    // The stream broke off after it played: the line opens again, nobody is told.
    QSignalSpy durations(VideoEngineManager::getInstance(), &VideoEngineManager::duration);
    emit VideoEngineManager::getInstance()->errorEncountered();
    // The reopening happens inside the signal: when the emit returns, the player is open again but
    // streamOpened() is already back to false, until the new length arrives.
    QVERIFY(SecondScreenFixture::player()->IsOpen());
    QVERIFY(!player->getPlayerControl()->streamOpened());
    QVERIFY(!SecondScreenFixture::player()->readsSei());
    QVERIFY(SecondScreenFixture::waitForLength(durations) > 0);
    QVERIFY(player->getPlayerControl()->streamOpened());
    // Lets events that are still queued run, so that a box posted for later would show up in the
    // count below.
    QCoreApplication::processEvents();
    QCOMPARE(m_fixture.boxes.count(), 0);
    // Broken again before the reopened stream played: the line cannot play.
    player->getPlayerControl()->streamStarting();
    // streamStarting() above puts the control back to where it stands while a stream is opening.
    // The error therefore meets the same case as a line that never played.
    emit VideoEngineManager::getInstance()->errorEncountered();
    QTRY_COMPARE(m_fixture.boxes.count(), 1);
    QCOMPARE(m_fixture.boxes.last().text, QString::fromUtf8(DualpaneLivePlayer::kCannotPlayText));
    QVERIFY(!SecondScreenFixture::player()->IsOpen());
    stop(player);
    // One join and one quit: neither the silent reopening nor the final failure posts a data
    // point.
    QTRY_COMPARE(m_fixture.dataPoints().size(), 2);
}

// The result and the coins are separate columns because a sign-in may succeed without an award, as
// in the second row. The last row has a perfect body, so its HTTP status alone must make it fail;
// the refused row has coins in it that must not be paid out.
void TestDualpaneLivePlayer::signIn_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("coins");

    QTest::newRow("5 coins") << 200 << QByteArray(R"({"code": 0, "data": 5})") << true << 5;
    QTest::newRow("no coins") << 200 << QByteArray(R"({"code": 0, "data": 0})") << true << 0;
    QTest::newRow("refused") << 200 << QByteArray(R"({"code": 1, "data": 5})") << false << 0;
    QTest::newRow("not JSON") << 200 << QByteArray("signed in") << false << 0;
    QTest::newRow("failed") << 500 << QByteArray(R"({"code": 0, "data": 5})") << false << 0;
}

// Signs in twice, once inside initConfig() and once by the direct call below, against the same
// scripted reply.
void TestDualpaneLivePlayer::signIn()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, result);
    QFETCH(int, coins);
    m_fixture.server.setReply(SecondScreenFixture::signInPath(), scriptedReply(status, reply));
    DualpaneLivePlayer *player = window();
    // Earlier lessons in this shared window signed in too and may have left awards. Deleting them
    // at once, not with deleteLater(), makes the count below start from zero.
    qDeleteAll(awards(player));
    QVERIFY(player->initConfig(kLesson, QStringLiteral("about:blank"), liveInfo({m_goodLine})));
    const RecordedRequest request = m_fixture.server.lastRequest(SecondScreenFixture::signInPath());
    QCOMPARE(request.query.queryItemValue(QStringLiteral("live_room_id")), QStringLiteral("room-1"));
    // The values go percent-encoded: a space and an ampersand stay inside the value.
    QCOMPARE(request.query.queryItemValue(QStringLiteral("user_join_id"), QUrl::FullyDecoded), QStringLiteral("join 3&x"));
    QCOMPARE(player->liveRoomSignIn(), result);
    const QList<GoldAwardWidget *> shown = awards(player);
    // Each of the two sign-ins shows its own award when coins came, so 5 coins give 2 widgets, and
    // 0 coins or a failure give none.
    QCOMPARE(shown.size(), coins > 0 ? 2 : 0);
    stop(player);
    qDeleteAll(shown);
    // The server keeps a scripted reply until it is given another one, so the good reply is put
    // back for the tests that follow.
    m_fixture.server.setJsonReply(SecondScreenFixture::signInPath(), R"({"code": 0, "message": "ok", "data": 5})");
    // One join and one quit; the second sign-in is no second join.
    QTRY_COMPARE(m_fixture.dataPoints().size(), 2);
}

// The class counts as over when the service says so clearly, here with rpbd 2. A failed request or
// an unreadable reply must not tell the student that the class has ended.
void TestDualpaneLivePlayer::roomStateAtTheEnd_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("over");

    QTest::newRow("over") << 200 << QByteArray(R"({"code": 0, "rpco": 200, "rpbd": 2})") << true;
    QTest::newRow("in class") << 200 << QByteArray(R"({"code": 0, "rpco": 200, "rpbd": 1})") << false;
    QTest::newRow("unreachable") << 502 << QByteArray() << false;
    QTest::newRow("not JSON") << 200 << QByteArray("over") << false;
}

// At the end of the stream the window asks the service whether the class is over. The player stops
// in either case; the answer decides whether the box appears.
void TestDualpaneLivePlayer::roomStateAtTheEnd()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, over);
    m_fixture.server.setReply(SecondScreenFixture::roomStatusPath(), scriptedReply(status, reply));
    DualpaneLivePlayer *player = window();
    QString error;
    QVERIFY2(startGood(player, &error), qPrintable(error));
    // What counts from here on is the boxes that the end of the stream brings.
    m_fixture.boxes.clear();

    // The stream reached its end.
    emit VideoEngineManager::getInstance()->positionChanged(1.0f);
    // Read straight after the signal: the question goes out, with the lesson's id in the query,
    // before the emit returns.
    QCOMPARE(m_fixture.server.lastRequest(SecondScreenFixture::roomStatusPath()).query.queryItemValue(QStringLiteral("lesson_id")),
             QStringLiteral("77"));
    QCOMPARE(SecondScreenFixture::player()->IsOpen(), false);
    QCOMPARE(player->controlBar()->startOrPauseBtn->isChecked(), false);
    QCOMPARE(m_fixture.boxes.count(), over ? 1 : 0);
    if (over)
        QCOMPARE(m_fixture.boxes.last().text, QStringLiteral("已下课"));
    // The window stays open with the player stopped; the quit went with the stop.
    QTRY_COMPARE(m_fixture.dataPoints(), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));
    stop(player);
    // The list already holds one quit, so a waiting check would pass at once. Letting the threads
    // finish first makes a second quit from the extra stop visible.
    QVERIFY(SecondScreenFixture::settleDataPoints());
    QCOMPARE(m_fixture.dataPoints().count(QStringLiteral("quit_live_room")), 1);
}

// The button rows go the whole way through grab, upload and binding, and do not use the playType
// column. The signal rows begin at the upload's reply, which carries the play type: 1 becomes
// VIDEO, while 0 and the unexpected 7 both become LIVE.
void TestDualpaneLivePlayer::bindingBody_data()
{
    QTest::addColumn<QString>("tagName");
    QTest::addColumn<int>("playType");
    QTest::addColumn<QString>("playTypeText");
    QTest::addColumn<bool>("throughTheSignal");

    QTest::newRow("button, no tag") << QString() << 0 << "LIVE" << false;
    QTest::newRow("button, tag") << QStringLiteral("集合") << 0 << "LIVE" << false;
    QTest::newRow("upload signal, play type 1") << QString() << 1 << "VIDEO" << true;
    QTest::newRow("upload signal, play type 0") << QString() << 0 << "LIVE" << true;
    QTest::newRow("upload signal, play type 7") << QString() << 7 << "LIVE" << true;
}

// Takes both roads to the same binding request and compares its body field by field.
void TestDualpaneLivePlayer::bindingBody()
{
    QFETCH(QString, tagName);
    QFETCH(int, playType);
    QFETCH(QString, playTypeText);
    QFETCH(bool, throughTheSignal);
    AppProperties::tagName.set(tagName);
    // The tag's id and key point are set in every row, with or without a tag name. The types field
    // must depend on the name alone, so its absence in the rows without a name shows what decides.
    AppProperties::tagId.set(QStringLiteral("t-1"));
    AppProperties::keyPoint.set(QStringLiteral("k"));
    // The ids are numbers here and must come out as text in the body: productId 5001 becomes
    // goodsId "5001", and lessonId 77 becomes courseId "77".
    AppDataManager::getInstance()->setClassInfo(QStringLiteral(R"({"productId": 5001, "subjectId": 2, "lessonId": 77})"));
    DualpaneLivePlayer *player = window();
    QVERIFY(player->initConfig(kLesson, QStringLiteral("about:blank"), liveInfo({m_goodLine})));
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);

    if (throughTheSignal) {
        const QByteArray reply = R"({"code": 0, "data": {"url": "http://127.0.0.1/a.png", "thumbnailUrl": "http://127.0.0.1/a-s.png"}})";
        // The signal carries a pointer to a local array. That works because the receiver uses it
        // during the emit; a queued receiver would read it after its life had ended.
        emit HttpUtil::getInstance()->finishUploadFileV2ScreenLive(&reply, playType);
    } else {
        player->screenShotButton()->getBtn()->click();
        // The grab and the upload take their time, so the binding is awaited. Once it is in, the
        // upload must have happened exactly once before it.
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture.server.requestCount(SecondScreenFixture::bindPath()), 1, 10000);
        QCOMPARE(m_fixture.server.requestCount(SecondScreenFixture::uploadPath()), 1);
    }
    QCOMPARE(m_fixture.server.requestCount(SecondScreenFixture::bindPath()), 1);
    const QJsonObject body = QJsonDocument::fromJson(m_fixture.server.lastRequest(SecondScreenFixture::bindPath()).body).object();
    QCOMPARE(body.value(QStringLiteral("goodsId")).toString(), QStringLiteral("5001"));
    QCOMPARE(body.value(QStringLiteral("subjectId")).toString(), QStringLiteral("2"));
    QCOMPARE(body.value(QStringLiteral("courseId")).toString(), QStringLiteral("77"));
    QCOMPARE(body.value(QStringLiteral("playType")).toString(), playTypeText);
    QCOMPARE(body.contains(QStringLiteral("types")), !tagName.isEmpty());
    // If the list were missing or empty, this would give an empty object and the comparisons below
    // would fail cleanly instead of crashing.
    const QJsonObject shot = body.value(QStringLiteral("screenshots")).toArray().at(0).toObject();
    QCOMPARE(shot.value(QStringLiteral("shotIndex")).toString(), QStringLiteral("1"));
    QVERIFY(!shot.value(QStringLiteral("imageUrl")).toString().isEmpty());
    // The time goes as a JSON number, unlike the ids and the index, which go as text.
    QVERIFY(body.value(QStringLiteral("shotTime")).isDouble());
    // On the button's road the server sees the binding request before the window has dealt with
    // the reply, so the toast has to be awaited.
    QTRY_VERIFY(!toasts.isEmpty());
    QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("标记成功"));
    stop(player);
    QTRY_COMPARE(m_fixture.dataPoints().size(), 2);
}

// Fails the two steps in turn. A failed upload ends with the toast and sends no binding; a stored
// picture whose binding is refused gives the same toast.
void TestDualpaneLivePlayer::uploadFailed()
{
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    const QByteArray reply = R"({"code": 500, "message": "full"})";
    emit HttpUtil::getInstance()->finishUploadFileV2ScreenLive(&reply, 0);
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("标记失败"));
    QCOMPARE(m_fixture.server.requestCount(SecondScreenFixture::bindPath()), 0);
    // A binding the service did not keep is no success either.
    m_fixture.server.setJsonReply(SecondScreenFixture::bindPath(), R"({"code": 1, "message": "no"})");
    // Enters behind the upload: kUploaded says that the picture is stored, which leaves the
    // binding's reply code 1 as the reason for the failure.
    window()->grabScreenCB(ScreenShotBtn::kUploaded, QJsonObject{{QStringLiteral("imageUrl"), QStringLiteral("http://127.0.0.1/a.png")},
                                                                  {QStringLiteral("playType"), QStringLiteral("LIVE")}});
    QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("标记失败"));
    m_fixture.server.setJsonReply(SecondScreenFixture::bindPath(), R"({"code": 0, "message": "ok"})");
}

// A key moves the volume by 10 and the result stays within 0 to 100: 95 + 10 is cut to 100, 50 +
// 10 gives 60, and 5 - 10 is raised to 0.
void TestDualpaneLivePlayer::volumeKeys_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("after");
    QTest::newRow("95 louder") << 95 << int(Qt::Key_Up) << 100;
    QTest::newRow("50 louder") << 50 << int(Qt::Key_Up) << 60;
    QTest::newRow("5 softer") << 5 << int(Qt::Key_Down) << 0;
}

// The stored volume is both the start and the result of the step, so the keys must work with no
// video open, as the first check makes sure.
void TestDualpaneLivePlayer::volumeKeys()
{
    QFETCH(int, before);
    QFETCH(int, key);
    QFETCH(int, after);
    DualpaneLivePlayer *player = window();
    QVERIFY(!SecondScreenFixture::player()->IsOpen());
    ConfigureManager::Instance().setPlayerSpeakerVolume(before);
    QTest::keyClick(player, Qt::Key(key));
    QCOMPARE(ConfigureManager::Instance().getPlayerSpeakerVolume(), after);
    // The slider ends at 99 while the stored volume goes up to 100. At 100 the two differ by one;
    // at 60 and 0 they agree.
    QCOMPARE(player->controlBar()->voiceSlider->value(), qMin(after, 99));
}

// Closing has to stop the player, end the report, tell the service the progress and announce the
// state, each once. Most of it is checked right after the click, since it must be done by then;
// the quit is posted from a thread and is awaited.
void TestDualpaneLivePlayer::closeRoad()
{
    DualpaneLivePlayer *player = window();
    QString error;
    QVERIFY2(startGood(player, &error), qPrintable(error));
    player->show();
    // The lesson's start already began the report. Without this check, the one after the click
    // could pass on a reporter that had never run.
    QVERIFY(PacelogReport::getInstance()->isReporting());
    QSignalSpy states(player, &DualpaneLivePlayer::sigWindowState);
    player->getTitleBar()->closeButton()->click();
    QVERIFY(!player->isVisible());
    QVERIFY(!SecondScreenFixture::player()->IsOpen());
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.first().at(0).value<DualpaneLivePlayer::ShowState>(), DualpaneLivePlayer::Closed);
    // The close signal names the lesson it closed.
    QCOMPARE(states.first().at(1).toInt(), 77);
    QVERIFY(!PacelogReport::getInstance()->isReporting());
    QCOMPARE(m_fixture.server.requestCount(SecondScreenFixture::liveProgressPath()), 1);
    QTRY_COMPARE(m_fixture.dataPoints(), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));
    QVERIFY(SecondScreenFixture::settleDataPoints());
    QCOMPARE(m_fixture.dataPoints().count(QStringLiteral("quit_live_room")), 1);
    QTRY_COMPARE(player->chatView()->currentUrl(), QUrl(QStringLiteral("about:blank")));
}

// Clicks three window commands under the lock and finds nothing changed and nothing announced. The
// second half repeats one of them without the lock, which shows that the lock and not a dead
// button caused the refusal.
void TestDualpaneLivePlayer::lockRefusesWindowCommands()
{
    DualpaneLivePlayer *player = window();
    player->show();
    QVERIFY(QTest::qWaitForWindowExposed(player));
    SafetyLock::setLocked(true);
    // Made after the window is shown, so that what showing it may announce is not counted.
    QSignalSpy states(player, &DualpaneLivePlayer::sigWindowState);
    player->getTitleBar()->minimizeButton()->click();
    player->controlBar()->fullScreen->click();
    player->getTitleBar()->closeButton()->click();
    QVERIFY(player->isVisible());
    QVERIFY(!player->isMinimized());
    QVERIFY(!player->videoContainer()->isFullScreen());
    QCOMPARE(states.count(), 0);

    SafetyLock::setLocked(false);
    player->getTitleBar()->minimizeButton()->click();
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.first().at(0).value<DualpaneLivePlayer::ShowState>(), DualpaneLivePlayer::Minimized);
    // Minimizing ends no lesson, so the second argument is an invalid QVariant where closing sends
    // the lesson id. A receiver has to check it before use.
    QVERIFY(!states.first().at(1).isValid());
    player->hide();
}

// The zone at the bottom edge has a neutral row between showing and hiding. With a height of 600
// and a zone of 50, say, y = 551 shows the bar, 549 hides it and 550 leaves it as it is, so a
// pointer resting on the edge does not make it flicker.
void TestDualpaneLivePlayer::escAndTheBarZone()
{
    DualpaneLivePlayer *player = window();
    player->resize(1000, 700);
    player->show();
    QVERIFY(QTest::qWaitForWindowExposed(player));
    QTest::keyClick(player, Qt::Key_Escape);
    QVERIFY(player->isVisible());

    QWidget *video = player->videoContainer();
    const int h = video->height();
    player->hideVideoControl();
    // Sends the move straight to the video widget in that widget's own coordinates, so the test
    // does not depend on where the real pointer is.
    const auto move = [video](int y) {
        QMouseEvent event(QEvent::MouseMove, QPointF(10, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(video, &event);
    };
    // The neutral row while the bar is hidden: it stays hidden. The same y is sent again below
    // with the bar shown, and there it stays shown.
    move(h - DualpaneLivePlayer::kBarZonePx);
    QVERIFY(!player->controlShown());
    move(h - DualpaneLivePlayer::kBarZonePx + 1);
    QVERIFY(player->controlShown());
    move(h - DualpaneLivePlayer::kBarZonePx);
    QVERIFY(player->controlShown());
    move(h - DualpaneLivePlayer::kBarZonePx - 1);
    QVERIFY(!player->controlShown());
    player->hide();
}

// Both second-screen windows can exist while one report signal serves them. The current study type
// picks the one that answers, here type 2.
void TestDualpaneLivePlayer::creditTip_data()
{
    QTest::addColumn<int>("studyType");
    QTest::addColumn<bool>("shown");
    QTest::newRow("second-screen live") << 2 << true;
    QTest::newRow("second-screen recording") << 3 << false;
    QTest::newRow("three-split playback") << 5 << false;
}

// The window is visible in every row, so the study type alone decides whether the tip appears.
void TestDualpaneLivePlayer::creditTip()
{
    QFETCH(int, studyType);
    QFETCH(bool, shown);
    DualpaneLivePlayer *player = window();
    player->show();
    ClassManager::getInstance()->setStudyType(StudyType(studyType));
    QVariantMap report{{QStringLiteral("msg"), QStringLiteral("认真听讲")}, {QStringLiteral("creditPoint"), 2}};
    emit PacelogReport::getInstance()->finishStudyReport(report);
    QList<CreditTipUi *> tips;
    // Goes through all widgets of the application instead of the window's children, so a tip is
    // found whatever its parent is.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *tip = qobject_cast<CreditTipUi *>(widget))
            tips << tip;
    }
    QCOMPARE(tips.size(), shown ? 1 : 0);
    if (shown)
        QCOMPARE(tips.first()->titleText(), QStringLiteral("认真听讲"));
    // Tips left over would be counted in the next row.
    qDeleteAll(tips);
    player->hide();
}

// No application object exists yet when the test and its fixture are constructed, so their
// constructors must not make widgets. That work belongs in initTestCase().
int main(int argc, char **argv)
{
    TestDualpaneLivePlayer test;
    return PageTest::run(argc, argv, &test);
}
#include "tst_dualpaneliveplayer.moc"
