// The whole-body recorded lesson's toolbar against a recording host and the
// real player on a local test clip: its form (no tooltips, the bars-hidden
// button hidden, the rate in the default family), the barrage switch kept per
// user, the commands it sends (one map per click, "danmu" before the switch is
// stored, "messageType" storing nothing), the play states with the reporter,
// a release after the end, a mark played with no video, and the mark list.
#include "playbackwindowtest.h"

#include "classmark.h"
#include "customslider.h"
#include "danmuplayback.h"
#include "threesplitscreentitlewidget.h"
#include "volumwidget.h"

#include <QMenu>
#include <QtTest>

namespace {

using Commands = QList<QVariantMap>;

} // namespace

class TestWholeBodyPlaybackBar : public WholeBodyWindowTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void noTooltips();
    void barrageSwitchAtStart_data();
    void barrageSwitchAtStart();
    void barrageToggle_data();
    void barrageToggle();
    void lectureBarrage_data();
    void lectureBarrage();
    void playStates();
    void releaseAfterTheEnd();
    void markPlayedWithNoVideo();
    void markListPanel();
    void rateMenuStoresTheRate();

private:
    // Every command the toolbar sends, as it was when it went out: read
    // before the window, which frees it.
    void record()
    {
        const auto changed = &WholeBodyPlaybackBarBase::wholeBodyVideoToolbarWidgetChanged;
        QVERIFY(disconnect(toolBar(), changed, m_window.get(), &WholeBodyPlaybackBase::onFullScreenClicked));
        connect(toolBar(), changed, this, [this](QVariantMap *command) {
            m_commands << *command;
            m_storedAtCommand << UserDataUtil::getInstance()->getValue(QStringLiteral("playbackBarrageState")).toString();
        });
        connect(toolBar(), changed, m_window.get(), &WholeBodyPlaybackBase::onFullScreenClicked);
    }

    Commands m_commands;
    QStringList m_storedAtCommand;
};

void TestWholeBodyPlaybackBar::initTestCase()
{
    QString error;
    QVERIFY2(makeClip(&error), qPrintable(error));
}

void TestWholeBodyPlaybackBar::init()
{
    QVERIFY(setUpTest(R"({"code": 0, "data": {"questionCards": [], "redEnvelopes": []}})"));
    m_commands.clear();
    m_storedAtCommand.clear();
}

void TestWholeBodyPlaybackBar::cleanup()
{
    ClassMark::Instance().close();
    tearDownTest();
}

void TestWholeBodyPlaybackBar::form()
{
    makeWindow();
    WholeBodyScreenPlaybackToolbarWidget *bar = toolBar();
    QVERIFY(bar->inherits("Ui::WholeBodyScreenPlaybackToolbarWidget"));
    QCOMPARE(bar->objectName(), QStringLiteral("toolBar"));
    QCOMPARE(bar->parentWidget(), m_window.get());
    QCOMPARE(bar->windowFlags() & (Qt::FramelessWindowHint | Qt::Dialog), Qt::FramelessWindowHint | Qt::Dialog);
    QCOMPARE(bar->horizontalSliderPlayProgress->maximum(), 1000000);
    QCOMPARE(bar->pushButtonMarkList->text(), QStringLiteral("标记列表"));
    QVERIFY(!bar->pushButtonMarkList->isHidden());
    QVERIFY(bar->pushButtonBarrage->isCheckable());
    QCOMPARE(bar->pushButtonPlay->size(), QSize(40, 40));
    // The bars-hidden button is hidden and leaves no gap.
    QVERIFY(bar->pushButtonFullscreen->isHidden());
    QCOMPARE(bar->horizontalSpacer_7->sizeHint(), QSize(0, 0));
    QCOMPARE(bar->getVolumWidget()->getPlayerType(), int(VolumWidget::VideoPlayer));
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Playing));

    // "1.0X", 25 px in the default family.
    QCOMPARE(bar->pushButton->text(), QStringLiteral("1.0X"));
    bar->pushButton->ensurePolished();
    QCOMPARE(bar->pushButton->font().pixelSize(), 25);
    QCOMPARE(bar->pushButton->font().family(), QApplication::font(bar).family());
    QVERIFY(!bar->pushButton->styleSheet().contains(QStringLiteral("Microsoft YaHei")));
    QVERIFY(!bar->styleSheet().contains(QStringLiteral("Microsoft YaHei")));
}

void TestWholeBodyPlaybackBar::noTooltips()
{
    makeWindow();
    WholeBodyScreenPlaybackToolbarWidget *bar = toolBar();
    bar->setPlayStatus();
    bar->setStopStatus();
    bar->on_pushButtonLectureBarrage_clicked();
    const QList<QWidget *> controls = bar->findChildren<QWidget *>();
    QVERIFY(!controls.isEmpty());
    for (QWidget *control : controls) {
        // A mark's tip is the slider's own, shown over a mark, not a control of the bar.
        bool inTip = false;
        for (QWidget *up = control; up && up != bar; up = up->parentWidget())
            inTip = inTip || up == bar->horizontalSliderPlayProgress;
        if (inTip)
            continue;
        QVERIFY2(control->toolTip().isEmpty(), qPrintable(control->objectName()));
    }
    QVERIFY(bar->toolTip().isEmpty());
}

void TestWholeBodyPlaybackBar::barrageSwitchAtStart_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("image");
    QTest::newRow("close") << "close" << false << "barrageClose.png";
    QTest::newRow("none") << QString() << true << "barrageOpen.png";
    QTest::newRow("open") << "open" << true << "barrageOpen.png";
    QTest::newRow("anything else counts as open") << "maybe" << true << "barrageOpen.png";
}

void TestWholeBodyPlaybackBar::barrageSwitchAtStart()
{
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    QFETCH(QString, image);
    if (!stored.isEmpty())
        UserDataUtil::getInstance()->setValue(QStringLiteral("playbackBarrageState"), stored);
    makeWindow();
    QCOMPARE(toolBar()->pushButtonBarrage->isChecked(), checked);
    QCOMPARE(toolBar()->barrageOn(), checked);
    QVERIFY(toolBar()->pushButtonBarrage->styleSheet().contains(image));
    QCOMPARE(toolBar()->pushButtonDanmuPlayBackSetting->isHidden(), !checked);
}

void TestWholeBodyPlaybackBar::barrageToggle_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("image");
    QTest::newRow("off") << "open" << "close" << "barrageClose.png";
    QTest::newRow("on") << "close" << "open" << "barrageOpen.png";
}

void TestWholeBodyPlaybackBar::barrageToggle()
{
    QFETCH(QString, stored);
    QFETCH(QString, sent);
    QFETCH(QString, image);
    UserDataUtil::getInstance()->setValue(QStringLiteral("playbackBarrageState"), stored);
    makeWindow();
    record();
    toolBar()->pushButtonBarrage->click();
    // The window hears of it first, then the state is stored.
    QCOMPARE(m_commands, (Commands{{{"danmu", sent}}}));
    QCOMPARE(m_storedAtCommand, QStringList{stored});
    QCOMPARE(UserDataUtil::getInstance()->getValue(QStringLiteral("playbackBarrageState")).toString(), sent);
    QVERIFY(toolBar()->pushButtonBarrage->styleSheet().contains(image));
    // The window acted on it.
    QCOMPARE(m_window->barrageLayer() != nullptr, sent == QLatin1String("open"));
    QCOMPARE(toolBar()->pushButtonDanmuPlayBackSetting->isHidden(), sent == QLatin1String("close"));
}

void TestWholeBodyPlaybackBar::lectureBarrage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("image");
    QTest::newRow("switch on") << "open" << 1 << "barrageOpen.png";
    QTest::newRow("switch off") << "close" << 0 << "barrageClose.png";
}

void TestWholeBodyPlaybackBar::lectureBarrage()
{
    QFETCH(QString, stored);
    QFETCH(int, type);
    QFETCH(QString, image);
    UserDataUtil::getInstance()->setValue(QStringLiteral("playbackBarrageState"), stored);
    makeWindow();
    record();
    toolBar()->on_pushButtonLectureBarrage_clicked();
    QCOMPARE(m_commands, (Commands{{{"messageType", type}}}));
    QCOMPARE(m_commands.first().value("messageType").userType(), int(QMetaType::Int));
    QVERIFY(toolBar()->pushButtonBarrage->styleSheet().contains(image));
    // Nothing is stored.
    QCOMPARE(UserDataUtil::getInstance()->getValue(QStringLiteral("playbackBarrageState")).toString(), stored);
}

void TestWholeBodyPlaybackBar::playStates()
{
    makeWindow();
    const qint64 length = openClip();
    QVERIFY(length > 0);
    m_host.calls.clear();
    record();
    WholeBodyScreenPlaybackToolbarWidget *bar = toolBar();
    bar->setPlayStatus();

    // Pause: reporting runs on.
    bar->pushButtonPlay->click();
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Paused));
    QVERIFY(bar->pushButtonPlay->styleSheet().contains(QStringLiteral("playerNormal.png")));
    QCOMPARE(m_commands, (Commands{{{"PlayStatus", "Pause"}}}));
    QVERIFY(m_host.calls.isEmpty());
    QTRY_VERIFY(player()->IsPause());
    QVERIFY(m_window->barrageLayer()->isPaused());

    // Resume: the last duration stays, no report begins.
    bar->pushButtonPlay->click();
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Playing));
    QCOMPARE(m_commands.last(), (QVariantMap{{"PlayStatus", "Continue"}}));
    QCOMPARE(m_commands.size(), 2);
    QVERIFY(m_host.calls.isEmpty());
    QVERIFY(!m_window->barrageLayer()->isPaused());

    // The end: the replay opens the lesson from its start and begins one
    // report, from 0; the barrage starts again.
    bar->setStopStatus();
    QVERIFY(bar->pushButtonPlay->styleSheet().contains(QStringLiteral("refreshshNormal.png")));
    player()->Stop();
    const int barrageReads = m_server->requestCount(barragePath());
    QSignalSpy durations(VideoEngineManager::getInstance(), &VideoEngineManager::duration);
    bar->pushButtonPlay->click();
    QCOMPARE(m_host.calls, (QStringList{"setLastDuration 0", "beginReport 1"}));
    QCOMPARE(m_commands.last(), (QVariantMap{{"PlayStatus", "Play"}}));
    QCOMPARE(m_commands.size(), 3);
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Playing));
    QVERIFY(player()->IsOpen());
    QTRY_COMPARE(m_server->requestCount(barragePath()), barrageReads + 1);
    // The length may have come while the barrage was awaited.
    QTRY_VERIFY_WITH_TIMEOUT(!durations.isEmpty(), 10000);

    // A replay the play check refuses sends nothing and stays at the end.
    bar->setStopStatus();
    AppProperties::recordVideoPath.set(QStringLiteral("/etc/passwd"));
    m_host.calls.clear();
    bar->pushButtonPlay->click();
    QCOMPARE(m_host.calls, QStringList{"videoCannotPlay"});
    QCOMPARE(m_commands.size(), 3);
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Ended));
}

void TestWholeBodyPlaybackBar::releaseAfterTheEnd()
{
    makeWindow();
    VideoEngineManager::getInstance()->setPlayerStatus(PlayerStatusEnded);
    emit toolBar()->horizontalSliderPlayProgress->sigMousePressed(250000);
    emit toolBar()->horizontalSliderPlayProgress->sigMouseReleased(300000);
    // Nothing opens again; the jump finds no video.
    QVERIFY(!player()->IsOpen());
    QVERIFY(!toolBar()->sliderPressed());
    QCOMPARE(m_host.count(QStringLiteral("setLastDuration")), 0);
    QCOMPARE(m_host.count(QStringLiteral("beginReport")), 0);
    QVERIFY(!VideoEngineManager::getInstance()->getSeek());
    QCOMPARE(toolBar()->horizontalSliderPlayProgress->value(), 300000);
}

void TestWholeBodyPlaybackBar::markPlayedWithNoVideo()
{
    makeWindow();
    VideoEngineManager::getInstance()->setPlayerStatus(PlayerStatusEnded);
    QSignalSpy durations(VideoEngineManager::getInstance(), &VideoEngineManager::duration);
    // The window hears the lengths, as from the relay.
    connect(VideoEngineManager::getInstance(), &VideoEngineManager::duration, m_window.get(),
            &PlaybackWindowCore::onLoadingVideoFinish);
    emit toolBar()->horizontalSliderPlayProgress->playButtonClicked(65000);
    // The lesson opens again into this window's video area and plays from the mark once loaded.
    QVERIFY(player()->IsOpen());
    QVERIFY(VideoEngineManager::getInstance()->getSeek());
    QCOMPARE(VideoEngineManager::getInstance()->getSeekTime(), quint64(65000));
    QCOMPARE(m_host.calls, QStringList{"beginReport 1"});
    QVERIFY(durations.wait(10000));
    QTRY_VERIFY(m_window->isVisible());
    QVERIFY(!VideoEngineManager::getInstance()->getSeek());
    // The player draws into the window's video area.
    QVERIFY(m_window->getCameraWidget()->internalWinId() != 0);
}

void TestWholeBodyPlaybackBar::markListPanel()
{
    makeWindow();
    m_window->onLoadingVideoFinish(60000);
    QTRY_VERIFY(toolBar()->isVisible());
    record();
    QSignalSpy loaded(&ClassMark::Instance(), &ClassMark::loaded);
    toolBar()->pushButtonMarkList->click();
    QWidget *panel = ClassMark::Instance().panel();
    QVERIFY(panel);
    QCOMPARE(panel->parentWidget(), m_window.get());
    QCOMPARE(panel->geometry(), QRect(m_window->width() - 323, 0, 323, m_window->height()));
    QVERIFY(loaded.wait(10000));
    // Opened, the panel's second callback sends the bars away by the "type" command;
    // the bars-hidden button stays hidden.
    QCOMPARE(m_commands, (Commands{{{"type", "pushButtonFullScreen_clicked"}}}));
    QTRY_VERIFY(!toolBar()->isVisible());
    QVERIFY(toolBar()->pushButtonFullscreen->isHidden());
    // Closed, the bars come back.
    ClassMark::Instance().close();
    QVERIFY(toolBar()->isVisible());
    QVERIFY(m_window->titleBar()->isVisible());
    // The panel's play button plays for this window.
    VideoEngineManager::getInstance()->setPlayerStatus(PlayerStatusEnded);
    toolBar()->pushButtonMarkList->click();
    emit ClassMark::Instance().markPlayRequested(65000);
    QVERIFY(VideoEngineManager::getInstance()->getSeek());
    QCOMPARE(VideoEngineManager::getInstance()->getSeekTime(), quint64(65000));
}

void TestWholeBodyPlaybackBar::rateMenuStoresTheRate()
{
    makeWindow();
    QVERIFY(openClip() > 0);
    // Where the menu fits on the test screen, which a menu never leaves.
    toolBar()->setFixedSize(780, PlaybackWindowCore::kToolBarHeight);
    toolBar()->show();
    toolBar()->move(0, 400);
    QVERIFY(QTest::qWaitForWindowExposed(toolBar()));
    toolBar()->pushButton->click();
    QTRY_VERIFY(toolBar()->speedMenu()->isVisible());
    QAction *fast = toolBar()->speedMenu()->actions().first();
    fast->trigger();
    QCOMPARE(toolBar()->pushButton->text(), QStringLiteral("2x"));
    QCOMPARE(ConfigureManager::Instance().getPlayerplayRate(), 2.0f);
    QCOMPARE(player()->GetRate(), 2.0f);
}

QTEST_MAIN(TestWholeBodyPlaybackBar)
#include "tst_wholebodyplaybackbar.moc"
