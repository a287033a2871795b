// The whole-body recorded-lesson window against a recording host, a local
// server (marks, mark list, barrage) and the real player on a local clip: its
// form, the toolbar's commands with and without a barrage layer (each freed
// once), the bars that follow the pointer, the window-state and activation
// events, the loaded handler (first-show and pending seeks, the marks, the
// barrage at the lesson's start), the end of the lesson and the close road.
#include "playbackwindowtest.h"

#include "classmark.h"
#include "customslider.h"
#include "danmuplayback.h"
#include "deletewatch.h"
#include "interactionmanager.h"
#include "qcefevent.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "threesplitscreentitlewidget.h"
#include "volumwidget.h"
#include "watermarktip.h"

#include <QAction>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

namespace {

const qint64 kHourMs = 3600000;
// A lesson id beyond 32 bits.
const qint64 kWideLesson = 8589934593;

// Despite its name, this reply holds one question card and one red envelope. marks() depends on
// that: it expects the envelope list to stay empty after the request, which an empty reply could
// not show.
QByteArray emptyMarkList()
{
    return R"({"code": 0, "data": {"questionCards": [{"shotTime": 2000, "thirdId": "replay-1", "answerResult": 0}],
               "redEnvelopes": [{"shotTime": 5000, "redEnvelopeId": "e-1", "liveRoomId": "room-1", "status": false}]}})";
}

// One entry falls in second 0 with message type 1 and one in second 1 with type 0, so
// barrageFollowsThePlayer() can tell from the text alone which second the layer acted on.
QByteArray barrage()
{
    return R"({"code": 0, "data": {"list": [{"second": 0, "content": "同学们好", "messageType": 1},
                                            {"second": 1, "content": "老师好", "messageType": 0}]}})";
}

// Looks the action up by object name and returns null when the window has none. keys() uses the
// null result to check that an action is absent.
QAction *action(QWidget *window, const QString &name)
{
    return window->findChild<QAction *>(name);
}

// Sends a button-less move straight to the window, so no real pointer is needed. The position is
// in window coordinates and is mapped to global ones for the event.
void moveTo(QWidget *window, const QPoint &position)
{
    QMouseEvent move(QEvent::MouseMove, position, window->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent() delivers before it returns, so callers can check the bars on the next line. It
    // does not take ownership, which is why the event may live on the stack.
    QApplication::sendEvent(window, &move);
}

} // namespace

// Each test builds its own window with makeWindow(), after preparing the host, the server replies
// and the stored settings that the window reads as it starts a lesson. Most tests then call
// onLoadingVideoFinish() by hand with a chosen length instead of playing a clip; closeRoad() and
// lessonEnd() open the real one.
class TestWholeBodyPlayback : public WholeBodyWindowTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void form();
    void commands_data();
    void commands();
    void commandsAreFreedOnce_data();
    void commandsAreFreedOnce();
    void bars_data();
    void bars();
    void barsStayWhileTheMarkListIsOpen();
    void windowStateAndActivation();
    void firstShowSeekOncePerLessonStart();
    void pendingSeek_data();
    void pendingSeek();
    void noLength();
    void marks_data();
    void marks();
    void barrageAtTheLessonStart_data();
    void barrageAtTheLessonStart();
    void barrageFollowsThePlayer();
    void lessonEnd_data();
    void lessonEnd();
    void closeRoad();
    void keys();
    void screenShotButton();

private:
    // The barrage layer made and its barrage read, as the "danmu" "open" command does it.
    bool openBarrage();
    // The map is allocated here and not deleted here, because onFullScreenClicked() takes
    // ownership and frees it. commandsAreFreedOnce() checks that rule.
    void command(const QVariantMap &entries) { m_window->onFullScreenClicked(new QVariantMap(entries)); }
};

void TestWholeBodyPlayback::initTestCase()
{
    // The clip is made once for all tests. A failure here makes Qt Test skip the test functions,
    // and the message carries the reason from makeClip().
    QString error;
    QVERIFY2(makeClip(&error), qPrintable(error));
}

void TestWholeBodyPlayback::cleanupTestCase()
{
    // The engine is a singleton shared by the tests, so it is released only after the last of them
    // and not in cleanup().
    VideoEngineManager::freeSingleton();
}

void TestWholeBodyPlayback::init()
{
    QVERIFY(setUpTest(emptyMarkList()));
    m_server->setJsonReply(barragePath(), barrage());
    // The id is 2^33 + 1, so a path that cut it to 32 bits would yield 1 and fail the comparisons
    // with kWideLesson. It is set before makeWindow() so that the window opens this lesson.
    m_host.lesson = kWideLesson;
}

void TestWholeBodyPlayback::cleanup()
{
    // The mark list panel is a singleton and can outlast a test's window. Closing it also brings
    // the bars back, as barsStayWhileTheMarkListIsOpen() shows, so it is closed before the test is
    // torn down.
    ClassMark::Instance().close();
    // The lock state is static, so a test that left it locked would otherwise affect the next one.
    SafetyLock::setLocked(false);
    tearDownTest();
}

bool TestWholeBodyPlayback::openBarrage()
{
    // Returns false when the command made no layer or when no barrage arrived within five seconds.
    command({{"danmu", "open"}});
    DanmuPlayBack *layer = m_window->barrageLayer();
    if (!layer)
        return false;
    QSignalSpy loaded(layer, &DanmuPlayBack::barrageLoaded);
    // isLoaded() is asked first because the spy is attached only after the command. A barrage read
    // before that moment would never reach the spy, and the wait would run into its limit.
    return layer->isLoaded() || loaded.wait(5000);
}

void TestWholeBodyPlayback::form()
{
    makeWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Korrin学生端"));
    QCOMPARE(m_window->size(), QSize(1920, 1080));
    // The mask limits the comparison to these two flags, so other flags set on the window do not
    // matter.
    QCOMPARE(m_window->windowFlags() & (Qt::Window | Qt::FramelessWindowHint), Qt::Window | Qt::FramelessWindowHint);
    QVERIFY(!m_window->testAttribute(Qt::WA_NativeWindow));
    QVERIFY(m_window->inherits("Ui::WholeBodyScreenPlaybackWidget"));
    QCOMPARE(m_window->getCameraWidget(), m_window->videoWidget);
    QCOMPARE(m_window->getCameraWidget()->parentWidget(), m_window->videoWidget555);
    QCOMPARE(m_window->videoArea(), m_window->videoWidget);
    // The rectangle covers y 200 to 879, since 200 + 680 = 880 is the first row below it. The edge
    // rows in bars_data() use the same two limits.
    QCOMPARE(m_window->toolbarHotZone(), QRect(0, 200, 1920, 680));
    QVERIFY(m_window->playbackMarked());
    QCOMPARE(m_window->getToolBarWidget(), m_window->playbackToolBar());

    // The title bar's row: the hidden theme button, 25 px, the screenshot
    // button (type 5), 30 px, the lock.
    ThreeSplitScreenTitleWidget *title = m_window->titleBar();
    QVERIFY(title->btn_changeTheme->isHidden());
    QHBoxLayout *row = title->horizontalLayout;
    // Positions are counted from the theme button, so items placed to its left can change without
    // breaking the checks below.
    const int theme = row->indexOf(title->btn_changeTheme);
    QCOMPARE(row->itemAt(theme + 1)->spacerItem()->sizeHint().width(), 25);
    QCOMPARE(row->itemAt(theme + 2)->widget(), m_window->screenShotButton()->getBtn());
    QCOMPARE(row->itemAt(theme + 3)->spacerItem()->sizeHint().width(), 30);
    QCOMPARE(row->itemAt(theme + 4)->widget(), m_window->safetyLock()->getBtn());
    QCOMPARE(m_window->screenShotButton()->kind(), 5);

    QCOMPARE(title->size(), QSize(1920, 60));
    QCOMPARE(toolBar()->size(), QSize(1920, 86));
    // The toolbar sits flush with the bottom edge: 1080 - 86 puts its top at y 994.
    QCOMPARE(toolBar()->pos(), QPoint(0, 1080 - 86));
    // The bars show with the window, never over the course page before it.
    QVERIFY(!title->isVisible());
    QVERIFY(!toolBar()->isVisible());
    // The chat address is only logged.
    m_window->loadChatUrl(QStringLiteral("https://chat.example.test/"));
}

void TestWholeBodyPlayback::commands_data()
{
    QTest::addColumn<QVariantMap>("command");
    QTest::addColumn<QString>("before");      // "none", "running", "paused"
    QTest::addColumn<QString>("after");       // "none", "running", "paused", "started again"
    QTest::addColumn<int>("messageType");     // the layer's message type afterwards, -1 no layer
    QTest::addColumn<int>("settingsShown");   // 1 shown, 0 hidden, -1 as it was
    QTest::addColumn<bool>("barsShown");

    // Used by both "danmu open" rows. They differ only in the state before: without a layer one is
    // made, with a running layer the same one starts again.
    const QVariantMap open{{"danmu", "open"}};
    QTest::newRow("danmu open, no layer") << open << "none" << "running" << 0 << 1 << true;
    QTest::newRow("danmu open twice: one layer, started again") << open << "running" << "started again" << 0 << 1 << true;
    QTest::newRow("danmu close") << QVariantMap{{"danmu", "close"}} << "running" << "none" << -1 << 0 << true;
    QTest::newRow("danmu close, no layer") << QVariantMap{{"danmu", "close"}} << "none" << "none" << -1 << 0 << true;
    QTest::newRow("danmu, another value") << QVariantMap{{"danmu", "half"}} << "running" << "running" << 0 << -1 << true;
    QTest::newRow("Pause") << QVariantMap{{"PlayStatus", "Pause"}} << "running" << "paused" << 0 << -1 << true;
    QTest::newRow("Pause, no layer") << QVariantMap{{"PlayStatus", "Pause"}} << "none" << "none" << -1 << -1 << true;
    QTest::newRow("Continue") << QVariantMap{{"PlayStatus", "Continue"}} << "paused" << "running" << 0 << -1 << true;
    QTest::newRow("Play: the lesson from its start")
        << QVariantMap{{"PlayStatus", "Play"}} << "running" << "started again" << 0 << -1 << true;
    QTest::newRow("Play, no layer") << QVariantMap{{"PlayStatus", "Play"}} << "none" << "none" << -1 << -1 << true;
    QTest::newRow("PlayStatus, another value") << QVariantMap{{"PlayStatus", "Stop"}} << "running" << "running" << 0 << -1 << true;
    QTest::newRow("messageType 1") << QVariantMap{{"messageType", 1}} << "running" << "running" << 1 << -1 << true;
    QTest::newRow("messageType 0") << QVariantMap{{"messageType", 0}} << "running" << "running" << 0 << -1 << true;
    // A value other than 0 or 1 leaves the message type as it was, here the 0 that commands() sets
    // beforehand.
    QTest::newRow("messageType 2") << QVariantMap{{"messageType", 2}} << "running" << "running" << 0 << -1 << true;
    QTest::newRow("messageType 1, no layer") << QVariantMap{{"messageType", 1}} << "none" << "none" << -1 << -1 << true;
    QTest::newRow("type: the bars go") << QVariantMap{{"type", "pushButtonFullScreen_clicked"}} << "running"
                                       << "running" << 0 << -1 << false;
    QTest::newRow("type, another value") << QVariantMap{{"type", "other"}} << "none" << "none" << -1 << -1 << true;
    QTest::newRow("an unknown key") << QVariantMap{{"volume", 40}} << "running" << "running" << 0 << -1 << true;
    // QVariantMap keeps its keys sorted, and upper case sorts before lower case, so "PlayStatus"
    // comes before "danmu" whatever the order written here. The layer is therefore paused, and the
    // "close" entry has no effect.
    QTest::newRow("two entries: the first key acts") << QVariantMap{{"PlayStatus", "Pause"}, {"danmu", "close"}}
                                                     << "running" << "paused" << 0 << -1 << true;
    QTest::newRow("empty") << QVariantMap() << "running" << "running" << 0 << -1 << true;
}

void TestWholeBodyPlayback::commands()
{
    QFETCH(QVariantMap, command);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, messageType);
    QFETCH(int, settingsShown);
    QFETCH(bool, barsShown);
    // Stored before makeWindow(), because the window reads this state when the lesson starts. With
    // "close" it makes no layer, so the "none" rows really begin without one.
    UserDataUtil::getInstance()->setValue(QStringLiteral("playbackBarrageState"), QStringLiteral("close"));
    makeWindow();
    m_window->onLoadingVideoFinish(60000);
    QTRY_VERIFY(toolBar()->isVisible());
    QVERIFY(!m_window->barrageLayer());
    if (before != QLatin1String("none"))
        QVERIFY(openBarrage());
    if (before == QLatin1String("paused"))
        m_window->barrageLayer()->pause();
    DanmuPlayBack *layerBefore = m_window->barrageLayer();
    if (layerBefore) {
        // A tick for second 0 moves lastSecond() from -1 to 0. A restart puts it back to -1, which
        // is how the check further down tells "started again" from "running".
        emit layerBefore->sigUpdateDanmuPlayBackData(0, false);
        // Gives each row the same starting filter, so a messageType of 0 afterwards means
        // unchanged or set to 0, and 1 can only come from the command.
        layerBefore->setShowMessage(DanmuLive::AllMessages);
    }
    QPushButton *settings = toolBar()->pushButtonDanmuPlayBackSetting;
    // isHidden() reports the button's own state. isVisible() would also turn false when the whole
    // toolbar is hidden, as in the row where the bars go.
    const bool settingsBefore = !settings->isHidden();
    // Counted after the preparation, so that the request made by openBarrage() is not charged to
    // the command.
    const int requests = m_server->requestCount(barragePath());

    m_window->onFullScreenClicked(new QVariantMap(command));

    DanmuPlayBack *layer = m_window->barrageLayer();
    QCOMPARE(layer != nullptr, after != QLatin1String("none"));
    if (layer) {
        // One layer only, for the lesson's whole id.
        QCOMPARE(m_window->findChildren<DanmuPlayBack *>().size(), 1);
        // A second "open" must reuse the layer, so the pointer has to be the same as before and
        // not merely one of the same type.
        if (layerBefore)
            QCOMPARE(layer, layerBefore);
        QCOMPARE(layer->lessonId(), kWideLesson);
        QCOMPARE(layer->isRunning(), true);
        QCOMPARE(layer->isPaused(), after == QLatin1String("paused"));
        // A layer that did not exist before counts as started too: it sends one request and has
        // seen no tick, so the same expectations hold for it as for a restart.
        const bool startedNow = after == QLatin1String("started again") || before == QLatin1String("none");
        // The request goes over the network stack and reaches the server later, so the count is
        // polled instead of read once.
        QTRY_COMPARE(m_server->requestCount(barragePath()), requests + (startedNow ? 1 : 0));
        QCOMPARE(layer->lastSecond(), startedNow ? -1 : 0);
        QCOMPARE(int(layer->showMessage()), messageType);
    } else {
        QCOMPARE(m_server->requestCount(barragePath()), requests);
    }
    // A negative settingsShown stands for "as it was", so the button is compared with the state
    // saved before the command.
    QCOMPARE(!settings->isHidden(), settingsShown < 0 ? settingsBefore : settingsShown == 1);
    QCOMPARE(toolBar()->isVisible(), barsShown);
    QCOMPARE(m_window->titleBar()->isVisible(), barsShown);
}

void TestWholeBodyPlayback::commandsAreFreedOnce_data()
{
    QTest::addColumn<QVariantMap>("command");
    QTest::addColumn<bool>("layer");
    for (bool layer : {false, true}) {
        const char *with = layer ? ", a layer" : ", no layer";
        QTest::addRow("danmu open%s", with) << QVariantMap{{"danmu", "open"}} << layer;
        QTest::addRow("danmu close%s", with) << QVariantMap{{"danmu", "close"}} << layer;
        QTest::addRow("Pause%s", with) << QVariantMap{{"PlayStatus", "Pause"}} << layer;
        QTest::addRow("messageType%s", with) << QVariantMap{{"messageType", 1}} << layer;
        QTest::addRow("type%s", with) << QVariantMap{{"type", "pushButtonFullScreen_clicked"}} << layer;
        QTest::addRow("unknown%s", with) << QVariantMap{{"x", "y"}} << layer;
        // The keys sort as "danmu", then "type", so the first entry is a real command and the
        // second is left over. The map must still be freed once.
        QTest::addRow("two entries%s", with) << QVariantMap{{"danmu", "open"}, {"type", "x"}} << layer;
        QTest::addRow("empty%s", with) << QVariantMap() << layer;
    }
}

void TestWholeBodyPlayback::commandsAreFreedOnce()
{
    QFETCH(QVariantMap, command);
    QFETCH(bool, layer);
    makeWindow();
    if (layer)
        QVERIFY(openBarrage());
    // The window gets the raw pointer and frees it, so the test must not touch the map after the
    // call. It is registered with the watch beforehand, as the free happens during the call.
    auto *map = new QVariantMap(command);
    DeleteWatch::watch(map);
    m_window->onFullScreenClicked(map);
    // A count of 0 would mean a leak and 2 a double free, so each path through the handler has to
    // free the map exactly once.
    QCOMPARE(DeleteWatch::freed(), 1);
    // No command at all is no command.
    m_window->onFullScreenClicked(nullptr);
}

void TestWholeBodyPlayback::bars_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("volumeOpen");
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<bool>("shownAfter");
    QTest::newRow("y 150, pop-up shut: they come") << 150 << false << false << true;
    QTest::newRow("y 500, pop-up shut: they go") << 500 << false << true << false;
    QTest::newRow("y 1000, pop-up shut: they come") << 1000 << false << false << true;
    // While the volume pop-up is open the pointer changes nothing in either direction. This row
    // starts with the bars away and the next with the bars shown, and both keep their state.
    QTest::newRow("y 150, pop-up open: they stay away") << 150 << true << false << false;
    QTest::newRow("y 500, pop-up open: they stay") << 500 << true << true << true;
    // The band includes its upper edge and excludes the row at 880: y 200 sends the bars away, y
    // 879 would too, and y 880 brings them back.
    QTest::newRow("y 200, the band's edge: they go") << 200 << false << true << false;
    QTest::newRow("y 880, below the band: they come") << 880 << false << false << true;
}

void TestWholeBodyPlayback::bars()
{
    QFETCH(int, y);
    QFETCH(bool, volumeOpen);
    QFETCH(bool, shownBefore);
    QFETCH(bool, shownAfter);
    makeWindow();
    m_window->onLoadingVideoFinish(60000);
    QTRY_VERIFY(toolBar()->isVisible());
    // Loading has just shown the bars, so rows that start without them need this extra step.
    if (!shownBefore)
        m_window->hideWidgets();
    if (volumeOpen)
        emit toolBar()->pushButtonVolum->volumeButtonEnterEvent();
    // Checked before the pointer moves, since the rows with an open pop-up prove nothing unless it
    // is really open. The pop-up is expected to show even in the row where the toolbar is hidden.
    QCOMPARE(toolBar()->getVolumWidget()->isVisible(), volumeOpen);
    // x stays at the middle of the 1920 px width, so only y decides the outcome.
    moveTo(m_window.get(), QPoint(960, y));
    QCOMPARE(toolBar()->isVisible(), shownAfter);
    QCOMPARE(m_window->titleBar()->isVisible(), shownAfter);
}

void TestWholeBodyPlayback::barsStayWhileTheMarkListIsOpen()
{
    makeWindow();
    m_window->onLoadingVideoFinish(60000);
    QTRY_VERIFY(toolBar()->isVisible());
    // Opened, the panel sends the bars away; the pointer brings nothing back.
    toolBar()->pushButtonMarkList->click();
    QVERIFY(ClassMark::Instance().isOpen());
    QVERIFY(!toolBar()->isVisible());
    QVERIFY(!toolBar()->pushButtonFullscreen->isVisible());
    // y 150 lies above the band and would normally bring the bars back, so their absence here
    // comes from the open panel.
    moveTo(m_window.get(), QPoint(960, 150));
    QVERIFY(!toolBar()->isVisible());
    QVERIFY(!m_window->titleBar()->isVisible());
    // Closed, they come back; then the pointer leads again.
    ClassMark::Instance().close();
    QVERIFY(toolBar()->isVisible());
    moveTo(m_window.get(), QPoint(960, 500));
    QVERIFY(!toolBar()->isVisible());
}

void TestWholeBodyPlayback::windowStateAndActivation()
{
    makeWindow();
    m_window->onLoadingVideoFinish(60000);
    QTRY_VERIFY(toolBar()->isVisible());
    // Any state but full screen sends the bars away.
    QWindowStateChangeEvent change(Qt::WindowMinimized);
    // The event's argument is the old state. Sending it does not change the window's own state, so
    // the handler is tested without minimizing anything.
    QApplication::sendEvent(m_window.get(), &change);
    QVERIFY(!toolBar()->isVisible());
    QVERIFY(!m_window->titleBar()->isVisible());
    // Activation marks the window and its bars as mapped, deactivation the bars.
    QVERIFY(!toolBar()->testAttribute(Qt::WA_Mapped));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(m_window.get(), &activate);
    QVERIFY(toolBar()->testAttribute(Qt::WA_Mapped));
    QVERIFY(m_window->titleBar()->testAttribute(Qt::WA_Mapped));
    QVERIFY(m_window->testAttribute(Qt::WA_Mapped));
    // Activation has already set the flag, so it is cleared first. Otherwise the check after the
    // deactivation would pass without the event doing anything.
    toolBar()->setAttribute(Qt::WA_Mapped, false);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(m_window.get(), &deactivate);
    QVERIFY(toolBar()->testAttribute(Qt::WA_Mapped));
    // The main window's state change reaches the barrage layer too.
    QVERIFY(openBarrage());
    QSignalSpy mapped(m_window.get(), &WholeBodyScreenPlaybackWidget::sigEventMapped);
    m_window->setEventMap();
    QCOMPARE(mapped.size(), 1);
    QVERIFY(m_window->barrageLayer()->testAttribute(Qt::WA_Mapped));
}

void TestWholeBodyPlayback::firstShowSeekOncePerLessonStart()
{
    makeWindow();
    // The host's resume position must be set before the loading handler runs, because that is when
    // the first-show seek asks for it.
    m_host.resumeMs = 600000;
    m_window->onLoadingVideoFinish(kHourMs);
    CustomSlider *slider = toolBar()->horizontalSliderPlayProgress;
    // The slider counts in millionths of the lesson: 600000 / 3600000 = 0.16666..., which is cut
    // to 166666. Half the lesson gives 500000 further down.
    QCOMPARE(slider->value(), 166666);
    QCOMPARE(m_host.callsNamed(QStringLiteral("setLastDuration")), QStringList{"setLastDuration 600000"});
    QCOMPARE(m_host.calls.first(), QStringLiteral("hideProgressDlg"));
    QVERIFY(m_window->isVisible());
    QVERIFY(toolBar()->labelTotalTime->text().contains(QStringLiteral("01:00:00")));
    QTRY_VERIFY(toolBar()->isVisible());
    QCOMPARE(toolBar()->geometry().bottom(), m_window->geometry().bottom());
    QCOMPARE(m_window->titleBar()->pos(), m_window->geometry().topLeft());

    // A later length of the same lesson (after a pause) seeks nowhere.
    m_window->onPositionChanged(0.5f);
    m_window->onLoadingVideoFinish(kHourMs);
    // The slider keeps the position reported by the player. A second seek to the resume point
    // would have moved it back to 166666.
    QCOMPARE(slider->value(), 500000);
    QCOMPARE(m_host.count(QStringLiteral("setLastDuration")), 1);
    // The next lesson's start seeks again, the window still showing.
    m_host.resumeMs = 0;
    // Showing the window again starts a new lesson and makes the first-show seek due once more,
    // although the window was never hidden.
    m_window->showWholeBodyScreenPlaybackWidget();
    m_window->onLoadingVideoFinish(kHourMs);
    // The slider stood at 500000, so 0 shows that a seek took place. A resume position of 0 is
    // carried out and reported like any other.
    QCOMPARE(slider->value(), 0);
    QCOMPARE(m_host.callsNamed(QStringLiteral("setLastDuration")).last(), QStringLiteral("setLastDuration 0"));
}

void TestWholeBodyPlayback::pendingSeek_data()
{
    pendingSeekRows();
}

void TestWholeBodyPlayback::pendingSeek()
{
    makeWindow();
    checkPendingSeek(m_window.get());
}

void TestWholeBodyPlayback::noLength()
{
    makeWindow();
    // A length of 0 means the video cannot be played. The handler tells the host and stops there:
    // it does not show the window or ask for marks or the mark list.
    m_window->onLoadingVideoFinish(0);
    QCOMPARE(m_host.calls, QStringList{"videoCannotPlay"});
    QVERIFY(!m_window->isVisible());
    // Counts cannot be negative, so a sum of 0 proves that neither address was asked.
    QCOMPARE(m_server->requestCount(marksPath()) + m_server->requestCount(markListPath()), 0);
}

void TestWholeBodyPlayback::marks_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QStringList>("shown"); // text@x:type
    // On a 1920 px toolbar, 3725000 of 7200000 ms gives 993.3, cut to 993, and 59000 ms gives
    // 15.7, cut to 15. A mark without an annotation shows its time, 3725000 ms being 01:02:05.
    // Teacher marks have type 0 and student marks type 1.
    QTest::newRow("marked") << true
                            << QStringList{"01:02:05@993:0", "集合@993:0", "00:00:59@15:1"};
    QTest::newRow("unmarked: only the list is asked for") << false << QStringList();
}

void TestWholeBodyPlayback::marks()
{
    QFETCH(bool, marked);
    QFETCH(QStringList, shown);
    // The four marks cover an empty annotation, a filled one, a missing one and an unknown user.
    // The "parent" mark is dropped, so three remain. The reply is set before loading, which is
    // when the marks are requested.
    m_server->setJsonReply(marksPath(), R"({"code": 0, "data": {"vmList": [
        {"shotTime": 3725000, "markUser": "teacher", "annotation": ""},
        {"shotTime": 3725000, "markUser": "teacher", "annotation": "集合"},
        {"shotTime": 59000, "markUser": "student"},
        {"shotTime": 61000, "markUser": "parent"}]}})");
    makeWindow(marked);
    // Two hours on a toolbar 1920 px wide.
    m_window->onLoadingVideoFinish(2 * kHourMs);
    // The marks are read straight after the handler with no waiting, so the replies must have been
    // processed by the time it returns.
    QStringList placed;
    for (const MarkSlider::Mark &mark : toolBar()->horizontalSliderPlayProgress->marks())
        placed << QStringLiteral("%1@%2:%3").arg(mark.title).arg(mark.x).arg(int(mark.type));
    QCOMPARE(placed, shown);
    QCOMPARE(m_server->requestCount(marksPath()), marked ? 1 : 0);
    // The mark list is asked for and left unused: no cards, no envelopes.
    QCOMPARE(m_server->requestCount(markListPath()), 1);
    QVERIFY(RtcManager::getInstance()->getInteractionManager()->getRedEnvelopeList().isEmpty());
    // Once per opened lesson.
    m_window->onLoadingVideoFinish(2 * kHourMs);
    QCOMPARE(m_server->requestCount(markListPath()), 1);
    // A repeated length must not add the marks a second time, so the number stays at three, or at
    // none for the unmarked lesson.
    QCOMPARE(toolBar()->horizontalSliderPlayProgress->marks().size(), shown.size());
}

void TestWholeBodyPlayback::barrageAtTheLessonStart_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("layer");
    QTest::newRow("no state stored: on") << QString() << true;
    QTest::newRow("open") << "open" << true;
    QTest::newRow("close") << "close" << false;
}

void TestWholeBodyPlayback::barrageAtTheLessonStart()
{
    QFETCH(QString, stored);
    QFETCH(bool, layer);
    // Nothing is written for the first row, so it covers a missing setting and not one stored as
    // blank.
    if (!stored.isEmpty())
        UserDataUtil::getInstance()->setValue(QStringLiteral("playbackBarrageState"), stored);
    makeWindow();
    // The layer is decided when the lesson starts, before any length is known, so it is already
    // there or absent right after makeWindow().
    QCOMPARE(m_window->barrageLayer() != nullptr, layer);
    if (!layer) {
        QCOMPARE(m_server->requestCount(barragePath()), 0);
        return;
    }
    QCOMPARE(m_window->barrageLayer()->parentWidget(), m_window->getCameraWidget());
    QCOMPARE(m_window->barrageLayer()->lessonId(), kWideLesson);
    QTRY_COMPARE(m_server->requestCount(barragePath()), 1);
    // The next lesson starts it again, the same layer.
    DanmuPlayBack *first = m_window->barrageLayer();
    m_window->showWholeBodyScreenPlaybackWidget();
    QCOMPARE(m_window->barrageLayer(), first);
    // The layer is kept but its barrage is requested afresh, since the next lesson may have a
    // different one.
    QTRY_COMPARE(m_server->requestCount(barragePath()), 2);
}

void TestWholeBodyPlayback::barrageFollowsThePlayer()
{
    makeWindow();
    DanmuPlayBack *layer = m_window->barrageLayer();
    QVERIFY(layer);
    QSignalSpy loaded(layer, &DanmuPlayBack::barrageLoaded);
    // The barrage has to be read before the tick below, or there would be nothing to fly.
    QVERIFY(loaded.wait(5000));
    // The engine's time ticks reach the layer as whole seconds.
    emit VideoEngineManager::getInstance()->timeChanged(1999);
    // 1999 ms is cut to second 1, not rounded to 2.
    QCOMPARE(layer->lastSecond(), 1);
    layer->advance(0);
    // The test's only tick so far was for second 1, so the entry of second 0 is not among the
    // flying texts.
    QCOMPARE(layer->flyingTexts(), QStringList{QStringLiteral("老师好")});
    // Closed, the layer goes and hears no more of the engine.
    QPointer<DanmuPlayBack> closed(layer);
    // The window drops its pointer at once, while the object itself may be deleted later by the
    // event loop. That is why barrageLayer() is checked directly and the QPointer is polled.
    command({{"danmu", "close"}});
    QVERIFY(!m_window->barrageLayer());
    QTRY_VERIFY(!closed);
    // Sent after the layer is gone: a connection that survived it would call into a deleted object
    // here.
    emit VideoEngineManager::getInstance()->timeChanged(2999);
}

void TestWholeBodyPlayback::lessonEnd_data()
{
    lessonEndRows();
}

void TestWholeBodyPlayback::lessonEnd()
{
    makeWindow();
    // No tips on this toolbar.
    checkLessonEnd(m_window.get(), openClip(), QString());
}

void TestWholeBodyPlayback::closeRoad()
{
    // Declared before the scope guard, so it is destroyed after the guard has replaced the
    // callback that holds a reference to it.
    QList<QCefEvent> mainPage;
    ManagerWindow::Instance().setMaincefInvokeJs([&](const QCefEvent &event) { mainPage << event; });
    // The list goes with this test; a later close must find no receiver pointing at it.
    const auto forget = qScopeGuard([] { ManagerWindow::Instance().setMaincefInvokeJs({}); });
    // Gives the slider a mark, so that the empty slider at the end shows the close road cleared
    // it.
    m_server->setJsonReply(marksPath(), R"({"code": 0, "data": {"vmList": [{"shotTime": 4000, "markUser": "teacher"}]}})");
    makeWindow();
    // What the facade's hide road does with the window.
    m_host.onHide = [](QWidget *window) {
        auto *playback = static_cast<WholeBodyScreenPlaybackWidget *>(window);
        playback->hide();
        playback->hideWidgets();
    };
    // The real clip is opened so that the player has something to close; a length given by hand
    // would leave IsOpen() false from the start.
    QVERIFY(openClip() > 0);
    QTRY_VERIFY(m_window->barrageLayer() && m_window->barrageLayer()->isLoaded());
    QVERIFY(!toolBar()->horizontalSliderPlayProgress->marks().isEmpty());
    // The marks, the barrage and the watermark are confirmed present first, since their absence
    // after the close would otherwise prove nothing.
    QVERIFY(WaterMarkTip::current());
    // Drops the calls made while opening, so the comparison below sees the close road alone and in
    // its exact order.
    m_host.calls.clear();

    // The title bar's button asks the lock; the road itself does not.
    m_window->titleBar()->pushButtonClose->click();

    // The watched range is closed and posted before the hide ends reporting.
    QCOMPARE(m_host.calls, (QStringList{"endPlaybackProgress", "hidePlaybackWindow", "showMainWidget"}));
    QVERIFY(!m_window->isVisible());
    QVERIFY(!player()->IsOpen());
    QCOMPARE(VideoEngineManager::getInstance()->getPlayerStatus(), PlayerStatusClosed);
    QCOMPARE(mainPage.size(), 1);
    const QCefEvent &closed = mainPage.first();
    QCOMPARE(closed.eventName(), QStringLiteral("sendMessage"));
    const QByteArray body = closed.stringProperty(QStringLiteral("body")).toUtf8();
    QVERIFY(body.contains('\n')); // the indented form
    const QJsonObject message = QJsonDocument::fromJson(body).object();
    QCOMPARE(message.value("type").toString(), QStringLiteral("ON_PLAYER_CLOSE"));
    // JSON numbers are read as doubles. The id is far below 2^53, so the conversion back to qint64
    // is exact.
    QCOMPARE(qint64(message.value("data").toObject().value("lessonId").toDouble()), kWideLesson);
    // Checks the raw text as well: the id must be written out in full digits, not in exponent
    // form, which the parsed value would not reveal.
    QVERIFY(body.contains("8589934593"));
    QVERIFY(toolBar()->horizontalSliderPlayProgress->marks().isEmpty());
    QVERIFY(!m_window->barrageLayer());
    // The watermark may be either deleted or merely hidden, and both count as gone.
    QVERIFY(!WaterMarkTip::current() || !WaterMarkTip::current()->isVisible());
}

void TestWholeBodyPlayback::keys()
{
    makeWindow();
    m_window->onLoadingVideoFinish(60000);
    QTRY_VERIFY(toolBar()->isVisible());
    QCOMPARE(action(m_window.get(), QStringLiteral("openLogAction"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    QCOMPARE(action(m_window.get(), QStringLiteral("closeAction"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+F4")));
    QVERIFY(!action(m_window.get(), QStringLiteral("escFullScreenAction")));
    // "Ctrl+F4" does nothing.
    action(m_window.get(), QStringLiteral("closeAction"))->trigger();
    // trigger() fires the action without a key press, so the result does not depend on keyboard
    // focus. The window must stay open and the host must get no hide call.
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_host.count(QStringLiteral("hidePlaybackWindow")), 0);
    QVERIFY(m_window->shortcutKey());
}

void TestWholeBodyPlayback::screenShotButton()
{
    makeWindow();
    m_window->screenShotButton()->getBtn()->click();
    // The whole call list is compared, so the click must lead to exactly one host call, carrying
    // the button's kind 5.
    QCOMPARE(m_host.calls, QStringList{"takeScreenShot 5"});
    // Only a lesson opened with marks shows the screenshot's mark.
    m_window->addMark(QStringLiteral("00:00:01"), 10, MarkStudent);
    QCOMPARE(toolBar()->horizontalSliderPlayProgress->marks().size(), 1);
    m_window->setPlaybackMarked(false);
    m_window->addMark(QStringLiteral("00:00:02"), 20, MarkStudent);
    // Still one: the second mark is ignored once marking is off, and the mark already placed
    // stays.
    QCOMPARE(toolBar()->horizontalSliderPlayProgress->marks().size(), 1);
}

// Creates the QApplication the widgets need and runs the tests. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestWholeBodyPlayback)
#include "tst_wholebodyplayback.moc"
