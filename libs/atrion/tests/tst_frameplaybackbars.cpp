// The frame's two playback toolbars and its click-to-seek slider: what the
// frame's bars are (no mark list or mark's play button, the stored volume, no
// mute); the play states with the controller's reporter (a press at 250000 of
// ten minutes with the player at 100 s closes the range there, the release
// starts the next one at 150 s; a pause leaves reporting running; a replay
// starts it again); the rate menu, initPalyRate with 0.3 and 1.5, the steps
// at their limits and a rate the player refuses; the volume pop-up's place;
// the time labels; the whole-body toolbar's change maps and its barrage switch
// kept per user; ImSlider as one table.

#include "frametestsupport.h"
#include "playbacktestsupport.h"

#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/wholebodyscreenplaybackwidget.h"
#include "classroomwindowroads.h"
#include "configuremanager.h"
#include "imslider.h"
#include "atrion/threesplitscreenplaybacktoolbarwidget.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"
#include "volumwidget.h"
#include "wholebodyplaybackbarbase.h"

#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidgetAction>
#include <QtTest>

namespace {

// Plays real clips through the VLC player and checks what the playback toolbars show, store and
// report. Tests that need a running video go through playLesson(); the others build a window
// directly, with no lesson open or with a clip opened by hand. Much of the state is process-wide
// (UserDataUtil, ConfigureManager, ClassManager, AppProperties), so init() sets the values the
// tests start from and a test changes its own before the window reads them. Bar text and status
// change within the click and are compared at once, while the player's state, time and most rate
// checks are polled with QTRY macros, for up to this many milliseconds where it is passed.
constexpr int kWaitMs = 15000;

// Looked up at each call: cleanup() frees the engine after every test, so a pointer kept from one
// test must not be used in the next.
VLCPlayer *player()
{
    return VideoEngineManager::getInstance()->getVlcPlayer();
}

// The rate is found by the text of the QLabel inside the action, not by the action's own text. The
// match is exact: "0.75" finds an entry, the button's "0.75x" does not. Callers trigger the result
// unchecked, so a text that matches nothing crashes the test instead of failing it.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        // Both casts are used unchecked: each action up to the match has to be a QWidgetAction
        // holding a QLabel, so a separator in front would break the lookup.
        if (qobject_cast<QLabel *>(qobject_cast<QWidgetAction *>(action)->defaultWidget())->text() == text)
            return action;
    }
    return nullptr;
}

// Reads the setting that the two step buttons write. A missing value reads as 0, so tests first
// store 9.0, which no step can produce, and see from it whether a step was stored.
float storedStep()
{
    return UserDataUtil::getInstance()->getValue(QStringLiteral("ThreePalyBackRate")).toFloat();
}

} // namespace

// QtTest runs initTestCase() once, then init() and cleanup() around every test function, and for a
// data-driven one around each row. A slot ending in _data only fills the table for the slot of the
// same name.
class TestFramePlaybackBars : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void madeForTheFrame();
    void pressAndReleaseMoveTheReportersRange();
    void playStates();
    void rateMenu();
    void initPalyRate_data();
    void initPalyRate();
    void rateSteps_data();
    void rateSteps();
    void refusedRate();
    void volumePopUpAboveItsButton();
    void timeLabels_data();
    void timeLabels();
    void wholeBodyMaps();
    void barrageSwitchKeptPerUser();
    void imSlider_data();
    void imSlider();

private:
    // Returns null when the clip does not start in time, so the caller checks the result before
    // using it.
    atrion::ThreeSplitScreenPlaybackWidget *playLesson(const QString &clip);

    // Made once and shared by all tests: the clips and the download directory.
    FrameLessons m_lessons;
    // Made anew for each test and each data row, so no window or server request carries over.
    std::unique_ptr<FrameFixture> m_frame;
};

// A failure here makes QtTest skip all the test functions, since none has a clip to play without
// the lessons.
void TestFramePlaybackBars::initTestCase()
{
    QString error;
    QVERIFY2(m_lessons.make(6, true, &error), qPrintable(error));
}

void TestFramePlaybackBars::init()
{
    m_frame = std::make_unique<FrameFixture>();
    QVERIFY(m_frame->listening);
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_lessons.downloads);
    AppProperties::recordVideoPath.set(m_lessons.clip);
    AppProperties::lessonId.set(QStringLiteral("6005"));
    // The relay passes the player's signals to the three-split window only under this study type.
    // Tests that feed the bar by hand switch to StudyThreeSplitLive, under which the signals are
    // dropped.
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    // The controller restores this rate when a lesson starts, so the 1.25 that rateMenu() leaves
    // would otherwise start the next test at the wrong speed.
    ConfigureManager::Instance().setPlayerplayRate(1.0f);
}

// Runs also after a test that stopped at a failed check and never reached its own stop(). The
// frame goes before the engine, so its controller and windows do not outlive the player they use.
void TestFramePlaybackBars::cleanup()
{
    m_frame.reset();
    VideoEngineManager::freeSingleton();
}

// The path is set first because the controller starts the lesson from it. The wait ends in a null
// result and not in a QVERIFY, as that macro returns without a value and cannot stand in a
// function that returns a pointer.
atrion::ThreeSplitScreenPlaybackWidget *TestFramePlaybackBars::playLesson(const QString &clip)
{
    AppProperties::recordVideoPath.set(clip);
    Controller *controller = m_frame->controller();
    controller->showThreeSplitScreenPlaybackWidget(false);
    atrion::ThreeSplitScreenPlaybackWidget *window = controller->getThreeSplitScreenPlaybackWidget();
    return FrameTest::waitUntilPlaying(window, kWaitMs) ? window : nullptr;
}

void TestFramePlaybackBars::madeForTheFrame()
{
    // Both values have to be stored before the window is built, since the bar takes its volume
    // from there. The mute value 2 must still be there after the click on the volume button, which
    // opens the pop-up and does not toggle mute.
    UserDataUtil::getInstance()->setVlcVolum(37);
    UserDataUtil::getInstance()->setVlcVolumMute(2);
    auto *window = new atrion::ThreeSplitScreenPlaybackWidget(m_frame->fixture->mainWindow.get(), QString());
    m_frame->controller()->setThreeSplitScreenPlaybackWidget(window);
    ThreeSplitScreenPlaybackToolBarWidget *bar = window->getToolBar();
    QVERIFY(bar->pushButtonMarkList->isHidden());
    // The spelling tells where the text came from: "1.0X" is a bar no rate was set on, "1X" or
    // "1.5X" a restored rate, "1.5x" with a small x one chosen by menu or step.
    QCOMPARE(bar->pushButton->text(), QStringLiteral("1.0X"));
    QCOMPARE(bar->speedMenu()->objectName(), QStringLiteral("SpeedMenu"));
    QCOMPARE(bar->speedMenu()->actions().size(), 5);
    QVERIFY(bar->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(bar->testAttribute(Qt::WA_TranslucentBackground));
    // The stored volume; the frame keeps no mute, whatever the client stored.
    QCOMPARE(bar->getVolumWidget()->getVolumValue(), 37);
    bar->pushButtonVolum->click();
    QCOMPARE(UserDataUtil::getInstance()->getVlcVolumMute(), 2);
    QVERIFY(bar->getVolumWidget()->isVisible());
    // A mark's play button jumps nowhere.
    m_frame->controller()->setLastDuration(5);
    emit bar->progressSlider()->playButtonClicked(60000);
    QCOMPARE(m_frame->controller()->getLastDuration(), quint64(5));
    QVERIFY(!bar->sliderPressed());
    // The bars-hidden button tells the window.
    QSignalSpy fullScreen(bar, &PlaybackToolBarBase::pushButtonFullscreenClicked);
    bar->pushButtonFullscreen->click();
    QCOMPARE(fullScreen.count(), 1);
    QVERIFY(window->fullScreenExitWidget() && window->fullScreenExitWidget()->isVisible());
}

// The slider's signals are emitted by hand, so the values are exact and do not depend on the bar's
// width. The order is that of a real drag: press, release, then the release report.
void TestFramePlaybackBars::pressAndReleaseMoveTheReportersRange()
{
    atrion::ThreeSplitScreenPlaybackWidget *window = playLesson(m_lessons.longClip);
    QVERIFY(window);
    Controller *controller = m_frame->controller();
    // Read from the player, since a clip may differ a little from ten minutes. The exact
    // comparisons below are worked out from this value.
    const qint64 length = player()->GetTime();
    QVERIFY(qAbs(length - 600000) < 1000);
    // The player at 100 s, held there.
    VideoEngineManager::getInstance()->pause();
    QTRY_COMPARE_WITH_TIMEOUT(player()->GetPlayState(), int(VLCPlayer::StatePaused), kWaitMs);
    // seekTo takes a fraction of the length: 100 s of 600 s. It takes effect later and may land
    // some way off, hence the polling and the 500 ms of tolerance.
    VideoEngineManager::getInstance()->seekTo(100.0f / 600.0f);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(player()->GetPlayTime() - 100000) < 500, kWaitMs);
    // Relayed ticks would move the slider meanwhile: kept away.
    ClassManager::getInstance()->setStudyType(StudyThreeSplitLive);
    // The range being watched starts at 40 s; the first range posted has to begin there.
    controller->setLastDuration(40000);
    // The time actually reached, for instance 99900, and not the 100000 asked for.
    const qint64 pressedAt = player()->GetPlayTime();

    ThreeSplitScreenPlaybackToolBarWidget *bar = window->getToolBar();
    CustomSlider *slider = bar->progressSlider();
    // The slider counts in millionths of the length: 250000 is 0.25, and 0.25 of 600000 ms is 150
    // s.
    slider->setValue(250000);
    emit slider->sigMousePressed(250000);
    // The range watched up to the press closes at the player's time; the video goes to a quarter.
    QVERIFY(bar->sliderPressed());
    QCOMPARE(controller->getLastDuration(), quint64(pressedAt));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(player()->GetPlayTime() - 150000) < 1000, kWaitMs);
    // While held, the window's positions leave the slider where the student holds it.
    bar->setCurrentProgress(900000);
    QCOMPARE(slider->value(), 250000);

    // The slider's own release jumps and starts the next range at 150 s; the
    // release report only lets it go.
    emit slider->sliderReleased();
    // Same float arithmetic and truncation as the expected jump, so the comparison can be exact
    // even when the length is not a round number.
    QCOMPARE(controller->getLastDuration(), quint64(float(length) * 0.25f));
    // The length may be off by up to 1000 ms, so its quarter is off by up to 250; 300 leaves room
    // for rounding.
    QVERIFY(qAbs(qint64(controller->getLastDuration()) - 150000) < 300);
    emit slider->sigMouseReleased(250000);
    QVERIFY(!bar->sliderPressed());
    QCOMPARE(controller->getLastDuration(), quint64(float(length) * 0.25f));

    // The post holds the range up to the press, none across the jump.
    controller->endPlaybackProgress();
    const QJsonArray ranges = FrameTest::rangesOf(m_frame->server->lastRequest(FrameTest::kPacelogPath));
    QVERIFY(!ranges.isEmpty());
    // Ranges are posted in whole seconds, cut and not rounded: 40000 ms gives 40, and a press at
    // 99900 ms gives 99.
    QCOMPARE(ranges.first().toObject().value(QStringLiteral("playRangeStart")).toInt(), 40);
    QCOMPARE(ranges.first().toObject().value(QStringLiteral("playRangeEnd")).toInt(), int(pressedAt / 1000));
    for (const QJsonValue &range : ranges)
        QVERIFY(range.toObject().value(QStringLiteral("playRangeStart")).toInt() >= 40);
    VideoEngineManager::getInstance()->stop();
}

// Walks one bar through playing, paused, playing, ended, replayed and paused. In reporting mode 1
// stands for running and -1 for stopped.
void TestFramePlaybackBars::playStates()
{
    atrion::ThreeSplitScreenPlaybackWidget *window = playLesson(m_lessons.clip);
    QVERIFY(window);
    Controller *controller = m_frame->controller();
    ThreeSplitScreenPlaybackToolBarWidget *bar = window->getToolBar();
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Playing));

    // A pause leaves reporting running.
    bar->pushButtonPlay->click();
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Paused));
    // The picture shows what the next click does: the play picture while paused, the pause picture
    // while playing.
    QVERIFY(bar->pushButtonPlay->styleSheet().contains(QStringLiteral("playerNormal.png")));
    QTRY_COMPARE_WITH_TIMEOUT(player()->GetPlayState(), int(VLCPlayer::StatePaused), kWaitMs);
    QCOMPARE(FrameTest::reportingMode(controller), 1);
    // A pause posts nothing either; the range stays open.
    QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 0);

    bar->pushButtonPlay->click();
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Playing));
    QVERIFY(bar->pushButtonPlay->styleSheet().contains(QStringLiteral("pauseNormal.png")));
    QTRY_COMPARE_WITH_TIMEOUT(player()->GetPlayState(), int(VLCPlayer::StatePlaying), kWaitMs);

    // After the end the button replays from the start and reporting starts again in mode 1.
    ClassManager::getInstance()->setStudyType(StudyThreeSplitLive);
    // A time 100 ms short of the length, then the position 1.0, stand for the last signals of a
    // lesson.
    window->onCurrentTime(player()->GetTime() - 100);
    window->onPositionChanged(1.0f);
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Ended));
    QCOMPARE(bar->pushButtonPlay->toolTip(), QStringLiteral("重播"));
    QCOMPARE(FrameTest::reportingMode(controller), -1);
    // The end closes the video, so the replay has to open it again and cannot just resume.
    QVERIFY(!player()->IsOpen());
    // A value other than 0, so that the 0 below shows the replay resetting it.
    controller->setLastDuration(3000);
    bar->pushButtonPlay->click();
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Playing));
    QVERIFY(player()->IsOpen());
    QCOMPARE(FrameTest::reportingMode(controller), 1);
    QCOMPARE(controller->getLastDuration(), quint64(0));
    // Pressed again, it pauses.
    bar->pushButtonPlay->click();
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Paused));
    VideoEngineManager::getInstance()->stop();
}

// One choice has to reach the button's text, the bar's rate, the player and ConfigureManager, from
// which the next lesson restores it.
void TestFramePlaybackBars::rateMenu()
{
    atrion::ThreeSplitScreenPlaybackWidget *window = playLesson(m_lessons.clip);
    QVERIFY(window);
    ThreeSplitScreenPlaybackToolBarWidget *bar = window->getToolBar();
    menuAction(bar->speedMenu(), QStringLiteral("0.75"))->trigger();
    QCOMPARE(bar->pushButton->text(), QStringLiteral("0.75x"));
    QCOMPARE(player()->GetRate(), 0.75f);
    QCOMPARE(ConfigureManager::Instance().getPlayerplayRate(), 0.75f);
    // The text is made from the number, not copied from the menu: the entry "2.0" shows as "2x".
    menuAction(bar->speedMenu(), QStringLiteral("2.0"))->trigger();
    QCOMPARE(bar->pushButton->text(), QStringLiteral("2x"));
    QCOMPARE(bar->playRate(), 2.0f);
    menuAction(bar->speedMenu(), QStringLiteral("1.25"))->trigger();
    QCOMPARE(bar->pushButton->text(), QStringLiteral("1.25x"));
    VideoEngineManager::getInstance()->stop();
}

void TestFramePlaybackBars::initPalyRate_data()
{
    QTest::addColumn<float>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("rate");
    QTest::newRow("0.3: none, 1X") << 0.3f << "1X" << 1.0f;
    QTest::newRow("1.5") << 1.5f << "1.5X" << 1.5f;
}

void TestFramePlaybackBars::initPalyRate()
{
    QFETCH(float, stored);
    QFETCH(QString, text);
    QFETCH(float, rate);
    // Stored before the lesson starts, as it is read then; set later, it would not reach this
    // window.
    ConfigureManager::Instance().setPlayerplayRate(stored);
    // The controller restores the rate as the lesson starts.
    atrion::ThreeSplitScreenPlaybackWidget *window = playLesson(m_lessons.clip);
    QVERIFY(window);
    QCOMPARE(window->getToolBar()->pushButton->text(), text);
    QCOMPARE(window->getToolBar()->playRate(), rate);
    QTRY_COMPARE(player()->GetRate(), rate);
    VideoEngineManager::getInstance()->stop();
}

// A step is 0.5 and the result is held within 0.5 and 2.0: 1.75 + 0.5 = 2.25 becomes 2, and 0.75 -
// 0.5 = 0.25 becomes 0.5. At a limit nothing is done at all, so the restored text with its capital
// X stays and nothing is stored.
void TestFramePlaybackBars::rateSteps_data()
{
    QTest::addColumn<float>("from");
    QTest::addColumn<bool>("raise"); // on_pushButtonReduce_clicked, which raises
    QTest::addColumn<float>("rate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::newRow("2.0 raised: nothing") << 2.0f << true << 2.0f << "2X" << false;
    QTest::newRow("1.5 raised: 2") << 1.5f << true << 2.0f << "2x" << true;
    QTest::newRow("1.75 raised: held at 2") << 1.75f << true << 2.0f << "2x" << true;
    QTest::newRow("0.5 lowered: nothing") << 0.5f << false << 0.5f << "0.5X" << false;
    QTest::newRow("1.0 lowered: 0.5") << 1.0f << false << 0.5f << "0.5x" << true;
    QTest::newRow("0.75 lowered: held at 0.5") << 0.75f << false << 0.5f << "0.5x" << true;
}

void TestFramePlaybackBars::rateSteps()
{
    QFETCH(float, from);
    QFETCH(bool, raise);
    QFETCH(float, rate);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    ConfigureManager::Instance().setPlayerplayRate(from);
    UserDataUtil::getInstance()->setValue(QStringLiteral("ThreePalyBackRate"), QVariant(9.0f));
    atrion::ThreeSplitScreenPlaybackWidget *window = playLesson(m_lessons.clip);
    QVERIFY(window);
    ThreeSplitScreenPlaybackToolBarWidget *bar = window->getToolBar();
    // Makes sure the restore took the starting rate, without which the step would be measured from
    // somewhere else.
    QCOMPARE(bar->playRate(), from);
    if (raise)
        bar->on_pushButtonReduce_clicked();
    else
        bar->on_pushButtonIncrease_clicked();
    QCOMPARE(bar->playRate(), rate);
    QCOMPARE(bar->pushButton->text(), text);
    QTRY_COMPARE(player()->GetRate(), rate);
    // A step that did something stores the new rate; one at a limit leaves the 9.0 put there
    // above.
    QCOMPARE(storedStep(), stored ? rate : 9.0f);
    VideoEngineManager::getInstance()->stop();
}

void TestFramePlaybackBars::refusedRate()
{
    // No lesson open: the player takes no rate, and the bar keeps what it showed.
    auto *window = new atrion::ThreeSplitScreenPlaybackWidget(m_frame->fixture->mainWindow.get(), QString());
    m_frame->controller()->setThreeSplitScreenPlaybackWidget(window);
    ThreeSplitScreenPlaybackToolBarWidget *bar = window->getToolBar();
    // Set after the window was built and different from the bar's 1.0, so a refused choice that
    // still wrote its 1.5 would show.
    ConfigureManager::Instance().setPlayerplayRate(1.25f);
    UserDataUtil::getInstance()->setValue(QStringLiteral("ThreePalyBackRate"), QVariant(9.0f));
    menuAction(bar->speedMenu(), QStringLiteral("1.5"))->trigger();
    QCOMPARE(bar->pushButton->text(), QStringLiteral("1.0X"));
    QCOMPARE(bar->playRate(), 1.0f);
    QCOMPARE(ConfigureManager::Instance().getPlayerplayRate(), 1.25f);
    // From 1.0 this step would give 0.5; the player refuses it, so neither the bar nor the stored
    // step may change.
    bar->on_pushButtonIncrease_clicked();
    QCOMPARE(bar->playRate(), 1.0f);
    QCOMPARE(bar->pushButton->text(), QStringLiteral("1.0X"));
    QCOMPARE(storedStep(), 9.0f);
}

// The first check is pure arithmetic: x = 1500 + (40 - 60) / 2 = 1490 and y = 980 - 200 - 35 =
// 745. The second holds the real pop-up to the same rule.
void TestFramePlaybackBars::volumePopUpAboveItsButton()
{
    // A 60 x 200 pop-up over a 40-pixel button at (1500, 980): centred above it, 35 pixels up.
    QCOMPARE(ClassroomWindowRoads::volumePopUpPlaceAbove(QSize(60, 200), QRect(1500, 980, 40, 40),
                                                         PlaybackToolBarBase::kVolumePopUpGap),
             QPoint(1490, 745));

    auto *window = new atrion::ThreeSplitScreenPlaybackWidget(m_frame->fixture->mainWindow.get(), QString());
    m_frame->controller()->setThreeSplitScreenPlaybackWidget(window);
    ThreeSplitScreenPlaybackToolBarWidget *bar = window->getToolBar();
    bar->show();
    // The global position of the button is only dependable once the bar is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    bar->pushButtonVolum->click();
    VolumWidget *popUp = bar->getVolumWidget();
    QVERIFY(popUp->isVisible());
    // geometry() is relative to the button's parent, so the parent does the mapping.
    const QPoint button = bar->pushButtonVolum->parentWidget()->mapToGlobal(bar->pushButtonVolum->geometry().topLeft());
    // The x is cut to a whole pixel after the subtraction: a pop-up 21 pixels wider than a button
    // at 1500 goes to 1489.5, so 1489.
    QCOMPARE(popUp->pos(), QPoint(int(button.x() - (popUp->width() - bar->pushButtonVolum->width()) * 0.5),
                                  button.y() - popUp->height() - PlaybackToolBarBase::kVolumePopUpGap));
}

// 3725000 ms is 3600000 + 120000 + 5000, so 01:02:05. 25 hours are 90000000 ms; less the 86400000
// of a day that leaves 3600000, one hour. The markup is part of the expected text, so a changed
// colour fails too.
void TestFramePlaybackBars::timeLabels_data()
{
    QTest::addColumn<quint64>("ms");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("total");
    QTest::newRow("1 h 2 min 5 s") << quint64(3725000) << "<font color = #FFFFFF>01:02:05</font>"
                                   << "<font style=\"color: rgba(255, 255, 255, 0.4)\">01:02:05</font>";
    // The labels are a time of day: 25 hours read 01:00:00.
    QTest::newRow("25 h") << quint64(25) * 3600000 << "<font color = #FFFFFF>01:00:00</font>"
                          << "<font style=\"color: rgba(255, 255, 255, 0.4)\">01:00:00</font>";
}

void TestFramePlaybackBars::timeLabels()
{
    QFETCH(quint64, ms);
    QFETCH(QString, current);
    QFETCH(QString, total);
    auto *window = new atrion::ThreeSplitScreenPlaybackWidget(m_frame->fixture->mainWindow.get(), QString());
    ThreeSplitScreenPlaybackToolBarWidget *bar = window->getToolBar();
    bar->setCurrentTime(ms);
    bar->setTotalTime(ms);
    QCOMPARE(bar->labelCurrentTime->text(), current);
    QCOMPARE(bar->labelTotalTime->text(), total);
    // This window was never handed to the controller, so the test removes it itself.
    delete window;
}

// Clicks every control in turn and compares the whole list of maps, so an extra, missing or
// reordered one fails. The study type from init() is the three-split one, so the player's signals
// do not reach this window and the states come from the clicks alone.
void TestFramePlaybackBars::wholeBodyMaps()
{
    auto *window = new atrion::WholeBodyScreenPlaybackWidget(m_frame->fixture->mainWindow.get());
    m_frame->controller()->setWholeBodyScreenPlaybackWidget(window);
    WholeBodyPlaybackBarBase *bar = window->wholeBodyToolBar();
    // Heard here instead of by the window; each map is ours to free.
    QObject::disconnect(bar, &WholeBodyPlaybackBarBase::wholeBodyVideoToolbarWidgetChanged, window, nullptr);
    QList<QVariantMap> maps;
    // The signal hands over a bare pointer, so the map is copied before it is deleted. With the
    // window still connected, two receivers would handle the same map.
    QObject::connect(bar, &WholeBodyPlaybackBarBase::wholeBodyVideoToolbarWidgetChanged, bar, [&](QVariantMap *map) {
        maps << *map;
        delete map;
    });

    AppProperties::recordVideoPath.set(m_lessons.clip);
    QVERIFY(PlaybackVideo::open(m_lessons.clip, window->getCameraWidget()));
    // The first click has to find a video that is really running.
    QTRY_VERIFY_WITH_TIMEOUT(player()->GetPlayTime() > 0, kWaitMs);
    bar->pushButtonPlay->click();
    bar->pushButtonPlay->click();
    // After a stop the same button sends "Play" and opens the video again, where after a pause it
    // sends "Continue".
    bar->setStopStatus();
    bar->pushButtonPlay->click();
    bar->pushButtonBarrage->click();
    bar->pushButtonBarrage->click();
    bar->on_pushButtonLectureBarrage_clicked();
    bar->pushButtonFullscreen->click();
    QCOMPARE(maps, (QList<QVariantMap>{{{"PlayStatus", "Pause"}},
                                       {{"PlayStatus", "Continue"}},
                                       {{"PlayStatus", "Play"}},
                                       {{"danmu", "close"}},
                                       {{"danmu", "open"}},
                                       {{"messageType", 1}},
                                       {{"type", "pushButtonFullScreen_clicked"}}}));
    // The frame's bar: the bars-hidden button shows; no mark list, no barrage settings.
    QVERIFY(!bar->pushButtonFullscreen->isHidden());
    QVERIFY(bar->pushButtonMarkList->isHidden());
    QVERIFY(bar->pushButtonDanmuPlayBackSetting->isHidden());
    // The replay opened the lesson again into the window's video area and reports in mode 1.
    QVERIFY(player()->IsOpen());
    QCOMPARE(FrameTest::reportingMode(m_frame->controller()), 1);
    VideoEngineManager::getInstance()->stop();
}

void TestFramePlaybackBars::barrageSwitchKeptPerUser()
{
    const QString setting = QString::fromLatin1(WholeBodyPlaybackBarBase::kBarrageStateSetting);
    // Pins the stored name: under another one the choices users already saved would no longer be
    // found.
    QCOMPARE(setting, QStringLiteral("playbackBarrageState"));
    auto *first = new atrion::WholeBodyScreenPlaybackWidget(m_frame->fixture->mainWindow.get());
    QVERIFY(first->wholeBodyToolBar()->barrageOn());
    first->wholeBodyToolBar()->pushButtonBarrage->click();
    QCOMPARE(UserDataUtil::getInstance()->getValue(setting).toString(), QStringLiteral("close"));
    QVERIFY(first->wholeBodyToolBar()->pushButtonBarrage->styleSheet().contains(QStringLiteral("barrageClose.png")));
    // Gone before the second window is made, so the state can only come back through the setting.
    delete first;
    // The next start: the switch as the student left it.
    auto *second = new atrion::WholeBodyScreenPlaybackWidget(m_frame->fixture->mainWindow.get());
    QVERIFY(!second->wholeBodyToolBar()->barrageOn());
    second->wholeBodyToolBar()->pushButtonBarrage->click();
    QCOMPARE(UserDataUtil::getInstance()->getValue(setting).toString(), QStringLiteral("open"));
    delete second;
}

// The value is minimum + x * (maximum - minimum) / width, cut to a whole number: 50 * 100 / 200 =
// 25, and 10 + 99 * 10 / 100 = 19.9 gives 19. A press that leaves the value as it is reports no
// release, so two presses at 50 count one. Width 0 has no place to work out and must change
// nothing.
void TestFramePlaybackBars::imSlider_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("presses"); // x of each left press
    QTest::addColumn<int>("buttonValue");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("released");
    QTest::newRow("0..100, width 200, at 50: 25") << 0 << 100 << 200 << QList<int>{50} << int(Qt::LeftButton) << true << 25
                                                  << 1;
    QTest::newRow("the same place again: nothing more") << 0 << 100 << 200 << QList<int>{50, 50} << int(Qt::LeftButton)
                                                        << true << 25 << 1;
    QTest::newRow("a right click: nothing") << 0 << 100 << 200 << QList<int>{50} << int(Qt::RightButton) << true << 0 << 0;
    QTest::newRow("10..20, width 100, at 99: 19, truncated") << 10 << 20 << 100 << QList<int>{99} << int(Qt::LeftButton)
                                                             << true << 19 << 1;
    QTest::newRow("disabled: nothing") << 0 << 100 << 200 << QList<int>{50} << int(Qt::LeftButton) << false << 0 << 0;
    QTest::newRow("width 0: nothing") << 0 << 100 << 0 << QList<int>{0} << int(Qt::LeftButton) << true << 0 << 0;
}

void TestFramePlaybackBars::imSlider()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, width);
    QFETCH(QList<int>, presses);
    QFETCH(int, buttonValue);
    const auto button = Qt::MouseButton(buttonValue);
    QFETCH(bool, enabled);
    QFETCH(int, value);
    QFETCH(int, released);
    ImSlider slider;
    // Qt style sheets select widgets by this name, so a rename would drop the slider's styling.
    QCOMPARE(QString::fromLatin1(slider.metaObject()->className()), QStringLiteral("ImSlider"));
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(minimum, maximum);
    slider.setFixedSize(width, 20);
    slider.setEnabled(enabled);
    QSignalSpy releases(&slider, &QSlider::sliderReleased);
    QSignalSpy pressed(&slider, &QSlider::sliderPressed);
    for (int x : presses) {
        // Only presses are sent, never a release: the sliderReleased counted below comes from the
        // press itself.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 10), button, button, Qt::NoModifier);
        QApplication::sendEvent(&slider, &press);
        // An event starts out accepted, so this holds as long as the slider does not ignore the
        // press, also in the rows where the press does nothing.
        QVERIFY(press.isAccepted());
    }
    QCOMPARE(slider.value(), value);
    QCOMPARE(releases.count(), released);
    // Never the base class's press: no drag starts.
    QCOMPARE(pressed.count(), 0);
    QVERIFY(!slider.isSliderDown());
}

// Makes the QApplication the widgets need before running the tests.
QTEST_MAIN(TestFramePlaybackBars)
#include "tst_frameplaybackbars.moc"
