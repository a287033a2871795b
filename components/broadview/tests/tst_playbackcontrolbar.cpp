// The second-screen playback bar and its logic over the real player on a
// two-hour local clip: speeds, position ticks with and without the slider
// held, the end reached early or on time, releases of the slider with the
// reporter's next range, pause and resume, the marks of a marked lesson read
// once a video has opened, and the bar's reset.

#include "appdatamanager.h"
#include "appproperties.h"
#include "configuremanager.h"
#include "customslider.h"
#include "modalboxrecorder.h"
#include "pacelogreport.h"
#include "playercontrol.h"
#include "playercontrolui.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "testmedia.h"
#include "vlcplayer.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidgetAction>
#include <QtTest>

#include <memory>

namespace {

// Sets the length of the generated clip and is also the length the tests reckon with, so the
// worked positions below depend on it.
constexpr qint64 kTwoHoursMs = 7200000;

// Writes each mark as title@x:type, with the type as its number, for example "集合@500:0". The
// slider's order is kept, so comparing the lists checks the order of the marks too.
QStringList markTexts(const MarkSlider *slider)
{
    QStringList texts;
    for (const MarkSlider::Mark &mark : slider->marks())
        texts << QStringLiteral("%1@%2:%3").arg(mark.title).arg(mark.x).arg(int(mark.type));
    return texts;
}

} // namespace

// As QtTest calls init() and cleanup() around every data row, each row opens the clip on a new
// player. The server, the clip and the environment last for the whole run.
class TestPlaybackControlBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void form();
    void speed_data();
    void speed();
    void positionTicks();
    void endReached_data();
    void endReached();
    void release_data();
    void release();
    void pauseAndResume();
    void marks_data();
    void marks();
    void resetUi();

private:
    // Declared outside the private slots, since QtTest would otherwise run it as a test of its
    // own.
    qint64 openClip();

    std::unique_ptr<TempAppEnvironment> m_env;
    QTemporaryDir m_dir;
    QString m_clip;
    TestHttpServer m_server;
    std::unique_ptr<VLCPlayer> m_player;
    std::unique_ptr<PlayerControlUi> m_bar;
    std::unique_ptr<PlayerControl> m_control;
};

void TestPlaybackControlBar::initTestCase()
{
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    m_clip = m_dir.filePath(QStringLiteral("two-hours.mp4"));
    QString error;
    // One small frame a second: a lesson's length, quick to make.
    QVERIFY2(TestMedia::runFfmpeg({QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("testsrc=size=64x48:rate=1"), QStringLiteral("-t"), QString::number(kTwoHoursMs / 1000),
                                   QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                   QStringLiteral("-g"), QStringLiteral("60"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), m_clip},
                                  &error),
             qPrintable(error));
    // The server listens first, because both addresses given to the application below are taken
    // from it.
    QVERIFY(m_server.listen());
    AppProperties::playbackMarksUrl.set(m_server.url(QStringLiteral("/marks")).toString());
    AppProperties::pacelogUrl.set(m_server.url(QStringLiteral("/pacelog")).toString());
    // Set once for all tests, as any of them that opens the clip may lead to a progress report.
    // The reply for the marks is set only in marks().
    m_server.setJsonReply(QStringLiteral("/pacelog"), R"({"code": 0, "data": {}})");
}

// By now cleanup() has destroyed the last player, bar and control, so nothing of the fixtures is
// left that could still use the environment.
void TestPlaybackControlBar::cleanupTestCase()
{
    m_env.reset();
}

void TestPlaybackControlBar::init()
{
    ConfigureManager::Instance().setPlayerSpeakerVolume(30);
    // marks() expects this lesson id, 6009, in the query of the marks request.
    AppDataManager::getInstance()->setClassInfo(QStringLiteral(R"({"lessonId": 6009})"));
    m_player = std::make_unique<VLCPlayer>();
    m_bar = std::make_unique<PlayerControlUi>();
    m_bar->resize(1000, 80);
    m_control = std::make_unique<PlayerControl>(m_player.get(), m_bar.get());
    // The server is shared, so requests from an earlier row are dropped; marks() compares exact
    // counts.
    m_server.clearRequests();
}

void TestPlaybackControlBar::cleanup()
{
    m_control.reset();
    m_bar.reset();
    m_player.reset();
    PacelogReport::getInstance()->endReport();
    // The last duration also lives in the singleton. After the half-way row of release() it holds
    // the seek target, which would otherwise carry over into the next test.
    PacelogReport::getInstance()->setLastDuration(0);
}

// Plays the clip and tells the control its length, which it returns in milliseconds. Any failure
// returns 0, so callers check the result before going on. QVERIFY cannot be used here, as it
// leaves by a bare return and this function has a value to give back.
qint64 TestPlaybackControlBar::openClip()
{
    QSignalSpy durations(m_player.get(), &VLCPlayer::duration);
    if (m_player->Init(m_clip, true) != 0 || m_player->Play(0u) != 0)
        return 0;
    // The spy is looked at before any waiting, so a signal sent during Play() counts too. A
    // reported duration of 0 is not accepted, and the wait goes on until a real length comes or 20
    // seconds have passed.
    if (!QTest::qWaitFor([&] { return !durations.isEmpty() && durations.last().first().toLongLong() > 0; }, 20000))
        return 0;
    const qint64 length = durations.last().first().toLongLong();
    // The control is told directly, so it knows the length by the time this returns and callers
    // can send it ticks and releases at once.
    m_control->onLoadingVideoFinish(length);
    return length;
}

void TestPlaybackControlBar::form()
{
    QCOMPARE(m_bar->videoSlider->maximum(), PlayerControlUi::kSliderMaximum);
    QCOMPARE(m_bar->voiceSlider->maximum(), 99);
    QCOMPARE(m_bar->voiceSlider->value(), 30);
    // Asked with isHidden(), as in a bar that is never shown isVisible() would be false for every
    // button.
    QVERIFY(m_bar->restartPlayBtn->isHidden());
    QCOMPARE(m_bar->timeCurrent->text(), QStringLiteral("--:--:--"));
    QCOMPARE(m_bar->timeTotal->text(), QStringLiteral("/ --:--:--"));
    QCOMPARE(m_bar->speedBtn->text(), QStringLiteral("1.0X"));
    QCOMPARE(m_bar->playerBackClassMarkBtn->text(), QStringLiteral("标记列表"));
    QStringList speeds;
    QStringList names;
    for (QAction *action : m_bar->speedMenu->actions()) {
        auto *label = qobject_cast<QLabel *>(static_cast<QWidgetAction *>(action)->defaultWidget());
        speeds << label->text();
        names << label->objectName();
    }
    // Fastest first. speed() picks entries by these indexes, so a change of order here changes
    // what its rows choose.
    QCOMPARE(speeds, (QStringList{"2.0", "1.5", "1.25", "1.0", "0.75"}));
    QCOMPARE(names, (QStringList{"Lab_1", "Lab_2", "Lab_3", "Lab_4", "Lab_5"}));
}

// entry is an index into the speed menu: 0 is 2.0, 2 is 1.25 and 3 is 1.0. After a choice the
// button drops trailing zeros, so 1.0 reads "1X", while the untouched button reads "1.0X". Without
// a video, both the button and the stored rate stay as they were.
void TestPlaybackControlBar::speed_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("stored");

    QTest::newRow("2.0") << true << 0 << "2X" << 2.0f;
    QTest::newRow("1.25") << true << 2 << "1.25X" << 1.25f;
    QTest::newRow("1.0") << true << 3 << "1X" << 1.0f;
    QTest::newRow("no video") << false << 0 << "1.0X" << 0.75f;
}

void TestPlaybackControlBar::speed()
{
    QFETCH(bool, open);
    QFETCH(int, entry);
    QFETCH(QString, text);
    QFETCH(float, stored);
    // No row chooses 0.75, so a stored rate equal to the chosen one must have been written by the
    // choice, and 0.75 still there proves that the refused choice wrote nothing.
    ConfigureManager::Instance().setPlayerplayRate(0.75f);
    if (open)
        QVERIFY(openClip() > 0);
    // In place before the trigger, because the row without a video raises a modal box, which would
    // otherwise wait for a user.
    ModalBoxRecorder boxes(QMessageBox::Ok);
    m_bar->speedMenu->actions().at(entry)->trigger();
    QCOMPARE(m_bar->speedBtn->text(), text);
    QCOMPARE(ConfigureManager::Instance().getPlayerplayRate(), stored);
    QCOMPARE(boxes.count(), open ? 0 : 1);
    if (!open) {
        QCOMPARE(boxes.last().title, QStringLiteral("错误"));
        QCOMPARE(boxes.last().text, QStringLiteral("无法设置倍速"));
    } else {
        // The rate is read back from the player as well, so storing it without applying it would
        // fail.
        QCOMPARE(m_player->GetRate(), stored);
    }
}

void TestPlaybackControlBar::positionTicks()
{
    QVERIFY(openClip() > 0);
    m_control->onPositionChanged(0.5f);
    // The slider's range is 100000, so position 0.5 gives 50000.
    QCOMPARE(m_bar->videoSlider->value(), 50000);
    // Held: the slider stays where the student holds it.
    m_control->onSliderPressed(0);
    QVERIFY(m_control->sliderHeld());
    // Were the hold ignored, this tick would move the slider to 25000.
    m_control->onPositionChanged(0.25f);
    QCOMPARE(m_bar->videoSlider->value(), 50000);
}

// left is the time between the last reported play time and the clip's length. With 1500 ms left,
// position 1.0 is taken as the real end; with 200 s left, as a stream that broke off.
void TestPlaybackControlBar::endReached_data()
{
    QTest::addColumn<qint64>("left");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("1500 ms left") << qint64(1500) << true;
    QTest::newRow("200 s left") << qint64(200000) << false;
}

void TestPlaybackControlBar::endReached()
{
    QFETCH(qint64, left);
    QFETCH(bool, stopped);
    const qint64 length = openClip();
    QVERIFY(length > 0);
    QSignalSpy states(m_control.get(), &PlayerControl::sigPlayerStateChanged);
    // The time goes in before the position, as the control judges a position of 1.0 by the time it
    // last heard. For a clip of exactly 7200000 ms the rows report 7198500 and 7000000.
    m_control->onCurrentTime(length - left);
    m_control->onPositionChanged(1.0f);
    QCOMPARE(states.count(), stopped ? 1 : 0);
    QCOMPARE(m_player->IsOpen(), !stopped);
    // The two buttons change places: at the real end the restart button takes the place of the
    // start button, and after an early end the start button stays.
    QCOMPARE(m_bar->restartPlayBtn->isHidden(), !stopped);
    QCOMPARE(m_bar->startOrPauseBtn->isHidden(), stopped);
    // At the real end the player is closed, yet the control still gives the length through
    // lengthAtEnd(). After an early end the player must come back near the old time: with 200 s
    // left, 6998000 ms or later, which allows 2 s for the seek.
    if (stopped) {
        QCOMPARE(states.first().first().value<PlayerControl::PlayerState>(), PlayerControl::StoppedAtEnd);
        QCOMPARE(m_control->lengthAtEnd(), length);
    } else {
        // Restarted where it was.
        QTRY_VERIFY_WITH_TIMEOUT(m_player->GetPlayTime() >= length - left - 2000, 15000);
    }
}

// Values on the slider's own scale, where 100000 is the far end. Letting go there ends the
// playback instead of seeking.
void TestPlaybackControlBar::release_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("half way") << 50000 << false;
    QTest::newRow("the end") << 100000 << true;
}

void TestPlaybackControlBar::release()
{
    QFETCH(int, value);
    QFETCH(bool, stopped);
    const qint64 length = openClip();
    // The container's length may differ a little from the one asked for, so the target below is
    // worked out from the measured length.
    QVERIFY(qAbs(length - kTwoHoursMs) < 2000);
    QSignalSpy states(m_control.get(), &PlayerControl::sigPlayerStateChanged);
    m_control->onSliderPressed(0);
    QVERIFY(m_control->sliderHeld());
    // Both slots are passed 0, so the target has to come from the slider's value, which must
    // therefore be set before the release.
    m_bar->videoSlider->setValue(value);
    m_control->onSliderReleased(0);
    // The flag is cleared however the release ended.
    QVERIFY(!m_control->sliderHeld());
    QCOMPARE(states.count(), stopped ? 1 : 0);
    if (!stopped) {
        // Multiplied before dividing, to lose no precision: 7200000 * 50000 / 100000 = 3600000.
        // The product is 360000000000, too large for 32 bits, and fits because length is a qint64.
        const qint64 target = length * value / PlayerControlUi::kSliderMaximum;
        // The reporter's next range starts at the target, not at the place the student left.
        QCOMPARE(PacelogReport::getInstance()->getLastDuration(), quint64(target));
        // The seek finishes some time after the release, so the play time is polled and may be up
        // to 5 s off.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_player->GetPlayTime() - target) < 5000, 15000);
    } else {
        QVERIFY(!m_player->IsOpen());
    }
}

void TestPlaybackControlBar::pauseAndResume()
{
    QVERIFY(openClip() > 0);
    QSignalSpy states(m_control.get(), &PlayerControl::sigPlayerStateChanged);
    // click() flips the checked state before the handler runs, so the button starts checked: the
    // first click unchecks it and pauses, the second checks it and resumes. The spy is already
    // attached, and the total of 2 below shows that setChecked() alone announces no state.
    m_bar->startOrPauseBtn->setChecked(true);
    m_bar->startOrPauseBtn->click();
    // Pausing takes effect a moment later. A second click before that would ask for a resume while
    // the player was still running.
    QTRY_VERIFY(m_player->IsPause());
    m_bar->startOrPauseBtn->click();
    QTRY_VERIFY(m_player->IsPlaying());
    QCOMPARE(states.count(), 2);
    QCOMPARE(states.at(0).first().value<PlayerControl::PlayerState>(), PlayerControl::Paused);
    QCOMPARE(states.at(1).first().value<PlayerControl::PlayerState>(), PlayerControl::Playing);
}

void TestPlaybackControlBar::marks_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QStringList>("marks");
    // 65 s of two hours on a 1000 px slider: x 9.
    QTest::newRow("marked") << true
                            << QStringList{QStringLiteral("00:01:05@9:0"), QStringLiteral("集合@500:0"),
                                           QStringLiteral("01:00:00@500:1")};
    QTest::newRow("not marked") << false << QStringList();
}

void TestPlaybackControlBar::marks()
{
    QFETCH(bool, marked);
    QFETCH(QStringList, marks);
    // Four marks are sent and three expected. An annotation becomes the title; an empty or absent
    // one gives way to the time, so 65000 reads 00:01:05. The teacher's marks have type 0, the
    // student's type 1, and the assistant's is left out. Two marks at the same time are both kept,
    // at x 500.
    m_server.setJsonReply(QStringLiteral("/marks"), R"({"code": 0, "data": {"vmList": [
        {"shotTime": 65000, "markUser": "teacher", "annotation": ""},
        {"shotTime": 3600000, "markUser": "teacher", "annotation": "集合"},
        {"shotTime": 3600000, "markUser": "student"},
        {"shotTime": 4000000, "markUser": "assistant"}]}})");
    // A mark's x is its share of the length times the slider's width, so the width is fixed to
    // make the expected numbers hold: 3600000 / 7200000 * 1000 = 500.
    m_bar->videoSlider->setFixedWidth(1000);
    // A mark of the last lesson.
    m_bar->videoSlider->addMark(QStringLiteral("old"), 3, MarkStudent);
    m_control->setMarked(marked);
    // Clears the old mark at once, before any video is open. Whether the lesson is marked has to
    // be set before the clip opens, since the marks are read then.
    m_control->newLesson();
    QCOMPARE(m_bar->videoSlider->marks().size(), 0);
    QVERIFY(openClip() > 0);
    // Compared with no wait, so the marks must be on the slider by the time openClip() returns.
    QCOMPARE(markTexts(m_bar->videoSlider), marks);
    // For a lesson that is not marked, the server is not asked at all.
    QCOMPARE(m_server.requestCount(QStringLiteral("/marks")), marked ? 1 : 0);
    if (marked)
        QCOMPARE(m_server.lastRequest(QStringLiteral("/marks")).query.queryItemValue(QStringLiteral("lesson_id")),
                 QStringLiteral("6009"));
    // A resume reports the length again; the lesson's marks were read already.
    m_control->onLoadingVideoFinish(kTwoHoursMs);
    QCOMPARE(m_server.requestCount(QStringLiteral("/marks")), marked ? 1 : 0);
    QCOMPARE(markTexts(m_bar->videoSlider), marks);
    // The slash changes sides: the placeholder total starts with one, the real total has none, and
    // the current time ends with one instead.
    QCOMPARE(m_bar->timeTotal->text(), QStringLiteral("02:00:00"));
    m_control->onCurrentTime(3723000);
    QCOMPARE(m_bar->timeCurrent->text(), QStringLiteral("01:02:03 /"));
}

// Every field is first moved away from its default, so a value that resetUi() failed to put back
// would show. Neither a video nor the control is involved; the bar resets itself.
void TestPlaybackControlBar::resetUi()
{
    m_bar->restartPlayBtn->show();
    m_bar->startOrPauseBtn->hide();
    m_bar->startOrPauseBtn->setChecked(true);
    m_bar->timeCurrent->setText(QStringLiteral("01:00:00 /"));
    m_bar->timeTotal->setText(QStringLiteral("02:00:00"));
    m_bar->videoSlider->setValue(700);
    m_bar->speedBtn->setText(QStringLiteral("2X"));
    m_bar->voiceSlider->setValue(12);
    m_bar->videoSlider->addMark(QStringLiteral("kept"), 3, MarkStudent);
    m_bar->resetUi();
    QVERIFY(m_bar->restartPlayBtn->isHidden());
    QVERIFY(!m_bar->startOrPauseBtn->isHidden());
    QCOMPARE(m_bar->timeCurrent->text(), QStringLiteral("--:--:--"));
    QCOMPARE(m_bar->timeTotal->text(), QStringLiteral("/ --:--:--"));
    QCOMPARE(m_bar->videoSlider->value(), 0);
    QCOMPARE(m_bar->speedBtn->text(), QStringLiteral("1.0X"));
    // Left alone: the checked state, the volume and the marks.
    QVERIFY(m_bar->startOrPauseBtn->isChecked());
    QCOMPARE(m_bar->voiceSlider->value(), 12);
    // Clearing the marks is left to the control's newLesson(), so a reset of the bar within a
    // lesson keeps them.
    QCOMPARE(m_bar->videoSlider->marks().size(), 1);
}

QTEST_MAIN(TestPlaybackControlBar)
#include "tst_playbackcontrolbar.moc"
