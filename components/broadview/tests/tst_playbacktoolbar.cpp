// The three-split recorded lesson's toolbar against a recording host and the
// real player on a local test clip: the play states with the progress
// reporter's ranges, the rates, a press and release on the slider, playing
// from a mark with the video open and after the end, the mute states, and
// where the volume pop-up and the mark list stand.
#include "playbackwindowtest.h"

#include "classmark.h"
#include "playbackvideo.h"
#include "threesplitscreentitlewidget.h"
#include "volumwidget.h"

#include <QLabel>
#include <QMenu>
#include <QWidgetAction>
#include <QtTest>

namespace {

// The visible text belongs to a label inside each entry, not to the action, so it is read through
// the entry's default widget. The casts are not checked: every entry has to be a QWidgetAction
// holding a QLabel.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << qobject_cast<QLabel *>(qobject_cast<QWidgetAction *>(action)->defaultWidget())->text();
    return texts;
}

// Finds the entry by its exact label text and gives nullptr when there is none. The callers
// trigger the result at once, so they have to ask for a text the menu really has, as listed in
// rateMenu().
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (qobject_cast<QLabel *>(qobject_cast<QWidgetAction *>(action)->defaultWidget())->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestPlaybackToolBar : public PlaybackWindowTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void times();
    void playStates();
    void replayRefused();
    void rateMenu();
    void initPalyRate_data();
    void initPalyRate();
    void rateSteps();
    void pressAndRelease();
    void keysJumpAsTheSlider();
    void markPlayWhileOpen_data();
    void markPlayWhileOpen();
    void markPlayAfterTheEnd();
    void muteStates_data();
    void muteStates();
    void volumePopUpPlace();
    void markListPanel();

private:
    // The clip opened; the host's record starts after its loading.
    qint64 openLesson()
    {
        // Returns the clip's length in milliseconds, which callers check to be above zero before
        // they divide by it or take shares of it.
        const qint64 length = openClip();
        m_host.calls.clear();
        return length;
    }
};

// The clip is made once for the whole run, and its error text becomes the failure message.
void TestPlaybackToolBar::initTestCase()
{
    QString error;
    QVERIFY2(makeClip(&error), qPrintable(error));
}

void TestPlaybackToolBar::init()
{
    // The server's answer carries empty lists, so no question or envelope gets into the play
    // tests.
    QVERIFY(setUpTest(R"({"code": 0, "data": {"questionCards": [], "redEnvelopes": []}})"));
}

void TestPlaybackToolBar::cleanup()
{
    // The mark panel belongs to a singleton that outlives the test, while its parent is the test's
    // window. It is closed first, before the window goes.
    ClassMark::Instance().close();
    tearDownTest();
}

void TestPlaybackToolBar::form()
{
    makeWindow();
    ThreeSplitScreenPlaybackToolBarWidget *bar = toolBar();
    QVERIFY(bar->inherits("Ui::ThreeSplitScreenPlaybackToolBarWidget"));
    QCOMPARE(bar->parentWidget(), m_window.get());
    // The mask picks out the two flags of interest, so others that are set do not matter.
    QCOMPARE(bar->windowFlags() & (Qt::FramelessWindowHint | Qt::Dialog), Qt::FramelessWindowHint | Qt::Dialog);
    QCOMPARE(bar->horizontalSliderPlayProgress->maximum(), 1000000);
    QCOMPARE(bar->pushButton->text(), QStringLiteral("1.0X"));
    QCOMPARE(bar->pushButtonMarkList->text(), QStringLiteral("标记列表"));
    QVERIFY(!bar->pushButtonMarkList->isHidden());
    QCOMPARE(bar->getVolumWidget()->getPlayerType(), int(VolumWidget::VideoPlayer));
    // The bar counts as playing from the start, before any video is open, so a first click on the
    // play button means pause.
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Playing));
    QCOMPARE(bar->playRate(), 1.0f);
}

void TestPlaybackToolBar::times()
{
    makeWindow();
    // 3723000 ms are 3723 s: 3600 for the hour, 120 for two minutes and 3 left over, hence
    // 01:02:03.
    toolBar()->setTotalTime(3723000);
    QCOMPARE(toolBar()->labelTotalTime->text(),
             QStringLiteral("<font style=\"color: rgba(255, 255, 255, 0.4)\">01:02:03</font>"));
    // Zero is a valid time and is written out in full, hours included.
    toolBar()->setCurrentTime(0);
    QCOMPARE(toolBar()->labelCurrentTime->text(), QStringLiteral("<font color = #FFFFFF>00:00:00</font>"));
}

// Walks the play button once through its cycle: playing, paused, playing, ended and playing again.
// The host's record is cleared before each step whose calls are compared, so each comparison
// covers one click.
void TestPlaybackToolBar::playStates()
{
    makeWindow();
    const qint64 length = openLesson();
    QVERIFY(length > 0);
    ThreeSplitScreenPlaybackToolBarWidget *bar = toolBar();
    bar->setPlayStatus();
    QCOMPARE(bar->pushButtonPlay->toolTip(), QStringLiteral("播放"));

    // Pause: the range watched so far is closed and posted.
    bar->pushButtonPlay->click();
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Paused));
    QVERIFY(bar->pushButtonPlay->styleSheet().contains(QStringLiteral("playerNormal.png")));
    QCOMPARE(m_host.calls, QStringList{"endPlaybackProgress"});
    // The button and the host's record change within the click, whereas the player reaches its
    // pause later, so this one is waited for.
    QTRY_VERIFY(player()->IsPause());

    // Resume: the next range starts at the play time, reporting begins again.
    m_host.calls.clear();
    bar->pushButtonPlay->click();
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Playing));
    QVERIFY(bar->pushButtonPlay->styleSheet().contains(QStringLiteral("pauseNormal.png")));
    QCOMPARE(m_host.calls.size(), 2);
    // The value is the play time at the moment of the click and differs from run to run, so only
    // the call's name is compared. The replay below starts at a fixed 0 and can be compared whole.
    QVERIFY(m_host.calls.at(0).startsWith(QStringLiteral("setLastDuration ")));
    QCOMPARE(m_host.calls.at(1), QStringLiteral("beginReport 5"));

    // The end: replay opens the lesson again from its start, reporting once.
    bar->setStopStatus();
    QCOMPARE(bar->pushButtonPlay->toolTip(), QStringLiteral("重播"));
    QVERIFY(bar->pushButtonPlay->styleSheet().contains(QStringLiteral("refreshshNormal.png")));
    // The player is stopped by hand, so that finding it open after the click shows that the replay
    // opened it.
    player()->Stop();
    m_host.calls.clear();
    // The spy has to exist before the click, or a length reported early would be missed.
    QSignalSpy durations(VideoEngineManager::getInstance(), &VideoEngineManager::duration);
    bar->pushButtonPlay->click();
    QCOMPARE(m_host.calls, (QStringList{"setLastDuration 0", "beginReport 5"}));
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Playing));
    QVERIFY(player()->IsOpen());
    // The length arrives once the file has really been loaded, which says more than IsOpen()
    // alone.
    QVERIFY(durations.wait(10000));
}

// The check comes before the bar changes anything: one call tells the host, no progress report
// begins, and the bar stays at its ended state with the player closed.
void TestPlaybackToolBar::replayRefused()
{
    makeWindow();
    toolBar()->setStopStatus();
    // The stored path no longer names a file the play check admits.
    AppProperties::recordVideoPath.set(QStringLiteral("/etc/passwd"));
    toolBar()->pushButtonPlay->click();
    QCOMPARE(m_host.calls, QStringList{"videoCannotPlay"});
    QCOMPARE(toolBar()->playStatus(), int(PlaybackToolBarBase::Ended));
    QVERIFY(!player()->IsOpen());
}

void TestPlaybackToolBar::rateMenu()
{
    makeWindow();
    QVERIFY(openLesson() > 0);
    // Where the menu fits on the test screen, which a menu never leaves.
    toolBar()->setFixedSize(780, PlaybackWindowBase::kToolBarHeight);
    toolBar()->show();
    toolBar()->move(0, 400);
    QVERIFY(QTest::qWaitForWindowExposed(toolBar()));
    QMenu *menu = toolBar()->speedMenu();
    QCOMPARE(menu->objectName(), QStringLiteral("SpeedMenu"));
    QCOMPARE(menuTexts(menu), (QStringList{"2.0", "1.5", "1.25", "1.0", "0.75"}));

    toolBar()->pushButton->click();
    QTRY_VERIFY(menu->isVisible());
    // The button's place is relative to the toolbar, while a menu is placed in screen coordinates,
    // hence the mapping.
    const QPoint button = toolBar()->mapToGlobal(toolBar()->pushButton->geometry().topLeft());
    // The menu opens upwards: its left edge is in line with the button and its lower edge is 10
    // pixels above it.
    QCOMPARE(menu->pos(), QPoint(button.x(), button.y() - menu->sizeHint().height() - 10));
    // A click while it shows closes it, the rate unchanged.
    toolBar()->pushButton->click();
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(toolBar()->playRate(), 1.0f);

    // Triggering the action picks a rate without opening the menu. The choice has to reach three
    // places: the button's text, the stored configuration and the player itself.
    menuAction(menu, QStringLiteral("2.0"))->trigger();
    QCOMPARE(toolBar()->pushButton->text(), QStringLiteral("2x"));
    QCOMPARE(ConfigureManager::Instance().getPlayerplayRate(), 2.0f);
    QCOMPARE(player()->GetRate(), 2.0f);
    menuAction(menu, QStringLiteral("0.75"))->trigger();
    QCOMPARE(toolBar()->pushButton->text(), QStringLiteral("0.75x"));
    QCOMPARE(player()->GetRate(), 0.75f);
}

// A stored value the bar does not take as a rate, such as 0 or 0.3, falls back to 1. The texts end
// in a capital X here, while a choice from the menu writes a small x.
void TestPlaybackToolBar::initPalyRate_data()
{
    QTest::addColumn<float>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("rate");
    QTest::newRow("1.25") << 1.25f << "1.25X" << 1.25f;
    QTest::newRow("0: none") << 0.0f << "1X" << 1.0f;
    QTest::newRow("0.3: none") << 0.3f << "1X" << 1.0f;
    QTest::newRow("2.0") << 2.0f << "2X" << 2.0f;
}

void TestPlaybackToolBar::initPalyRate()
{
    QFETCH(float, stored);
    QFETCH(QString, text);
    QFETCH(float, rate);
    makeWindow();
    QVERIFY(openLesson() > 0);
    // Stored after the clip is open and before initPalyRate(), which reads the value and also
    // passes it to the player.
    ConfigureManager::Instance().setPlayerplayRate(stored);
    toolBar()->initPalyRate();
    QCOMPARE(toolBar()->pushButton->text(), text);
    QCOMPARE(toolBar()->playRate(), rate);
    QCOMPARE(player()->GetRate(), rate);
}

// on_pushButtonReduce_clicked() steps the rate up and on_pushButtonIncrease_clicked() steps it
// down, each by 0.5 here: 1.5 becomes 2, and 1.0 becomes 0.5. At either end a further click
// changes nothing. No clip is open, so the steps do not depend on a playing video.
void TestPlaybackToolBar::rateSteps()
{
    makeWindow();
    ThreeSplitScreenPlaybackToolBarWidget *bar = toolBar();
    ConfigureManager::Instance().setPlayerplayRate(1.5f);
    bar->initPalyRate();
    bar->on_pushButtonReduce_clicked();
    QCOMPARE(bar->pushButton->text(), QStringLiteral("2x"));
    // The step is also written to the user's data under this key.
    QCOMPARE(UserDataUtil::getInstance()->getValue(QStringLiteral("ThreePalyBackRate")).toFloat(), 2.0f);
    bar->on_pushButtonReduce_clicked();
    QCOMPARE(bar->playRate(), 2.0f);
    ConfigureManager::Instance().setPlayerplayRate(1.0f);
    bar->initPalyRate();
    bar->on_pushButtonIncrease_clicked();
    QCOMPARE(bar->pushButton->text(), QStringLiteral("0.5x"));
    bar->on_pushButtonIncrease_clicked();
    QCOMPARE(bar->playRate(), 0.5f);
}

// A press ends the watched section and a release begins the next, so the time spent dragging is
// not counted as watched.
void TestPlaybackToolBar::pressAndRelease()
{
    makeWindow();
    const qint64 length = openLesson();
    QVERIFY(length > 0);
    // The start of the section being watched, which the press must report as the first number of
    // appendSection. The second is the current play time, so it is left open.
    m_host.lastDuration = 1000;
    CustomSlider *slider = toolBar()->horizontalSliderPlayProgress;
    emit slider->sigMousePressed(250000);
    QVERIFY(toolBar()->sliderPressed());
    QCOMPARE(m_host.calls.size(), 1);
    QVERIFY(m_host.calls.first().startsWith(QStringLiteral("appendSection 1000 ")));
    // 250000 of 1000000 is position 0.25. The check allows a little less and waits, because a seek
    // takes time and need not land exactly.
    QTRY_VERIFY_WITH_TIMEOUT(player()->GetPos() >= 0.24f, 10000);
    // While held, the ticks leave the slider where the student holds it.
    slider->setValue(250000);
    // A tick far from the held value, so a slider that followed it could not be mistaken for one
    // that stayed.
    toolBar()->setCurrentProgress(900000);
    QCOMPARE(slider->value(), 250000);

    m_host.calls.clear();
    emit slider->sigMouseReleased(300000);
    QVERIFY(!toolBar()->sliderPressed());
    // The expected time is worked out in float and then cut to a whole number, so the rounding
    // matches: a clip of 10000 ms gives 3000.
    QCOMPARE(m_host.calls,
             QStringList{QStringLiteral("setLastDuration %1").arg(quint64(float(length) * 0.3f))});
    QTRY_VERIFY_WITH_TIMEOUT(player()->GetPos() >= 0.29f, 10000);
    // The same kind of tick that was ignored during the hold moves the slider again, so the
    // release has lifted the block.
    toolBar()->setCurrentProgress(400000);
    QCOMPARE(slider->value(), 400000);
}

void TestPlaybackToolBar::keysJumpAsTheSlider()
{
    makeWindow();
    const qint64 length = openLesson();
    QVERIFY(length > 0);
    // Waits until the video has really moved on, so the jump starts from a running play time.
    QTRY_VERIFY_WITH_TIMEOUT(player()->GetPlayTime() > 0, 10000);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    // The range watched so far is kept, then the video jumps ten seconds on
    // (held within the video).
    QCOMPARE(m_host.count(QStringLiteral("appendSection")), 1);
    QCOMPARE(m_host.count(QStringLiteral("setLastDuration")), 1);
    // The exact value depends on the clip's length and on when the key arrived, so only a move
    // away from the start is checked.
    QVERIFY(toolBar()->horizontalSliderPlayProgress->value() > 0);
}

// Play begins 5000 ms ahead of the mark. 7000 gives 2000; 3000 would give -2000 and is held at 0.
void TestPlaybackToolBar::markPlayWhileOpen_data()
{
    QTest::addColumn<qulonglong>("markMs");
    QTest::addColumn<qint64>("targetMs");
    QTest::newRow("7000: five seconds before") << qulonglong(7000) << qint64(2000);
    QTest::newRow("3000: held at the start") << qulonglong(3000) << qint64(0);
}

void TestPlaybackToolBar::markPlayWhileOpen()
{
    QFETCH(qulonglong, markMs);
    QFETCH(qint64, targetMs);
    makeWindow();
    const qint64 length = openLesson();
    QVERIFY(length > 0);
    m_host.lastDuration = 500;
    emit toolBar()->horizontalSliderPlayProgress->playButtonClicked(markMs);
    const float position = float(targetMs) / float(length);
    // The slider value follows from the share of the length: with a 10000 ms clip the target 2000
    // is 0.2, so 200000.
    QCOMPARE(toolBar()->horizontalSliderPlayProgress->value(), int(1000000.0 * double(position)));
    QCOMPARE(m_host.calls.size(), 2);
    QVERIFY(m_host.calls.at(0).startsWith(QStringLiteral("appendSection 500 ")));
    // The time is computed back from the float position and not taken from targetMs, since the
    // round trip through a float could lose a millisecond.
    QCOMPARE(m_host.calls.at(1), QStringLiteral("setLastDuration %1").arg(quint64(float(length) * position)));
    // With the video open the jump happens at once, so no seek is left waiting for a load.
    QVERIFY(!VideoEngineManager::getInstance()->getSeek());
}

// The counterpart to markPlayWhileOpen(): the ended status is set by hand, no clip having been
// played, and the jump has to wait because there is nothing open to seek in.
void TestPlaybackToolBar::markPlayAfterTheEnd()
{
    makeWindow();
    VideoEngineManager::getInstance()->setPlayerStatus(PlayerStatusEnded);
    emit toolBar()->horizontalSliderPlayProgress->playButtonClicked(65000);
    // The lesson opens again and plays from the mark once it has loaded.
    QVERIFY(player()->IsOpen());
    QVERIFY(VideoEngineManager::getInstance()->getSeek());
    // The waiting time is the mark itself, 65000, without the five seconds taken off.
    QCOMPARE(VideoEngineManager::getInstance()->getSeekTime(), quint64(65000));
    // There was no section being watched, so none is closed; reporting just begins.
    QCOMPARE(m_host.calls, QStringList{"beginReport 5"});
}

// Stored values are 1 for sound and 2 for muted. 0 means nothing was stored yet; it is treated as
// sound and replaced by 1.
void TestPlaybackToolBar::muteStates_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("image");
    QTest::newRow("never stored") << 0 << 1 << false << "volumeNormal.png";
    QTest::newRow("sound on") << 1 << 1 << false << "volumeNormal.png";
    QTest::newRow("muted") << 2 << 2 << true << "silenceNormal.png";
}

void TestPlaybackToolBar::muteStates()
{
    QFETCH(int, stored);
    QFETCH(int, state);
    QFETCH(bool, checked);
    QFETCH(QString, image);
    // Has to come before makeWindow(), because the bar takes over the stored state while it is
    // being made.
    UserDataUtil::getInstance()->setVlcVolumMute(stored);
    makeWindow();
    ThreeSplitScreenPlaybackToolBarWidget *bar = toolBar();
    QCOMPARE(UserDataUtil::getInstance()->getVlcVolumMute(), state);
    QCOMPARE(bar->pushButtonVolum->isChecked(), checked);
    QVERIFY(bar->pushButtonVolum->styleSheet().contains(image));

    // A click mutes or unmutes, and remembers it.
    bar->pushButtonVolum->click();
    // The click turns the state round: a muted bar goes to 1, one with sound to 2.
    QCOMPARE(UserDataUtil::getInstance()->getVlcVolumMute(), checked ? 1 : 2);
    QVERIFY(bar->pushButtonVolum->styleSheet().contains(checked ? QStringLiteral("volumeNormal.png")
                                                                : QStringLiteral("silenceNormal.png")));
}

void TestPlaybackToolBar::volumePopUpPlace()
{
    makeWindow();
    // Called directly with a made-up length, which brings up the bars without opening a clip.
    m_window->onLoadingVideoFinish(60000);
    QTRY_VERIFY(toolBar()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(toolBar()));
    VolumWidget *popUp = toolBar()->getVolumWidget();
    // Stands in for the pointer entering the button, so the test does not depend on where the real
    // pointer is.
    emit toolBar()->pushButtonVolum->volumeButtonEnterEvent();
    QVERIFY(popUp->isVisible());
    QPushButton *button = toolBar()->pushButtonVolum;
    const QPoint corner = button->parentWidget()->mapToGlobal(button->geometry().topLeft());
    // Centres the pop-up over the button: one 40 wide over a button 20 wide starts 10 to the left
    // of the button's corner.
    const int x = int(corner.x() - (popUp->width() - button->width()) * 0.5);
    // The pop-up's lower edge meets the top of the toolbar, measured from the height of the
    // window.
    const int y = m_window->geometry().height() - popUp->height() - toolBar()->height();
    QCOMPARE(popUp->pos(), QPoint(x, y));
    // The hotspot is taller than the pop-up by the toolbar's height, so it takes in the strip of
    // the bar where the button sits.
    QCOMPARE(popUp->getHotspotRect(), QRect(x, y, popUp->width(), popUp->height() + toolBar()->height()));
}

void TestPlaybackToolBar::markListPanel()
{
    makeWindow();
    m_window->onLoadingVideoFinish(60000);
    QTRY_VERIFY(toolBar()->isVisible());
    // Set up before the click that starts the loading, so the signal cannot slip past.
    QSignalSpy loaded(&ClassMark::Instance(), &ClassMark::loaded);
    toolBar()->pushButtonMarkList->click();
    QWidget *panel = ClassMark::Instance().panel();
    QVERIFY(panel);
    QCOMPARE(panel->parentWidget(), m_window.get());
    // The panel is 323 wide, stands against the right edge and takes the window's full height.
    QCOMPARE(panel->geometry(), QRect(m_window->width() - 323, 0, 323, m_window->height()));
    QVERIFY(loaded.wait(10000));
    // Opened, the bars make room; closed, they come back.
    QTRY_VERIFY(!toolBar()->isVisible());
    // The bars are checked straight after this without waiting, so closing has to bring them back
    // at once.
    ClassMark::Instance().close();
    QVERIFY(toolBar()->isVisible());
    QVERIFY(m_window->titleBar()->isVisible());

    // The panel's play button plays only for the window it stands over.
    VideoEngineManager::getInstance()->setPlayerStatus(PlayerStatusEnded);
    QWidget other;
    // The same singleton panel now stands over another widget, so the request emitted next must
    // leave this window's player alone.
    ClassMark::Instance().show(6005, QRect(0, 0, 323, 400), &other, {}, {});
    emit ClassMark::Instance().markPlayRequested(65000);
    QVERIFY(!VideoEngineManager::getInstance()->getSeek());
    ClassMark::Instance().close();
    // Opened again from the toolbar, the panel is back over the test's window. The very same
    // request now leaves a waiting seek, which shows that the panel's place made the difference.
    toolBar()->pushButtonMarkList->click();
    emit ClassMark::Instance().markPlayRequested(65000);
    QVERIFY(VideoEngineManager::getInstance()->getSeek());
    QCOMPARE(VideoEngineManager::getInstance()->getSeekTime(), quint64(65000));
}

QTEST_MAIN(TestPlaybackToolBar)
#include "tst_playbacktoolbar.moc"
