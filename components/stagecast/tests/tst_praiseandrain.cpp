// The praise dialog's cycle and the red-envelope rain: countdowns, restarts,
// envelopes freed as they land, the draw posted once, the classrooms' red
// envelopes freed as they close, and the small overlay classes beside them.
#include "answeredrequests.h"
#include "appproperties.h"
#include "cachedlabel.h"
#include "classroomtestsupport.h"
#include "datapointreport.h"
#include "interactionlivemanager.h"
#include "lineedit.h"
#include "praisedialog.h"
#include "raindroplabel.h"
#include "redenveloperainwidget.h"
#include "redenvelopewidget.h"
#include "testhttpserver.h"
#include "threesplitscreenwidget.h"
#include "wholebodyscreenwidget.h"

#include <QAbstractEventDispatcher>
#include <QMovie>
#include <QPointer>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

namespace {

// Kept with its leading slash, the form in which the test server looks requests up; mid(1) drops
// the slash where the base URL goes in front.
const QString kDrawPath = QStringLiteral("/live/redEnvelope/draw");

// The search goes through the whole widget tree. An envelope that waits for its deferred deletion
// still counts, so callers must let those deletions run before they read a number as final.
int envelopes(QWidget *rain)
{
    return rain->findChildren<RaindropLabel *>().size();
}

// The label holds rich text. Passing it through a document strips the markup, so a comparison sees
// the words alone and a change of font or colour does not break it.
QString labelText(RedEnvelopeRainWidget *rain)
{
    QTextDocument document;
    document.setHtml(rain->countdownLabel()->text());
    return document.toPlainText();
}

} // namespace

// Qt Test runs init and cleanup around each row of a data-driven test too, so each row gets a new
// fixture and a freed classroom singleton.
class TestPraiseAndRain : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void praiseHidesOnTheSixthTick();
    void praiseShownAgainStartsAFreshCycle();
    void praisePictureComesWithTheFirstShowing();
    void rainCountsDownAndCloses_data();
    void rainCountsDownAndCloses();
    void envelopesStayBoundedOverARain();
    void waveGeometry();
    void pressDrawsOnceAndCloses_data();
    void pressDrawsOnceAndCloses();
    void stopEndsTheWavesOnly();
    void classroomEnvelopesAreFreedWhenTheyClose_data();
    void classroomEnvelopesAreFreedWhenTheyClose();
    void lineEditTellsFocusChanges();

private:
    std::unique_ptr<ClassroomFixture> m_fixture;
};

void TestPraiseAndRain::init()
{
    // The screen size is part of the expected numbers below: the praise dialog covers it, the
    // falls end beyond its lower edge, and the presses at (1900, 1000) lie just inside it.
    m_fixture = std::make_unique<ClassroomFixture>(QSize(1920, 1080));
}

void TestPraiseAndRain::cleanup()
{
    // The singleton goes first, while the fixture it worked with still exists.
    InteractionLiveManager::freeSingleton();
    m_fixture.reset();
    // The data points the class started post, and log, on threads of their own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
}

void TestPraiseAndRain::praiseHidesOnTheSixthTick()
{
    // With a step of an hour the real timer stays quiet during the test, so the count moves only
    // by the calls to tick().
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 3600 * 1000);
    QSignalSpy sounds(SoundPlayer::instance(), &SoundPlayer::playRequested);
    PraiseDialog praise;
    QCOMPARE(praise.size(), QSize(1920, 1080));
    QCOMPARE(praise.movie()->state(), QMovie::Running);  // from construction on
    praise.show();
    QCOMPARE(sounds.size(), 1);
    QVERIFY(sounds.first().at(0).toString().endsWith(QLatin1String("resources/musics/praise.wav")));
    // The count starts at 5, so five ticks bring it to 0 with the dialog still open; the tick that
    // finds it at 0 is the one that hides it.
    tick(&praise, 5);
    QVERIFY(praise.isVisible());
    QCOMPARE(praise.property("count").toInt(), 0);
    tick(&praise);
    QVERIFY(!praise.isVisible());
    // An invalid variant means that the property is gone: a hidden dialog keeps no id of a stopped
    // timer.
    QVERIFY(!praise.property("timerId").isValid());
    QCOMPARE(praise.movie()->state(), QMovie::NotRunning);
}

void TestPraiseAndRain::praiseShownAgainStartsAFreshCycle()
{
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 3600 * 1000);
    QSignalSpy sounds(SoundPlayer::instance(), &SoundPlayer::playRequested);
    PraiseDialog praise;
    praise.show();
    // Two ticks take the count from 5 to 3, so a count that merely went on after the next showing
    // could be told from a fresh one.
    tick(&praise, 2);
    praise.hide();  // as Escape does: the timer goes on
    praise.show();
    // The second showing has to replace the timer that was still running. Two timers on the dialog
    // would count twice in each step and hide it early.
    QCOMPARE(QAbstractEventDispatcher::instance()->registeredTimers(&praise).size(), 1);
    QCOMPARE(praise.property("count").toInt(), 5);
    QCOMPARE(praise.movie()->currentFrameNumber(), 0);
    QCOMPARE(sounds.size(), 2);
    // A count resumed at 3 would have hidden the dialog at the fourth of these ticks; being
    // visible after five proves the restart.
    tick(&praise, 5);
    QVERIFY(praise.isVisible());
    tick(&praise);
    QVERIFY(!praise.isVisible());
}

// A classroom keeps its praise hidden until the teacher praises: the picture
// around the animation is not decoded for it before, and is there once it shows.
void TestPraiseAndRain::praisePictureComesWithTheFirstShowing()
{
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 3600 * 1000);
    const QLatin1String picture("praise--.png");
    PraiseDialog praise;
    QCoreApplication::sendPostedEvents(); // the hidden dialog's polish
    QVERIFY(!praise.label->styleSheet().contains(picture));
    praise.show();
    QVERIFY(praise.label->styleSheet().contains(picture));
    // The style sheet only names the picture. A pixel that is not transparent, in the middle near
    // the top edge, shows that it was found and painted as well.
    const QImage shown = praise.label->grab().toImage();
    QVERIFY(shown.pixelColor(shown.width() / 2, 2).alpha() > 0);
    praise.hide();
    praise.show();
    QVERIFY(praise.label->styleSheet().contains(picture));
}

void TestPraiseAndRain::rainCountsDownAndCloses_data()
{
    QTest::addColumn<int>("seconds");
    QTest::newRow("3 s") << 3;
    // With no seconds the loop over the texts has nothing to compare; the row checks that exactly
    // one tick comes before the rain is gone.
    QTest::newRow("0 s closes at the first tick") << 0;
}

// Runs the real countdown at 20 ms a step and notes the label at each timeout. A rain of 3 seconds
// reads 3, 2 and 1 on its first three ticks and closes on the fourth, hence seconds + 1 entries.
void TestPraiseAndRain::rainCountsDownAndCloses()
{
    QFETCH(int, seconds);
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 20);
    PopupTiming::setIntervalMs(PopupTiming::Interval::RedEnvelopeRainWave, 3600 * 1000);
    // The rain deletes itself when it closes, so it lives on the heap and is watched through a
    // QPointer, which turns null at that moment.
    QPointer<RedEnvelopeRainWidget> rain = new RedEnvelopeRainWidget(nullptr, seconds);
    rain->show();
    QStringList texts;
    QList<bool> pictureDrawn;
    auto *label = qobject_cast<CachedLabel *>(rain->countdownLabel());
    QVERIFY(label);
    QTimer *countdown = rain->findChild<QTimer *>(QStringLiteral("countdownTimer"));
    connect(countdown, &QTimer::timeout, this, [&]() {
        texts << labelText(rain);
        pictureDrawn << label->pictureIsCurrent();
    });
    QTRY_VERIFY(!rain);  // closed and deleted with its envelopes
    QCOMPARE(texts.size(), seconds + 1);
    // The entry of the closing tick is left out: no particular text is required of the label then.
    for (int i = 0; i < seconds; ++i) {
        QCOMPARE(texts.at(i), QStringLiteral("剩余时间：%1s").arg(seconds - i));
        // Each second's text is drawn once; the paints under the falling
        // envelopes only copy it.
        QVERIFY(pictureDrawn.at(i));
    }
}

// Waves come every 10 ms and a fall takes 50 ms, so about five waves, 75 envelopes, are in the air
// together. The limit of 180 leaves room for a slow machine, while envelopes that were never freed
// would reach about 900 in the 600 ms.
void TestPraiseAndRain::envelopesStayBoundedOverARain()
{
    // The countdown must not close the rain during the measurement, as the test goes on using the
    // plain pointer and deletes it itself.
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 3600 * 1000);
    PopupTiming::setIntervalMs(PopupTiming::Interval::RedEnvelopeRainWave, 10);
    PopupTiming::setIntervalMs(PopupTiming::Interval::RaindropFall, 50);
    auto *rain = new RedEnvelopeRainWidget(nullptr, 10);
    QCOMPARE(envelopes(rain), 15);  // the first wave falls at once
    int most = 0;
    QElapsedTimer clock;
    clock.start();
    int waves = 0;
    while (clock.elapsed() < 600) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents() does not carry out deferred deletions by itself; without this line
        // envelopes that had landed would still be counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        most = qMax(most, envelopes(rain));
        ++waves;
    }
    // About five falls' worth of waves at a time, never the whole rain's.
    QVERIFY2(most <= 15 * 12, qPrintable(QString::number(most)));
    QVERIFY(most >= 15);
    // No new wave follows, and those in the air land within their 50 ms, so the number has to sink
    // to none.
    rain->stop();
    QTRY_COMPARE(envelopes(rain), 0);
    delete rain;
}

void TestPraiseAndRain::waveGeometry()
{
    // Neither a second wave nor a landing can come within the hour, so the children are exactly
    // the first wave.
    PopupTiming::setIntervalMs(PopupTiming::Interval::RedEnvelopeRainWave, 3600 * 1000);
    PopupTiming::setIntervalMs(PopupTiming::Interval::RaindropFall, 3600 * 1000);
    RedEnvelopeRainWidget rain(nullptr, 10);
    // The first and last entries stand for the two ends of the wave.
    const QList<RaindropLabel *> drops = rain.findChildren<RaindropLabel *>();
    QCOMPARE(drops.size(), 15);
    QCOMPARE(drops.first()->size(), QSize(500, 400));
    QList<QPropertyAnimation *> falls;
    for (RaindropLabel *drop : drops)
        falls << drop->findChild<QPropertyAnimation *>();
    // The fall drifts left by 960, half the screen's width, and ends at 1080 + 400 = 1480, one
    // envelope height more than the screen, so that the envelope is out of sight when it lands.
    QCOMPARE(falls.first()->startValue().toPoint(), QPoint(0, 0));
    QCOMPARE(falls.first()->endValue().toPoint(), QPoint(-960, 1480));
    // Fourteen gaps of 400 between fifteen envelopes put the last one at 5600; the same drift of
    // 960 brings it to 4640.
    QCOMPARE(falls.last()->startValue().toPoint(), QPoint(5600, 0));
    QCOMPARE(falls.last()->endValue().toPoint(), QPoint(4640, 1480));
}

void TestPraiseAndRain::pressDrawsOnceAndCloses_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QByteArray>("body");
    // The scene is stored as text but posted as a number, and the quote in the id has to arrive
    // escaped. Text that is no number is posted as 0.
    QTest::newRow("scene as text 1") << "1" << QByteArray(R"({"batchRedPacketId":"b\"7","liveRoomId":"r1","robScene":1})");
    QTest::newRow("scene not a number") << "x" << QByteArray(R"({"batchRedPacketId":"b\"7","liveRoomId":"r1","robScene":0})");
}

void TestPraiseAndRain::pressDrawsOnceAndCloses()
{
    QFETCH(QString, scene);
    QFETCH(QByteArray, body);
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setJsonReply(kDrawPath, R"({"code":0})");
    AppProperties::redEnvelopeUrl.set(server.baseUrl() + kDrawPath.mid(1));
    AppProperties::redEnvelopeId.set(QStringLiteral("b\"7"));
    AppProperties::liveRoomId.set(QStringLiteral("r1"));
    AppProperties::answerScene.set(scene);
    QPointer<RedEnvelopeRainWidget> rain = new RedEnvelopeRainWidget(nullptr, 10);
    rain->show();
    // On the dimmed background, not on an envelope.
    QTest::mouseClick(rain->background(), Qt::LeftButton, Qt::NoModifier, QPoint(1900, 1000));
    // The second press goes to the rain itself, which may still exist though the first one closed
    // it; it must not post another draw.
    QTest::mouseClick(rain.data(), Qt::LeftButton, Qt::NoModifier, QPoint(1900, 1000));
    QVERIFY(!rain || !rain->isVisible());
    QTRY_COMPARE(server.requestCount(kDrawPath), 1);
    // Compared byte for byte, so the order of the keys and the form of the number count too.
    QCOMPARE(server.lastRequest(kDrawPath).body, body);
    QTRY_VERIFY(!rain);
    // Whatever the presses started has been answered.
    QVERIFY(AnsweredRequests::wait());
    // The earlier check can pass before a second request arrives. Counted again when nothing is
    // pending, the number is final.
    QCOMPARE(server.requestCount(kDrawPath), 1);
}

void TestPraiseAndRain::stopEndsTheWavesOnly()
{
    // Fifteen wave intervals fit into one step, and an envelope falls for an hour, so still having
    // 15 after the step means that no wave followed the first.
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 150);
    PopupTiming::setIntervalMs(PopupTiming::Interval::RedEnvelopeRainWave, 10);
    PopupTiming::setIntervalMs(PopupTiming::Interval::RaindropFall, 3600 * 1000);
    QPointer<RedEnvelopeRainWidget> rain = new RedEnvelopeRainWidget(nullptr, 1);
    // A countdown step is many wave intervals: a wave left running would have come first.
    QSignalSpy step(rain->findChild<QTimer *>(QStringLiteral("countdownTimer")), &QTimer::timeout);
    rain->stop();
    QVERIFY(step.wait());
    // A rain of 1 second outlives its first tick and closes at the second, which leaves a moment
    // to count the envelopes.
    QVERIFY(rain);
    QCOMPARE(envelopes(rain), 15);
    QTRY_VERIFY(!rain);  // the countdown still closes it on time
}

void TestPraiseAndRain::classroomEnvelopesAreFreedWhenTheyClose_data()
{
    QTest::addColumn<bool>("wholeBody");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("three-split, drawn") << false << true;
    QTest::newRow("three-split, run out") << false << false;
    QTest::newRow("whole-body, drawn") << true << true;
    QTest::newRow("whole-body, run out") << true << false;
}

// Ten envelopes in a class leave no widget behind: each is freed when it
// closes, drawn by the student or run out.
void TestPraiseAndRain::classroomEnvelopesAreFreedWhenTheyClose()
{
    QFETCH(bool, wholeBody);
    QFETCH(bool, drawn);
    // Neither the countdown nor the animation moves on by itself here; an envelope closes only by
    // the press or the direct call below.
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 3600 * 1000);
    PopupTiming::setIntervalMs(PopupTiming::Interval::RedEnvelopeAnimation, 3600 * 1000);
    AppProperties::redEnvelopeUrl.set(QString());  // the draws go nowhere
    InteractionLiveManager *live = InteractionLiveManager::getInstance();
    QWidget *window = nullptr;
    if (wholeBody) {
        live->showWholeBodyScreenWidget();
        window = live->getWholeBodyScreenWidget();
    } else {
        live->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
        window = live->getThreeSplitScreenWidget();
    }
    QVERIFY(window && window->isVisible());

    for (int i = 0; i < 10; ++i) {
        // Envelopes closed in earlier rounds may still be waiting for their deletion, so the new
        // one is found as the child that was not there before.
        const QList<RedEnvelopeWidget *> before = window->findChildren<RedEnvelopeWidget *>();
        if (wholeBody)
            live->getWholeBodyScreenWidget()->showRedEnvelopeWidget(drawn ? 10 : 0);
        else
            live->getThreeSplitScreenWidget()->showRedEnvelopeWidget(drawn ? 10 : 0);
        QPointer<RedEnvelopeWidget> envelope;
        for (RedEnvelopeWidget *shown : window->findChildren<RedEnvelopeWidget *>()) {
            if (!before.contains(shown))
                envelope = shown;
        }
        QVERIFY(envelope && envelope->isVisible());
        if (drawn) {
            envelope->grab();  // painted once: the open button has its place
            QTest::mouseClick(envelope.data(), Qt::LeftButton, Qt::NoModifier, envelope->openButtonRect().center());
        } else {
            envelope->OnClockTimeOut();  // a countdown of no seconds closes at its first tick
        }
        // Closing may delete the envelope at once or only hide it for now; both are accepted here.
        QVERIFY(!envelope || !envelope->isVisible());
    }
    // The retries run the event loop, which lets the pending deletions happen. The widgets must be
    // gone while their window lives on, not merely with it.
    QTRY_COMPARE(window->findChildren<RedEnvelopeWidget *>().size(), 0);
}

void TestPraiseAndRain::lineEditTellsFocusChanges()
{
    QWidget window;
    QLineEdit *other = new QLineEdit(&window);
    LineEdit *field = new LineEdit(&window);
    // hasFocus is a signal of LineEdit here, not the QWidget query of the same name.
    QSignalSpy gained(field, &LineEdit::hasFocus);
    QSignalSpy lost(field, &LineEdit::loseFocus);
    window.show();
    // Qt delivers focus events only in the active window; without the wait the setFocus() calls
    // below might signal nothing yet.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The other field takes the focus first, so that the next call is a real change for the field
    // under test.
    other->setFocus();
    QCOMPARE(gained.size(), 0);
    field->setFocus();
    QCOMPARE(gained.size(), 1);
    QCOMPARE(lost.size(), 0);
    other->setFocus();
    QCOMPARE(lost.size(), 1);
    QCOMPARE(gained.size(), 1);
}

QTEST_MAIN(TestPraiseAndRain)
#include "tst_praiseandrain.moc"
