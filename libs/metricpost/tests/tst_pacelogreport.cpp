/*
 * Exercises PacelogReport, which posts watch progress for live lessons and for playback, on a
 * timer and once more at the end. Playback progress is a list of watched ranges in milliseconds,
 * posted in whole seconds after unusable ones are dropped. The tests feed ranges or a real paused
 * clip to a reporter and check what reaches a local HTTP server, what is logged and what the
 * reporter keeps. The reply's token goes into an application property, and the report intervals
 * are shared by the process, so init and cleanup set both back around each run.
 */
#include "pacelogreport.h"

#include "appdatamanager.h"
#include "logcapture.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "testmedia.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QAbstractEventDispatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Live and playback progress go to different paths, so a request count per path also shows that
// the other kind was not posted.
const QString kLivePath = QStringLiteral("/edulearn/learning/center/watch/report/liveProgressReport");
const QString kVodPath = QStringLiteral("/edulearn/learning/center/watch/report/vodProgressReport");

// Ids beyond 32 bits, as the service hands them out.
constexpr qint64 kLessonId = 4294967297LL;
// Posted under the key goodsId.
constexpr qint64 kProductId = 12884901890LL;
constexpr qint64 kClassId = 8589934593LL;
// QJsonObject writes its keys in alphabetical order, so classId and goodsId open the expected
// bodies and can be shared as one piece of text.
const QByteArray kIdentity = R"("classId":8589934593,"goodsId":12884901890)";

// Stands in for the real intervals of 30 and 60 seconds where a test has to see ticks.
constexpr int kShortIntervalMs = 150;
constexpr int kWaitMs = 5000;
// More generous than kWaitMs, because the player has to open the clip and begin playing first.
constexpr int kPlayTimeoutMs = 15000;

// Lists only timers started on the object itself, and only those of the calling thread. A QTimer
// child would be registered under its own address and not appear here.
QList<QAbstractEventDispatcher::TimerInfo> timersOf(QObject *object)
{
    return QAbstractEventDispatcher::instance()->registeredTimers(object);
}

// A missing or malformed learnRangeSet also gives an empty array, so a test that must tell "empty"
// from "absent" has to look at the raw body.
QJsonArray rangesOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("learnRangeSet")).toArray();
}

// Keys come out sorted, which is why playRangeEnd stands before playRangeStart in the expected
// texts.
QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QString reportToken()
{
    return qApp->property("reportToken").toString();
}

// The report as a receiver connected on this thread copies it.
struct RewardLog
{
    // Copies, because the signal hands over a reference to a map that belongs to the emitter.
    QList<QVariantMap> reports;
    QMetaObject::Connection connection;
    // Without a context object the connection is direct: the lambda runs inside the emission, so
    // the list is complete when the posting call returns.
    RewardLog(PacelogReport *reporter)
    {
        connection = QObject::connect(reporter, &PacelogReport::finishStudyReport,
                                      [this](QVariantMap &report) { reports.append(report); });
    }
    // The lambda holds a pointer to this object, so the connection must not outlive it.
    ~RewardLog() { QObject::disconnect(connection); }
};

} // namespace

// Most tests use a reporter of their own on the stack, so pending ranges and timers do not carry
// over. The application properties, the report intervals and the video engine are shared and need
// resetting.
class PacelogReportTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void oneInstancePerProcess();
    void timerPerStudyType_data();
    void timerPerStudyType();
    void repeatedBeginKeepsOneTimer();

    void liveBodyAndAddress();
    void playbackBodyAndAddress();
    void rangeReadings_data();
    void rangeReadings();
    void rangeRule_data();
    void rangeRule();
    void nothingPostedOrLoggedWhenEveryRangeIsDropped();
    void tokenStoredFromReply_data();
    void tokenStoredFromReply();
    void rewardConditions_data();
    void rewardConditions();

    void endReportClearsTheTokenEvenWhenNotArmed();
    void endLiveProgressPostsOnceAndClears();
    void failedEndPlaybackProgressStillClears();
    void liveTicksPost();
    void failedTickRangesArriveWithTheNextPost();
    void keptRangesAreCapped();

    void tickReportsUpToThePlayersTime();
    void tickWithEveryRangeDroppedStillMovesOn();
    void endPlaybackProgressPostsTheLastRangeWithoutATick();
    void theEndClosesTheRangeAtTheLength();
    void aSecondEndClosesNoRange();
    void aSeekWhileNothingIsOpenRecordsNothing();

    void idsFromTheOptions();
    void emptyRangeSetPostedWhenTheOptionsAsk();
    void logTextsFromTheOptions();

private:
    void startPausedClip();

    std::unique_ptr<LogCapture> m_log;
    // Holds the generated clip, so it has to last until the final test that plays it.
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<TestHttpServer> m_server;
    QString m_clip;
    // The player's time in milliseconds, read by startPausedClip once the player is paused; the
    // expected ranges are derived from it.
    qint64 m_pausedAtMs = -1;
};

void PacelogReportTest::initTestCase()
{
    m_log = std::make_unique<LogCapture>("tamso.metricpost");
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    // Set before the first test function runs, and so before startPausedClip asks the engine for
    // its player.
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    QString error;
    m_clip = m_env->filePath(QStringLiteral("clip.mp4"));
    QVERIFY2(TestMedia::makeClip(m_clip, 6, &error), qPrintable(error));

    ClassInfo classInfo;
    classInfo.lessonId = kLessonId;
    classInfo.productId = kProductId;
    classInfo.classId = kClassId;
    // Set once for the whole run, because no test here changes the class; the one that needs other
    // ids passes them through the options.
    AppDataManager::getInstance()->setClassInfo(classInfo);
}

// The reporter goes before the engine and the class data it reads from, and the log capture goes
// last so that it still covers the other steps.
void PacelogReportTest::cleanupTestCase()
{
    PacelogReport::freeSingleton();
    VideoEngineManager::freeSingleton();
    AppDataManager::freeSingleton();
    m_env.reset();
    m_log.reset();
}

void PacelogReportTest::init()
{
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    // The two replies carry different tokens, and the property starts with a third. The value
    // found afterwards therefore tells whether the live reply, the playback reply or neither was
    // stored.
    m_server->setJsonReply(kLivePath, R"({"code":0,"data":{"token":"live-token"}})");
    m_server->setJsonReply(kVodPath, R"({"code":0,"data":{"token":"vod-token"}})");
    qApp->setProperty("liveProgressUrl", m_server->url(kLivePath).toString());
    qApp->setProperty("pacelogUrl", m_server->url(kVodPath).toString());
    qApp->setProperty("liveRoomId", QStringLiteral("room-7"));
    qApp->setProperty("reportToken", QStringLiteral("stored-token"));
    m_log->clear();
}

void PacelogReportTest::cleanup()
{
    // The intervals are static and would reach the next test's reporter. A 0 brings back the
    // normal interval, as timerPerStudyType relies on.
    PacelogReport::setReportIntervalsForTest(0, 0);
    m_server.reset();
}

void PacelogReportTest::oneInstancePerProcess()
{
    PacelogReport *instance = PacelogReport::getInstance();
    QVERIFY(instance);
    QVERIFY(!instance->parent());
    QCOMPARE(PacelogReport::getInstance(), instance);
    // The new instance is only checked for being there: it may be allocated at the old address, so
    // comparing pointers would prove nothing. cleanupTestCase frees it.
    PacelogReport::freeSingleton();
    QVERIFY(PacelogReport::getInstance());
}

// Even study types are live and tick every 60 s, odd ones are playback and tick every 30 s. Type 6
// is outside the range and must arm no timer.
void PacelogReportTest::timerPerStudyType_data()
{
    QTest::addColumn<int>("studyType");
    QTest::addColumn<int>("intervalMs");
    QTest::newRow("0 whole-body live") << 0 << 60000;
    QTest::newRow("1 whole-body playback") << 1 << 30000;
    QTest::newRow("2 second-screen live") << 2 << 60000;
    QTest::newRow("3 second-screen video") << 3 << 30000;
    QTest::newRow("4 three-split live") << 4 << 60000;
    QTest::newRow("5 three-split playback") << 5 << 30000;
    QTest::newRow("6 nothing") << 6 << 0;
}

void PacelogReportTest::timerPerStudyType()
{
    QFETCH(int, studyType);
    QFETCH(int, intervalMs);
    PacelogReport reporter;
    // A new reporter is idle; only beginReport arms it.
    QVERIFY(timersOf(&reporter).isEmpty());
    reporter.beginReport(StudyType(studyType));
    QVERIFY(m_log->lines().contains(QStringLiteral("开始观看上报进度 studyType: %1").arg(studyType)));

    const auto timers = timersOf(&reporter);
    if (intervalMs == 0) {
        QVERIFY(timers.isEmpty());
    } else {
        QCOMPARE(timers.size(), 1);
        QCOMPARE(timers.first().interval, intervalMs);
        // Qt itself makes a coarse timer of 20 s or more a very coarse one.
        QVERIFY(timers.first().timerType != Qt::PreciseTimer);
    }
    reporter.endReport();
    QVERIFY(timersOf(&reporter).isEmpty());
}

// beginReport may be called again without endReport in between. The new type's timer replaces the
// running one, and an unknown type leaves none, so two timers can never post side by side.
void PacelogReportTest::repeatedBeginKeepsOneTimer()
{
    PacelogReport reporter;
    reporter.beginReport(StudyThreeSplitPlayback);
    reporter.beginReport(StudyThreeSplitPlayback);
    QCOMPARE(timersOf(&reporter).size(), 1);
    reporter.beginReport(StudyDualpaneLive);
    QCOMPARE(timersOf(&reporter).size(), 1);
    QCOMPARE(timersOf(&reporter).first().interval, PacelogReport::kLiveReportIntervalMs);
    reporter.beginReport(StudyType(6));
    QVERIFY(timersOf(&reporter).isEmpty());
    reporter.beginReport(StudyWholeBodyPlayback);
    QCOMPARE(timersOf(&reporter).size(), 1);
    QCOMPARE(timersOf(&reporter).first().interval, PacelogReport::kPlaybackReportIntervalMs);
    reporter.endReport();
    QVERIFY(timersOf(&reporter).isEmpty());
}

void PacelogReportTest::liveBodyAndAddress()
{
    PacelogReport reporter;
    reporter.liveProgress(1700000000);
    // Counted without a wait, because liveProgress returns only after the reply has been handled.
    // The time passed in does not appear in the body.
    QCOMPARE(m_server->requestCount(kLivePath), 1);
    const RecordedRequest request = m_server->lastRequest(kLivePath);
    QCOMPARE(request.method, QByteArray("POST"));
    // Compact, keys in order; the stored token is never sent.
    QCOMPARE(request.body, QByteArray("{" + kIdentity
                                      + R"(,"lessonId":4294967297,"liveRoomId":"room-7","playSerialNum":0,"reportToken":""})"));
    QVERIFY(m_log->lines().contains(QStringLiteral("观看直播进度上报")));
    QCOMPARE(reportToken(), QStringLiteral("live-token"));
}

void PacelogReportTest::playbackBodyAndAddress()
{
    PacelogReport reporter;
    reporter.setLastDuration(40900);
    // Milliseconds are cut to whole seconds, not rounded: 10500 becomes 10 and 40900 becomes 40.
    reporter.setProgressSectionVec({{10500, 40900}});
    reporter.playbackProgress();
    QCOMPARE(m_server->requestCount(kVodPath), 1);
    const RecordedRequest request = m_server->lastRequest(kVodPath);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body,
             QByteArray("{" + kIdentity
                        + R"(,"learnRangeSet":[{"playRangeEnd":40,"playRangeStart":10}],"lessonId":4294967297,"playSerialNum":0,"reportToken":""})"));
    QCOMPARE(reportToken(), QStringLiteral("vod-token"));

    // A successful post clears what it sent.
    QCOMPARE(reporter.getLastDuration(), quint64(0));
    // With the ranges cleared there is nothing to report, so this second call sends no request and
    // the count stays at 1.
    reporter.playbackProgress();
    QCOMPARE(m_server->requestCount(kVodPath), 1);
}

// Each row reads the same four ranges under other rules. keepsLimit admits 0 to 90 s, and
// keepsEmpty admits 5000 to 5999 ms, which is 5 to 5 in seconds. The backward range and the one of
// 95 s are dropped in every row; they are the 2 warnings of the last one.
void PacelogReportTest::rangeReadings_data()
{
    QTest::addColumn<bool>("keepsLimit");
    QTest::addColumn<bool>("keepsEmpty");
    QTest::addColumn<bool>("logsDropped");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<int>("logLines");
    // Exactly 90 s, within one second, backwards, 95 s.
    QTest::newRow("this reporter's") << false << false << false << QByteArray("[]") << 0;
    QTest::newRow("the limit kept") << true << false << false
                                    << QByteArray(R"([{"playRangeEnd":90,"playRangeStart":0}])") << 0;
    QTest::newRow("no length kept") << false << true << false
                                    << QByteArray(R"([{"playRangeEnd":5,"playRangeStart":5}])") << 0;
    QTest::newRow("both, dropped ones logged")
        << true << true << true
        << QByteArray(R"([{"playRangeEnd":90,"playRangeStart":0},{"playRangeEnd":5,"playRangeStart":5}])") << 2;
}

void PacelogReportTest::rangeReadings()
{
    QFETCH(bool, keepsLimit);
    QFETCH(bool, keepsEmpty);
    QFETCH(bool, logsDropped);
    QFETCH(QByteArray, read);
    QFETCH(int, logLines);
    PacelogReport::RangeReading reading;
    reading.keepsLimit = keepsLimit;
    reading.keepsEmpty = keepsEmpty;
    reading.logsDropped = logsDropped;
    m_log->clear();
    // The reading works on the ranges passed in, so no reporter and no post are needed.
    const ProgressReportSections sections{{0, 90000}, {5000, 5999}, {60000, 30000}, {0, 95000}};
    QCOMPARE(QJsonDocument(PacelogReport::reportableRanges(sections, reading)).toJson(QJsonDocument::Compact), read);
    QCOMPARE(m_log->lines(QtWarningMsg).size(), logLines);
}

void PacelogReportTest::rangeRule_data()
{
    QTest::addColumn<ProgressReportSections>("sections");
    // The limit of 90 s is exclusive: 90000 ms is dropped, 89999 ms is posted as 0 to 89. A range
    // must also span two different whole seconds, so 5000 to 5999 ms goes as well.
    QTest::addColumn<QByteArray>("posted"); // empty: nothing posted

    QTest::newRow("truncated to seconds") << ProgressReportSections{{10500, 40900}}
                                          << QByteArray(R"([{"playRangeEnd":40,"playRangeStart":10}])");
    QTest::newRow("95 s jump forward") << ProgressReportSections{{0, 95000}} << QByteArray();
    QTest::newRow("exactly 90 s") << ProgressReportSections{{0, 90000}} << QByteArray();
    QTest::newRow("just under 90 s") << ProgressReportSections{{0, 89999}}
                                     << QByteArray(R"([{"playRangeEnd":89,"playRangeStart":0}])");
    QTest::newRow("within one second") << ProgressReportSections{{5000, 5999}} << QByteArray();
    QTest::newRow("jump back") << ProgressReportSections{{60000, 30000}} << QByteArray();
    // The range from 45 s to 200 s is too long and the last one is empty. The other two keep the
    // order in which they were recorded, so 30 to 45 comes before 1 to 2.
    QTest::newRow("kept in order, dropped ones left out")
        << ProgressReportSections{{30000, 45000}, {45000, 200000}, {1000, 2000}, {3000, 3000}}
        << QByteArray(R"([{"playRangeEnd":45,"playRangeStart":30},{"playRangeEnd":2,"playRangeStart":1}])");
}

void PacelogReportTest::rangeRule()
{
    QFETCH(ProgressReportSections, sections);
    QFETCH(QByteArray, posted);
    PacelogReport reporter;
    reporter.setProgressSectionVec(sections);
    reporter.playbackProgress();
    if (posted.isEmpty()) {
        QCOMPARE(m_server->requestCount(kVodPath), 0);
    } else {
        QCOMPARE(m_server->requestCount(kVodPath), 1);
        QCOMPARE(compact(rangesOf(m_server->lastRequest(kVodPath))), posted);
    }
}

// When no range survives, the call has to leave things as they were: no request, no line, the last
// position still at 7000 and the stored token untouched. Only a post that went out may clear them.
void PacelogReportTest::nothingPostedOrLoggedWhenEveryRangeIsDropped()
{
    PacelogReport reporter;
    reporter.setLastDuration(7000);
    reporter.setProgressSectionVec({{0, 95000}, {60000, 30000}});
    m_log->clear();
    reporter.playbackProgress();
    QCOMPARE(m_server->requestCount(kVodPath), 0);
    QVERIFY2(m_log->lines().isEmpty(), qPrintable(m_log->lines().join('\n')));
    QCOMPARE(reporter.getLastDuration(), quint64(7000));
    QCOMPARE(reportToken(), QStringLiteral("stored-token"));
}

// A successful reply without a token empties the stored one. A failed post leaves it alone, even
// though the body of that reply contains a token.
void PacelogReportTest::tokenStoredFromReply_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<ScriptedReply>("scripted");
    QTest::addColumn<QString>("token");
    for (const bool live : {true, false}) {
        const char *name = live ? "live" : "playback";
        QTest::addRow("%s token", name) << live << scriptedReply(200, R"({"code":0,"data":{"token":"t-9"}})")
                                        << QStringLiteral("t-9");
        QTest::addRow("%s no token", name) << live << scriptedReply(200, R"({"code":0,"data":{}})") << QString();
        QTest::addRow("%s failed post", name) << live << scriptedReply(500, R"({"data":{"token":"t-9"}})")
                                              << QStringLiteral("stored-token");
    }
}

void PacelogReportTest::tokenStoredFromReply()
{
    QFETCH(bool, live);
    QFETCH(ScriptedReply, scripted);
    QFETCH(QString, token);
    m_server->setReply(live ? kLivePath : kVodPath, scripted);
    PacelogReport reporter;
    m_log->clear();
    if (live) {
        reporter.liveProgress(0);
    } else {
        // Playback needs at least one usable range, otherwise no request would be sent and no
        // reply could be checked.
        reporter.setProgressSectionVec({{0, 10000}});
        reporter.playbackProgress();
    }
    QCOMPARE(reportToken(), token);
    // The failure line carries the code 3 and not the HTTP status 500 of the scripted reply.
    if (scripted.status != 200) {
        const QString line = live ? QStringLiteral("观看直播进度上报出错 code: 3")
                                  : QStringLiteral("观看回放进度上报请求出错 code: 3");
        QVERIFY2(m_log->lines().contains(line), qPrintable(m_log->lines().join('\n')));
    }
}

// A reward needs both a credit above zero and a title. The live reply has the two fields directly
// in data, the playback reply has them one level deeper in creditRewardVO.
void PacelogReportTest::rewardConditions_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("credit without title") << true << QByteArray(R"({"rewardCreditPoint":5,"rewardPromptTitle":""})")
                                          << false;
    QTest::newRow("title without credit") << true << QByteArray(R"({"rewardCreditPoint":0,"rewardPromptTitle":"学习达人"})")
                                          << false;
    QTest::newRow("neither") << true << QByteArray(R"({})") << false;
    QTest::newRow("live reward") << true << QByteArray(R"({"rewardCreditPoint":5,"rewardPromptTitle":"学习达人"})")
                                 << true;
    QTest::newRow("playback reward") << false
                                     << QByteArray(R"({"creditRewardVO":{"rewardCreditPoint":5,"rewardPromptTitle":"学习达人"}})")
                                     << true;
}

void PacelogReportTest::rewardConditions()
{
    QFETCH(bool, live);
    QFETCH(QByteArray, data);
    QFETCH(bool, emitted);
    m_server->setJsonReply(live ? kLivePath : kVodPath, R"({"code":0,"data":)" + data + "}");
    PacelogReport reporter;
    // Declared after the reporter and so destroyed first, while the reporter is still there.
    RewardLog rewards(&reporter);
    if (live) {
        reporter.liveProgress(0);
    } else {
        reporter.setProgressSectionVec({{0, 10000}});
        reporter.playbackProgress();
    }
    if (!emitted) {
        // The signal would have been emitted during the call above, so an empty list is final and
        // needs no wait.
        QVERIFY(rewards.reports.isEmpty());
        return;
    }
    QCOMPARE(rewards.reports.size(), 1);
    const QVariantMap expected{{QStringLiteral("msg"), QStringLiteral("学习达人")}, {QStringLiteral("creditPoint"), 5}};
    QCOMPARE(rewards.reports.first(), expected);
}

// The property must stay valid and hold an empty text. Setting an invalid QVariant would remove it
// instead, which the isValid check would catch.
void PacelogReportTest::endReportClearsTheTokenEvenWhenNotArmed()
{
    PacelogReport reporter;
    reporter.endReport();
    QVERIFY(qApp->property("reportToken").isValid());
    QCOMPARE(reportToken(), QString());
    QVERIFY(m_log->lines().contains(QStringLiteral("结束观看进度上报")));
    QCOMPARE(m_server->requests().size(), 0);
}

void PacelogReportTest::endLiveProgressPostsOnceAndClears()
{
    PacelogReport reporter;
    reporter.beginReport(StudyThreeSplitLive);
    reporter.setLastDuration(5000);
    reporter.setProgressSectionVec({{0, 10000}});
    // Stops the timer and empties the token first, then posts. In the other order the token from
    // the last reply would be lost.
    reporter.endLiveProgress();

    QVERIFY(timersOf(&reporter).isEmpty());
    QCOMPARE(m_server->requestCount(kLivePath), 1);
    // Set by the last post's reply, after endReport emptied it.
    QCOMPARE(reportToken(), QStringLiteral("live-token"));
    QCOMPARE(reporter.getLastDuration(), quint64(0));
    // The range set above is gone after the end of the live report, so there is nothing for a
    // playback post to send.
    reporter.playbackProgress();
    QCOMPARE(m_server->requestCount(kVodPath), 0);
}

void PacelogReportTest::failedEndPlaybackProgressStillClears()
{
    // A queued reply is used for one request; after it the standing reply from init applies again.
    m_server->queueReply(kVodPath, scriptedReply(503, "busy"));
    PacelogReport reporter;
    reporter.beginReport(StudyThreeSplitPlayback);
    reporter.setProgressSectionVec({{0, 10000}});
    reporter.setLastDuration(10000);
    // The end gives up its ranges even when the post fails, unlike a failed tick, which keeps them
    // for the next post. The call below would otherwise send 0 to 10 again.
    reporter.endPlaybackProgress();
    QCOMPARE(m_server->requestCount(kVodPath), 1);
    QVERIFY(timersOf(&reporter).isEmpty());
    QCOMPARE(reporter.getLastDuration(), quint64(0));

    reporter.playbackProgress();
    QCOMPARE(m_server->requestCount(kVodPath), 1);
}

void PacelogReportTest::liveTicksPost()
{
    // The playback interval is ten times longer, so a live report that took the wrong one would
    // tick far more slowly.
    PacelogReport::setReportIntervalsForTest(kShortIntervalMs, kShortIntervalMs * 10);
    PacelogReport reporter;
    reporter.beginReport(StudyWholeBodyLive);
    // At least 2, not exactly 2, since the timer goes on until endReport and another tick may come
    // in before the check.
    QTRY_VERIFY_WITH_TIMEOUT(m_server->requestCount(kLivePath) >= 2, kWaitMs);
    reporter.endReport();
    QCOMPARE(m_server->requestCount(kVodPath), 0);
    QCOMPARE(m_server->lastRequest(kLivePath).body,
             QByteArray("{" + kIdentity
                        + R"(,"lessonId":4294967297,"liveRoomId":"room-7","playSerialNum":0,"reportToken":""})"));
}

void PacelogReportTest::failedTickRangesArriveWithTheNextPost()
{
    PacelogReport::setReportIntervalsForTest(0, kShortIntervalMs);
    // Only the first tick fails. The second gets the normal reply and must bring both the kept
    // range and the one added in between.
    m_server->queueReply(kVodPath, scriptedReply(500, "down"));
    PacelogReport reporter;
    reporter.setProgressSectionVec({{10000, 20000}});
    QSignalSpy received(m_server.get(), &TestHttpServer::requestReceived);
    reporter.beginReport(StudyThreeSplitPlayback);

    QVERIFY(received.wait(kWaitMs));
    QCOMPARE(compact(rangesOf(m_server->lastRequest(kVodPath))),
             QByteArray(R"([{"playRangeEnd":20,"playRangeStart":10}])"));
    QCOMPARE(reportToken(), QStringLiteral("stored-token"));
    // Watched after the failed tick, from the window's side.
    reporter.appendSection({30000, 40000});

    QVERIFY(received.wait(kWaitMs));
    reporter.endReport();
    QCOMPARE(m_server->requestCount(kVodPath), 2);
    QCOMPARE(compact(rangesOf(m_server->lastRequest(kVodPath))),
             QByteArray(R"([{"playRangeEnd":20,"playRangeStart":10},{"playRangeEnd":40,"playRangeStart":30}])"));
    QCOMPARE(reportToken(), QString()); // endReport after the reply

    // Nothing is left to go twice.
    reporter.playbackProgress();
    // The successful second post cleared both ranges, so the count stays at 2.
    QCOMPARE(m_server->requestCount(kVodPath), 2);
}

void PacelogReportTest::keptRangesAreCapped()
{
    PacelogReport::setReportIntervalsForTest(0, kShortIntervalMs);
    m_server->queueReply(kVodPath, scriptedReply(500, "down"));
    // Ten more than may be kept, so that the failed tick has to discard some.
    const int count = PacelogReport::kMaxPendingSections + 10;
    ProgressReportSections sections;
    // Range number i starts at i times 100 s and lasts 5 s, so its start tells which one it is:
    // 1100 belongs to number 11.
    for (int i = 0; i < count; ++i)
        sections.append({qint64(i) * 100000, qint64(i) * 100000 + 5000});
    PacelogReport reporter;
    reporter.setProgressSectionVec(sections);
    QSignalSpy received(m_server.get(), &TestHttpServer::requestReceived);
    reporter.beginReport(StudyWholeBodyPlayback);
    QVERIFY(received.wait(kWaitMs));
    // The cap applies to what is kept after a failure, not to what is sent: the first post still
    // contains all of them.
    QCOMPARE(rangesOf(m_server->lastRequest(kVodPath)).size(), count);
    QVERIFY(received.wait(kWaitMs));
    reporter.endReport();

    // The failed tick added its own (empty) range, so the 11 oldest gave way.
    const QJsonArray kept = rangesOf(m_server->lastRequest(kVodPath));
    // With the tick's own range there are kMaxPendingSections + 11 entries. Dropping 11 leaves
    // numbers 11 to count - 1 and the empty one, which is kept but not reportable, hence one less
    // than the cap.
    QCOMPARE(kept.size(), PacelogReport::kMaxPendingSections - 1);
    QCOMPARE(kept.first().toObject().value(QStringLiteral("playRangeStart")).toInt(), 1100);
    QCOMPARE(kept.last().toObject().value(QStringLiteral("playRangeStart")).toInt(), (count - 1) * 100);
}

// Leaves the engine's player paused at a known time, so that a range ending at the player's time
// can be predicted. The callers stop the engine when they are done.
void PacelogReportTest::startPausedClip()
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    VLCPlayer *player = engine->getVlcPlayer();
    QSignalSpy times(engine, &VideoEngineManager::timeChanged);
    engine->playVideo(QUrl::fromLocalFile(m_clip).toString(), 0);
    // At least 1200 ms, so that a range from 0 covers more than one whole second; a shorter one
    // would read 0 to 0 and be dropped.
    QTRY_VERIFY_WITH_TIMEOUT(player->GetPlayTime() >= 1200, kPlayTimeoutMs);
    engine->pause();
    QTRY_COMPARE_WITH_TIMEOUT(player->GetPlayState(), int(VLCPlayer::StatePaused), kPlayTimeoutMs);
    // Read only after the paused state is reached, as the time may still move between the pause
    // request and that state.
    m_pausedAtMs = player->GetPlayTime();
    QVERIFY(m_pausedAtMs >= 1200);
}

void PacelogReportTest::tickReportsUpToThePlayersTime()
{
    startPausedClip();
    PacelogReport::setReportIntervalsForTest(0, kShortIntervalMs);
    PacelogReport reporter;
    reporter.setLastDuration(0);
    QSignalSpy received(m_server.get(), &TestHttpServer::requestReceived);
    reporter.beginReport(StudyThreeSplitPlayback);
    QVERIFY(received.wait(kWaitMs));
    // The tick posts first and then moves the last position to the player's time, so the new value
    // is waited for after the request has arrived.
    QTRY_COMPARE_WITH_TIMEOUT(reporter.getLastDuration(), quint64(m_pausedAtMs), kWaitMs);
    reporter.endReport();

    // Paused at 1350 ms, for example, the range would be 0 to 1.
    const QJsonArray expected{QJsonObject{{QStringLiteral("playRangeStart"), 0},
                                          {QStringLiteral("playRangeEnd"), int(m_pausedAtMs / 1000)}}};
    // The first request is the one to check. Later ticks find the player at the same time and have
    // only an empty range, which is not posted.
    QCOMPARE(rangesOf(m_server->requests(kVodPath).first()), expected);
    VideoEngineManager::getInstance()->stop();
}

void PacelogReportTest::tickWithEveryRangeDroppedStillMovesOn()
{
    startPausedClip();
    PacelogReport::setReportIntervalsForTest(0, kShortIntervalMs);
    PacelogReport reporter;
    // Ahead of the player (a jump back) and a jump forward: nothing to report.
    reporter.setLastDuration(quint64(m_pausedAtMs) + 5000);
    reporter.setProgressSectionVec({{0, 95000}});
    m_log->clear();
    reporter.beginReport(StudyDualpaneVideo);
    // Emptied again after beginReport so that its line does not count. Only the line from
    // endReport may follow, which shows that the ticks in between logged nothing.
    m_log->clear();
    // The position has to move even though nothing was posted. If it stayed ahead, the following
    // ranges would run backwards too and be lost.
    QTRY_COMPARE_WITH_TIMEOUT(reporter.getLastDuration(), quint64(m_pausedAtMs), kWaitMs);
    reporter.endReport();
    QCOMPARE(m_server->requestCount(kVodPath), 0);
    QCOMPARE(m_log->lines(), QStringList{QStringLiteral("结束观看进度上报")});
    VideoEngineManager::getInstance()->stop();
}

// The interval is left at 30 s, so no tick comes during the test, and the range can only come from
// endPlaybackProgress itself.
void PacelogReportTest::endPlaybackProgressPostsTheLastRangeWithoutATick()
{
    startPausedClip();
    PacelogReport reporter;
    reporter.beginReport(StudyWholeBodyPlayback);
    reporter.setLastDuration(0);
    m_log->clear();
    reporter.endPlaybackProgress();

    QCOMPARE(m_server->requestCount(kVodPath), 1);
    const QJsonArray expected{QJsonObject{{QStringLiteral("playRangeStart"), 0},
                                          {QStringLiteral("playRangeEnd"), int(m_pausedAtMs / 1000)}}};
    QCOMPARE(rangesOf(m_server->lastRequest(kVodPath)), expected);
    // The log line gives the range in milliseconds, while the posted body has whole seconds.
    QVERIFY2(m_log->lines().contains(QStringLiteral("追加观看回放区间<<[0,%1]").arg(m_pausedAtMs)),
             qPrintable(m_log->lines().join('\n')));
    QCOMPARE(reporter.getLastDuration(), quint64(0));
    QVERIFY(timersOf(&reporter).isEmpty());
    VideoEngineManager::getInstance()->stop();
}

void PacelogReportTest::theEndClosesTheRangeAtTheLength()
{
    // Played to the end: the stopped player has no time left to read.
    PacelogReport reporter;
    reporter.beginReport(StudyThreeSplitPlayback);
    reporter.setLastDuration(10000);
    // The caller supplies the closing time, so the player is not needed: from 10000 to 19500 ms
    // gives 10 to 19.
    reporter.endPlaybackProgressAt(19500);

    QCOMPARE(m_server->requestCount(kVodPath), 1);
    QCOMPARE(compact(rangesOf(m_server->lastRequest(kVodPath))),
             QByteArray(R"([{"playRangeEnd":19,"playRangeStart":10}])"));
    QVERIFY(!reporter.isReporting());
    QVERIFY(timersOf(&reporter).isEmpty());
    QCOMPARE(reporter.getLastDuration(), quint64(0));
}

void PacelogReportTest::aSecondEndClosesNoRange()
{
    // Paused (the range is posted), then closed: the close has no range to close.
    startPausedClip();
    PacelogReport reporter;
    reporter.beginReport(StudyThreeSplitPlayback);
    reporter.setLastDuration(0);
    // This end sets the last position back to 0. If a second end closed a range as well, the time
    // from 0 to the pause would be reported twice.
    reporter.endPlaybackProgress();
    QCOMPARE(m_server->requestCount(kVodPath), 1);
    m_log->clear();

    reporter.endPlaybackProgress();
    // The end with a given time follows the same rule: once the report is closed, the time passed
    // in opens no new range.
    reporter.endPlaybackProgressAt(quint64(m_pausedAtMs));
    QCOMPARE(m_server->requestCount(kVodPath), 1);
    QVERIFY2(!m_log->lines().join('\n').contains(QStringLiteral("追加观看回放区间")), qPrintable(m_log->lines().join('\n')));
    VideoEngineManager::getInstance()->stop();
}

void PacelogReportTest::aSeekWhileNothingIsOpenRecordsNothing()
{
    // A press on the slider while paused: nothing was watched, but the next range starts there.
    PacelogReport reporter;
    // Only the end of this section is used, as the new last position; the section itself is not
    // stored, because no report is running.
    reporter.appendSection({0, 20000});
    QCOMPARE(reporter.getLastDuration(), quint64(20000));
    reporter.beginReport(StudyThreeSplitPlayback);
    // beginReport keeps the position, so the range runs from 20000 to 30000 ms. A stored seek
    // would show up as a second entry, 0 to 20.
    reporter.endPlaybackProgressAt(30000);

    QCOMPARE(m_server->requestCount(kVodPath), 1);
    QCOMPARE(compact(rangesOf(m_server->lastRequest(kVodPath))),
             QByteArray(R"([{"playRangeEnd":30,"playRangeStart":20}])"));
}

void PacelogReportTest::idsFromTheOptions()
{
    // A program whose class is not the signed-in user's reads its ids elsewhere, at each post.
    PacelogReport::Options options;
    qint64 lessonId = 11;
    // Captured by reference so that the test can change the id between the posts. The order in Ids
    // is lesson, product, class, which puts 22 into goodsId and 33 into classId.
    options.ids = [&lessonId] { return PacelogReport::Ids{lessonId, 22, 33}; };
    PacelogReport reporter(options);
    reporter.liveProgress(0);
    // The next body must show 12, which proves that the function is called for each post and not
    // once in the constructor.
    lessonId = 12;
    reporter.setProgressSectionVec({{0, 10000}});
    reporter.playbackProgress();

    QCOMPARE(m_server->lastRequest(kLivePath).body,
             QByteArray(R"({"classId":33,"goodsId":22,"lessonId":11,"liveRoomId":"room-7","playSerialNum":0,"reportToken":""})"));
    QCOMPARE(m_server->lastRequest(kVodPath).body,
             QByteArray(R"({"classId":33,"goodsId":22,"learnRangeSet":[{"playRangeEnd":10,"playRangeStart":0}],"lessonId":12,"playSerialNum":0,"reportToken":""})"));
}

void PacelogReportTest::emptyRangeSetPostedWhenTheOptionsAsk()
{
    PacelogReport::Options options;
    // Without this option a list with no usable range means no request at all, as
    // nothingPostedOrLoggedWhenEveryRangeIsDropped checks.
    options.postEmptyRanges = true;
    PacelogReport reporter(options);
    reporter.setLastDuration(7000);
    reporter.setProgressSectionVec({{0, 95000}});
    reporter.playbackProgress();
    QCOMPARE(m_server->requestCount(kVodPath), 1);
    QCOMPARE(rangesOf(m_server->lastRequest(kVodPath)), QJsonArray());
    // The raw body is needed here, because rangesOf would return the same empty array if the key
    // were missing.
    QVERIFY(m_server->lastRequest(kVodPath).body.contains(R"("learnRangeSet":[])"));
    // A post that went out clears what it judged.
    QCOMPARE(reporter.getLastDuration(), quint64(0));
    QCOMPARE(reportToken(), QStringLiteral("vod-token"));
}

void PacelogReportTest::logTextsFromTheOptions()
{
    m_server->setJsonReply(kLivePath, R"({"code":0,"data":{"token":"live-token-in-reply"}})");
    m_server->queueReply(kVodPath, scriptedReply(500, "down"));
    PacelogReport::Options options;
    // An empty text switches its line off, so beginReport, appendSection and the start of the live
    // post must leave nothing in the log.
    options.beginText.clear();
    options.endText = QStringLiteral("end line");
    options.appendText.clear();
    options.livePostText.clear();
    options.liveReplyText = QStringLiteral("live reply:");
    options.playbackFailedText = QStringLiteral("playback failed:");
    options.playbackReplyText = QStringLiteral("playback reply:");
    PacelogReport reporter(options);
    reporter.beginReport(StudyThreeSplitPlayback);
    // The report is running at this point, so the section is stored and gives the two playback
    // calls something to send.
    reporter.appendSection({0, 10000});
    reporter.liveProgress(0);
    reporter.playbackProgress();
    // The first call got the queued failure and kept its range, so this one sends it again and
    // receives the standing reply.
    reporter.playbackProgress();
    reporter.endReport();

    const QStringList lines = m_log->lines();
    // In order: the live reply, the playback failure, the playback reply and the end line.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("live reply: {")), qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), QStringLiteral("playback failed: 3"));
    QVERIFY2(lines.at(2).startsWith(QStringLiteral("playback reply: {")), qPrintable(lines.at(2)));
    QCOMPARE(lines.at(3), QStringLiteral("end line"));
}

// Supplies main with an application object, which the tests need for its properties and for the
// event loop behind timers and waits.
QTEST_MAIN(PacelogReportTest)
#include "tst_pacelogreport.moc"
