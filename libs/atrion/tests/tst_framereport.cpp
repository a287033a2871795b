// The frame's study-progress reporter against a local service: its modes as
// a table, the range rule with an empty set still posted, the token, the
// credit tip and its window, a failed post's ranges in the next one, a reply
// that is no JSON, the controller's report of a closing playback and a seek
// through the toolbars' operations. It is Metricpost's reporter: the client's
// and the frame's reporting take the same timer, rule and post.

#include "frametestsupport.h"
#include "playbacktestsupport.h"

#include "atrion/pacelogreport.h"
#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrion/wholebodyscreenwidget.h"
#include "credittipui.h"
#include "logcapture.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QAbstractEventDispatcher>
#include <QTemporaryDir>

using FrameReport = atrion::PacelogReport;


namespace {

// At 100 ms a tick comes well inside the 10 s wait below, which is only an upper limit: the QTRY
// macros go on as soon as their condition holds.
constexpr int kShortIntervalMs = 100;
constexpr int kWaitMs = 10000;
// The course entry's ids: beyond 32 bits, one a number and one its text.
constexpr qint64 kLessonId = 4294967297LL;
// Cut to 32 bits, 4294967297 would become 1 and this one 2, so a narrowed id shows in the posted
// body.
const QString kProductId = QStringLiteral("12884901890");
constexpr int kClassId = 77;
// Part of a body as it is posted: the product's id, set as text, has to arrive as a number without
// quotes. QJsonObject writes its keys sorted, so these two always stand side by side in this
// order.
const QByteArray kIds = R"("classId":77,"goodsId":12884901890)";

// Finds just the timers started on the object itself. A QTimer is registered under its own
// QObject, so one held as a member would not be counted here.
QList<QAbstractEventDispatcher::TimerInfo> timersOf(QObject *object)
{
    return QAbstractEventDispatcher::instance()->registeredTimers(object);
}

// No whitespace and sorted keys make the text comparable byte for byte. The array keeps its order,
// so the comparisons also check the order of the ranges.
QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Counts the tips that exist, hidden ones included: allWidgets() knows nothing of visibility. A
// tip left from an earlier step therefore spoils a later count and has to be deleted first.
QList<CreditTipUi *> tipsShown()
{
    QList<CreditTipUi *> tips;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *tip = qobject_cast<CreditTipUi *>(widget))
            tips << tip;
    }
    return tips;
}

} // namespace

// Each test, and each row of a table, gets a new frame and local service from init(). The clip is
// made once and shared, as are the static test settings, which outlive a single test.
class TestFrameReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modes_data();
    void modes();
    void aSecondBeginReplacesTheTimer();
    void rangeRule_data();
    void rangeRule();
    void tokenKeptAndClearedByEndReport();
    void tipOnlyWithPointsAndATitle_data();
    void tipOnlyWithPointsAndATitle();
    void liveTipOverTheThreeSplitWindowInAWholeBodyClass();
    void failedPostRangesGoWithTheNextPost();
    void replyThatIsNoJsonChangesNothing();
    void seekLeavesNoRangeAcrossTheJump();
    void playbackCloseReportsWhatWasWatched();
    void playbackCloseWithoutItsWindow();
    void oneReporterForTheClientAndTheFrame();

private:
    // Goes through the controller on each call, so it works only between init() and cleanup(),
    // while m_frame is set.
    FrameReport *report() const { return m_frame->controller()->getPacelogReport(); }

    std::unique_ptr<FrameFixture> m_frame;
    // Removes its directory when destroyed, so it is held for the whole run: the clip lies inside
    // it.
    std::unique_ptr<QTemporaryDir> m_media;
    QString m_downloads;
    QString m_clip;
};

// A failure here ends the run before any test function, so the tests can rely on the clip being
// there.
void TestFrameReport::initTestCase()
{
    m_media = std::make_unique<QTemporaryDir>();
    QVERIFY(m_media->isValid());
    // Symbolic links are resolved once here; the clip's directory and the cache directory set
    // later then have the same spelling.
    m_downloads = QDir(m_media->path()).canonicalPath() + QStringLiteral("/downloads");
    QString error;
    m_clip = PlaybackTest::makeLesson(m_downloads, 4, &error);
    QVERIFY2(!m_clip.isEmpty(), qPrintable(error));
    Controller::setSignInDelayForTest(50);
    CreditTipUi::setDisplayMs(50);
}

void TestFrameReport::init()
{
    m_frame = std::make_unique<FrameFixture>();
    QVERIFY(m_frame->listening);
    AppProperties::lessonId.setValue(kLessonId);
    AppProperties::productId.set(kProductId);
    AppProperties::classId.set(kClassId);
    AppProperties::reportToken.set(QStringLiteral("stored-token"));
}

// Runs after a failed test too, which is why the clearing up is here and not at the end of the
// tests. The zeros bring back the usual intervals: a row of modes() leaves 100 ms behind, and the
// next one expects 60000 or 30000 again.
void TestFrameReport::cleanup()
{
    ::PacelogReport::setReportIntervalsForTest(0, 0);
    // The frame goes before the engine singleton. Tips whose parent was one of its windows go with
    // it, and the loop takes the rest, so the next test's count starts at zero.
    m_frame.reset();
    VideoEngineManager::freeSingleton();
    for (CreditTipUi *tip : tipsShown())
        delete tip;
}

// Live modes tick each 60 s and post to the live address, playback modes each 30 s to the other
// one. Values past the four modes must neither start a timer nor post.
void TestFrameReport::modes_data()
{
    QTest::addColumn<FrameReport::LiveMode>("mode");
    QTest::addColumn<int>("intervalMs"); // 0: no timer
    QTest::addColumn<QString>("path");   // where its ticks post
    QTest::newRow("0 three-split live") << FrameReport::ThreeSplitLive << 60000 << FrameTest::kLiveProgressPath;
    QTest::newRow("1 three-split playback") << FrameReport::ThreeSplitPlayback << 30000 << FrameTest::kPacelogPath;
    QTest::newRow("2 whole-body live") << FrameReport::WholeBodyLive << 60000 << FrameTest::kLiveProgressPath;
    QTest::newRow("3 whole-body playback") << FrameReport::WholeBodyPlayback << 30000 << FrameTest::kPacelogPath;
    QTest::newRow("4 nothing") << FrameReport::LiveMode(4) << 0 << QString();
    QTest::newRow("9 nothing") << FrameReport::LiveMode(9) << 0 << QString();
}

// Two passes: with the usual intervals only the registered timer is looked at, since a tick would
// take 30 s or more; with the short ones a real tick is awaited and its body compared.
void TestFrameReport::modes()
{
    QFETCH(FrameReport::LiveMode, mode);
    QFETCH(int, intervalMs);
    QFETCH(QString, path);
    LogCapture log("tamso.atrion");
    report()->beginReport(mode);
    QCOMPARE(log.lines(), QStringList{QStringLiteral("开始上报进度 liveMode: %1").arg(int(mode))});
    const auto timers = timersOf(report());
    // A mode without a timer still logs its start, and endReport() must cope with there being
    // nothing to stop.
    if (intervalMs == 0) {
        QVERIFY(timers.isEmpty());
        report()->endReport();
        QCOMPARE(m_frame->server->requestCount(FrameTest::kLiveProgressPath), 0);
        QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 0);
        return;
    }
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.first().interval, intervalMs);
    // Coarse and very coarse both pass; only a timer asking for millisecond accuracy fails.
    QVERIFY(timers.first().timerType != Qt::PreciseTimer);
    report()->endReport();

    // The same with the intervals shortened: one tick's post, at its address.
    ::PacelogReport::setReportIntervalsForTest(kShortIntervalMs, kShortIntervalMs);
    report()->beginReport(mode);
    // At least one, not exactly one: another tick may arrive before the check. The body is then
    // taken from the first request, as a reply to it may already have stored a new token.
    QTRY_VERIFY_WITH_TIMEOUT(m_frame->server->requestCount(path) >= 1, kWaitMs);
    report()->endReport();
    const QByteArray body = m_frame->server->requests(path).first().body;
    const bool live = path == FrameTest::kLiveProgressPath;
    QCOMPARE(m_frame->server->requestCount(live ? FrameTest::kPacelogPath : FrameTest::kLiveProgressPath), 0);
    if (live) {
        // The token is empty although init() stored one, because the first pass's endReport()
        // cleared it. The room's space and ampersand are posted as they are, not percent-encoded.
        QCOMPARE(body, QByteArray("{" + kIds + R"(,"lessonId":4294967297,"liveRoomId":"room 7&x","playSerialNum":0,"reportToken":""})"));
    } else {
        // No player, no time: the range from 0 to 0 is dropped, the set still posted.
        QCOMPARE(body, QByteArray("{" + kIds + R"(,"learnRangeSet":[],"lessonId":4294967297,"playSerialNum":0,"reportToken":""})"));
    }
}

// The first begin's 60 s timer has to be gone, not just joined by the 30 s one; otherwise both
// kinds of tick would go on. One endReport() then leaves no timer at all.
void TestFrameReport::aSecondBeginReplacesTheTimer()
{
    report()->beginReport(FrameReport::ThreeSplitLive);
    report()->beginReport(FrameReport::ThreeSplitPlayback);
    QCOMPARE(timersOf(report()).size(), 1);
    QCOMPARE(timersOf(report()).first().interval, 30000);
    QCOMPARE(report()->liveMode(), FrameReport::ThreeSplitPlayback);
    report()->endReport();
    QVERIFY(timersOf(report()).isEmpty());
}

// Sections are in milliseconds, the posted ranges in whole seconds. A dropped range vanishes from
// the set without stopping the post.
void TestFrameReport::rangeRule_data()
{
    QTest::addColumn<ProgressReportSections>("sections");
    QTest::addColumn<QByteArray>("posted");
    QTest::newRow("30 s kept") << ProgressReportSections{{60000, 90000}}
                               << QByteArray(R"([{"playRangeEnd":90,"playRangeStart":60}])");
    // Together with the row above, this puts the longest range accepted somewhere from 30 s up to,
    // but not including, 90 s.
    QTest::newRow("90 s dropped") << ProgressReportSections{{0, 90000}} << QByteArray("[]");
    QTest::newRow("zero length dropped") << ProgressReportSections{{5000, 5000}} << QByteArray("[]");
    QTest::newRow("reversed dropped") << ProgressReportSections{{60000, 30000}} << QByteArray("[]");
    // Both ends are cut, not rounded: 1999 becomes 1 and 3001 becomes 3, so 1002 ms watched are
    // posted as a range of 2 s.
    QTest::newRow("sub-seconds dropped") << ProgressReportSections{{1999, 3001}}
                                         << QByteArray(R"([{"playRangeEnd":3,"playRangeStart":1}])");
    QTest::newRow("a lone 95 s range: an empty set posted") << ProgressReportSections{{0, 95000}} << QByteArray("[]");
    // The middle range is 95 s long and falls out. Its neighbours stay as they are and are not
    // joined across the gap from 30 to 125.
    QTest::newRow("in order, the dropped left out")
        << ProgressReportSections{{0, 30000}, {30000, 125000}, {125000, 140000}}
        << QByteArray(R"([{"playRangeEnd":30,"playRangeStart":0},{"playRangeEnd":140,"playRangeStart":125}])");
}

// There is no waiting between the call and the checks: when playbackProgress() returns, the reply
// has been handled and its line logged.
void TestFrameReport::rangeRule()
{
    QFETCH(ProgressReportSections, sections);
    QFETCH(QByteArray, posted);
    LogCapture log("tamso.metricpost");
    report()->setProgressSectionVec(sections);
    report()->playbackProgress();
    QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 1);
    QCOMPARE(compact(FrameTest::rangesOf(m_frame->server->lastRequest(FrameTest::kPacelogPath))), posted);
    QCOMPARE(log.lines().filter(QStringLiteral("观看回放进度上报返回结果:")).size(), 1);
    // A post that went out clears its ranges.
    report()->playbackProgress();
    // Also shows that ranges dropped by the rule are not kept back for a later post.
    QCOMPARE(compact(FrameTest::rangesOf(m_frame->server->lastRequest(FrameTest::kPacelogPath))), QByteArray("[]"));
}

// The token from a reply replaces the stored one and lasts until endReport(), so a new round of
// reporting starts with an empty token.
void TestFrameReport::tokenKeptAndClearedByEndReport()
{
    LogCapture log("tamso.metricpost");
    report()->beginReport(FrameReport::WholeBodyLive);
    report()->liveProgress();
    QCOMPARE(AppProperties::reportToken.get(), QStringLiteral("frame-report-token"));
    QCOMPARE(log.lines().filter(QStringLiteral("直播进度上报返回结果:")).size(), 1);
    report()->endReport();
    QCOMPARE(AppProperties::reportToken.get(), QString());
    QVERIFY(log.lines().contains(QStringLiteral("结束上报进度")));

    // A reply without a token empties it too.
    AppProperties::reportToken.set(QStringLiteral("stored-token"));
    m_frame->server->setJsonReply(FrameTest::kPacelogPath, R"({"code":0,"data":{}})");
    report()->playbackProgress();
    QCOMPARE(AppProperties::reportToken.get(), QString());
}

// Both a title and points above zero are needed. The rows hold only the reply's data object; the
// test wraps it in the envelope.
void TestFrameReport::tipOnlyWithPointsAndATitle_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("shown");
    QTest::newRow("points without a title") << true << QByteArray(R"({"rewardCreditPoint":5,"rewardPromptTitle":""})")
                                            << false;
    QTest::newRow("a title without points") << false
                                            << QByteArray(R"({"rewardCreditPoint":0,"rewardPromptTitle":"坚持学习"})")
                                            << false;
    QTest::newRow("live reward") << true << QByteArray(R"({"rewardCreditPoint":5,"rewardPromptTitle":"坚持学习"})")
                                 << true;
    // Here the reward is nested in creditRewardVO, while a live reply has it directly in data. A
    // playback reply with the flat form is accepted as well, as the next test's shows.
    QTest::newRow("playback reward")
        << false << QByteArray(R"({"creditRewardVO":{"rewardCreditPoint":5,"rewardPromptTitle":"坚持学习"}})") << true;
}

void TestFrameReport::tipOnlyWithPointsAndATitle()
{
    QFETCH(bool, live);
    QFETCH(QByteArray, data);
    QFETCH(bool, shown);
    m_frame->server->setJsonReply(live ? FrameTest::kLiveProgressPath : FrameTest::kPacelogPath,
                                  R"({"code":0,"data":)" + data + "}");
    // Neither window was ever made: the tip stands over the main window.
    report()->beginReport(live ? FrameReport::ThreeSplitLive : FrameReport::ThreeSplitPlayback);
    if (live) {
        report()->liveProgress();
    } else {
        report()->setProgressSectionVec({{0, 10000}});
        report()->playbackProgress();
    }
    // Reporting ends before the tips are counted, so a tip has to outlast endReport().
    report()->endReport();
    const QList<CreditTipUi *> tips = tipsShown();
    QCOMPARE(tips.size(), shown ? 1 : 0);
    if (shown) {
        QCOMPARE(tips.first()->parentWidget(), m_frame->fixture->mainWindow.get());
        QCOMPARE(tips.first()->titleText(), QStringLiteral("坚持学习"));
        QCOMPARE(tips.first()->pointsText(), QStringLiteral("+5学分"));
    }
}

// The tip's parent follows from which windows have been made, not from the mode alone: whole-body
// live still puts it over the three-split window once that exists.
void TestFrameReport::liveTipOverTheThreeSplitWindowInAWholeBodyClass()
{
    m_frame->server->setJsonReply(FrameTest::kLiveProgressPath,
                                  R"({"code":0,"data":{"rewardCreditPoint":2,"rewardPromptTitle":"坚持学习"}})");
    m_frame->server->setJsonReply(FrameTest::kPacelogPath,
                                  R"({"code":0,"data":{"rewardCreditPoint":3,"rewardPromptTitle":"认真回看"}})");
    Controller *controller = m_frame->controller();
    controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    // Hidden but not destroyed, the window still serves as the tip's parent below.
    controller->hideThreeSplitWidget();
    controller->showWholeBodyScreenWidget();
    // Showing the window has started the reporting by itself; the test never calls beginReport()
    // for the live part.
    QCOMPARE(report()->liveMode(), FrameReport::WholeBodyLive);
    report()->liveProgress();
    QList<CreditTipUi *> tips = tipsShown();
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.first()->parentWidget(), static_cast<QWidget *>(controller->getThreeSplitScreenWidget()));
    controller->hideWholeBodyScreenWidget();
    // Without this the count after the playback reward would find two tips instead of one.
    delete tips.first();

    // A playback reward while no playback window was ever made: over the main window.
    report()->beginReport(FrameReport::WholeBodyPlayback);
    report()->playbackProgress();
    report()->endReport();
    tips = tipsShown();
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.first()->parentWidget(), m_frame->fixture->mainWindow.get());
    QCOMPARE(tips.first()->titleText(), QStringLiteral("认真回看"));
}

// The first argument is the live interval, left at its usual value by the zero, the second the
// playback one. The ranges are set before beginReport() and must survive it.
void TestFrameReport::failedPostRangesGoWithTheNextPost()
{
    ::PacelogReport::setReportIntervalsForTest(0, kShortIntervalMs);
    // Queued for one request only: the first post gets the 503, the second the service's ordinary
    // reply.
    m_frame->server->queueReply(FrameTest::kPacelogPath, scriptedReply(503, "busy"));
    LogCapture log("tamso.metricpost");
    report()->setProgressSectionVec({{10000, 20000}});
    report()->beginReport(FrameReport::ThreeSplitPlayback);
    QTRY_COMPARE_WITH_TIMEOUT(m_frame->server->requestCount(FrameTest::kPacelogPath), 1, kWaitMs);
    QCOMPARE(log.lines(QtCriticalMsg), QStringList{QStringLiteral("观看回放进度上报请求出错 code: 3")});
    QCOMPARE(AppProperties::reportToken.get(), QStringLiteral("stored-token"));
    // Added while the failed range is still waiting. The next post must carry both, the older
    // first: 10 to 20, then 30 to 40.
    report()->appendSection({30000, 40000});
    QTRY_COMPARE_WITH_TIMEOUT(m_frame->server->requestCount(FrameTest::kPacelogPath), 2, kWaitMs);
    report()->endReport();
    // Taken by its index, not as the last one, so that a further tick's post cannot be mistaken
    // for it.
    QCOMPARE(compact(FrameTest::rangesOf(m_frame->server->requests(FrameTest::kPacelogPath).at(1))),
             QByteArray(R"([{"playRangeEnd":20,"playRangeStart":10},{"playRangeEnd":40,"playRangeStart":30}])"));
}

// A reply with status 200 but an unreadable body counts as a failure, logged as code 4 where the
// 503 above gives code 3. Token, last position and ranges all stay, and no tip appears.
void TestFrameReport::replyThatIsNoJsonChangesNothing()
{
    LogCapture log("tamso.metricpost");
    m_frame->server->setReply(FrameTest::kLiveProgressPath, scriptedReply(200, "<html>busy</html>"));
    m_frame->server->setReply(FrameTest::kPacelogPath, scriptedReply(200, "not json"));
    report()->liveProgress();
    report()->setLastDuration(40000);
    report()->setProgressSectionVec({{10000, 40000}});
    report()->playbackProgress();

    QCOMPARE(log.lines(QtCriticalMsg), (QStringList{QStringLiteral("观看直播进度上报请求出错 code: 4"),
                                                     QStringLiteral("观看回放进度上报请求出错 code: 4")}));
    QCOMPARE(AppProperties::reportToken.get(), QStringLiteral("stored-token"));
    // The last position is where the next range starts; resetting it here would make that range
    // begin at 0.
    QCOMPARE(report()->getLastDuration(), quint64(40000));
    QVERIFY(tipsShown().isEmpty());
    // The ranges wait for the next post.
    m_frame->server->setJsonReply(FrameTest::kPacelogPath, R"({"code":0,"data":{"token":"t"}})");
    report()->playbackProgress();
    QCOMPARE(compact(FrameTest::rangesOf(m_frame->server->lastRequest(FrameTest::kPacelogPath))),
             QByteArray(R"([{"playRangeEnd":40,"playRangeStart":10}])"));
}

void TestFrameReport::seekLeavesNoRangeAcrossTheJump()
{
    // A toolbar's seek from 20 s to 60 s: the range closes before the jump and
    // the next one starts after it.
    report()->beginReport(FrameReport::ThreeSplitPlayback);
    // The last position is the start of the range being watched. The steps are: close the range at
    // 20 s, move the position to 60 s, then close the next at 75 s.
    report()->setLastDuration(10000);
    report()->appendSection({qint64(report()->getLastDuration()), 20000});
    // appendSection() itself moves the last position to the end of the range it was given.
    QCOMPARE(report()->getLastDuration(), quint64(20000));
    // Without this step the second range would run from 20 to 75 and count the 40 s jumped over as
    // watched.
    report()->setLastDuration(60000);
    report()->appendSection({qint64(report()->getLastDuration()), 75000});
    report()->playbackProgress();
    report()->endReport();
    QCOMPARE(compact(FrameTest::rangesOf(m_frame->server->lastRequest(FrameTest::kPacelogPath))),
             QByteArray(R"([{"playRangeEnd":20,"playRangeStart":10},{"playRangeEnd":75,"playRangeStart":60}])"));
}

void TestFrameReport::playbackCloseReportsWhatWasWatched()
{
    // Set before the window is opened and the player fetched, so that libvlc starts with arguments
    // fit for a machine without a display.
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_downloads);
    Controller *controller = m_frame->controller();
    AppProperties::recordVideoPath.set(m_clip);
    // Replaces the id from init(); the window's close call is checked against it below.
    AppProperties::lessonId.set(QStringLiteral("6005"));
    controller->showThreeSplitScreenPlaybackWidget(false);
    atrion::ThreeSplitScreenPlaybackWidget *window = controller->getThreeSplitScreenPlaybackWidget();
    QVERIFY(window);
    // Opening the window starts the playback reporting, without a call from the test.
    QCOMPARE(FrameTest::reportingMode(controller), int(FrameReport::ThreeSplitPlayback));
    VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();
    // Past 2 s, so that the range starting at 1 s ends in a later whole second: 2100 / 1000 gives
    // 2.
    QTRY_VERIFY_WITH_TIMEOUT(player->GetPlayTime() >= 2100, kWaitMs);
    VideoEngineManager::getInstance()->pause();
    // Pausing takes effect later than the call. Only when the player says it is paused does the
    // play time stand still, so that the value read here is the one the report uses.
    QTRY_COMPARE_WITH_TIMEOUT(player->GetPlayState(), int(VLCPlayer::StatePaused), kWaitMs);
    const qint64 playTimeMs = player->GetPlayTime();
    // Fixes the start of the range; a play time of 2350 would then be posted as 1 to 2.
    report()->setLastDuration(1000);

    // Closes the range from the last position to the play time, posts it, sets the position back
    // to 0 and tells the window which lesson was closed.
    controller->PlayBackProgressReport();
    QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 1);
    const QJsonArray expected{QJsonObject{{QStringLiteral("playRangeStart"), 1},
                                          {QStringLiteral("playRangeEnd"), int(playTimeMs / 1000)}}};
    QCOMPARE(FrameTest::rangesOf(m_frame->server->lastRequest(FrameTest::kPacelogPath)), expected);
    QCOMPARE(report()->getLastDuration(), quint64(0));
    QCOMPARE(window->callsOf(QStringLiteral("playbackClose")), QStringList{QStringLiteral("playbackClose 6005")});
    VideoEngineManager::getInstance()->stop();
}

// The report must neither need the window nor create it. From position 0 to play time 0 there is
// no length, so the set is empty.
void TestFrameReport::playbackCloseWithoutItsWindow()
{
    // Never opened: nothing plays, no window to tell; the post goes all the same.
    Controller *controller = m_frame->controller();
    controller->PlayBackProgressReport();
    QVERIFY(!controller->getThreeSplitScreenPlaybackWidget());
    QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 1);
    QCOMPARE(FrameTest::rangesOf(m_frame->server->lastRequest(FrameTest::kPacelogPath)), QJsonArray());
    QCOMPARE(report()->getLastDuration(), quint64(0));
}

void TestFrameReport::oneReporterForTheClientAndTheFrame()
{
    // The frame's reporter is the client's class: one timer, one rule, one post.
    ::PacelogReport *shared = report();
    // Cast down from QObject, so the check uses the meta-object at run time; the line before
    // already has the compiler check the base class.
    QVERIFY(qobject_cast<::PacelogReport *>(static_cast<QObject *>(report())));
    // The client's class is the direct base, with no other QObject class in between.
    QCOMPARE(shared->metaObject()->superClass(), &::PacelogReport::staticMetaObject);

    // The client's interval hook sets the frame's timer.
    ::PacelogReport::setReportIntervalsForTest(kShortIntervalMs * 3, kShortIntervalMs * 2);
    report()->beginReport(FrameReport::WholeBodyPlayback);
    // 200 ms for playback and 300 ms for live: the two differ, so swapped intervals would be
    // noticed.
    QCOMPARE(timersOf(report()).first().interval, kShortIntervalMs * 2);
    report()->beginReport(FrameReport::WholeBodyLive);
    QCOMPARE(timersOf(report()).first().interval, kShortIntervalMs * 3);
    report()->endReport();

    // The same ranges through the client's reporter and the frame's: the same set, to the same address.
    const ProgressReportSections sections{{1999, 3001}, {0, 95000}, {60000, 30000}, {10000, 40000}};
    ::PacelogReport client;
    // The client's reporter is never begun, so it has no timer; the two direct calls are the only
    // posts, the client's first.
    client.setProgressSectionVec(sections);
    client.playbackProgress();
    report()->setProgressSectionVec(sections);
    report()->playbackProgress();
    const QList<RecordedRequest> posts = m_frame->server->requests(FrameTest::kPacelogPath);
    QCOMPARE(posts.size(), 2);
    QCOMPARE(compact(FrameTest::rangesOf(posts.at(0))), compact(FrameTest::rangesOf(posts.at(1))));
    QCOMPARE(posts.at(0).method, posts.at(1).method);
    QCOMPARE(posts.at(0).header("content-type"), posts.at(1).header("content-type"));
    // Only the ids differ: the client reads its class, the frame the course entry's.
    QVERIFY(posts.at(1).body.contains(kIds));
}

// The windows and QApplication::allWidgets() need the QApplication that this macro makes in a
// widgets build. The moc file is included because the Q_OBJECT class is declared in this source
// and not in a header.
QTEST_MAIN(TestFrameReport)
#include "tst_framereport.moc"
