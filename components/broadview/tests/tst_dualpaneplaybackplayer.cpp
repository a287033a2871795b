// The second-screen playback window against a local stand-in of the service
// and the real player on a two-hour clip served as a stream and kept in the
// download folder: a lesson while a video is open, a text that is no lesson,
// the stored progress, a downloaded lesson and one outside the download
// folder, the play states as the reporter hears them, the replay, a marked
// screenshot's place, clicks and double clicks on the video, the bar's zone,
// the mark list's place, the close road with its one quit, the credit tip,
// and a video the engine cannot open.

#include "secondscreentest.h"

#include "classmark.h"
#include "credittipui.h"
#include "customslider.h"
#include "dualpaneplaybackplayer.h"
#include "frametitle.h"
#include "pagetest.h"
#include "playercontrol.h"
#include "playercontrolui.h"
#include "qcefevent.h"
#include "safetylock.h"
#include "screenshotbtn.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

namespace {

// Two hours, long enough for a start at 95 s and for a screenshot taken at 3723 s.
// markedScreenshot() depends on this value: a mark's place is its time divided by this length.
constexpr int kClipSeconds = 7200;

// Gives the standard lesson with extra keys added. A key that is already there is replaced, so
// passing lessonName changes the name and passing progress adds a start. The ids are texts here
// and subjectId is a number, a mixture the window has to accept.
QString lesson(const QJsonObject &extra = QJsonObject())
{
    QJsonObject object{{QStringLiteral("lessonId"), QStringLiteral("6009")},
                       {QStringLiteral("productId"), QStringLiteral("5001")},
                       {QStringLiteral("subjectId"), 2},
                       {QStringLiteral("lessonName"), QStringLiteral("集合与逻辑（双屏回放）")}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Sends a left-button event straight to the widget. A Qt event names the button that caused it
// and, separately, the buttons still held: a press or double click has the left one in both, a
// release has it only as the cause, and a move has none.
void mouse(QWidget *target, QEvent::Type type, const QPoint &at)
{
    QMouseEvent event(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// The tests share one window and one engine player and run in the order declared, with the test
// that needs no window first. The window refuses a lesson while a video is open, so each test has
// to leave the player stopped; cleanup() sees to that.
class TestDualpanePlaybackPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void windowNeverMadeHearsNothing();
    void form();
    void progress_data();
    void progress();
    void lessonWhileAVideoIsOpen();
    void notALesson_data();
    void notALesson();
    void downloadedLesson();
    void fileOutsideTheDownloadFolder();
    void playStatesReachTheReporter();
    void replayFromTheStart();
    void markedScreenshot_data();
    void markedScreenshot();
    void clicksOnTheVideo();
    void escBarZoneAndMarkList();
    void closeRoad();
    void creditTip_data();
    void creditTip();
    void videoTheEngineCannotOpen();

private:
    // Makes the window on the first call. stop() asks playbackPlayerIfMade() instead, so cleaning
    // up does not make one.
    DualpanePlayBackPlayer *window() { return PlayerManager::Instance().getDualpaneLivePlayerPlayback(); }
    // Opens the lesson as core's command does; the length, or 0.
    qint64 open(const QString &lessonInfo, const QString &video, bool local = false);
    void stop();

    SecondScreenFixture m_fixture;
    // The events that the window sends to the main page, caught by the callback that
    // initTestCase() installs. init() empties the list, so a test sees its own events.
    QList<QCefEvent> m_pageMessages;
};

// The clip has to exist before the first lesson opens. If a step fails, Qt Test skips the test
// functions.
void TestDualpanePlaybackPlayer::initTestCase()
{
    QString error;
    QVERIFY2(m_fixture.setUp(&error), qPrintable(error));
    QVERIFY2(m_fixture.makeLongClip(kClipSeconds, &error), qPrintable(error));
    // The callback captures this test object, so cleanupTestCase() has to take it out again before
    // the object goes.
    ManagerWindow::Instance().setMaincefInvokeJs([this](const QCefEvent &event) { m_pageMessages << event; });
}

// The player is stopped first, then the manager drops the callback and the main window, and the
// window itself is destroyed last, when nobody points to it any more.
void TestDualpanePlaybackPlayer::cleanupTestCase()
{
    stop();
    ManagerWindow::Instance().setMaincefInvokeJs(nullptr);
    ManagerWindow::Instance().setMainWindow(nullptr);
    m_fixture.mainWindow.reset();
}

// creditTip() leaves another study type behind, so it is set again here. The data points settle
// before the counts are cleared; otherwise a late quit from the last test would be counted in this
// one.
void TestDualpanePlaybackPlayer::init()
{
    ClassManager::getInstance()->setStudyType(StudyDualpaneVideo);
    AppDataManager::getInstance()->setClassInfo(lesson());
    // The last test's data points post from threads of their own: all are in
    // before this test's count starts.
    QVERIFY(SecondScreenFixture::settleDataPoints());
    m_fixture.server.clearRequests();
    m_fixture.boxes.clear();
    m_pageMessages.clear();
}

// Runs after a failed test as well, when the mark list may still be open and the video still
// playing. Without stop() here, one failure would make the next lessons be refused because a video
// is open.
void TestDualpanePlaybackPlayer::cleanup()
{
    SafetyLock::setLocked(false);
    if (ClassMark::Instance().isOpen())
        ClassMark::Instance().close();
    stop();
    PacelogReport::getInstance()->endReport();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Stops the engine's player directly and not through the window, so it also works while no window
// has been made.
void TestDualpanePlaybackPlayer::stop()
{
    SecondScreenFixture::player()->Stop();
    if (DualpanePlayBackPlayer *player = PlayerManager::Instance().playbackPlayerIfMade())
        player->hide();
}

// The spy is made before the lesson starts, so an early length is not lost. A refused lesson gives
// 0 at once without waiting, and callers check for a result above 0.
qint64 TestDualpanePlaybackPlayer::open(const QString &lessonInfo, const QString &video, bool local)
{
    QSignalSpy durations(VideoEngineManager::getInstance(), &VideoEngineManager::duration);
    DualpanePlayBackPlayer *player = window();
    if (!player->initConfig(lessonInfo, video, local))
        return 0;
    // initConfig() has already begun the report by itself. This second begin imitates the command
    // from outside, and progress() checks that it does not move the start of the range.
    player->beginReport();
    return SecondScreenFixture::waitForLength(durations);
}

// Engine signals with no playback window must neither make one nor put up a box; an error reported
// meanwhile belongs to some other player.
void TestDualpanePlaybackPlayer::windowNeverMadeHearsNothing()
{
    QVERIFY(!PlayerManager::Instance().playbackPlayerIfMade());
    emit VideoEngineManager::getInstance()->duration(20000);
    emit VideoEngineManager::getInstance()->positionChanged(1.0f);
    emit VideoEngineManager::getInstance()->errorEncountered();
    QVERIFY(!PlayerManager::Instance().playbackPlayerIfMade());
    QCOMPARE(m_fixture.boxes.count(), 0);
}

// Checks the window before a lesson. Unlike the live window's test, this one asks only that the
// lock button stands somewhere after the screenshot button, not right next to it.
void TestDualpanePlaybackPlayer::form()
{
    DualpanePlayBackPlayer *player = window();
    QCOMPARE(player->objectName(), QStringLiteral("DualpanePlayBackPlayer"));
    QVERIFY(player->windowFlags() & Qt::Dialog);
    QVERIFY(player->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(player->getTitleBar()->maximizeButton()->isHidden());
    QHBoxLayout *row = player->getTitleBar()->contentLayout();
    const int shot = row->indexOf(player->screenShotButton()->getBtn());
    QVERIFY(shot >= 0);
    QVERIFY(row->indexOf(player->getTitleBar()->findChild<QPushButton *>(QStringLiteral("btn_safetyLock"))) > shot);
    QCOMPARE(player->controlBar()->parentWidget(), player->videoContainer());
    QVERIFY(player->renderSurface()->testAttribute(Qt::WA_NativeWindow));
    // The playback window has no chat view.
    QVERIFY(!player->findChild<QWidget *>(QStringLiteral("CefViewTalk")));
}

// The stored progress is in seconds and may come as a number or as text: 95 gives 95000 ms and
// "60" gives 60000 ms. A negative or missing value starts from 0. The column is a QJsonValue so
// that one table can hold these kinds.
void TestDualpanePlaybackPlayer::progress_data()
{
    QTest::addColumn<QJsonValue>("progress");
    QTest::addColumn<qint64>("startMs");
    QTest::newRow("95 s") << QJsonValue(95) << qint64(95000);
    QTest::newRow("-1") << QJsonValue(-1) << qint64(0);
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << qint64(0);
    QTest::newRow("as text") << QJsonValue(QStringLiteral("60")) << qint64(60000);
}

// Opens the lesson at its stored progress and checks that the player, the bar and the reporter
// agree on the start.
void TestDualpanePlaybackPlayer::progress()
{
    QFETCH(QJsonValue, progress);
    QFETCH(qint64, startMs);
    QJsonObject extra;
    // An undefined value stands for a lesson text in which the key does not occur.
    if (!progress.isUndefined())
        extra.insert(QStringLiteral("progress"), progress);
    QVERIFY(open(lesson(extra), m_fixture.clipUrl()) > 0);
    DualpanePlayBackPlayer *player = window();
    QCOMPARE(player->courseNameLabel()->text(), QStringLiteral("集合与逻辑（双屏回放）"));
    QVERIFY(player->controlBar()->startOrPauseBtn->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(SecondScreenFixture::player()->GetPlayTime() >= startMs, 15000);
    // The line above proves that the video reached the start, this one that it did not begin far
    // beyond it. The 10 seconds are room for what plays while the test is waiting.
    QVERIFY(SecondScreenFixture::player()->GetPlayTime() < startMs + 10000);
    // The first range starts where the video did; core's second begin changes nothing.
    QCOMPARE(PacelogReport::getInstance()->getLastDuration(), quint64(startMs));
    QVERIFY(PacelogReport::getInstance()->isReporting());
    QTRY_COMPARE(m_fixture.dataPoints(), QStringList{QStringLiteral("join_live_room")});
}

// A second lesson is refused while a video is open, and the refusal must come before anything is
// touched: the bar's total and the stored lesson info stay those of the first.
void TestDualpanePlaybackPlayer::lessonWhileAVideoIsOpen()
{
    QVERIFY(open(lesson(), m_fixture.clipUrl()) > 0);
    DualpanePlayBackPlayer *player = window();
    // Waits until the real length is in the bar. Taken too early, the placeholder would be
    // compared with itself and a reset bar would go unnoticed.
    QTRY_VERIFY(player->controlBar()->timeTotal->text() != QStringLiteral("/ --:--:--"));
    const QString total = player->controlBar()->timeTotal->text();
    QVERIFY(!player->initConfig(lesson({{QStringLiteral("lessonName"), QStringLiteral("另一课")}}), m_fixture.clipUrl(), false));
    QCOMPARE(player->controlBar()->timeTotal->text(), total);
    QCOMPARE(player->lessonInfo().value(QStringLiteral("lessonName")).toString(), QStringLiteral("集合与逻辑（双屏回放）"));
}

// Texts that must be refused because of their shape or the type of one field. The last row takes
// the local road, where a downloaded lesson's videoList is read.
void TestDualpanePlaybackPlayer::notALesson_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("local");
    QTest::newRow("not JSON") << "lesson" << false;
    QTest::newRow("a list") << "[]" << false;
    QTest::newRow("progress an object") << R"({"progress": {}})" << false;
    // A valid JSON number, but far too large for a 64-bit integer. Converting it unchecked would
    // give a meaningless start.
    QTest::newRow("progress beyond 64 bits") << R"({"progress": 1e300})" << false;
    QTest::newRow("name a number") << R"({"lessonName": 5})" << false;
    QTest::newRow("video list a text") << R"({"goodsId": 12, "videoList": "x"})" << true;
}

// Pairs each bad text with a video that can be played, so the refusal has to come from the text.
void TestDualpanePlaybackPlayer::notALesson()
{
    QFETCH(QString, text);
    QFETCH(bool, local);
    DualpanePlayBackPlayer *player = window();
    // Puts a time into the bar, so that the reset can be told from a bar that was empty all along.
    player->controlBar()->timeCurrent->setText(QStringLiteral("00:00:09 /"));
    QVERIFY(!player->initConfig(text, local ? m_fixture.clip : m_fixture.clipUrl(), local));
    // The bar was reset, nothing plays, nobody joined.
    QCOMPARE(player->controlBar()->timeCurrent->text(), QStringLiteral("--:--:--"));
    QVERIFY(!SecondScreenFixture::player()->IsOpen());
    // A bad text is refused silently, unlike a file from the wrong place, which gives a box.
    QCOMPARE(m_fixture.boxes.count(), 0);
    QVERIFY(SecondScreenFixture::settleDataPoints());
    QCOMPARE(m_fixture.dataPoints(), QStringList());
}

// A downloaded lesson has another shape than one from the service: the product stands in goodsId
// and the class details inside the first videoList entry. The window brings it into the usual
// form, so goodsId 12 is read back as productId 12, and classId 7 is found at the top level.
void TestDualpanePlaybackPlayer::downloadedLesson()
{
    const QString downloaded = QStringLiteral(R"({"goodsId": 12, "lessonName": "下载的课", "videoList": [{"data": {"classId": 7, "lessonId": "6009"}}]})");
    QVERIFY(open(downloaded, m_fixture.clip, true) > 0);
    DualpanePlayBackPlayer *player = window();
    QVERIFY(player->isLocalVideo());
    // The path is kept with the platform's own separators, so on Windows it differs from the text
    // that was passed in.
    QCOMPARE(player->videoSource(), QDir::toNativeSeparators(m_fixture.clip));
    QCOMPARE(player->lessonInfo().value(QStringLiteral("productId")).toInt(), 12);
    QCOMPARE(player->lessonInfo().value(QStringLiteral("classId")).toInt(), 7);
    QCOMPARE(player->courseNameLabel()->text(), QStringLiteral("下载的课"));
}

// Plays a copy of the same clip from another folder, so the place is the one thing that can make
// it fail. The refusal comes before the report begins and before anyone joins.
void TestDualpanePlaybackPlayer::fileOutsideTheDownloadFolder()
{
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("lesson.mp4"));
    QVERIFY(QFile::copy(m_fixture.clip, copy));
    DualpanePlayBackPlayer *player = window();
    QVERIFY(!player->initConfig(QStringLiteral(R"({"goodsId": 12, "videoList": []})"), copy, true));
    QVERIFY(!SecondScreenFixture::player()->IsOpen());
    QCOMPARE(m_fixture.boxes.count(), 1);
    QCOMPARE(m_fixture.boxes.last().text, QString::fromUtf8(DualpanePlayBackPlayer::kCannotPlayText));
    QCOMPARE(m_fixture.boxes.last().buttons, QStringList{QStringLiteral("确定")});
    QVERIFY(!PacelogReport::getInstance()->isReporting());
    QVERIFY(SecondScreenFixture::settleDataPoints());
    QCOMPARE(m_fixture.dataPoints(), QStringList());
}

// Follows one pause and one resume through the start button to the reporter and on to the service.
void TestDualpanePlaybackPlayer::playStatesReachTheReporter()
{
    QVERIFY(open(lesson({{QStringLiteral("progress"), 30}}), m_fixture.clipUrl()) > 0);
    DualpanePlayBackPlayer *player = window();
    PacelogReport *reporter = PacelogReport::getInstance();
    // The video starts at 30 s and plays for two seconds more. The closed range then has a length,
    // and the place of the resume can be told from the place of the start.
    QTRY_VERIFY_WITH_TIMEOUT(SecondScreenFixture::player()->GetPlayTime() >= 32000, 15000);
    // Pause: the range closes and goes to the service.
    player->controlBar()->startOrPauseBtn->click();
    QVERIFY(!reporter->isReporting());
    // The reporter stops at once, while the range travels to the service on its own time and has
    // to be awaited.
    QTRY_COMPARE(m_fixture.server.requestCount(SecondScreenFixture::playbackProgressPath()), 1);
    const QJsonArray ranges = QJsonDocument::fromJson(m_fixture.server.lastRequest(SecondScreenFixture::playbackProgressPath()).body)
                                  .object().value(QStringLiteral("learnRangeSet")).toArray();
    QCOMPARE(ranges.size(), 1);
    // The service gets seconds, 30, while the reporter's getLastDuration() counts in milliseconds,
    // as the check after the resume shows.
    QCOMPARE(ranges.first().toObject().value(QStringLiteral("playRangeStart")).toInt(), 30);
    // Resume: reporting again from where the video stands.
    player->controlBar()->startOrPauseBtn->click();
    QVERIFY(reporter->isReporting());
    // A range that began again at the stored progress would give 30000 here and count the two
    // seconds twice.
    QVERIFY(reporter->getLastDuration() >= 32000);
}

// A replay has to forget the stored progress and begin a new range at 0, or the video would start
// at 95 s again.
void TestDualpanePlaybackPlayer::replayFromTheStart()
{
    QVERIFY(open(lesson({{QStringLiteral("progress"), 95}}), m_fixture.clipUrl()) > 0);
    DualpanePlayBackPlayer *player = window();
    QTRY_VERIFY_WITH_TIMEOUT(SecondScreenFixture::player()->GetPlayTime() >= 95000, 15000);
    // Calls the end directly, since playing the two hours out is no option. The report stops and
    // the replay button takes the start button's place.
    player->getPlayerControl()->stopAtEnd();
    QVERIFY(!PacelogReport::getInstance()->isReporting());
    QVERIFY(!player->controlBar()->restartPlayBtn->isHidden());

    QSignalSpy durations(VideoEngineManager::getInstance(), &VideoEngineManager::duration);
    player->controlBar()->restartPlayBtn->click();
    QVERIFY(player->controlBar()->restartPlayBtn->isHidden());
    QVERIFY(!player->controlBar()->startOrPauseBtn->isHidden());
    // The progress is set to 0 in the lesson info itself, which is where a start reads it from.
    QCOMPARE(player->lessonInfo().value(QStringLiteral("progress")).toInt(), 0);
    QVERIFY(PacelogReport::getInstance()->isReporting());
    QCOMPARE(PacelogReport::getInstance()->getLastDuration(), quint64(0));
    QVERIFY(SecondScreenFixture::waitForLength(durations) > 0);
    QVERIFY(SecondScreenFixture::player()->GetPlayTime() < 10000);
    // The replay joins the room a second time, and no quit stands between the two joins.
    QTRY_COMPARE(m_fixture.dataPoints(), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("join_live_room")}));
}

void TestDualpanePlaybackPlayer::markedScreenshot_data()
{
    QTest::addColumn<bool>("marked");
    QTest::newRow("marked") << true;
    QTest::newRow("not marked") << false;
}

// Hands the window an uploaded picture directly and looks at the binding and the slider. The
// binding goes out with or without the marked flag; the flag decides whether the slider gets a
// mark.
void TestDualpanePlaybackPlayer::markedScreenshot()
{
    QFETCH(bool, marked);
    DualpanePlayBackPlayer *player = window();
    player->setPlayMarked(marked);
    QVERIFY(open(lesson(), m_fixture.clipUrl()) > 0);
    CustomSlider *slider = player->controlBar()->videoSlider;
    // With a known width the place can be worked out: 3723000 of 7200000 ms is 0.51708, and times
    // 1000 px that gives 517.
    slider->setFixedWidth(1000);
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    // Taken at 1 h 2 min 3 s of the two hours.
    player->grabScreenCB(ScreenShotBtn::kUploaded,
                         QJsonObject{{QStringLiteral("imageUrl"), QStringLiteral("http://127.0.0.1/a.png")},
                                     {QStringLiteral("thumbnailUrl"), QStringLiteral("http://127.0.0.1/a-s.png")},
                                     {QStringLiteral("playType"), QStringLiteral("VIDEO")},
                                     {QStringLiteral("shotTime"), 3723000}});
    const QJsonObject body = QJsonDocument::fromJson(m_fixture.server.lastRequest(SecondScreenFixture::bindPath()).body).object();
    QCOMPARE(body.value(QStringLiteral("courseId")).toString(), QStringLiteral("6009"));
    QCOMPARE(body.value(QStringLiteral("goodsId")).toString(), QStringLiteral("5001"));
    QCOMPARE(body.value(QStringLiteral("playType")).toString(), QStringLiteral("VIDEO"));
    QCOMPARE(body.value(QStringLiteral("shotTime")).toDouble(), 3723000.0);
    QCOMPARE(slider->marks().size(), marked ? 1 : 0);
    if (marked) {
        // The title is the shot time as a clock: 3723 s is 1 h (3600), 2 min (120) and 3 s.
        QCOMPARE(slider->marks().first().title, QStringLiteral("01:02:03"));
        QCOMPARE(slider->marks().first().x, 517);
        QCOMPARE(slider->marks().first().type, MarkStudent);
    }
    QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("标记成功"));

    // A binding the service did not keep gives no mark.
    m_fixture.server.setJsonReply(SecondScreenFixture::bindPath(), R"({"code": 7})");
    // The upload counts as done again, so reply code 7 to the binding is the one thing that
    // differs. The count of marks must stay at 1 or 0, whatever the flag.
    player->grabScreenCB(ScreenShotBtn::kUploaded, QJsonObject{{QStringLiteral("imageUrl"), QStringLiteral("http://127.0.0.1/b.png")},
                                                                {QStringLiteral("shotTime"), 60000}});
    QCOMPARE(slider->marks().size(), marked ? 1 : 0);
    QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("标记失败"));
    // The server and the slider are shared with later tests, so the good reply returns, the marks
    // go and the flag is cleared. setFixedWidth() had set both the minimum and the maximum width,
    // which is why both are undone.
    m_fixture.server.setJsonReply(SecondScreenFixture::bindPath(), R"({"code": 0, "message": "ok"})");
    slider->clearMarks();
    slider->setMinimumWidth(0);
    slider->setMaximumWidth(QWIDGETSIZE_MAX);
    player->setPlayMarked(false);
}

// Clicks are sent to the render surface, where the user's pointer would be. The release is what
// toggles between pause and play, so a single release event is enough.
void TestDualpanePlaybackPlayer::clicksOnTheVideo()
{
    QVERIFY(open(lesson(), m_fixture.clipUrl()) > 0);
    DualpanePlayBackPlayer *player = window();
    player->show();
    QVERIFY(QTest::qWaitForWindowExposed(player));
    QWidget *surface = player->renderSurface();
    QSignalSpy states(player->getPlayerControl(), &PlayerControl::sigPlayerStateChanged);
    mouse(surface, QEvent::MouseButtonRelease, QPoint(20, 20));
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.last().first().value<PlayerControl::PlayerState>(), PlayerControl::Paused);
    // The second release undoes the first, so the state goes from Paused back to Playing.
    mouse(surface, QEvent::MouseButtonRelease, QPoint(20, 20));
    QCOMPARE(states.last().first().value<PlayerControl::PlayerState>(), PlayerControl::Playing);

    // A double click enters no full screen; in full screen it leaves it.
    mouse(surface, QEvent::MouseButtonDblClick, QPoint(20, 20));
    QVERIFY(!player->videoContainer()->isFullScreen());
    player->controlBar()->fullScreen->click();
    // The window system may carry out the change to full screen later, so it is awaited both on
    // the way in and on the way out.
    QTRY_VERIFY(player->videoContainer()->isFullScreen());
    QVERIFY(player->controlBar()->fullScreen->isChecked());
    mouse(surface, QEvent::MouseButtonDblClick, QPoint(20, 20));
    QTRY_VERIFY(!player->videoContainer()->isFullScreen());
    QVERIFY(!player->controlBar()->fullScreen->isChecked());
    // Full screen works on the video container, not on the player window. After leaving it, the
    // container must be a child of the player again, or it would stay behind as a window of its
    // own.
    QCOMPARE(player->videoContainer()->parentWidget(), static_cast<QWidget *>(player));
}

// Checks three things that need a visible window of known size: Esc, the edge of the bar's zone,
// and the mark list, which keeps the bar from changing while it is open.
void TestDualpanePlaybackPlayer::escBarZoneAndMarkList()
{
    DualpanePlayBackPlayer *player = window();
    player->resize(1200, 800);
    player->show();
    QVERIFY(QTest::qWaitForWindowExposed(player));
    // Esc never closes the player.
    QTest::keyClick(player, Qt::Key_Escape);
    QVERIFY(player->isVisible());
    QWidget *surface = player->renderSurface();
    const int h = player->videoContainer()->height();
    player->hideVideoControl();
    // The row exactly kBarZonePx above the bottom changes nothing: the hidden bar stays hidden
    // here, and after the next row has shown it, the same row leaves it shown.
    mouse(surface, QEvent::MouseMove, QPoint(10, h - DualpanePlayBackPlayer::kBarZonePx));
    QVERIFY(!player->controlShown());
    mouse(surface, QEvent::MouseMove, QPoint(10, h - DualpanePlayBackPlayer::kBarZonePx + 1));
    QVERIFY(player->controlShown());
    mouse(surface, QEvent::MouseMove, QPoint(10, h - DualpanePlayBackPlayer::kBarZonePx));
    QVERIFY(player->controlShown());

    // The list stands flush right over the full height: 1597 + 323 is the whole width of 1920.
    QCOMPARE(DualpanePlayBackPlayer::markListRect(QSize(1920, 1080)), QRect(1597, 0, 323, 1080));
    player->controlBar()->playerBackClassMarkBtn->click();
    QVERIFY(ClassMark::Instance().isOpen());
    QWidget *panel = ClassMark::Instance().panel();
    QVERIFY(panel);
    QCOMPARE(panel->geometry(), DualpanePlayBackPlayer::markListRect(player->size()));
    // While the list is open the pointer changes nothing.
    mouse(surface, QEvent::MouseMove, QPoint(10, 10));
    // This place near the top is far outside the zone and would normally hide the bar. The same
    // move hides it further down, once the list is closed.
    QVERIFY(player->controlShown());
    ClassMark::Instance().close();
    mouse(surface, QEvent::MouseMove, QPoint(10, 10));
    QVERIFY(!player->controlShown());
    // Both of the panel's callbacks toggle full screen; leave it as it was.
    if (player->videoContainer()->isFullScreen())
        player->slotMaxOrMinScreenBtnClicked();
}

// Closing stops the player and the report, announces the state once and tells the main page which
// lesson ended. Those are checked right after the click; the quit comes from a thread and is
// awaited.
void TestDualpanePlaybackPlayer::closeRoad()
{
    QVERIFY(open(lesson(), m_fixture.clipUrl()) > 0);
    DualpanePlayBackPlayer *player = window();
    player->show();
    // Waits for the join first. Both points are posted from threads, so closing earlier could let
    // the quit arrive before it.
    QTRY_COMPARE(m_fixture.dataPoints(), QStringList{QStringLiteral("join_live_room")});
    QSignalSpy states(player, &DualpanePlayBackPlayer::sigWindowState);
    player->getTitleBar()->closeButton()->click();
    QVERIFY(!player->isVisible());
    QVERIFY(!SecondScreenFixture::player()->IsOpen());
    QVERIFY(!PacelogReport::getInstance()->isReporting());
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.first().at(0).value<DualpanePlayBackPlayer::ShowState>(), DualpanePlayBackPlayer::Closed);
    // The lesson text has the id as "6009", while the signal carries it as a number.
    QCOMPARE(states.first().at(1).toLongLong(), qint64(6009));
    QCOMPARE(m_pageMessages.size(), 1);
    // The message is JSON text in the event's body property, with the id under data. toInt() gives
    // 0 for a text, so this also checks that the id goes to the page as a number.
    QCOMPARE(QJsonDocument::fromJson(m_pageMessages.first().stringProperty(QStringLiteral("body")).toUtf8())
                 .object().value(QStringLiteral("data")).toObject().value(QStringLiteral("lessonId")).toInt(),
             6009);
    QTRY_COMPARE(m_fixture.dataPoints(), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));
    // Lets the posting threads finish, so that a second quit would be in the count below.
    QVERIFY(SecondScreenFixture::settleDataPoints());
    QCOMPARE(m_fixture.dataPoints().count(QStringLiteral("quit_live_room")), 1);
    QVERIFY(player->getTitleBar()->protectEyes() == false);
}

// The counterpart of the live window's table: here type 3 gives the tip, and type 2, which the
// live window answers, does not.
void TestDualpanePlaybackPlayer::creditTip_data()
{
    QTest::addColumn<int>("studyType");
    QTest::addColumn<bool>("shown");
    QTest::newRow("second-screen recording") << 3 << true;
    QTest::newRow("second-screen live") << 2 << false;
    QTest::newRow("whole-body playback") << 1 << false;
}

// The window is shown in each row and the report is the same, which leaves the study type to
// decide. The study type is set after init() has set its own.
void TestDualpanePlaybackPlayer::creditTip()
{
    QFETCH(int, studyType);
    QFETCH(bool, shown);
    DualpanePlayBackPlayer *player = window();
    player->show();
    ClassManager::getInstance()->setStudyType(StudyType(studyType));
    QVariantMap report{{QStringLiteral("msg"), QStringLiteral("完成回放")}, {QStringLiteral("creditPoint"), 3}};
    emit PacelogReport::getInstance()->finishStudyReport(report);
    QList<CreditTipUi *> tips;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *tip = qobject_cast<CreditTipUi *>(widget))
            tips << tip;
    }
    QCOMPARE(tips.size(), shown ? 1 : 0);
    // Deletes the tips at once so the next row starts counting from zero; cleanup() hides the
    // window.
    qDeleteAll(tips);
}

// The address looks valid, so initConfig() accepts it and returns true. The failure comes later
// from the engine, and then the box must appear once, the player close and the report that had
// already begun stop. A file outside the download folder, in contrast, is refused by initConfig()
// itself.
void TestDualpanePlaybackPlayer::videoTheEngineCannotOpen()
{
    DualpanePlayBackPlayer *player = window();
    QVERIFY(player->initConfig(lesson(), SecondScreenFixture::unreachableLine(), false));
    // Up to 20 seconds, because the engine reports the failure only after its own attempt to
    // connect.
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.boxes.count(), 1, 20000);
    QCOMPARE(m_fixture.boxes.last().text, QString::fromUtf8(DualpanePlayBackPlayer::kCannotPlayText));
    QVERIFY(!SecondScreenFixture::player()->IsOpen());
    QVERIFY(!PacelogReport::getInstance()->isReporting());
}

// The test object is constructed before an application object exists, so its members must not make
// widgets; initTestCase() does the set-up.
int main(int argc, char **argv)
{
    TestDualpanePlaybackPlayer test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_dualpaneplaybackplayer.moc"
