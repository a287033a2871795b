// The second-screen live control bar and its logic over the real player on a
// local clip: the line menu, a line chosen, the menu closed by its button,
// the time texts, the end of the stream, the volume, and progress reporting
// begun once however often the stream reports its start.

#include "configuremanager.h"
#include "customslider.h"
#include "liveplayercontrol.h"
#include "liveplayercontrolui.h"
#include "logcapture.h"
#include "pacelogreport.h"
#include "tempappenvironment.h"
#include "testmedia.h"
#include "vlcplayer.h"

#include <QAction>
#include <QJsonArray>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidgetAction>
#include <QtTest>

#include <memory>

namespace {

// Each object carries only an rtmpUrl, with no name, so the menu's texts can come only from a
// line's place in the array. A count of 0 gives an empty array, which the "none" row of lineMenu()
// uses.
QJsonArray lines(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(QJsonObject{{QStringLiteral("rtmpUrl"), QStringLiteral("rtmp://127.0.0.1/live/%1").arg(i)}});
    return array;
}

// The cast to QWidgetAction is unchecked, so this fits only menus made wholly of widget actions.
// An entry whose widget is no QLabel gives an empty string rather than being left out, so text i
// still belongs to action i.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        auto *label = qobject_cast<QLabel *>(static_cast<QWidgetAction *>(action)->defaultWidget());
        texts << (label ? label->text() : QString());
    }
    return texts;
}

} // namespace

// QtTest runs init() before and cleanup() after each test function and each data row, so every row
// gets its own player, bar and control. The environment and the clip are made once and shared.
class TestLiveControlBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void lineMenu_data();
    void lineMenu();
    void choosingALine();
    void buttonClosesAnOpenMenu();
    void timeTexts_data();
    void timeTexts();
    void endOfStream();
    void volume();
    void reportingBegunOnce();

private:
    std::unique_ptr<TempAppEnvironment> m_env;
    QTemporaryDir m_dir;
    QString m_clip;
    // The control is built on raw pointers to the player and the bar. It is declared after both,
    // so that it is also destroyed before them if cleanup() did not run.
    std::unique_ptr<VLCPlayer> m_player;
    std::unique_ptr<LivePlayerControlUi> m_bar;
    std::unique_ptr<LivePlayerControl> m_control;
};

void TestLiveControlBar::initTestCase()
{
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    // Set before init() builds the first VLCPlayer, so that every player in the run is created
    // with the headless arguments already in place.
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    QString error;
    m_clip = m_dir.filePath(QStringLiteral("clip.mp4"));
    // A failure here makes QtTest skip the test functions, so a clip that could not be made shows
    // up once, with its error text, and not as a row of playback failures.
    QVERIFY2(TestMedia::makeClip(m_clip, 5, &error), qPrintable(error));
}

void TestLiveControlBar::init()
{
    // The volume is stored before the bar and the control are built, because form() expects the
    // new slider to stand at this 30 already.
    ConfigureManager::Instance().setPlayerSpeakerVolume(30);
    m_player = std::make_unique<VLCPlayer>();
    m_bar = std::make_unique<LivePlayerControlUi>();
    m_control = std::make_unique<LivePlayerControl>(m_player.get(), m_bar.get());
}

void TestLiveControlBar::cleanup()
{
    // The reverse of the order in init(): the control goes first, while the player and the bar it
    // points to still exist.
    m_control.reset();
    m_bar.reset();
    m_player.reset();
    // The reporter is a singleton that outlives the fixtures. Without this, the reporting begun in
    // reportingBegunOnce() would still be running in whichever test came next.
    PacelogReport::getInstance()->endReport();
}

void TestLiveControlBar::form()
{
    // The bar is never shown here, so isVisible() would be false for every child. isHidden() tells
    // whether the button itself was hidden.
    QVERIFY(m_bar->startOrPauseBtn->isHidden());
    QVERIFY(m_bar->startOrPauseBtn->isCheckable());
    QVERIFY(m_bar->refreshBtn->isHidden());
    QCOMPARE(m_bar->timeCurrent->text(), QStringLiteral("--:--:--"));
    QCOMPARE(m_bar->streamLineBtn->text(), QStringLiteral("线路一"));
    QCOMPARE(m_bar->voiceSlider->maximum(), 99);
    QCOMPARE(m_bar->voiceSlider->value(), 30);
    QVERIFY(m_bar->fullScreen->isCheckable());
    QCOMPARE(m_bar->height(), LivePlayerControlUi::kHeight);
}

// The current line is a zero-based index while the button counts from one: index 1 of three lines
// reads "线路2". An index outside the array, such as 5 or -1 with three lines, or 0 with none,
// leaves the default text "线路一", written with a Chinese numeral.
void TestLiveControlBar::lineMenu_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("button");

    QTest::newRow("three, current 1") << 3 << 1 << "线路2";
    QTest::newRow("three, current 5") << 3 << 5 << "线路一";
    QTest::newRow("three, current -1") << 3 << -1 << "线路一";
    QTest::newRow("none") << 0 << 0 << "线路一";
}

void TestLiveControlBar::lineMenu()
{
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(QString, button);
    m_bar->setStreamLines(lines(count), current);
    QStringList expected;
    for (int i = 0; i < count; ++i)
        expected << QStringLiteral("线路%1").arg(i + 1);
    QCOMPARE(menuTexts(m_bar->streamLineMenu), expected);
    QCOMPARE(m_bar->streamLineBtn->text(), button);
    // Rebuilt, not added to.
    m_bar->setStreamLines(lines(count), current);
    // The second call passes the same three lines. Appending would leave 6 actions where 3 are
    // expected.
    QCOMPARE(m_bar->streamLineMenu->actions().size(), count);
}

// Triggering the action stands in for a click on the entry, so the menu need not be open. The
// signal carries the entry's text, not its index or URL: action 2 sends "线路3", and the button
// takes the same text.
void TestLiveControlBar::choosingALine()
{
    m_bar->setStreamLines(lines(3), 0);
    // Attached after setStreamLines(), so that only signals from the choice itself are counted.
    QSignalSpy changes(m_bar.get(), &LivePlayerControlUi::sigStreamLineChange);
    m_bar->streamLineMenu->actions().at(2)->trigger();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toString(), QStringLiteral("线路3"));
    QCOMPARE(m_bar->streamLineBtn->text(), QStringLiteral("线路3"));
}

void TestLiveControlBar::buttonClosesAnOpenMenu()
{
    m_bar->setStreamLines(lines(3), 0);
    m_bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_bar.get()));
    QSignalSpy changes(m_bar.get(), &LivePlayerControlUi::sigStreamLineChange);
    m_bar->streamLineBtn->click();
    QTRY_VERIFY(m_bar->streamLineMenu->isVisible());
    // click() sends no mouse event, so the popup's own closing on a press outside it plays no
    // part. The button's handler has to see the open menu and close it, not open it again.
    m_bar->streamLineBtn->click();
    QTRY_VERIFY(!m_bar->streamLineMenu->isVisible());
    // Closing the menu without a choice must not announce a change of line.
    QCOMPARE(changes.count(), 0);
}

// Milliseconds are cut to whole seconds, not rounded: 999 gives 00:00:00. 3725000 is 3600000 +
// 120000 + 5000, so 01:02:05. The hours do not wrap at a day and may outgrow two digits, as
// 360000000 / 3600000 = 100 shows.
void TestLiveControlBar::timeTexts_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "00:00:00";
    QTest::newRow("1 h 2 min 5 s") << qint64(3725000) << "01:02:05";
    QTest::newRow("just under a second") << qint64(999) << "00:00:00";
    QTest::newRow("100 h") << qint64(360000000) << "100:00:00";
}

void TestLiveControlBar::timeTexts()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    m_control->onCurrentTime(ms);
    QCOMPARE(m_bar->timeCurrent->text(), text);
}

// Only the full position 1.0 counts as the end; 0.999 does not. The control keeps no memory of
// having signalled, so each further report of 1.0 emits sigEndClass again and receivers must allow
// for repeats.
void TestLiveControlBar::endOfStream()
{
    QSignalSpy ends(m_control.get(), &LivePlayerControl::sigEndClass);
    m_control->onPositionChanged(0.999f);
    QCOMPARE(ends.count(), 0);
    m_control->onPositionChanged(1.0f);
    QCOMPARE(ends.count(), 1);
    m_control->onPositionChanged(1.0f);
    QCOMPARE(ends.count(), 2);
}

void TestLiveControlBar::volume()
{
    QSignalSpy durations(m_player.get(), &VLCPlayer::duration);
    QCOMPARE(m_player->Init(m_clip, true), 0);
    QCOMPARE(m_player->Play(0u), 0);
    // The duration signal is the sign that the clip is really open. Play() returning 0 is not
    // waited on alone, since opening goes on after it returns.
    QVERIFY(durations.wait(15000));

    // (The headless audio output reports no volume of its own: the stored one is read.)
    m_bar->voiceSlider->setValue(40);
    // setValue() moves the handle without emitting sliderReleased, so the end of a drag is
    // signalled by hand.
    emit m_bar->voiceSlider->sliderReleased();
    QCOMPARE(ConfigureManager::Instance().getPlayerSpeakerVolume(), 40);

    // The slider was last set to 40, so the stored 70 must come from the signal's argument and not
    // from the slider's value.
    emit m_bar->voiceSlider->sigMousePressed(70);
    QCOMPARE(ConfigureManager::Instance().getPlayerSpeakerVolume(), 70);

    // Without an open video the choice is still kept.
    m_player->Stop();
    emit m_bar->voiceSlider->sigMousePressed(20);
    QCOMPARE(ConfigureManager::Instance().getPlayerSpeakerVolume(), 20);
}

void TestLiveControlBar::reportingBegunOnce()
{
    // The begin message is counted from the debug log, so the category's debug output has to be on
    // before the control is told of the start.
    QLoggingCategory::setFilterRules(QStringLiteral("tamso.metricpost.debug=true"));
    LogCapture log("tamso.metricpost");
    m_control->onLoadingVideoFinish(20000);
    QVERIFY(PacelogReport::getInstance()->isReporting());
    QVERIFY(m_control->streamOpened());
    // A resume reports the start again.
    m_control->onLoadingVideoFinish(20000);
    // The matches are added up over the whole log, so a second begin would give 2. A check that
    // the message merely occurs would miss it.
    int begun = 0;
    for (const QString &line : log.lines())
        begun += line.contains(QStringLiteral("开始观看上报进度")) ? 1 : 0;
    QCOMPARE(begun, 1);
    QVERIFY(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("studyType: 2")));
    // Filter rules hold for the whole process, so the one set above is taken back.
    QLoggingCategory::setFilterRules(QString());
}

// Supplies main() with an application object. The class is declared in a .cpp file, so its moc
// output has to be included after it.
QTEST_MAIN(TestLiveControlBar)
#include "tst_livecontrolbar.moc"
