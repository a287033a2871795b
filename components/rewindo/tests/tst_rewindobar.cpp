// The recorded-lesson window's bar and its control over the window's own
// player, on long local clips (one small frame a second, every frame a key):
// a release leaving 100 or 101 ms of the video, the end signalled with 2999
// or 3000 ms left, position ticks with and without the slider held, the
// lesson's marks (an annotation or the time, a user of neither kind, read
// once per opened video), the speed chosen, reset and refused, and the
// watched ranges of a press and a release.

#include "standalonetest.h"

#include "customslider.h"
#include "pacelog.h"
#include "playercontrolui.h"
#include "rewindo.h"
#include "vlcplayer.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>
#include <QtTest>

#include <memory>

namespace {

// Lengths whose hundred-thousandths are whole milliseconds: 100 and 101 ms.
constexpr int kShortSeconds = 10000;
constexpr int kLongSeconds = 10100;

QStringList markTexts(const MarkSlider *slider)
{
    QStringList texts;
    for (const MarkSlider::Mark &mark : slider->marks())
        texts << QStringLiteral("%1@%2:%3").arg(mark.title).arg(mark.x).arg(int(mark.type));
    return texts;
}

QAction *speedEntry(PlayerControlUi *bar, const QString &text)
{
    for (QAction *action : bar->speedMenu->actions()) {
        auto *label = qobject_cast<QLabel *>(qobject_cast<QWidgetAction *>(action)->defaultWidget());
        if (label && label->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestRewindoBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void releaseNearTheEnd_data();
    void releaseNearTheEnd();
    void endSignalled_data();
    void endSignalled();
    void positionTicks();
    void marks();
    void speed();
    void rangesOfAPressAndARelease();

private:
    // The local clip of that many seconds opened in the window; its length.
    qint64 open(int seconds);

    StandaloneFixture m_fixture;
    QString m_shortClip;
    QString m_longClip;
    std::unique_ptr<Rewindo> m_window;
};

void TestRewindoBar::initTestCase()
{
    QString error;
    QVERIFY2(m_fixture.setUp(&error), qPrintable(error));
    QVERIFY2(m_fixture.makeClip(kLongSeconds, &error), qPrintable(error));
    m_longClip = m_fixture.clip;
    QVERIFY2(m_fixture.makeClip(kShortSeconds, &error), qPrintable(error));
    m_shortClip = m_fixture.clip;
    AppProperties::lessonId.set(QStringLiteral("6009"));
}

void TestRewindoBar::init()
{
    m_fixture.server.clearRequests();
    m_fixture.boxes.clear();
    ConfigureManager::Instance().setPlayerSpeakerVolume(30);
    m_window = std::make_unique<Rewindo>();
    m_window->controlBar()->resize(1000, 85);
    m_window->controlBar()->videoSlider->setFixedWidth(1000);
}

void TestRewindoBar::cleanup()
{
    if (m_window)
        QVERIFY(StandaloneFixture::endPosts(*m_window));
    m_window.reset();
    QVERIFY(StandaloneFixture::dataPointsDone());
}

qint64 TestRewindoBar::open(int seconds)
{
    QSignalSpy durations(m_window->player(), &VLCPlayer::duration);
    const QString lesson = QStringLiteral(R"({"goodsId": 12, "lessonId": 6009, "videoList": [{"data": {"classId": 7}}]})");
    if (!m_window->initConfig(lesson, seconds == kShortSeconds ? m_shortClip : m_longClip, true))
        return 0;
    return StandaloneFixture::waitForLength(durations);
}

void TestRewindoBar::releaseNearTheEnd_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qint64>("left");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("100 ms left") << kShortSeconds << qint64(100) << true;
    QTest::newRow("101 ms left") << kLongSeconds << qint64(101) << false;
}

void TestRewindoBar::releaseNearTheEnd()
{
    QFETCH(int, seconds);
    QFETCH(qint64, left);
    QFETCH(bool, stopped);
    const qint64 length = open(seconds);
    QCOMPARE(length, qint64(seconds) * 1000);
    PlayerControl *control = m_window->getPlayerControl();
    PlayerControlUi *bar = m_window->controlBar();
    QSignalSpy states(control, &PlayerControl::sigPlayerStateChanged);
    // The slider's last step but one: the length less one hundred-thousandth.
    control->onSliderPressed(0);
    QVERIFY(control->sliderHeld());
    bar->videoSlider->setValue(bar->videoSlider->maximum() - 1);
    QCOMPARE(length - length * bar->videoSlider->value() / bar->videoSlider->maximum(), left);
    control->onSliderReleased(0);
    QCOMPARE(m_window->player()->IsOpen(), !stopped);
    QCOMPARE(bar->restartPlayBtn->isHidden(), !stopped);
    QCOMPARE(bar->startOrPauseBtn->isHidden(), stopped);
    QCOMPARE(states.count(), stopped ? 1 : 0);
    if (stopped) {
        QCOMPARE(states.first().first().value<PlayerControl::PlayerState>(), PlayerControl::StoppedAtEnd);
        // The stop's report counted nothing of the drag; the slider is free again.
        QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::rangesPath()), 0);
        QVERIFY(!control->sliderHeld());
    } else {
        QCOMPARE(control->rangeStart(), length - left);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->player()->GetPlayTime() >= length - 1000, 15000);
    }
}

void TestRewindoBar::endSignalled_data()
{
    QTest::addColumn<qint64>("left");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("2999 ms left") << qint64(2999) << true;
    QTest::newRow("3000 ms left") << qint64(3000) << false;
}

void TestRewindoBar::endSignalled()
{
    QFETCH(qint64, left);
    QFETCH(bool, stopped);
    const qint64 length = open(kShortSeconds);
    QVERIFY(length > 0);
    PlayerControl *control = m_window->getPlayerControl();
    QSignalSpy states(control, &PlayerControl::sigPlayerStateChanged);
    // A broken stream may signal its end early.
    control->onCurrentTime(length - left);
    control->onPositionChanged(1.0f);
    QCOMPARE(m_window->player()->IsOpen(), !stopped);
    QCOMPARE(states.count(), stopped ? 1 : 0);
    QCOMPARE(m_window->controlBar()->restartPlayBtn->isHidden(), !stopped);
    if (!stopped) {
        // The video goes on from where it was.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->player()->GetPlayTime() >= length - left - 1000, 15000);
        QVERIFY(m_window->player()->GetPlayTime() <= length);
    }
}

void TestRewindoBar::positionTicks()
{
    QVERIFY(open(kShortSeconds) > 0);
    PlayerControl *control = m_window->getPlayerControl();
    CustomSlider *slider = m_window->controlBar()->videoSlider;
    control->onPositionChanged(0.5f);
    QCOMPARE(slider->value(), 50000);
    control->onSliderPressed(0);
    slider->setValue(100);
    control->onPositionChanged(0.25f);
    QCOMPARE(slider->value(), 100);
}

void TestRewindoBar::marks()
{
    // A teacher's mark with no annotation shows its time, one with an annotation
    // the annotation; a student's its time; a user of neither kind none.
    m_fixture.server.setJsonReply(StandaloneFixture::marksPath(), R"({"code": 0, "data": {"vmList": [
        {"shotTime": 3723000, "markUser": "teacher", "annotation": ""},
        {"shotTime": 5000000, "markUser": "teacher", "annotation": "重点"},
        {"shotTime": 600000, "markUser": "student"},
        {"shotTime": 900000, "markUser": "assistant", "annotation": "旁注"}]}})");
    m_window->setPlayMarked(true);
    QVERIFY(open(kShortSeconds) > 0);
    CustomSlider *slider = m_window->controlBar()->videoSlider;
    QCOMPARE(markTexts(slider), (QStringList{QStringLiteral("01:02:03@372:0"), QStringLiteral("重点@500:0"),
                                             QStringLiteral("00:10:00@60:1")}));
    QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::marksPath()), 1);
    QCOMPARE(m_fixture.server.lastRequest(StandaloneFixture::marksPath()).query.queryItemValue(QStringLiteral("lesson_id")),
             QStringLiteral("6009"));
    QCOMPARE(m_window->controlBar()->timeTotal->text(), QStringLiteral("02:46:40"));

    // A pause and a resume report the length again: the marks are read once per opened video.
    QSignalSpy durations(m_window->player(), &VLCPlayer::duration);
    m_window->controlBar()->startOrPauseBtn->click();
    QTRY_COMPARE(m_window->player()->GetPlayState(), int(VLCPlayer::StatePaused));
    m_window->controlBar()->startOrPauseBtn->click();
    QVERIFY(StandaloneFixture::waitForLength(durations) > 0);
    QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::marksPath()), 1);
    QCOMPARE(slider->marks().size(), 3);
    m_fixture.server.setJsonReply(StandaloneFixture::marksPath(), R"({"code": 0, "data": {"vmList": []}})");
}

void TestRewindoBar::speed()
{
    PlayerControlUi *bar = m_window->controlBar();
    // No video open: the player refuses, the button and the stored rate stay.
    ConfigureManager::Instance().setPlayerplayRate(1.25f);
    speedEntry(bar, QStringLiteral("2.0"))->trigger();
    QCOMPARE(m_fixture.boxes.count(), 1);
    QCOMPARE(m_fixture.boxes.last().title, QStringLiteral("错误"));
    QCOMPARE(m_fixture.boxes.last().text, QStringLiteral("无法设置倍速"));
    QCOMPARE(bar->speedBtn->text(), QStringLiteral("1.0X"));
    QCOMPARE(ConfigureManager::Instance().getPlayerplayRate(), 1.25f);

    QVERIFY(open(kShortSeconds) > 0);
    speedEntry(bar, QStringLiteral("1.0"))->trigger();
    QCOMPARE(bar->speedBtn->text(), QStringLiteral("1X"));
    speedEntry(bar, QStringLiteral("1.25"))->trigger();
    QCOMPARE(bar->speedBtn->text(), QStringLiteral("1.25X"));
    QCOMPARE(ConfigureManager::Instance().getPlayerplayRate(), 1.25f);
    bar->resetControls();
    QCOMPARE(bar->speedBtn->text(), QStringLiteral("1.0X"));
    QCOMPARE(bar->timeCurrent->text(), QStringLiteral("--:--:--"));
    QCOMPARE(bar->timeTotal->text(), QStringLiteral("/ --:--:--"));
    QCOMPARE(bar->videoSlider->value(), 0);
    QCOMPARE(m_fixture.boxes.count(), 1);
}

void TestRewindoBar::rangesOfAPressAndARelease()
{
    const qint64 length = open(kShortSeconds);
    QVERIFY(length > 0);
    VLCPlayer *player = m_window->player();
    PlayerControl *control = m_window->getPlayerControl();
    CustomSlider *slider = m_window->controlBar()->videoSlider;
    // Held still at 20 s (the button still says playing): the press closes the range from 0 there.
    player->Pause();
    QTRY_COMPARE(player->GetPlayState(), int(VLCPlayer::StatePaused));
    player->SetPlayTime(20000);
    QTRY_COMPARE(player->GetPlayTime(), 20000LL);
    control->onSliderPressed(0);
    // Released at the point meaning 100 s: the next range starts there.
    slider->setValue(int(100000LL * slider->maximum() / length));
    control->onSliderReleased(0);
    QCOMPARE(control->rangeStart(), 100000LL);
    QTRY_COMPARE(player->GetPlayTime(), 100000LL);
    player->SetPlayTime(109000);
    QTRY_COMPARE(player->GetPlayTime(), 109000LL);
    // The report at 109 s closes the running range there.
    const ProgressReportSections ranges = control->takePlayedRanges();
    QCOMPARE(ranges.size(), 2);
    QCOMPARE(ranges.at(0).startTime, 0LL);
    QCOMPARE(ranges.at(0).endTime, 20000LL);
    QCOMPARE(ranges.at(1).startTime, 100000LL);
    QCOMPARE(ranges.at(1).endTime, 109000LL);
    QCOMPARE(control->rangeStart(), 109000LL);
    QVERIFY(control->takePlayedRanges().size() == 1);
}

QTEST_MAIN(TestRewindoBar)
#include "tst_rewindobar.moc"
