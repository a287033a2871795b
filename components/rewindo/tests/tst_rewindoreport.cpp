// The recorded-lesson window's watched ranges: the window's reading of ranges
// through the one reading of every reporter (exactly 90 s kept, reversed and
// longer ranges logged and dropped, ranges within one second kept), the play
// states (report then stop at a pause, stop then report at the end), nothing
// sent when nothing is left, the posts on the poster's thread with the report
// token of the local server, one range a period, and the credit tip shown
// and reused.

#include "standalonetest.h"

#include "credittipui.h"
#include "logcapture.h"
#include "pacelog.h"
#include "pacelogreport.h"
#include "playercontrolui.h"
#include "rewindo.h"
#include "vlcplayer.h"

#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>


namespace {

// The progress of 0 makes the first range start at the beginning of the clip; the resume-point
// test passes its own lesson text with 60 instead.
const QString kLesson = QStringLiteral(R"({"lessonId": 6009, "classId": 7001, "productId": 5001, "progress": 0})");

// QJsonObject keeps its keys sorted, so the compact text is stable and playRangeEnd stands before
// playRangeStart in the expected rows.
QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

// Each test drives a real window against the local server. Reports are mostly forced by calling
// slotReportTimeout() or slotPlayerStateChanged() directly; only oneRangeAPeriod() waits for the
// window's own timer.
class TestRewindoReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reading_data();
    void reading();
    void playStates_data();
    void playStates();
    void nothingLeftNothingSent();
    void nothingBeforeTheResumePointIsReached();
    void postsOnThePosterThreadWithTheToken();
    void oneRangeAPeriod();
    void creditTipReused();

private:
    // The clip's length in milliseconds, or 0 when the window refuses the lesson; callers check
    // for more than 0 before they go on.
    qint64 open();

    // Declared before the window, so it is destroyed after it and the server outlives the window
    // that posts to it.
    StandaloneFixture m_fixture;
    std::unique_ptr<Rewindo> m_window;
};

void TestRewindoReport::initTestCase()
{
    QString error;
    QVERIFY2(m_fixture.setUp(&error), qPrintable(error));
    // 120 s leaves room to resume at 60 s and play on past 61 s.
    QVERIFY2(m_fixture.makeClip(120, &error), qPrintable(error));
}

// Runs before every test and every data row, so no open range, running timer or credit tip carries
// over from the one before.
void TestRewindoReport::init()
{
    m_fixture.server.clearRequests();
    m_window = std::make_unique<Rewindo>();
}

// The posts are ended while the window still exists, and only then is the window destroyed. A
// failed QVERIFY returns at once and skips the steps after it.
void TestRewindoReport::cleanup()
{
    if (m_window)
        QVERIFY(StandaloneFixture::endPosts(*m_window));
    m_window.reset();
    // The interval is set through the class, not one window, so it would otherwise stay at the
    // 1500 of oneRangeAPeriod() for later windows.
    Rewindo::setReportIntervalForTest(0);
    // Some tests replace this reply with one that carries a credit; the plain one goes back so the
    // next test does not start with a tip.
    m_fixture.server.setJsonReply(StandaloneFixture::rangesPath(), R"({"code": 0, "data": {"token": "next-token-17aa"}})");
    QVERIFY(StandaloneFixture::dataPointsDone());
}

qint64 TestRewindoReport::open()
{
    // The spy exists before the clip is opened, so a length reported during the opening is not
    // missed.
    QSignalSpy durations(m_window->player(), &VLCPlayer::duration);
    if (!m_window->initConfig(kLesson, m_fixture.clipUrl(), false))
        return 0;
    return StandaloneFixture::waitForLength(durations);
}

// Ranges go in as milliseconds and come out as whole seconds, rounded down before they are judged:
// 0 to 90999 ms becomes 0 to 90 and just meets the limit, while 90999 to 182000 becomes 90 to 182,
// which is 92 s and dropped. 4100 to 4900 becomes 4 to 4 and is still sent.
void TestRewindoReport::reading_data()
{
    QTest::addColumn<ProgressReportSections>("ranges");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("exactly 90 s kept, 92 s dropped")
        << ProgressReportSections{{0, 90999}, {90999, 182000}} << QByteArray(R"([{"playRangeEnd":90,"playRangeStart":0}])")
        << QStringList{QStringLiteral("进度上报区间大于90s 90 182")};
    QTest::newRow("reversed dropped, within a second kept")
        << ProgressReportSections{{5400, 4100}, {4100, 4900}} << QByteArray(R"([{"playRangeEnd":4,"playRangeStart":4}])")
        << QStringList{QStringLiteral("进度上报开始和结束时间出错 5 4")};
    QTest::newRow("a period of playing") << ProgressReportSections{{30000, 60040}}
                                         << QByteArray(R"([{"playRangeEnd":60,"playRangeStart":30}])") << QStringList();
    QTest::newRow("none left") << ProgressReportSections{{9000, 8000}, {0, 95000}} << QByteArray("[]")
                               << QStringList{QStringLiteral("进度上报开始和结束时间出错 9 8"), QStringLiteral("进度上报区间大于90s 0 95")};
}

void TestRewindoReport::reading()
{
    QFETCH(ProgressReportSections, ranges);
    QFETCH(QByteArray, sent);
    QFETCH(QStringList, logged);
    LogCapture log("tamso.metricpost");
    QCOMPARE(compact(PacelogReport::reportableRanges(ranges, Rewindo::rangeReading())), sent);
    QCOMPARE(log.lines(QtWarningMsg), logged);
    // The client's own reporter reads the same ranges its way: neither the limit nor one second counts there.
    log.clear();
    // Called without a reading, the same function must give lengths of 1 to 89 whole seconds, so
    // neither the 0 to 90 nor the 4 to 4 range kept above may appear here, and what it drops
    // leaves no warning.
    const QJsonArray client = PacelogReport::reportableRanges(ranges);
    for (const QJsonValue &range : client) {
        const QJsonObject object = range.toObject();
        const int length = object.value(QStringLiteral("playRangeEnd")).toInt() - object.value(QStringLiteral("playRangeStart")).toInt();
        QVERIFY(length > 0 && length < 90);
    }
    QCOMPARE(log.lines(QtWarningMsg), QStringList());
}

// The third column counts only where a report is expected; in the playing row its false is never
// compared.
void TestRewindoReport::playStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("reports");
    QTest::addColumn<bool>("runningAtTheReport");
    QTest::addColumn<bool>("runningAfter");
    QTest::newRow("playing: the timer starts") << int(PlayerControl::Playing) << false << false << true;
    QTest::newRow("paused: report, then stop") << int(PlayerControl::Paused) << true << true << false;
    QTest::newRow("at the end: stop, then report") << int(PlayerControl::StoppedAtEnd) << true << false << false;
}

// The order of report and stop is seen from inside the report signal: whether the timer is still
// active at that moment tells which came first.
void TestRewindoReport::playStates()
{
    QFETCH(int, state);
    QFETCH(bool, reports);
    QFETCH(bool, runningAtTheReport);
    QFETCH(bool, runningAfter);
    QVERIFY(open() > 0);
    // Lets more than a second play, so the pause and end rows have a range to report.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->player()->GetPlayTime() > 1500, 15000);
    // The timer already runs once the clip plays. Stopping it first means that finding it active
    // afterwards shows the slot started it.
    if (state == PlayerControl::Playing)
        m_window->reportTimer()->stop();
    QList<bool> running;
    QObject context; // the connection goes with this function's list
    connect(m_window.get(), &Rewindo::sigStartReport, &context, [&] { running << m_window->reportTimer()->isActive(); });
    m_window->slotPlayerStateChanged(PlayerControl::PlayerState(state));
    // Comparing the whole list also checks that the state change reported once, not twice, and not
    // at all in the playing row.
    QCOMPARE(running, reports ? QList<bool>{runningAtTheReport} : QList<bool>());
    QCOMPARE(m_window->reportTimer()->isActive(), runningAfter);
}

void TestRewindoReport::nothingLeftNothingSent()
{
    QVERIFY(open() > 0);
    QSignalSpy reports(m_window.get(), &Rewindo::sigStartReport);
    // The slider held: no range closes, nothing is sent.
    m_window->getPlayerControl()->onSliderPressed(0);
    // Takes away the range that the press itself closed, so the timeout that follows finds an
    // empty list.
    m_window->getPlayerControl()->takePlayedRanges();
    m_window->slotReportTimeout();
    QCOMPARE(reports.count(), 0);
    // A range that ends before it starts is dropped: nothing is sent either.
    m_window->getPlayerControl()->setStartTime(100);
    m_window->controlBar()->startOrPauseBtn->setChecked(false);
    m_window->slotReportTimeout();
    QCOMPARE(reports.count(), 0);
    QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::rangesPath()), 0);
}

// The lesson gives its resume point in seconds, rangeStart() is in milliseconds and the posted
// ranges are in seconds again, so the same point is checked as 60, 60000 and 60.
void TestRewindoReport::nothingBeforeTheResumePointIsReached()
{
    QSignalSpy reports(m_window.get(), &Rewindo::sigStartReport);
    LogCapture log("tamso.metricpost");
    QVERIFY(m_window->initConfig(QStringLiteral(R"({"lessonId": 6009, "progress": 60})"), m_fixture.clipUrl(), false));
    // A report right away and at every tick of the player, while it may still
    // stand before 60 s: nothing closes before the resume point.
    QList<qint64> starts;
    // A report closes the running range and starts the next at the player's current time. Closed
    // too early, while the player still stood near 0, it would leave a start below 60000, which is
    // what the list would catch.
    const auto report = [&] {
        m_window->slotReportTimeout();
        starts << m_window->getPlayerControl()->rangeStart();
    };
    // Called before the event loop has run again, the earliest moment a report can come after the
    // opening.
    report();
    // The player's ticks stop reaching this function's list with it.
    QObject context;
    connect(m_window->player(), &VLCPlayer::timeChanged, &context, report);
    // One whole second past the resume point, so the last report has a range such as 60 to 61 to
    // close.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->player()->GetPlayTime() >= 61000, 15000);
    report();
    for (qint64 start : qAsConst(starts))
        QVERIFY2(start >= 60000, qPrintable(QString::number(start)));
    // Without this the loop below would pass even if nothing had been reported.
    QVERIFY(reports.count() >= 1);
    // Every range reported lies at or after the resume point; none ended before its start.
    for (const QList<QVariant> &report : reports) {
        for (const QJsonValue &range : report.first().toJsonArray())
            QVERIFY(range.toObject().value(QStringLiteral("playRangeStart")).toInt() >= 60);
    }
    // A reversed range is dropped before the signal and shows up only as a warning, so the loop
    // above could not see it.
    QVERIFY2(log.lines(QtWarningMsg).isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
}

void TestRewindoReport::postsOnThePosterThreadWithTheToken()
{
    m_fixture.server.setJsonReply(StandaloneFixture::rangesPath(), R"({"code": 0, "data": {"token": "next-token-17aa",
        "creditRewardVO": {"rewardCreditPoint": 2, "rewardPromptTitle": "认真学习", "rewardResult": true}}})");
    QThread *postedOn = nullptr;
    QObject context; // the connection goes with this function's variable
    // The direct connection runs the lambda on the thread that emits the signal, which is the one
    // to record. A default connection would queue it to the context's thread, and the test would
    // see its own.
    connect(m_window->poster(), &Pacelog::sigVideoCreditInfo, &context, [&postedOn] { postedOn = QThread::currentThread(); },
            Qt::DirectConnection);
    QVERIFY(open() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->player()->GetPlayTime() > 1500, 15000);
    m_window->slotReportTimeout();
    QTRY_COMPARE(m_fixture.server.requestCount(StandaloneFixture::rangesPath()), 1);
    QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::tokenPath()), 1);
    const QJsonObject first = m_fixture.bodyOf(m_fixture.server.lastRequest(StandaloneFixture::rangesPath()));
    QCOMPARE(first.value(QStringLiteral("reportToken")).toString(), QString::fromLatin1(StandaloneFixture::reportToken()));
    QCOMPARE(first.value(QStringLiteral("playSerialNum")).toInt(), 42);
    QCOMPARE(first.value(QStringLiteral("lessonId")).toInt(), 6009);
    // The server counts a request before its reply has been read. Waiting for the credit signal
    // also makes sure that the reply was read before the next post goes out.
    QTRY_VERIFY(postedOn);
    QCOMPARE(postedOn, m_window->posterThread());
    QVERIFY(postedOn != QThread::currentThread());

    // The next post carries the token of the reply before.
    m_window->slotReportTimeout();
    QTRY_COMPARE(m_fixture.server.requestCount(StandaloneFixture::rangesPath()), 2);
    QCOMPARE(m_fixture.bodyOf(m_fixture.server.lastRequest(StandaloneFixture::rangesPath())).value(QStringLiteral("reportToken")).toString(),
             QStringLiteral("next-token-17aa"));
    // Still one token request after two posts: the token is fetched for the first and then taken
    // from each reply.
    QCOMPARE(m_fixture.server.requestCount(StandaloneFixture::tokenPath()), 1);
}

void TestRewindoReport::oneRangeAPeriod()
{
    Rewindo::setReportIntervalForTest(1500);
    // init() has already built a window with the earlier interval, so a new one is needed to pick
    // up 1500 ms.
    m_window = std::make_unique<Rewindo>();
    QCOMPARE(m_window->reportTimer()->interval(), 1500);
    QVERIFY(open() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_fixture.server.requestCount(StandaloneFixture::rangesPath()) >= 2, 20000);
    m_window->reportTimer()->stop();
    const QList<RecordedRequest> posts = m_fixture.server.requests(StandaloneFixture::rangesPath());
    // A third post may arrive before the timer is stopped, so only the first two are looked at.
    // Playback is not interrupted, so each period must hold a single range.
    for (const RecordedRequest &post : posts.mid(0, 2))
        QCOMPARE(m_fixture.bodyOf(post).value(QStringLiteral("learnRangeSet")).toArray().size(), 1);
}

void TestRewindoReport::creditTipReused()
{
    m_fixture.server.setJsonReply(StandaloneFixture::rangesPath(), R"({"code": 0, "data": {"token": "next-token-17aa",
        "creditRewardVO": {"rewardCreditPoint": 2, "rewardPromptTitle": "认真学习", "rewardResult": false}}})");
    // The tip is placed from the window's height, here 800 - 50 = 750, and a child widget is
    // visible only while its window is shown.
    m_window->resize(1200, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(open() > 0);
    QVERIFY(!m_window->creditTip());
    m_window->slotReportTimeout();
    // The tip does not exist until the first credit arrives. rewardResult is false in this reply
    // and true in the next, and the tip shows for both.
    QTRY_VERIFY(m_window->creditTip());
    CreditTipUi *tip = m_window->creditTip();
    QCOMPARE(tip->titleText(), QStringLiteral("认真学习"));
    QCOMPARE(tip->pointsText(), QStringLiteral("+2学分"));
    QCOMPARE(tip->parentWidget(), m_window.get());
    QCOMPARE(tip->pos(), QPoint(m_window->x(), m_window->height() - 50));

    // A second credit: the same tip, with the new text, shown again.
    m_fixture.server.setJsonReply(StandaloneFixture::rangesPath(), R"({"code": 0, "data": {"token": "next-token-17aa",
        "creditRewardVO": {"rewardCreditPoint": 4, "rewardPromptTitle": "坚持", "rewardResult": true}}})");
    // The first tip must have hidden itself, or finding it visible at the end would not prove that
    // it was shown again.
    QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), 5000);
    m_window->slotReportTimeout();
    QTRY_COMPARE(tip->pointsText(), QStringLiteral("+4学分"));
    QCOMPARE(m_window->creditTip(), tip);
    QCOMPARE(tip->titleText(), QStringLiteral("坚持"));
    QVERIFY(tip->isVisible());
    // Counting the children also rules out a second tip left beside the one the window returns.
    QCOMPARE(m_window->findChildren<CreditTipUi *>().size(), 1);
}

QTEST_MAIN(TestRewindoReport)
#include "tst_rewindoreport.moc"
