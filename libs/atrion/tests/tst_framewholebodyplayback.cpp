// The frame's whole-body playback window with the controller as its host:
// what it is (its title, its bars, no edge zone), shown at the video's first
// length; the toolbar's change maps as one table with and without a barrage
// layer (each map freed, an unknown key without effect); the barrage's band
// fed by the engine's time in whole seconds; the bars-hidden mode twice;
// Alt+F4 posting the last range at the local service; closing with the
// barrage on, and the next lesson's new layer.

#include "frametestsupport.h"
#include "playbacktestsupport.h"

#include "atrion/threesplitscreentitlewidget.h"
#include "atrion/wholebodyscreenplaybackwidget.h"
#include "danmuplayback.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"
#include "wholebodyplaybackbarbase.h"

#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Both paths serve twice, once to set the server's replies and once to count its requests, so a
// count always refers to the address the settings were given.
const QString kBarragePath = QStringLiteral("/barrage");
const QString kMarksPath = QStringLiteral("/marks");
// The upper limit for waits on real playback; a wait ends as soon as its condition holds.
constexpr int kWaitMs = 15000;

// Asked for at each use instead of being kept, because cleanup() frees the engine manager after
// every test.
VLCPlayer *player()
{
    return VideoEngineManager::getInstance()->getVlcPlayer();
}

// The layer's state as a word: "none", "playing", "paused", with its kind of messages.
QString layerState(const atrion::WholeBodyScreenPlaybackWidget *window)
{
    // A missing layer is a valid state, as after "danmu" "close", and has to be answered before
    // the layer is asked anything.
    const DanmuPlayBack *layer = window->barrageLayer();
    if (!layer)
        return QStringLiteral("none");
    // The number is showMessage() as an int, so a running layer after "messageType" 1 reads
    // "playing 1" and a paused one after 0 reads "paused 0".
    return QStringLiteral("%1 %2").arg(layer->isPaused() ? QStringLiteral("paused") : QStringLiteral("playing"))
        .arg(int(layer->showMessage()));
}

} // namespace

// The lesson files are made once for the whole run, while each test gets a fixture and an engine
// of its own. Tests of the window alone start from makeWindow(); those that need a running video
// go through the controller with playLesson().
class TestFrameWholeBodyPlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void madeForTheFrame();
    void shownAtTheFirstLength();
    void changeMaps_data();
    void changeMaps();
    void barrageBandFedInWholeSeconds();
    void barsHiddenTwice();
    void altF4PostsTheLastRange();
    void closingWithTheBarrageOn();

private:
    atrion::WholeBodyScreenPlaybackWidget *makeWindow();
    atrion::WholeBodyScreenPlaybackWidget *playLesson();

    // Declared before the fixture, so it is destroyed after it; the fixture's settings name paths
    // in these lessons.
    FrameLessons m_lessons;
    std::unique_ptr<FrameFixture> m_frame;
};

void TestFrameWholeBodyPlayback::initTestCase()
{
    // The change maps travel as pointers in signals; the type has to be registered before a queued
    // connection or a signal spy can carry one.
    qRegisterMetaType<QMap<QString, QVariant> *>();
    QString error;
    // On failure the reason that make() wrote is printed, and Qt Test skips the test functions
    // when initTestCase() fails.
    QVERIFY2(m_lessons.make(6, false, &error), qPrintable(error));
}

void TestFrameWholeBodyPlayback::init()
{
    m_frame = std::make_unique<FrameFixture>();
    // The addresses set below are taken from this server, so it has to be listening first.
    QVERIFY(m_frame->listening);
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_lessons.downloads);
    // With the barrage stored as "open", a lesson brings its layer with it. shownAtTheFirstLength,
    // barrageBandFedInWholeSeconds and closingWithTheBarrageOn depend on this.
    UserDataUtil::getInstance()->setValue(QString::fromLatin1(WholeBodyPlaybackBarBase::kBarrageStateSetting),
                                          QStringLiteral("open"));
    // An empty list is still a successful reply: the layer can finish loading without any message
    // to show.
    m_frame->server->setJsonReply(kBarragePath, R"({"code":0,"data":{"list":[]}})");
    // The single mark is what shownAtTheFirstLength counts in the window.
    m_frame->server->setJsonReply(kMarksPath, R"({"code":0,"data":{"vmList":[{"shotTime":1000,"markUser":"student"}]}})");
    AppProperties::playbackBarrageUrl.set(m_frame->server->url(kBarragePath).toString());
    AppProperties::playbackMarksUrl.set(m_frame->server->url(kMarksPath).toString());
    AppProperties::recordVideoPath.set(m_lessons.clip);
    AppProperties::lessonId.set(QStringLiteral("6005"));
    ClassManager::getInstance()->setStudyType(StudyWholeBodyPlayback);
}

// Runs after a failed test as well. The fixture goes first, so that the frame is taken down while
// the engine whose signals it listens to still exists.
void TestFrameWholeBodyPlayback::cleanup()
{
    m_frame.reset();
    VideoEngineManager::freeSingleton();
}

// Gives the controller a window that plays nothing yet. Tests can then send it maps and signals
// directly, without waiting for a video.
atrion::WholeBodyScreenPlaybackWidget *TestFrameWholeBodyPlayback::makeWindow()
{
    auto *window = new atrion::WholeBodyScreenPlaybackWidget(m_frame->fixture->mainWindow.get());
    m_frame->controller()->setWholeBodyScreenPlaybackWidget(window);
    return window;
}

// Takes the controller's road, as a lesson in the program does, and asks for the window after the
// show call. A video that does not start within kWaitMs yields a null pointer, which the callers
// check before going on.
atrion::WholeBodyScreenPlaybackWidget *TestFrameWholeBodyPlayback::playLesson()
{
    Controller *controller = m_frame->controller();
    controller->showWholeBodyScreenPlaybackWidget(true);
    atrion::WholeBodyScreenPlaybackWidget *window = controller->getWholeBodyScreenPlaybackWidget();
    return FrameTest::waitUntilPlaying(window, kWaitMs) ? window : nullptr;
}

void TestFrameWholeBodyPlayback::madeForTheFrame()
{
    atrion::WholeBodyScreenPlaybackWidget *window = makeWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Korrin学生端"));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    // The class name is compared in full, namespace included, so a title bar of another class
    // fails here even if it is derived from the expected one.
    QCOMPARE(QString::fromLatin1(window->titleBar()->metaObject()->className()),
             QStringLiteral("atrion::ThreeSplitScreenTitleWidget"));
    // No edge zone: the bars come and go with the window.
    QVERIFY(window->toolbarHotZone().isEmpty());
    WholeBodyPlaybackBarBase *bar = window->wholeBodyToolBar();
    // isHidden() tells a button hidden by itself from one whose window is simply not shown yet.
    // isVisible() would be false for all three here.
    QVERIFY(!bar->pushButtonFullscreen->isHidden());
    QVERIFY(bar->pushButtonMarkList->isHidden());
    QVERIFY(bar->pushButtonDanmuPlayBackSetting->isHidden());
    QCOMPARE(window->getCameraWidget(), window->videoArea());
}

void TestFrameWholeBodyPlayback::shownAtTheFirstLength()
{
    Controller *controller = m_frame->controller();
    controller->showWholeBodyScreenPlaybackWidget(true);
    atrion::WholeBodyScreenPlaybackWidget *window = controller->getWholeBodyScreenPlaybackWidget();
    // Prepared, hidden until the video says its length.
    QVERIFY(!window->isVisible());
    // The layer is already there while the window is still hidden, because init() stored the
    // barrage as open.
    QVERIFY(window->barrageLayer());
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), kWaitMs);
    // The bars have a visibility of their own and may follow the window a little later, so they
    // are waited for separately.
    QTRY_VERIFY(window->titleBar()->isVisible() && window->playbackToolBar()->isVisible());
    // The bars are measured against the window's geometry() and not its rect(), so they are placed
    // in screen coordinates: the toolbar on the window's bottom edge, the title bar at its top
    // left corner.
    QCOMPARE(window->playbackToolBar()->geometry().bottom(), window->geometry().bottom());
    QCOMPARE(window->titleBar()->geometry().topLeft(), window->geometry().topLeft());
    // The lesson id was set as the text "6005" in init(); the layer holds it as a number.
    QCOMPARE(window->barrageLayer()->lessonId(), qint64(6005));
    QCOMPARE(FrameTest::marksOf(window).size(), 1);
    // The marks are fetched once for the lesson, even though the window was prepared first and
    // shown later.
    QCOMPARE(m_frame->server->requestCount(kMarksPath), 1);
    // The pointer in the middle of the picture leaves the bars where they are.
    QMouseEvent move(QEvent::MouseMove, QPointF(window->rect().center()), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The move is handed to the window directly, so the real pointer plays no part.
    QApplication::sendEvent(window, &move);
    QVERIFY(window->playbackToolBar()->isVisible());
    // Stops the video before cleanup() takes the frame and the engine down.
    VideoEngineManager::getInstance()->stop();
}

// The column "after" is in the words of layerState(). "sameLayer" asks for the very same object
// afterwards; it is false where there was no layer before or where the layer is gone.
void TestFrameWholeBodyPlayback::changeMaps_data()
{
    QTest::addColumn<bool>("layerBefore");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("sameLayer");
    QTest::newRow("danmu open, no layer: one made") << false << "danmu" << QVariant("open") << "playing 0" << false;
    QTest::newRow("danmu open, a layer: started again, not doubled") << true << "danmu" << QVariant("open")
                                                                    << "playing 0" << true;
    QTest::newRow("danmu close, a layer: gone") << true << "danmu" << QVariant("close") << "none" << false;
    QTest::newRow("danmu close, no layer: nothing") << false << "danmu" << QVariant("close") << "none" << false;
    // A value other than "open" and "close" must not be taken for either of them; the running
    // layer stays as it is.
    QTest::newRow("danmu, another value: nothing") << true << "danmu" << QVariant("half") << "playing 0" << true;
    QTest::newRow("PlayStatus Pause, a layer") << true << "PlayStatus" << QVariant("Pause") << "paused 0" << true;
    QTest::newRow("PlayStatus Pause, no layer: nothing") << false << "PlayStatus" << QVariant("Pause") << "none"
                                                         << false;
    // Play does not merely resume: it starts the lesson's barrage again in the same layer and so
    // reads it from the server once more.
    QTest::newRow("PlayStatus Play, a layer: the lesson's barrage again") << true << "PlayStatus" << QVariant("Play")
                                                                         << "playing 0" << true;
    QTest::newRow("messageType 1, a layer") << true << "messageType" << QVariant(1) << "playing 1" << true;
    QTest::newRow("messageType 0, a layer") << true << "messageType" << QVariant(0) << "playing 0" << true;
    QTest::newRow("messageType 1, no layer: nothing") << false << "messageType" << QVariant(1) << "none" << false;
    QTest::newRow("an unknown key: nothing") << true << "volume" << QVariant(50) << "playing 0" << true;
}

void TestFrameWholeBodyPlayback::changeMaps()
{
    QFETCH(bool, layerBefore);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, after);
    QFETCH(bool, sameLayer);
    atrion::WholeBodyScreenPlaybackWidget *window = makeWindow();
    // A guarded pointer turns null if the layer is deleted, so the comparison below cannot match a
    // dead address by chance.
    QPointer<DanmuPlayBack> before;
    if (layerBefore) {
        // The first layer is made through the same entry as the row's own map. The map is
        // allocated with new because the window frees it.
        window->onFullScreenClicked(new QVariantMap{{QStringLiteral("danmu"), QStringLiteral("open")}});
        before = window->barrageLayer();
        QVERIFY(before);
        // Its lesson's barrage read before the row begins.
        QTRY_VERIFY(before->isLoaded());
    }
    // Counted after the first layer has loaded, so its own request is not mistaken for one made by
    // the row.
    const int fetched = m_frame->server->requestCount(kBarragePath);

    // The window owns the map and frees it, whatever it held.
    QWeakPointer<MapProbe> freed;
    QVariantMap *map = FrameTest::eventMap(QString(), QByteArray(), freed);
    map->clear();
    MapProbePtr probe = freed.toStrongRef();
    map->insert(key, value);
    map->insert(QStringLiteral("~probe"), QVariant::fromValue(probe));
    probe.reset();
    window->onFullScreenClicked(map);
    QVERIFY(freed.isNull());

    QCOMPARE(layerState(window), after);
    if (sameLayer)
        QCOMPARE(window->barrageLayer(), before.data());
    if (window->barrageLayer()) {
        // Over the video's band (0, 90, width, 200).
        const QRect band(window->getCameraWidget()->mapToGlobal(QPoint(0, 90)), QSize(window->width(), 200));
        // The layer lies in screen coordinates, hence the mapping of the point (0, 90): with the
        // video area at (100, 50) on the screen, the band begins at (100, 140).
        QCOMPARE(window->barrageLayer()->geometry(), band);
    }
    // A start reads the lesson's barrage again.
    const bool started = (key == QLatin1String("danmu") && value == QVariant("open"))
        || (key == QLatin1String("PlayStatus") && value == QVariant("Play") && layerBefore);
    // With one earlier read, a row that starts the barrage expects 2 requests and the others stay
    // at 1. Play without a layer does not count as a start.
    QTRY_COMPARE(m_frame->server->requestCount(kBarragePath), fetched + (started ? 1 : 0));
    if (started)
        QTRY_VERIFY(window->barrageLayer()->isLoaded());
}

// The engine's time is in milliseconds and the layer wants whole seconds, cut and not rounded:
// 61999 gives 61, and 62000 gives 62.
void TestFrameWholeBodyPlayback::barrageBandFedInWholeSeconds()
{
    atrion::WholeBodyScreenPlaybackWidget *window = makeWindow();
    window->showWholeBodyScreenPlaybackWidget();
    DanmuPlayBack *layer = window->barrageLayer();
    QVERIFY(layer);
    QSignalSpy seconds(layer, &DanmuPlayBack::sigUpdateDanmuPlayBackData);
    // Emitted by hand, so the exact boundary is hit, which real playback could not promise.
    emit VideoEngineManager::getInstance()->timeChanged(61999);
    emit VideoEngineManager::getInstance()->timeChanged(62000);
    // Both times are passed on at once, without the event loop having to run in between.
    QCOMPARE(seconds.count(), 2);
    QCOMPARE(seconds.at(0).at(0).toInt(), 61);
    QCOMPARE(seconds.at(1).at(0).toInt(), 62);
    // Lets the layer finish reading its barrage before the test ends.
    QTRY_VERIFY(layer->isLoaded());
}

void TestFrameWholeBodyPlayback::barsHiddenTwice()
{
    atrion::WholeBodyScreenPlaybackWidget *window = makeWindow();
    // Moves the window to the screen's origin and keeps its size.
    window->setGeometry(QRect(QPoint(0, 0), window->size()));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(window->playbackToolBar()->isVisible());
    // The second click arrives when the bars are already hidden; click() works on a hidden button
    // too. It must neither bring the bars back, as a toggle would, nor make a second exit button.
    for (int i = 0; i < 2; ++i)
        window->wholeBodyToolBar()->pushButtonFullscreen->click();
    // One exit button, 30 pixels from the right edge and 10 from the bottom.
    const QList<QPushButton *> exits = window->findChildren<QPushButton *>(QStringLiteral("exitFullScreenButton"));
    QCOMPARE(exits.size(), 1);
    QWidget *overlay = window->fullScreenExitWidget();
    QVERIFY(overlay && overlay->isVisible());
    QVERIFY(!window->titleBar()->isVisible() && !window->playbackToolBar()->isVisible());
    // bottomRight() is the last pixel inside the rectangle: a window of 1280 x 720 at the origin
    // has its corner at (1279, 719). An exit button of 100 x 40 would then stand at (1149, 669).
    const QPoint corner = window->geometry().bottomRight();
    QCOMPARE(overlay->pos(), QPoint(corner.x() - exits.first()->width() - 30, corner.y() - exits.first()->height() - 10));

    // The exit brings both bars back and goes; the next request shows the same one.
    exits.first()->click();
    QVERIFY(!overlay->isVisible());
    QVERIFY(window->titleBar()->isVisible() && window->playbackToolBar()->isVisible());
    // Entering the mode again after the exit must show the overlay made before, so the pointer is
    // compared as well as the count.
    window->wholeBodyToolBar()->pushButtonFullscreen->click();
    QCOMPARE(window->fullScreenExitWidget(), overlay);
    QVERIFY(overlay->isVisible());
    QCOMPARE(window->findChildren<QPushButton *>(QStringLiteral("exitFullScreenButton")).size(), 1);
}

void TestFrameWholeBodyPlayback::altF4PostsTheLastRange()
{
    atrion::WholeBodyScreenPlaybackWidget *window = playLesson();
    QVERIFY(window);
    Controller *controller = m_frame->controller();
    QCOMPARE(FrameTest::reportingMode(controller), 3);
    // Ranges are reported in whole seconds, so the video has to be past 2 seconds before the close
    // for the end to be at least 2; the extra 100 ms are a margin.
    QTRY_VERIFY_WITH_TIMEOUT(player()->GetPlayTime() >= 2100, kWaitMs);

    // A close from outside the frame (Alt+F4) takes the window's close road,
    // once the event has returned.
    QVERIFY(!window->close());
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 1);
    const QJsonArray ranges = FrameTest::rangesOf(m_frame->server->lastRequest(FrameTest::kPacelogPath));
    QCOMPARE(ranges.size(), 1);
    // The lesson was played from its beginning without a jump, so there is one range and it starts
    // at 0.
    QCOMPARE(ranges.first().toObject().value(QStringLiteral("playRangeStart")).toInt(), 0);
    QVERIFY(ranges.first().toObject().value(QStringLiteral("playRangeEnd")).toInt() >= 2);
    QCOMPARE(FrameTest::reportingMode(controller), -1);
    QVERIFY(!player()->IsOpen());
    QVERIFY(!window->titleBar()->isVisible() && !window->playbackToolBar()->isVisible());
    // The join and quit reports reach the server in their own time, so both are awaited before
    // their order is compared.
    QVERIFY(m_frame->waitForActions(2));
    QCOMPARE(FrameTest::actions(*m_frame->server), (QStringList{"join_live_room", "quit_live_room"}));
    // The next lesson may open.
    QVERIFY(playLesson());
    VideoEngineManager::getInstance()->stop();
}

void TestFrameWholeBodyPlayback::closingWithTheBarrageOn()
{
    atrion::WholeBodyScreenPlaybackWidget *window = playLesson();
    QVERIFY(window);
    // Guarded, because the layer is deleted while the test still holds on to it.
    QPointer<DanmuPlayBack> layer = window->barrageLayer();
    QVERIFY(layer);
    window->titleBar()->findChild<QPushButton *>(QStringLiteral("pushButtonClose"))->click();
    // Stopped and released with the lesson.
    QVERIFY(!window->barrageLayer());
    // Right after the click the layer may be deleted already or still waiting for its deletion.
    // Either is fine as long as it no longer runs; the wait below lets the event loop finish the
    // job.
    QVERIFY(!layer || !layer->isRunning());
    QTRY_VERIFY(!layer);
    QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 1);
    // The next lesson with the switch on has a layer of its own.
    QVERIFY(playLesson());
    // The window is the one from the first lesson, used again by the controller; the layer in it
    // is made anew because the stored choice is still "open".
    QVERIFY(window->barrageLayer());
    VideoEngineManager::getInstance()->stop();
}

QTEST_MAIN(TestFrameWholeBodyPlayback)
#include "tst_framewholebodyplayback.moc"
