// The frame's three-split playback window with the controller as its host, on
// the real player and a local service: where a lesson resumes ("progress"
// missing, 0, half of ten minutes, past the end) and what a second load and a
// length of 0 do; the marks as one table (their labels, places, kinds, a user
// of no kind, a failed or unusable reply, 25 hours) and their query; the end
// of the stream; the stream's SEI texts as one table through the relay, and
// an outside test page that asks for a privileged command; the replayed
// questions' outcomes in the frame's own cards, a question stopped while its
// answer waits, the control lock refusing the close, the close road's
// report, and the bars-hidden mode left by Esc or its exit button.

#include "frametestsupport.h"
#include "pagetest.h"
#include "playbacktestsupport.h"

#include "atrion/goldawardwidget.h"
#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/threesplitscreentitlewidget.h"
#include "cefview.h"
#include "classroomscreen.h"
#include "classroomtest.h"
#include "correctdialog.h"
#include "logcapture.h"
#include "managerwindow.h"
#include "loginprogressdialog.h"
#include "mistakedialog.h"
#include "playbacksei.h"
#include "qcefevent.h"
#include "qcefquerypolicy.h"
#include "qcefview.h"
#include "safetylock.h"
#include "stopanswerdialog.h"
#include "atrion/threesplitscreenplaybacktoolbarwidget.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"
#include "watermarktip.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kMarksPath = QStringLiteral("/marks");
const QString kTestPagePath = QStringLiteral("/outside-test");
constexpr int kWaitMs = 15000;
constexpr qint64 kTenMinutes = 600000;

VLCPlayer *player()
{
    return VideoEngineManager::getInstance()->getVlcPlayer();
}

QByteArray marksReply(const QJsonArray &marks)
{
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"vmList", marks}}}}).toJson(QJsonDocument::Compact);
}

QJsonObject mark(qint64 shotTime, const QString &user, const QString &annotation = QString())
{
    return QJsonObject{{"shotTime", shotTime}, {"markUser", user}, {"annotation", annotation}};
}

// The marks' kinds on the slider, in order.
QList<int> markTypes(const PlaybackWindowCore *window)
{
    QList<int> types;
    for (const MarkSlider::Mark &mark : window->playbackToolBar()->progressSlider()->marks())
        types << int(mark.type);
    return types;
}

int loadingDialogsShown()
{
    int shown = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        shown += qobject_cast<LoginProgressDialog *>(widget) && widget->isVisible() ? 1 : 0;
    return shown;
}

// What the student sees after a card: the outcome's word, or "stop <line>"
// where only the stop-answer pop-up shows.
QString outcome(atrion::ThreeSplitScreenPlaybackWidget *window)
{
    const QString seen = FrameTest::cardOutcome(window);
    if (seen == QLatin1String("nothing") && window->stopAnswerDialog()->isVisible())
        return QStringLiteral("stop ")
            + window->stopAnswerDialog()->findChild<QLabel *>(QStringLiteral("labelAnswer"))->text();
    return seen;
}

QString sei(const QString &type, const QJsonObject &data)
{
    return FrameTest::compact(QJsonObject{{"type", type}, {"data", data}});
}

} // namespace

class TestFramePlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void madeForTheFrame();
    void resumeAtTheStoredProgress_data();
    void resumeAtTheStoredProgress();
    void secondLoadNeitherSeeksNorDoublesMarks();
    void lengthZeroCannotPlay();
    void engineErrorWhileOpeningCannotPlay();
    void brokenVideoCannotPlay();
    void marks_data();
    void marks();
    void endOfStream_data();
    void endOfStream();
    void seiTexts_data();
    void seiTexts();
    void outsideTestPageGetsNoPrivilegedCommand();
    void replayedQuestions_data();
    void replayedQuestions();
    void questionStoppedWhileItsAnswerWaits_data();
    void questionStoppedWhileItsAnswerWaits();
    void lockRefusesTheClose();
    void closeReportsTheLastRange();
    void barsHiddenModeAndEsc();

private:
    atrion::ThreeSplitScreenPlaybackWidget *makeWindow();
    // The ten-minute lesson opened into the window and paused, its signals
    // kept from the window (a live study type), so that a test hands it the
    // loads itself.
    bool openLongLessonPaused(atrion::ThreeSplitScreenPlaybackWidget *window);
    // The short lesson opened through the controller, playing, the window shown.
    atrion::ThreeSplitScreenPlaybackWidget *playLesson();

    FrameLessons m_lessons;
    std::unique_ptr<FrameFixture> m_frame;
};

void TestFramePlayback::initTestCase()
{
    qRegisterMetaType<QMap<QString, QVariant> *>();
    QString error;
    QVERIFY2(m_lessons.make(10, true, &error), qPrintable(error));
}

void TestFramePlayback::init()
{
    m_frame = std::make_unique<FrameFixture>();
    QVERIFY(m_frame->listening);
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_lessons.downloads);
    m_frame->server->setJsonReply(kMarksPath, marksReply({}));
    m_frame->server->setJsonReply(FrameTest::kAnswerPath, R"({"code":0,"data":{"acquireCoin":0}})");
    m_frame->server->setFileReply(kTestPagePath, PageTest::page(QStringLiteral("outside test")), "text/html");
    AppProperties::playbackMarksUrl.set(m_frame->server->url(kMarksPath).toString());
    AppProperties::lessonId.set(QStringLiteral("6005"));
    AppProperties::recordVideoPath.set(m_lessons.clip);
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
}

void TestFramePlayback::cleanup()
{
    SafetyLock::setLocked(false);
    QCefQueryPolicy::clearPolicy();
    m_frame.reset();
    VideoEngineManager::freeSingleton();
}

atrion::ThreeSplitScreenPlaybackWidget *TestFramePlayback::makeWindow()
{
    auto *window = new atrion::ThreeSplitScreenPlaybackWidget(m_frame->fixture->mainWindow.get(), QStringLiteral("about:blank"));
    m_frame->controller()->setThreeSplitScreenPlaybackWidget(window);
    return window;
}

bool TestFramePlayback::openLongLessonPaused(atrion::ThreeSplitScreenPlaybackWidget *window)
{
    ClassManager::getInstance()->setStudyType(StudyThreeSplitLive);
    if (!PlaybackVideo::open(m_lessons.longClip, window->getWidgetVideo()))
        return false;
    if (!QTest::qWaitFor([] { return player()->GetTime() > 0 && player()->GetPlayTime() > 0; }, kWaitMs))
        return false;
    VideoEngineManager::getInstance()->pause();
    return QTest::qWaitFor([] { return player()->GetPlayState() == VLCPlayer::StatePaused; }, kWaitMs);
}

atrion::ThreeSplitScreenPlaybackWidget *TestFramePlayback::playLesson()
{
    Controller *controller = m_frame->controller();
    controller->showThreeSplitScreenPlaybackWidget(false);
    atrion::ThreeSplitScreenPlaybackWidget *window = controller->getThreeSplitScreenPlaybackWidget();
    return FrameTest::waitUntilPlaying(window, kWaitMs) ? window : nullptr;
}

void TestFramePlayback::madeForTheFrame()
{
    atrion::ThreeSplitScreenPlaybackWidget *window = makeWindow();
    // The frame's own bars: its title bar, its toolbar.
    QVERIFY(qobject_cast<atrion::ThreeSplitScreenTitleWidget *>(window->titleBar()));
    QVERIFY(window->getToolBar());
    QCOMPARE(window->getToolBar(), window->getToolBarWidget());
    QCOMPARE(static_cast<PlaybackToolBarBase *>(window->getToolBar()), window->playbackToolBar());
    // No mark list; the bars-hidden button shows.
    QVERIFY(window->getToolBar()->pushButtonMarkList->isHidden());
    QVERIFY(!window->getToolBar()->pushButtonFullscreen->isHidden());
    // The frame's result pop-ups.
    QCOMPARE(QString::fromLatin1(window->correctDialog()->metaObject()->className()), QStringLiteral("atrion::CorrectDialog"));
    QCOMPARE(QString::fromLatin1(window->mistakeDialog()->metaObject()->className()), QStringLiteral("atrion::MistakeDialog"));
    QCOMPARE(QString::fromLatin1(window->stopAnswerDialog()->metaObject()->className()),
             QStringLiteral("atrion::StopAnswerDialog"));
    // The watermark says the frame's student.
    AppProperties::tmid.set(QStringLiteral("frame-student-7"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(WaterMarkTip::current());
    QCOMPARE(WaterMarkTip::current()->window(), window);
    QCOMPARE(WaterMarkTip::current()->text(), QStringLiteral("frame-student-7"));
    // "Ctrl+F4" is bound to nothing: the window stays.
    QTest::keyClick(window, Qt::Key_F4, Qt::ControlModifier);
    QVERIFY(window->isVisible());
}

void TestFramePlayback::resumeAtTheStoredProgress_data()
{
    QTest::addColumn<QVariant>("progress"); // seconds, as the course entry keeps it
    QTest::addColumn<float>("position");
    QTest::addColumn<int>("slider");
    QTest::newRow("missing: from the start") << QVariant() << 0.0f << 0;
    QTest::newRow("0: from the start") << QVariant(qint64(0)) << 0.0f << 0;
    QTest::newRow("300 of 600000 ms: the middle") << QVariant(qint64(300)) << 0.5f << 500000;
    // Held within the lesson: no ratio above 1 or below 0.
    QTest::newRow("past the end: held at the end") << QVariant(qint64(900)) << 1.0f << 1000000;
    QTest::newRow("below 0: from the start") << QVariant(qint64(-30)) << 0.0f << 0;
}

void TestFramePlayback::resumeAtTheStoredProgress()
{
    QFETCH(QVariant, progress);
    QFETCH(float, position);
    QFETCH(int, slider);
    atrion::ThreeSplitScreenPlaybackWidget *window = makeWindow();
    QVERIFY(openLongLessonPaused(window));
    const qint64 length = player()->GetTime();
    QVERIFY(qAbs(length - kTenMinutes) < 1000);
    qApp->setProperty("progress", progress);
    Controller *controller = m_frame->controller();
    controller->setLastDuration(12345);
    window->setFirtShow(true);

    window->onLoadingVideoFinish(kTenMinutes);
    QCOMPARE(window->getToolBar()->progressSlider()->value(), slider);
    // The next watched range starts where the lesson resumed.
    QCOMPARE(controller->getLastDuration(), quint64(float(length) * position));
    QVERIFY(!window->isFirstShow());
    QVERIFY(window->isVisible());
    // Played on from there (a paused player reports its new place once it plays).
    if (position > 0.0f && position < 1.0f) {
        VideoEngineManager::getInstance()->play();
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player()->GetPlayTime() - qint64(float(length) * position)) < 3000, kWaitMs);
    }
    VideoEngineManager::getInstance()->stop();
}

void TestFramePlayback::secondLoadNeitherSeeksNorDoublesMarks()
{
    m_frame->server->setJsonReply(kMarksPath, marksReply({mark(60000, "teacher", "开始"), mark(120000, "student")}));
    atrion::ThreeSplitScreenPlaybackWidget *window = makeWindow();
    window->setPlaybackMarked(true);
    QVERIFY(openLongLessonPaused(window));
    AppProperties::progress.set(300);
    window->setFirtShow(true);
    window->onLoadingVideoFinish(kTenMinutes);
    const QStringList marks = FrameTest::marksOf(window);
    QCOMPARE(marks.size(), 2);
    QCOMPARE(m_frame->server->requestCount(kMarksPath), 1);

    // After a pause and resume the engine says the length again: nothing
    // seeks, the marks stay as they are, none is asked for again.
    Controller *controller = m_frame->controller();
    window->getToolBar()->progressSlider()->setValue(700000);
    controller->setLastDuration(777);
    window->onLoadingVideoFinish(kTenMinutes);
    QCOMPARE(window->getToolBar()->progressSlider()->value(), 700000);
    QCOMPARE(controller->getLastDuration(), quint64(777));
    QCOMPARE(FrameTest::marksOf(window), marks);
    QCOMPARE(m_frame->server->requestCount(kMarksPath), 1);

    // The lesson opened again reads its marks again: they replace the old.
    m_frame->server->setJsonReply(kMarksPath, marksReply({mark(300000, "student")}));
    window->setFirtShow(true);
    window->onLoadingVideoFinish(kTenMinutes);
    QCOMPARE(m_frame->server->requestCount(kMarksPath), 2);
    QCOMPARE(FrameTest::marksOf(window), QStringList{QStringLiteral("00:05:00@%1").arg(window->getToolBar()->width() / 2)});
    VideoEngineManager::getInstance()->stop();
}

void TestFramePlayback::lengthZeroCannotPlay()
{
    atrion::ThreeSplitScreenPlaybackWidget *window = makeWindow();
    window->setPlaybackMarked(true);
    Controller *controller = m_frame->controller();
    controller->setLastDuration(4321);
    window->setFirtShow(true);

    // No length before the first one: the video did not open. Nothing seeks
    // or is placed; the box tells the student once and the window stays away.
    window->onLoadingVideoFinish(0);
    QVERIFY(!window->isVisible());
    QCOMPARE(controller->getLastDuration(), quint64(4321));
    QCOMPARE(m_frame->server->requestCount(kMarksPath), 0);
    QVERIFY(FrameTest::marksOf(window).isEmpty());
    QCOMPARE(loadingDialogsShown(), 0);
    QTRY_COMPARE(m_frame->fixture->boxes.count(), 1);
    QVERIFY(m_frame->fixture->boxes.last().text.contains(QStringLiteral("无法正确加载视频")));
    window->onLoadingVideoFinish(0);
    QTest::qWait(50);
    QCOMPARE(m_frame->fixture->boxes.count(), 1);
}

void TestFramePlayback::engineErrorWhileOpeningCannotPlay()
{
    Controller *controller = m_frame->controller();
    // The lengths of the opened clip stay away from the window: the error comes first.
    ClassManager::getInstance()->setStudyType(StudyThreeSplitLive);
    controller->showThreeSplitScreenPlaybackWidget(false);
    atrion::ThreeSplitScreenPlaybackWidget *window = controller->getThreeSplitScreenPlaybackWidget();
    QCOMPARE(loadingDialogsShown(), 1);
    QCOMPARE(FrameTest::reportingMode(controller), 1);

    // The engine's error before any length: the video cannot play. No endless
    // loading dialog: the box once, the window down, reporting ended with no range.
    emit VideoEngineManager::getInstance()->errorEncountered();
    emit VideoEngineManager::getInstance()->errorEncountered();
    QCOMPARE(loadingDialogsShown(), 0);
    QVERIFY(!window->isVisible());
    QVERIFY(!player()->IsOpen());
    QCOMPARE(FrameTest::reportingMode(controller), -1);
    QTRY_COMPARE(m_frame->fixture->boxes.count(), 1);
    QVERIFY(m_frame->fixture->boxes.last().text.contains(QStringLiteral("无法正确加载视频")));
    QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 0);
    QVERIFY(m_frame->waitForActions(2));
    QCOMPARE(FrameTest::actions(*m_frame->server), (QStringList{"join_live_room", "quit_live_room"}));

    // The next lesson opens and plays; an error once it plays ends nothing.
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    QVERIFY(playLesson());
    emit VideoEngineManager::getInstance()->errorEncountered();
    QVERIFY(window->isVisible());
    QVERIFY(player()->IsOpen());
    QTest::qWait(50);
    QCOMPARE(m_frame->fixture->boxes.count(), 1);
    VideoEngineManager::getInstance()->stop();
}

void TestFramePlayback::brokenVideoCannotPlay()
{
    // Inside the download folder, so the play check admits it; no video in it.
    const QString broken = m_lessons.downloads + QStringLiteral("/视频/broken.mp4");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(64 * 1024, '\x5a'));
    file.close();
    AppProperties::recordVideoPath.set(broken);
    Controller *controller = m_frame->controller();
    controller->showThreeSplitScreenPlaybackWidget(false);
    atrion::ThreeSplitScreenPlaybackWidget *window = controller->getThreeSplitScreenPlaybackWidget();

    // Whichever road the engine takes (its error, or no length), told once; no loading dialog stays.
    QTRY_COMPARE_WITH_TIMEOUT(m_frame->fixture->boxes.count(), 1, kWaitMs);
    QVERIFY(m_frame->fixture->boxes.last().text.contains(QStringLiteral("无法正确加载视频")));
    QCOMPARE(loadingDialogsShown(), 0);
    QVERIFY(!window->isVisible());
    QCOMPARE(FrameTest::reportingMode(controller), -1);
    QTest::qWait(200);
    QCOMPARE(m_frame->fixture->boxes.count(), 1);
    QVERIFY(!window->isVisible());
}

void TestFramePlayback::marks_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QStringList>("expected"); // "text@x" on a 960-pixel bar
    QTest::addColumn<QList<int>>("types");     // 0 the teacher's, 1 the student's
    QTest::addColumn<bool>("failed");          // the "获取回放标记失败" line

    QTest::newRow("01:02:05 into two hours") << marksReply({mark(3725000, "student")}) << 200 << qint64(7200000)
                                             << QStringList{"01:02:05@496"} << QList<int>{1} << false;
    QTest::newRow("2.5 of 10 min on 960 px: x 240, the annotation")
        << marksReply({mark(150000, "teacher", "集合")}) << 200 << kTenMinutes << QStringList{"集合@240"}
        << QList<int>{0} << false;
    QTest::newRow("a teacher's without annotation: its time")
        << marksReply({mark(150000, "teacher")}) << 200 << kTenMinutes << QStringList{"00:02:30@240"} << QList<int>{0}
        << false;
    QTest::newRow("another user: none, the others kept")
        << marksReply({mark(60000, "assistant", "x"), mark(0, "student")}) << 200 << kTenMinutes
        << QStringList{"00:00:00@0"} << QList<int>{1} << false;
    QTest::newRow("25 hours: not wrapped") << marksReply({mark(90000000, "student")}) << 200 << qint64(100000000)
                                           << QStringList{"25:00:00@864"} << QList<int>{1} << false;
    // The reply is read all the same: a failed request gives no list.
    QTest::newRow("a failed request") << marksReply({mark(150000, "student")}) << 500 << kTenMinutes << QStringList()
                                      << QList<int>() << true;
    QTest::newRow("a reply that is no JSON") << QByteArray("<html>") << 200 << kTenMinutes << QStringList()
                                             << QList<int>() << true;
    QTest::newRow("no list") << QByteArray(R"({"code":0,"data":{}})") << 200 << kTenMinutes << QStringList()
                             << QList<int>() << false;
    QTest::newRow("a list of no marks") << QByteArray(R"({"code":0,"data":{"vmList":[1,"x",null]}})") << 200
                                        << kTenMinutes << QStringList() << QList<int>() << false;
}

void TestFramePlayback::marks()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(qint64, length);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, types);
    QFETCH(bool, failed);
    ClassroomScreen::setGeometryForTest(QRect(0, 0, 960, 600));
    m_frame->server->setJsonReply(kMarksPath, reply, status);
    // The lesson's id goes into the query percent-encoded.
    AppProperties::lessonId.set(QStringLiteral("60 05&x"));
    atrion::ThreeSplitScreenPlaybackWidget *window = makeWindow();
    window->setPlaybackMarked(true);
    window->setFirtShow(true);
    LogCapture log("tamso.components");

    window->onLoadingVideoFinish(length);
    QCOMPARE(window->getToolBar()->width(), 960);
    QCOMPARE(FrameTest::marksOf(window), expected);
    QCOMPARE(markTypes(window), types);
    QCOMPARE(log.lines().filter(QStringLiteral("获取回放标记失败")).size(), failed ? 1 : 0);
    const RecordedRequest asked = m_frame->server->lastRequest(kMarksPath);
    QCOMPARE(asked.query.queryItemValue(QStringLiteral("lesson_id"), QUrl::FullyDecoded), QStringLiteral("60 05&x"));
    QVERIFY(asked.query.query(QUrl::FullyEncoded).contains(QStringLiteral("lesson_id=60%2005%26x")));
    // The lesson plays on whatever the marks gave.
    QVERIFY(window->isVisible());

    // Opened without marks: the slider is cleared, nothing is asked for.
    window->setPlaybackMarked(false);
    window->setFirtShow(true);
    window->onLoadingVideoFinish(length);
    QVERIFY(FrameTest::marksOf(window).isEmpty());
    QCOMPARE(m_frame->server->requestCount(kMarksPath), 1);
}

void TestFramePlayback::endOfStream_data()
{
    QTest::addColumn<qint64>("early");
    QTest::addColumn<bool>("ended");
    QTest::newRow("2000 ms before the length: the end") << qint64(2000) << true;
    QTest::newRow("5000 ms before: the stream stopped short") << qint64(5000) << false;
}

void TestFramePlayback::endOfStream()
{
    QFETCH(qint64, early);
    QFETCH(bool, ended);
    atrion::ThreeSplitScreenPlaybackWidget *window = playLesson();
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(player()->GetPlayTime() > 500, kWaitMs);
    Controller *controller = m_frame->controller();
    QCOMPARE(FrameTest::reportingMode(controller), 1);
    const qint64 length = player()->GetTime();
    window->getWidgetVideo()->setStyleSheet(QString());
    controller->setLastDuration(1000);
    // The relay's ticks stay away while the test hands the end over.
    ClassManager::getInstance()->setStudyType(StudyThreeSplitLive);

    window->onCurrentTime(length - early);
    window->onPositionChanged(1.0f);
    if (ended) {
        // Stopped, the idle picture, the replay button, reporting ended with
        // the last range closed at the length.
        QVERIFY(!player()->IsOpen());
        QCOMPARE(window->getWidgetVideo()->styleSheet(), QString::fromLatin1(PlaybackWindowCore::idleVideoStyle()));
        QCOMPARE(window->getToolBar()->playStatus(), int(PlaybackToolBarBase::Ended));
        QCOMPARE(window->getToolBar()->pushButtonPlay->toolTip(), QStringLiteral("重播"));
        QCOMPARE(FrameTest::reportingMode(controller), -1);
        QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 1);
        QCOMPARE(FrameTest::compact(FrameTest::rangesOf(m_frame->server->lastRequest(FrameTest::kPacelogPath)).first().toObject()),
                 FrameTest::compact(QJsonObject{{"playRangeEnd", int(length / 1000)}, {"playRangeStart", 1}}));
    } else {
        QVERIFY(player()->IsOpen());
        QCOMPARE(window->getToolBar()->playStatus(), int(PlaybackToolBarBase::Playing));
        QCOMPARE(FrameTest::reportingMode(controller), 1);
        QTRY_VERIFY_WITH_TIMEOUT(player()->GetPlayTime() >= length - early - 500, kWaitMs);
        QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 0);
    }
    VideoEngineManager::getInstance()->stop();
}

void TestFramePlayback::seiTexts_data()
{
    QTest::addColumn<bool>("testOpenBefore");
    QTest::addColumn<QString>("lastProblem"); // a question the stream started before
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("card");        // the card's class shown, or ""
    QTest::addColumn<QString>("started");     // the question's text the controller started, or ""
    QTest::addColumn<bool>("ended");          // the question ended (its empty answer posted)
    QTest::addColumn<bool>("testShown");

    const QJsonObject problem{{"problemType", "0"}, {"problemId", "q-1"},
                              {"options", QJsonArray{"A", "B"}}, {"correct", QJsonArray{"B"}}};
    const QString compactProblem = FrameTest::compact(problem);
    QTest::newRow("PROBLEM_START: the test hidden, the question started with compact data")
        << true << "" << QString::fromUtf8(QJsonDocument(QJsonObject{{"type", "PROBLEM_START"}, {"data", problem}}).toJson())
        << "atrion::ChoiceQuestionDialog" << compactProblem << false << false;
    QTest::newRow("PROBLEM_START, the same problem again: nothing")
        << false << "q-1" << sei("PROBLEM_START", problem) << "" << "" << false << false;
    QTest::newRow("PROBLEM_END") << false << "q-0" << sei("PROBLEM_END", {}) << "" << "" << true << false;
    QTest::newRow("PROBLEM_END without data") << false << "q-0" << R"({"type":"PROBLEM_END"})" << "" << "" << true
                                              << false;
    QTest::newRow("START_TEST_PAPER") << false << "" << "TEST" << "" << "" << false << true;
    QTest::newRow("END_TEST_PAPER") << true << "" << sei("END_TEST_PAPER", {}) << "" << "" << false << false;
    QTest::newRow("EMPTY_SEI") << true << "" << sei("EMPTY_SEI", {}) << "" << "" << false << false;
    QTest::newRow("not JSON") << true << "" << "PROBLEM_START" << "" << "" << false << true;
    QTest::newRow("an array") << true << "" << R"([{"type":"EMPTY_SEI"}])" << "" << "" << false << true;
    QTest::newRow("no type") << true << "" << R"({"data":{"problemId":"q-9"}})" << "" << "" << false << true;
    QTest::newRow("a red envelope: not replayed") << false << "" << sei("START_SEND_COIN", {{"id", "e-1"}}) << "" << ""
                                                  << false << false;
    QTest::newRow("longer than any event") << true << ""
                                           << sei("EMPTY_SEI", {{"pad", QString(PlaybackSei::kMaxTextLength, 'x')}})
                                           << "" << "" << false << true;
}

void TestFramePlayback::seiTexts()
{
    QFETCH(bool, testOpenBefore);
    QFETCH(QString, lastProblem);
    QFETCH(QString, text);
    QFETCH(QString, card);
    QFETCH(QString, started);
    QFETCH(bool, ended);
    QFETCH(bool, testShown);
    atrion::ThreeSplitScreenPlaybackWidget *window = makeWindow();
    const QString testPage = m_frame->server->url(kTestPagePath).toString();
    if (text == QLatin1String("TEST"))
        text = sei(QStringLiteral("START_TEST_PAPER"), {{"testId", 7}, {"url", testPage}});
    if (testOpenBefore)
        window->showClassroomTest(FrameTest::compact({{"url", testPage}}));
    if (!lastProblem.isEmpty()) {
        m_frame->fixture->boxes.answerNext(0);
        m_frame->controller()->startAnswerProblem(FrameTest::questionText(QStringLiteral("0"), {"A", "B"}, {"B"}, lastProblem));
    }
    m_frame->fixture->boxes.clear();
    m_frame->server->clearRequests();
    // One capture at a time: every category's lines.
    LogCapture log;

    emit VideoEngineManager::getInstance()->seiObtained(text);

    // Logged first, whatever it held, never more than the first 512 characters of it.
    const QStringList logged = log.lines().filter(QStringLiteral("回放答题消息:"));
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged.first().size() <= PlaybackSei::kLoggedChars + 64);
    QStringList cards;
    for (const ShownBox &box : m_frame->fixture->boxes.shown())
        cards << box.className;
    QCOMPARE(cards, card.isEmpty() ? QStringList() : QStringList{card});
    const QStringList begun = log.lines().filter(QStringLiteral("开始答题:"));
    QCOMPARE(begun.size(), started.isEmpty() ? 0 : 1);
    if (!started.isEmpty()) {
        // The log quotes the text it was handed.
        QString quoted = started;
        quoted.replace(QLatin1String("\""), QLatin1String("\\\""));
        QVERIFY2(begun.first().contains(quoted), qPrintable(begun.first()));
    }
    if (lastProblem == QLatin1String("q-1"))
        QCOMPARE(log.lines().filter(QStringLiteral("重复的题目")).size(), 1);
    QTRY_COMPARE(m_frame->server->requestCount(FrameTest::kAnswerPath), ended ? 1 : 0);
    // Shown over the video's part of the window (which itself stays hidden here).
    QCOMPARE(window->classroomTest() && !window->classroomTest()->isHidden(), testShown);
    if (testShown)
        QTRY_COMPARE(window->classroomTest()->getCefViewPtr()->currentUrl().toString(),
                     testPage + QStringLiteral("?videoType=record"));
}

void TestFramePlayback::outsideTestPageGetsNoPrivilegedCommand()
{
    // The host's rule: the course's commands only for trusted pages; the
    // local service here is none of them.
    QCefQueryPolicy::setPolicy(QCefQueryPolicy::trustedOriginsPolicy(
        QCefTrustedOrigins(), QCefQueryPolicy::namesAndPrefixes({"MYCOURSE.", "DB.", "LOGIN.", "getUserInfo"})));
    atrion::ThreeSplitScreenPlaybackWidget *window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QString testPage = m_frame->server->url(kTestPagePath).toString();

    emit VideoEngineManager::getInstance()->seiObtained(sei(QStringLiteral("START_TEST_PAPER"), {{"url", testPage}}));
    QVERIFY(window->classroomTest()->isVisible());
    QCefView &view = *window->classroomTest()->getCefViewPtr();
    QVERIFY(PageTest::waitFor(view, QStringLiteral("typeof window.ask === 'function'")));

    bool ok = true;
    const QJsonObject refused = PageTest::ask(
        view, FrameTest::compact({{"funcName", "MYCOURSE.lookPlayBack3"}, {"param", QJsonArray{"{}", "", m_lessons.clip}}}), ok);
    QVERIFY(!ok);
    QCOMPARE(refused, QJsonDocument::fromJson(QCefQueryPolicy::refusalText().toUtf8()).object());
    // Nothing opened: the lesson's window was not asked to play.
    QVERIFY(!player() || !player()->IsOpen());
}

void TestFramePlayback::replayedQuestions_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("correct");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("coins");     // what the answer's reply gives
    QTest::addColumn<bool>("stop");     // the window's stop-answer after the card
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("card");

    QTest::newRow("right with coins: the frame's award") << "0" << QStringList{"A", "B", "C"} << QStringList{"B"}
                                                         << QStringList{"B"} << 3 << false << "award 3"
                                                         << "atrion::ChoiceQuestionDialog";
    QTest::newRow("right without coins: correct") << "1" << QStringList{"A", "B", "C"} << QStringList{"A", "C"}
                                                  << QStringList{"A", "C"} << 0 << false << "correct"
                                                  << "atrion::ChoiceQuestionDialog";
    QTest::newRow("true/false answered wrongly: 错") << "2" << QStringList() << QStringList{"F"} << QStringList{"T"} << 0
                                                     << false << "mistake 正确答案:错" << "atrion::JudgeDialog";
    QTest::newRow("many-choice answered wrongly") << "3" << QStringList{"A", "B", "C", "D", "E"} << QStringList{"E"}
                                                  << QStringList{"A"} << 0 << false << "mistake 正确答案:E"
                                                  << "atrion::ChoiceQuestionDialogPlus";
    QTest::newRow("not answered, then stopped: the answers joined") << "1" << QStringList{"A", "B", "C"}
                                                                    << QStringList{"A", "C"} << QStringList() << 0
                                                                    << true << "stop AC"
                                                                    << "atrion::ChoiceQuestionDialog";
    QTest::newRow("answered wrongly, then stopped: nothing more") << "0" << QStringList{"A", "B"} << QStringList{"B"}
                                                                  << QStringList{"A"} << 0 << true
                                                                  << "mistake 正确答案:B" << "atrion::ChoiceQuestionDialog";
}

void TestFramePlayback::replayedQuestions()
{
    QFETCH(QString, type);
    QFETCH(QStringList, options);
    QFETCH(QStringList, correct);
    QFETCH(QStringList, clicks);
    QFETCH(int, coins);
    QFETCH(bool, stop);
    QFETCH(QString, seen);
    QFETCH(QString, card);
    atrion::ThreeSplitScreenPlaybackWidget *window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    m_frame->server->setJsonReply(FrameTest::kAnswerPath,
                                  QStringLiteral(R"({"code":0,"data":{"acquireCoin":%1}})").arg(coins).toUtf8());
    QWidget *cardParent = nullptr;
    m_frame->fixture->boxes.answerNext([&](QDialog *shown) {
        cardParent = shown->parentWidget();
        FrameTest::answerCard(shown, clicks);
        return shown->isVisible() ? 0 : shown->result();
    });

    emit VideoEngineManager::getInstance()->seiObtained(
        FrameTest::compact({{"type", "PROBLEM_START"},
                            {"data", QJsonDocument::fromJson(FrameTest::questionText(type, options, correct).toUtf8()).object()}}));
    if (stop)
        window->showStopAnswerDialog();

    QCOMPARE(m_frame->fixture->boxes.count(), 1);
    QCOMPARE(m_frame->fixture->boxes.last().className, card);
    QCOMPARE(cardParent, window);
    QCOMPARE(outcome(window), seen);
    // The stop-answer pop-up only for a student who did not answer.
    QCOMPARE(window->stopAnswerDialog()->isVisible(), stop && clicks.isEmpty());
    QCOMPARE(m_frame->server->requestCount(FrameTest::kAnswerPath), clicks.isEmpty() ? 0 : 1);
    if (seen.startsWith(QLatin1String("award")))
        QVERIFY(window->findChildren<atrion::GoldAwardWidget *>().first()->testAttribute(Qt::WA_DeleteOnClose));
    // The many-choice card lives for one question only.
    if (type == QLatin1String("3"))
        QTRY_VERIFY(window->findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly).size() == 3);
}

void TestFramePlayback::questionStoppedWhileItsAnswerWaits_data()
{
    QTest::addColumn<QString>("stop");
    QTest::addColumn<bool>("cardKept");
    // The controller's end finds the question answered already and leaves the card.
    QTest::newRow("the stream's PROBLEM_END") << "stream" << true;
    // The window's own stop closes the card while its submit waits; it goes later.
    QTest::newRow("the window's stop-answer") << "window" << false;
    // The student closes the lesson: the card hides with the window.
    QTest::newRow("the lesson closed") << "close" << true;
}

void TestFramePlayback::questionStoppedWhileItsAnswerWaits()
{
    QFETCH(QString, stop);
    QFETCH(bool, cardKept);
    atrion::ThreeSplitScreenPlaybackWidget *window = playLesson();
    QVERIFY(window);
    m_frame->server->setReply(FrameTest::kAnswerPath, scriptedReply(200, R"({"code":0,"data":{"acquireCoin":2}})", 400));
    QPointer<QDialog> card;
    bool stopped = false;
    m_frame->fixture->boxes.answerNext([&](QDialog *shown) {
        card = shown;
        // The stop comes while the answer's reply is on its way.
        QTimer::singleShot(50, window, [&] {
            stopped = true;
            if (stop == QLatin1String("stream"))
                emit VideoEngineManager::getInstance()->seiObtained(sei(QStringLiteral("PROBLEM_END"), {}));
            else if (stop == QLatin1String("window"))
                window->showStopAnswerDialog();
            else
                window->titleBar()->findChild<QPushButton *>(QStringLiteral("pushButtonClose"))->click();
        });
        FrameTest::answerCard(shown, {"B"});
        return card ? card->result() : 0;
    });

    emit VideoEngineManager::getInstance()->seiObtained(
        sei(QStringLiteral("PROBLEM_START"),
            QJsonDocument::fromJson(FrameTest::questionText(QStringLiteral("0"), {"A", "B"}, {"B"}).toUtf8()).object()));

    QVERIFY(stopped);
    // The answer given stands; the card is gone or hidden once its run is over.
    QCOMPARE(bool(card), cardKept);
    if (card)
        QVERIFY(!card->isVisible());
    QCOMPARE(outcome(window), QStringLiteral("award 2"));
    QCOMPARE(m_frame->server->requestCount(FrameTest::kAnswerPath), 1);
    QVERIFY(!AppProperties::PROBLEM_START.get());
    QVERIFY(!window->stopAnswerDialog()->isVisible());
    if (stop == QLatin1String("close")) {
        QVERIFY(!window->isVisible());
        QVERIFY(!player()->IsOpen());
        QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 1);
        QVERIFY(playLesson());
    }
    // The next question has its card.
    m_frame->fixture->boxes.answerNext([](QDialog *shown) { return shown->result(); });
    emit VideoEngineManager::getInstance()->seiObtained(
        sei(QStringLiteral("PROBLEM_START"),
            QJsonDocument::fromJson(FrameTest::questionText(QStringLiteral("0"), {"A", "B"}, {"B"}, QStringLiteral("p-2")).toUtf8())
                .object()));
    QCOMPARE(m_frame->fixture->boxes.count(), 2);
    VideoEngineManager::getInstance()->stop();
}

void TestFramePlayback::lockRefusesTheClose()
{
    atrion::ThreeSplitScreenPlaybackWidget *window = playLesson();
    QVERIFY(window);
    SafetyLock::setLocked(true);
    QPushButton *close = window->titleBar()->findChild<QPushButton *>(QStringLiteral("pushButtonClose"));
    close->click();
    window->close();
    // Open and playing, still reporting.
    QVERIFY(window->isVisible());
    QVERIFY(player()->IsOpen());
    QCOMPARE(FrameTest::reportingMode(m_frame->controller()), 1);
    QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 0);

    SafetyLock::setLocked(false);
    close->click();
    QVERIFY(!window->isVisible());
    QVERIFY(!player()->IsOpen());
}

void TestFramePlayback::closeReportsTheLastRange()
{
    atrion::ThreeSplitScreenPlaybackWidget *window = playLesson();
    QVERIFY(window);
    Controller *controller = m_frame->controller();
    QTRY_VERIFY_WITH_TIMEOUT(player()->GetPlayTime() >= 2100, kWaitMs);
    QList<QCefEvent> mainPage;
    ManagerWindow::Instance().setMaincefInvokeJs([&](const QCefEvent &event) { mainPage << event; });
    const auto forget = qScopeGuard([] { ManagerWindow::Instance().setMaincefInvokeJs({}); });

    window->titleBar()->findChild<QPushButton *>(QStringLiteral("pushButtonClose"))->click();
    // The range watched up to the close is posted before the hide ends reporting.
    QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 1);
    const QJsonArray ranges = FrameTest::rangesOf(m_frame->server->lastRequest(FrameTest::kPacelogPath));
    QCOMPARE(ranges.size(), 1);
    QCOMPARE(ranges.first().toObject().value(QStringLiteral("playRangeStart")).toInt(), 0);
    QVERIFY(ranges.first().toObject().value(QStringLiteral("playRangeEnd")).toInt() >= 2);
    QCOMPARE(FrameTest::reportingMode(controller), -1);
    QVERIFY(!window->isVisible());
    QVERIFY(!window->titleBar()->isVisible() && !window->getToolBar()->isVisible());
    QTRY_COMPARE(window->chatView()->currentUrl().toString(), QStringLiteral("about:blank"));
    QVERIFY(!player()->IsOpen());
    // The main page hears the player closed.
    QCOMPARE(mainPage.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(mainPage.first().stringProperty(QStringLiteral("body")).toUtf8()).object(),
             (QJsonObject{{"type", "ON_PLAYER_CLOSE"}, {"data", QJsonObject{{"lessonId", 6005}}}}));
    QVERIFY(m_frame->waitForActions(2));
    QCOMPARE(FrameTest::actions(*m_frame->server), (QStringList{"join_live_room", "quit_live_room"}));
}

void TestFramePlayback::barsHiddenModeAndEsc()
{
    atrion::ThreeSplitScreenPlaybackWidget *window = makeWindow();
    window->setFirtShow(true);
    window->onLoadingVideoFinish(kTenMinutes);
    QTRY_VERIFY(window->getToolBar()->isVisible() && window->titleBar()->isVisible());
    auto *esc = window->findChild<QAction *>(QStringLiteral("escFullScreenAction"));
    QVERIFY(esc);
    QCOMPARE(esc->shortcut(), QKeySequence(Qt::Key_Escape));
    // Esc with the bars shown changes nothing.
    esc->trigger();
    QVERIFY(window->getToolBar()->isVisible() && window->titleBar()->isVisible());
    QVERIFY(!window->fullScreenExitWidget());

    // The toolbar's full-screen button hides both bars; the exit button sits
    // 30 pixels from the right edge and 10 from the bottom.
    window->getToolBar()->pushButtonFullscreen->click();
    QVERIFY(!window->getToolBar()->isVisible() && !window->titleBar()->isVisible());
    QWidget *exit = window->fullScreenExitWidget();
    QVERIFY(exit && exit->isVisible());
    const QRect frame = window->geometry();
    QCOMPARE(exit->pos(), QPoint(frame.right() - 40 - 30, frame.bottom() - 40 - 10));
    esc->trigger();
    QVERIFY(window->getToolBar()->isVisible() && window->titleBar()->isVisible());
    QVERIFY(!exit->isVisible());

    // And back by the exit button; the same floating window serves again.
    window->getToolBar()->pushButtonFullscreen->click();
    QCOMPARE(window->fullScreenExitWidget(), exit);
    exit->findChild<QPushButton *>(QStringLiteral("exitFullScreenButton"))->click();
    QVERIFY(window->getToolBar()->isVisible() && window->titleBar()->isVisible());
    QVERIFY(!exit->isVisible());
    // Nothing of this touched the lesson's reporting or the window.
    QVERIFY(window->isVisible());
    QCOMPARE(m_frame->server->requestCount(FrameTest::kPacelogPath), 0);
}

int main(int argc, char **argv)
{
    TestFramePlayback test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_frameplayback.moc"
