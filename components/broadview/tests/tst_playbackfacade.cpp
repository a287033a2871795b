// The broadcast facade against a local test server and the real player on a
// lesson clip in the download folder: a three-split lesson started, started
// again while it plays, hidden and started again in the same window; the
// whole-body seam; a video that cannot play; the join, answer and quit data
// points; the watched ranges of a pause, a resume and the lesson's end through
// the real reporter; sign-in awards and credit tips by study type; the answer
// clock; a forced sign-out; the screenshot road from the window to a bound mark.
#include "classroomtestsupport.h"
#include "playbacktestsupport.h"

#include "cefview.h"
#include "credittipui.h"
#include "customslider.h"
#include "datapointreport.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "forcedlogout.h"
#include "login.h"
#include "loginprogressdialog.h"
#include "noninteractivemanager.h"
#include "pacelogreport.h"
#include "qcefevent.h"
#include "safetylock.h"
#include "threesplitscreenplaybacktoolbarwidget.h"
#include "threesplitscreentitlewidget.h"
#include "watermarktip.h"
#include "wholebodyscreenplaybacktoolbarwidget.h"
#include "toast.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QAbstractEventDispatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The tests hand the sign-in and login-status paths to HttpUtil themselves. The other paths reach
// the code through the AppProperties addresses set in init(), or through the chat address that
// startThreeSplit() sets.
const QString kActionPath = QStringLiteral("/action");
const QString kProgressPath = QStringLiteral("/progress");
const QString kSignInPath = QStringLiteral("/signin");
const QString kLoginStatusPath = QStringLiteral("/loginstatus");
const QString kUploadPath = QStringLiteral("/upload");
const QString kBindPath = QStringLiteral("/bind");
const QString kChatPath = QStringLiteral("/chat");
// Length of the generated clip. It has to stay well above the 1000 ms and 1500 ms of play time
// that tests wait for before they pause or close, otherwise the lesson could end first.
const int kLessonSeconds = 4;

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

// Asked afresh on each use instead of being kept in a member, because cleanup() frees the
// singleton after each test and a stored pointer would dangle.
NoninteractiveManager *facade()
{
    return NoninteractiveManager::getInstance();
}

// The "actionType" of each data point the server received, in order.
QStringList actions(const TestHttpServer &server)
{
    // A body that is no JSON object, or has no "actionType", adds an empty string, so the list
    // still has one entry per request and an unexpected post cannot slip past an exact comparison.
    QStringList types;
    for (const RecordedRequest &request : server.requests(kActionPath))
        types << QJsonDocument::fromJson(request.body).object().value(QStringLiteral("actionType")).toString();
    return types;
}

// Each watched-range post the server received, as "start-end" in seconds.
QStringList ranges(const TestHttpServer &server)
{
    // The list has one entry per range, not per post: a post with an empty or absent
    // "learnRangeSet" adds nothing, and one with two ranges adds two. A start of 0 and an end of 2
    // become "0-2"; a missing bound reads as 0.
    QStringList posted;
    for (const RecordedRequest &request : server.requests(kProgressPath)) {
        const QJsonArray set =
            QJsonDocument::fromJson(request.body).object().value(QStringLiteral("learnRangeSet")).toArray();
        for (const QJsonValue &range : set)
            posted << QStringLiteral("%1-%2")
                          .arg(range.toObject().value(QStringLiteral("playRangeStart")).toInt())
                          .arg(range.toObject().value(QStringLiteral("playRangeEnd")).toInt());
    }
    return posted;
}

int reporterTimers()
{
    // Counts the timers registered on the reporter object itself in this thread. A timer left
    // running after a pause, or a second one started by a resume, shows here even when
    // isReporting() looks right.
    return QAbstractEventDispatcher::instance()->registeredTimers(PacelogReport::getInstance()).size();
}

QStringList toastTexts(const QSignalSpy &toasts)
{
    QStringList texts;
    for (const QList<QVariant> &toast : toasts)
        texts << toast.at(1).toString();
    return texts;
}

// A null window gives an empty list, so callers can add up the results of both windows when a data
// row created only one. The search covers the whole child tree, not just direct children.
template <typename Widget>
QList<Widget *> childrenOf(QWidget *window)
{
    return window ? window->findChildren<Widget *>() : QList<Widget *>();
}

} // namespace

// The clip is made once for the run in initTestCase(), while the fixture and the server are new
// for each test and each data row. A slot ending in _data supplies the rows for the slot of the
// same name. State held in singletons outlives a test unless cleanup() frees or resets it.
class TestPlaybackFacade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void threeSplitStartAgainHideAndReuse();
    void wholeBodyStartAndHide();
    void wholeBodyCloseRoadPostsTheRange();
    void wholeBodySecondLessonStartsAfresh();
    void hideWhileOpeningTakesTheLoadingDialog();
    void videoThatCannotPlay_data();
    void videoThatCannotPlay();
    void replayedQuestionsPostOneAnswerDataPointEach();
    void pauseResumeAndEndPostTheWatchedRanges();
    void awardAndCreditTipByStudyType_data();
    void awardAndCreditTipByStudyType();
    void answerClock();
    void signedInElsewhereEndsThePlayback_data();
    void signedInElsewhereEndsThePlayback();
    void screenshotBecomesABoundMark_data();
    void screenshotBecomesABoundMark();

private:
    ThreeSplitScreenPlaybackWidget *startThreeSplit(bool marked, const QString &chat = kChatPath);
    void openLesson(const QString &video);

    // Owns the folder on disk; m_downloads and m_lesson are only paths inside it and are valid as
    // long as this object lives.
    std::unique_ptr<QTemporaryDir> m_media;
    QString m_downloads;
    QString m_lesson;
    // Built by init() and dropped by cleanup(), so no window, recorded message box or request
    // count carries over from one test to the next.
    std::unique_ptr<ClassroomFixture> m_fixture;
    std::unique_ptr<TestHttpServer> m_server;
};

void TestPlaybackFacade::initTestCase()
{
    m_media = std::make_unique<QTemporaryDir>();
    QVERIFY(m_media->isValid());
    // The canonical path has symbolic links resolved, so the folder is spelled the same way as a
    // resolved file path inside it. It is taken from the existing temporary folder before the
    // suffix is added, because canonicalPath() returns an empty string for a path that does not
    // exist.
    m_downloads = QDir(m_media->path()).canonicalPath() + QStringLiteral("/downloads");
    QString error;
    // An empty result means that the clip could not be made; the reason is then in error and
    // becomes the failure message.
    m_lesson = PlaybackTest::makeLesson(m_downloads, kLessonSeconds, &error);
    QVERIFY2(!m_lesson.isEmpty(), qPrintable(error));
}

void TestPlaybackFacade::init()
{
    m_fixture = std::make_unique<ClassroomFixture>(QSize(1000, 600));
    // Set before the test asks for the video engine, which cleanup() freed after the previous
    // test.
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    // Makes the folder with the lesson the download folder. The rows of videoThatCannotPlay()
    // depend on which paths lie inside it and which do not.
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_downloads);
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    m_server->setJsonReply(kActionPath, R"({"code": 0})");
    m_server->setJsonReply(kProgressPath, R"({"code": 0, "data": {"token": "t"}})");
    m_server->setJsonReply(kChatPath, "{}");
    m_server->setFileReply(kChatPath, "<html><body>chat</body></html>", "text/html");
    AppProperties::liveActionReport.set(m_server->url(kActionPath).toString());
    // Both progress addresses lead to one path, so a request count on kProgressPath covers the
    // range reports and the live progress posts together.
    AppProperties::pacelogUrl.set(m_server->url(kProgressPath).toString());
    AppProperties::liveProgressUrl.set(m_server->url(kProgressPath).toString());
    AppProperties::ossUploadUrl.set(m_server->url(kUploadPath).toString());
    AppProperties::addScreenShotUrl.set(m_server->url(kBindPath).toString());
    // Later checks rely on these values: lessonId 6005 comes back as the courseId of a bound mark,
    // and lessonName as the title of the whole-body window.
    AppDataManager::getInstance()->setClassInfo(
        R"({"productId": 31, "lessonId": 6005, "classId": 9, "subjectId": 2, "progress": 0, "lessonName": "第5讲"})");
    // Three-split playback is the default here; tests of the whole-body window must set their own
    // study type before they start a lesson.
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    m_fixture->mainWindow->show();
}

void TestPlaybackFacade::cleanup()
{
    // One row of the forced sign-out test switches the lock on. It is released here because a
    // failed check leaves the test function early, and the lock would otherwise stay on for the
    // next test.
    SafetyLock::setLocked(false);
    // The singletons are freed while the main window and the server still exist; the fixture,
    // which holds the main window that the playback windows are parented to, goes after them.
    NoninteractiveManager::freeSingleton();
    VideoEngineManager::freeSingleton();
    PacelogReport::freeSingleton();
    // answerClock() installs a function that refers to one of its local variables. The interaction
    // manager is not freed here, so the function has to be replaced before anything reads the
    // clock again.
    interaction()->setClock({});
    m_fixture.reset();
    m_server.reset();
}

void TestPlaybackFacade::openLesson(const QString &video)
{
    // Only stores the address. Opening happens in the facade's show call, so this has to come
    // first; a later show call without it plays the same video again.
    AppProperties::recordVideoPath.set(video);
}

// Sets the chat page and the video before the show call, which works from both. The returned
// window is the facade's own: a second lesson gets the same pointer back, so callers must not
// delete it.
ThreeSplitScreenPlaybackWidget *TestPlaybackFacade::startThreeSplit(bool marked, const QString &chat)
{
    AppDataManager::getInstance()->setClassChatUrl(m_server->url(chat).toString());
    openLesson(m_lesson);
    facade()->showThreeSplitScreenPlaybackWidget(marked);
    return facade()->getThreeSplitScreenPlaybackWidget();
}

void TestPlaybackFacade::threeSplitStartAgainHideAndReuse()
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    ThreeSplitScreenPlaybackWidget *window = startThreeSplit(true);

    // Started: the loading dialog stands, the window waits for the video's length.
    QVERIFY(window);
    QCOMPARE(window->parentWidget(), m_fixture->mainWindow.get());
    QVERIFY(window->playbackMarked());
    QVERIFY(qobject_cast<LoginProgressDialog *>(facade()->progressDialog()));
    QVERIFY(facade()->progressDialog()->isVisible());
    // A plain check with no waiting in between: the window must still be hidden right after the
    // start, and only the later wait lets the video's length arrive.
    QVERIFY(!window->isVisible());
    QVERIFY(engine->getVlcPlayer()->IsOpen());
    QCOMPARE(engine->getPlayerStatus(), PlayerStatusOpen);
    QCOMPARE(AppProperties::answerScene.get(), QStringLiteral("1"));
    QVERIFY(PacelogReport::getInstance()->isReporting());
    // Data points go out on threads of their own, so their arrival is waited for, while the state
    // above must already hold when the call returns.
    QTRY_COMPARE(actions(*m_server), QStringList{QStringLiteral("join_live_room")});

    // The length arrives: the window shows and the loading dialog goes.
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 15000);
    QVERIFY(!facade()->progressDialog());

    // Started again while it plays: only the status is set.
    engine->setPlayerStatus(PlayerStatusClosed);
    // The status was set to closed on purpose just before, so finding it open again proves that
    // this call set it. The argument is false, yet the window stays marked, which shows that a
    // repeated start does not take over the new flag.
    facade()->showThreeSplitScreenPlaybackWidget(false);
    QCOMPARE(facade()->getThreeSplitScreenPlaybackWidget(), window);
    QCOMPARE(engine->getPlayerStatus(), PlayerStatusOpen);
    QVERIFY(window->playbackMarked());
    QVERIFY(!facade()->progressDialog());

    // Hidden: window and bars gone, the chat page left, the quit data point.
    facade()->hideThreeSplitScreenPlaybackWidget();
    QVERIFY(!window->isVisible());
    QVERIFY(!facade()->progressDialog());
    QTRY_COMPARE(window->chatView()->currentUrl().toString(), QStringLiteral("about:blank"));
    // The exact list also proves that the repeated start posted no second join: one join and one
    // quit for the whole lesson.
    QTRY_COMPARE(actions(*m_server), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));

    // The next lesson reuses the window with its own chat page.
    engine->stop();
    m_server->setFileReply(QStringLiteral("/chat-2"), "<html><body>chat 2</body></html>", "text/html");
    // With the engine stopped this is a full start again, so unlike the repeated start above it
    // takes over the marked flag and the chat page, and posts a second join.
    QCOMPARE(startThreeSplit(false, QStringLiteral("/chat-2")), window);
    QVERIFY(!window->playbackMarked());
    QTRY_COMPARE(window->chatView()->currentUrl(), m_server->url(QStringLiteral("/chat-2")));
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 15000);
    QTRY_COMPARE(actions(*m_server).count(QStringLiteral("join_live_room")), 2);
}

void TestPlaybackFacade::wholeBodyStartAndHide()
{
    ClassManager::getInstance()->setStudyType(StudyWholeBodyPlayback);
    openLesson(m_lesson);
    facade()->showWholeBodyScreenPlaybackWidget(true);

    WholeBodyScreenPlaybackWidget *window = facade()->getWholeBodyScreenPlaybackWidget();
    QVERIFY(window);
    QVERIFY(window->playbackMarked());
    QCOMPARE(window->titleBar()->labelLessonName->text(), QStringLiteral("第5讲"));
    QVERIFY(facade()->progressDialog());
    QCOMPARE(facade()->progressDialog()->parentWidget(), m_fixture->mainWindow.get());
    QVERIFY(VideoEngineManager::getInstance()->getVlcPlayer()->IsOpen());
    QVERIFY(PacelogReport::getInstance()->isReporting());
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 15000);
    QVERIFY(!facade()->progressDialog());
    // The window becoming visible only shows that the length is known; a time above zero shows
    // that the video really runs.
    QTRY_VERIFY(window->currentTime() > 0);

    facade()->hideWholeBodyScreenPlaybackWidget();
    QVERIFY(!window->isVisible());
    QVERIFY(!PacelogReport::getInstance()->isReporting());
    QTRY_COMPARE(actions(*m_server), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));
}

void TestPlaybackFacade::wholeBodyCloseRoadPostsTheRange()
{
    QList<QCefEvent> mainPage;
    // Catches the calls meant for the course page. The function refers to the local list, hence
    // the guard that follows.
    ManagerWindow::Instance().setMaincefInvokeJs([&](const QCefEvent &event) { mainPage << event; });
    // The list goes with this test; a later close must find no receiver pointing at it.
    const auto forget = qScopeGuard([] { ManagerWindow::Instance().setMaincefInvokeJs({}); });
    ClassManager::getInstance()->setStudyType(StudyWholeBodyPlayback);
    // A lesson id beyond 32 bits.
    AppDataManager::getInstance()->setClassInfo(R"({"lessonId": 8589934593})");
    m_server->setJsonReply(QStringLiteral("/barrage"), R"({"code": 0, "data": {"list": []}})");
    AppProperties::playbackBarrageUrl.set(m_server->url(QStringLiteral("/barrage")).toString());
    openLesson(m_lesson);
    facade()->showWholeBodyScreenPlaybackWidget(false);
    WholeBodyScreenPlaybackWidget *window = facade()->getWholeBodyScreenPlaybackWidget();
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 15000);
    QVERIFY(window->barrageLayer());
    VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();
    // At 1500 ms at least one whole second has been watched, which the check on the end of the
    // range needs, and the four-second lesson is still running.
    QTRY_VERIFY_WITH_TIMEOUT(player->GetPlayTime() >= 1500, 10000);
    // Nothing may have been posted before the close, so that the single post counted afterwards
    // can only come from the close button.
    QCOMPARE(m_server->requestCount(kProgressPath), 0);

    // The click runs the whole close before it returns. The checks on the window, the player and
    // the range post therefore follow without waiting; only the data points, sent on other
    // threads, are waited for.
    window->titleBar()->pushButtonClose->click();

    QVERIFY(!window->isVisible());
    QVERIFY(!player->IsOpen());
    QVERIFY(!PacelogReport::getInstance()->isReporting());
    QVERIFY(!window->barrageLayer());
    QVERIFY(!WaterMarkTip::current() || !WaterMarkTip::current()->isVisible());
    // The range watched up to the close reached the service, then the quit data point.
    QCOMPARE(m_server->requestCount(kProgressPath), 1);
    const QJsonObject posted = QJsonDocument::fromJson(m_server->requests(kProgressPath).first().body).object();
    QCOMPARE(qint64(posted.value(QStringLiteral("lessonId")).toDouble()), qint64(8589934593));
    const QJsonObject range = posted.value(QStringLiteral("learnRangeSet")).toArray().first().toObject();
    QCOMPARE(range.value(QStringLiteral("playRangeStart")).toInt(), 0);
    QVERIFY(range.value(QStringLiteral("playRangeEnd")).toInt() >= 1);
    QTRY_COMPARE(actions(*m_server), (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));
    // The course page heard of it, with the whole lesson id.
    QCOMPARE(mainPage.size(), 1);
    const QByteArray body = mainPage.first().stringProperty(QStringLiteral("body")).toUtf8();
    // Compared as text, so an id written in exponent form or cut short fails, as does a change in
    // the spacing after the colon.
    QVERIFY2(body.contains("\"lessonId\": 8589934593"), body.constData());
    QVERIFY(facade()->getThreeSplitScreenPlaybackWidget() == nullptr);
}

void TestPlaybackFacade::wholeBodySecondLessonStartsAfresh()
{
    ClassManager::getInstance()->setStudyType(StudyWholeBodyPlayback);
    openLesson(m_lesson);
    facade()->showWholeBodyScreenPlaybackWidget(false);
    WholeBodyScreenPlaybackWidget *window = facade()->getWholeBodyScreenPlaybackWidget();
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 15000);
    // The first lesson ends with the replay picture and a rate chosen.
    WholeBodyScreenPlaybackToolbarWidget *bar = window->getToolBarWidget();
    // Puts the toolbar into its end state directly instead of playing the clip to its end. The
    // rate is then stored in the configuration and not on the bar, so the bar can only show it if
    // the next start reads it from there.
    bar->setStopStatus();
    ConfigureManager::Instance().setPlayerplayRate(1.25f);
    facade()->hideWholeBodyScreenPlaybackWidget();
    VideoEngineManager::getInstance()->stop();

    // The next starts playing, at the stored rate.
    facade()->showWholeBodyScreenPlaybackWidget(false);
    // The same window comes back with its old toolbar, so the replay picture left by the first
    // lesson must be cleared by the start itself.
    QCOMPARE(facade()->getWholeBodyScreenPlaybackWidget(), window);
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Playing));
    QCOMPARE(bar->pushButton->text(), QStringLiteral("1.25X"));
    QCOMPARE(bar->playRate(), 1.25f);
    QCOMPARE(VideoEngineManager::getInstance()->getVlcPlayer()->GetRate(), 1.25f);
}

void TestPlaybackFacade::hideWhileOpeningTakesTheLoadingDialog()
{
    ClassManager::getInstance()->setStudyType(StudyWholeBodyPlayback);
    openLesson(m_lesson);
    facade()->showWholeBodyScreenPlaybackWidget(false);
    QVERIFY(facade()->progressDialog());
    // Called with no waiting after the start, while the video is still opening. The hide has to
    // take down the loading dialog and also end the opening state, since nothing else in this test
    // would.
    facade()->hideWholeBodyScreenPlaybackWidget();
    QVERIFY(!facade()->progressDialog());
    QVERIFY(!facade()->isOpeningVideo());
}

void TestPlaybackFacade::videoThatCannotPlay_data()
{
    QTest::addColumn<bool>("threeSplit");
    QTest::addColumn<QString>("video"); // "{dl}" the download folder, "{out}" a folder beside it
    QTest::addColumn<bool>("joined");   // the player opened it before it failed

    // The rows fall into two groups. The first five are refused before the player opens anything,
    // so no join is posted; the last three get as far as the player and fail there, after the
    // join.
    QTest::newRow("outside the download folder") << true << "{out}/lesson.mp4" << false;
    QTest::newRow("outside the download folder, whole-body") << false << "{out}/lesson.mp4" << false;
    QTest::newRow("relative path") << true << "视频/lesson-4s.mp4" << false;
    QTest::newRow("missing in the download folder") << true << "{dl}/视频/gone.mp4" << false;
    QTest::newRow("other scheme") << true << "ftp://127.0.0.1/lesson.mp4" << false;
    QTest::newRow("unreachable address") << true << "{unreachable}" << true;
    QTest::newRow("unreachable address, whole-body") << false << "{unreachable}" << true;
    QTest::newRow("no video in the file") << true << "{dl}/视频/garbage.mp4" << true;
}

void TestPlaybackFacade::videoThatCannotPlay()
{
    QFETCH(bool, threeSplit);
    QFETCH(QString, video);
    QFETCH(bool, joined);

    QTemporaryDir outside;
    // A good copy of the lesson, so the rows that use it fail because of where the file lies and
    // not because of what is in it.
    QVERIFY(QFile::copy(m_lesson, outside.filePath(QStringLiteral("lesson.mp4"))));
    QFile garbage(m_downloads + QStringLiteral("/视频/garbage.mp4"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // This file exists inside the download folder and so passes the checks on the path; 64 KiB of
    // one letter hold no video, so the failure comes from the player.
    garbage.write(QByteArray(64 * 1024, 'x'));
    garbage.close();
    // A port nothing listens on any more.
    QString unreachable;
    {
        // The address is read while the server listens, so it carries a port that was really
        // assigned; leaving the block destroys the server before the address is used.
        TestHttpServer closed;
        QVERIFY(closed.listen());
        unreachable = closed.url(QStringLiteral("/lesson.mp4")).toString();
    }
    // The rows carry placeholders because the temporary folders and the port are known only at run
    // time: "{dl}/视频/gone.mp4" becomes a path below m_downloads.
    video.replace(QLatin1String("{dl}"), m_downloads)
        .replace(QLatin1String("{out}"), outside.path())
        .replace(QLatin1String("{unreachable}"), unreachable);
    ClassManager::getInstance()->setStudyType(threeSplit ? StudyThreeSplitPlayback : StudyWholeBodyPlayback);
    openLesson(video);
    // init() showed the main window. Hiding it here makes the later visibility check prove that
    // the failure brought it back.
    m_fixture->mainWindow->hide();

    if (threeSplit)
        facade()->showThreeSplitScreenPlaybackWidget(false);
    else
        facade()->showWholeBodyScreenPlaybackWidget(false);

    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->boxes.count(), 1, 20000);
    QVERIFY(m_fixture->boxes.last().text.contains(QString::fromUtf8(NoninteractiveManager::kCannotPlayText)));
    QVERIFY(!facade()->progressDialog());
    QWidget *window = threeSplit ? static_cast<QWidget *>(facade()->getThreeSplitScreenPlaybackWidget())
                                 : static_cast<QWidget *>(facade()->getWholeBodyScreenPlaybackWidget());
    // Either outcome is right: a refusal may come before a window exists, and a window that does
    // exist must stay hidden.
    QVERIFY(!window || !window->isVisible());
    QCOMPARE(VideoEngineManager::getInstance()->getPlayerStatus(), PlayerStatusClosed);
    QVERIFY(!VideoEngineManager::getInstance()->getVlcPlayer()->IsOpen());
    QVERIFY(!PacelogReport::getInstance()->isReporting());
    QVERIFY(m_fixture->mainWindow->isVisible());
    QStringList expected;
    if (joined)
        expected << QStringLiteral("join_live_room");
    // The quit is expected in each row, even where no join came before it.
    expected << QStringLiteral("quit_live_room");
    // Each data point goes out on a thread of its own: a failure right after
    // the opening may post the quit before the join arrives.
    const auto arrived = [this] {
        // The order of arrival is not fixed, so the list is sorted; the expected list is already
        // in alphabetical order, with "join" before "quit".
        QStringList sorted = actions(*m_server);
        sorted.sort();
        return sorted;
    };
    QTRY_COMPARE(arrived(), expected);
    // Told once.
    QTest::qWait(0);
    // The wait before this handles pending events, so a second message box queued by the same
    // failure would have been recorded by now.
    QCOMPARE(m_fixture->boxes.count(), 1);
    // The download folder is shared by the whole run, so the file is removed and written anew for
    // each row.
    QFile::remove(garbage.fileName());
}

void TestPlaybackFacade::replayedQuestionsPostOneAnswerDataPointEach()
{
    const QString question = R"({"problemId":"q-1","problemType":"4","options":[],"correct":["A"]})";
    facade()->startAnswerProblem(question);
    QCOMPARE(AppProperties::PROBLEM_START.get(), true);
    QCOMPARE(AppProperties::problemType.get(), QStringLiteral("4"));
    // Both flags are set by hand to values the first start did not leave. A start that is
    // processed sets PROBLEM_START to true, as checked above, so finding it still false means that
    // the repetition was dropped.
    AppProperties::PROBLEM_START.set(false);
    AppProperties::respondence.set(true);

    // The stream's repetition of the same question changes nothing at all.
    facade()->startAnswerProblem(question);
    QCOMPARE(AppProperties::PROBLEM_START.get(), false);
    QCOMPARE(AppProperties::respondence.get(), true);

    // The end marker is never taken for a repetition.
    facade()->startAnswerProblem(R"({"problemId":"q-1","problemType":"PRBLEM_END"})");
    // The marker has the same problem id as the question before it, so the id alone cannot decide
    // what counts as a repetition.
    QCOMPARE(AppProperties::problemType.get(), QStringLiteral("PRBLEM_END"));
    facade()->startAnswerProblem(R"({"problemId":"q-2","problemType":"4"})");
    QCOMPARE(AppProperties::problemId.get(), QStringLiteral("q-2"));

    // Every data point started has been posted: the repetition started none.
    QTRY_COMPARE(DataPointReport::underWay(), 0);
    // Four calls, three data points: the first q-1, the end marker and q-2. Waiting until none is
    // under way comes first, because a wrong fourth one could still be on its way while the count
    // already reads 3.
    QCOMPARE(actions(*m_server).count(QStringLiteral("answer")), 3);

    facade()->endAnswerProblem();
    QCOMPARE(AppProperties::PROBLEM_START.get(), false);
}

void TestPlaybackFacade::pauseResumeAndEndPostTheWatchedRanges()
{
    ThreeSplitScreenPlaybackWidget *window = startThreeSplit(false);
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 15000);
    QCOMPARE(reporterTimers(), 1);
    VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();
    QTRY_VERIFY_WITH_TIMEOUT(player->GetPlayTime() >= 1000, 15000);
    ThreeSplitScreenPlaybackToolBarWidget *bar = window->getToolBar();

    // Paused: the range watched so far is posted, and reporting rests.
    bar->pushButtonPlay->click();
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Paused));
    // Read without waiting: the range must have been posted by the time the click returns.
    QCOMPARE(ranges(*m_server).size(), 1);
    QVERIFY2(ranges(*m_server).first().startsWith(QStringLiteral("0-")), qPrintable(ranges(*m_server).first()));
    QVERIFY(!PacelogReport::getInstance()->isReporting());
    QCOMPARE(reporterTimers(), 0);

    // Resumed: reporting again, on one timer.
    bar->pushButtonPlay->click();
    QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Playing));
    QVERIFY(PacelogReport::getInstance()->isReporting());
    // Exactly one: two would mean that the resume added a timer to one left over from before the
    // pause.
    QCOMPARE(reporterTimers(), 1);

    // The end closes the last range at the lesson's length.
    QTRY_COMPARE_WITH_TIMEOUT(bar->playStatus(), int(PlaybackToolBarBase::Ended), 15000);
    QCOMPARE(ranges(*m_server).size(), 2);
    // totalTime() is in milliseconds and the ranges are in whole seconds, so the division drops
    // the rest: a length of 4040 ms expects a range that ends in "-4".
    QVERIFY2(ranges(*m_server).last().endsWith(QStringLiteral("-%1").arg(window->totalTime() / 1000)),
             qPrintable(ranges(*m_server).join(QLatin1Char(' '))));
    QVERIFY(!PacelogReport::getInstance()->isReporting());
    QCOMPARE(reporterTimers(), 0);

    // Closed after the end: nothing more was watched.
    window->titleBar()->pushButtonClose->click();
    QVERIFY(!window->isVisible());
    // The end already closed the last range, so the close button must not post a third one.
    QCOMPARE(ranges(*m_server).size(), 2);
    QCOMPARE(reporterTimers(), 0);
}

void TestPlaybackFacade::awardAndCreditTipByStudyType_data()
{
    QTest::addColumn<int>("studyType");
    QTest::addColumn<bool>("threeSplitWindow");
    QTest::addColumn<bool>("wholeBodyWindow");
    QTest::addColumn<QString>("awardOver"); // "three", "whole" or ""
    QTest::addColumn<QString>("tipOver");

    // Most rows create both windows, so the study type has to pick the right one. The two "no
    // window" rows create only the other window, to show that neither award nor tip falls back to
    // it. Type 7 gives an award but no tip, and the live types give neither.
    QTest::newRow("whole-body playback") << 1 << true << true << "whole" << "whole";
    QTest::newRow("whole-body playback, no window") << 1 << true << false << "" << "";
    QTest::newRow("three-split playback") << 5 << true << true << "three" << "three";
    QTest::newRow("three-split playback, no window") << 5 << false << true << "" << "";
    QTest::newRow("type 7: award only") << 7 << true << true << "three" << "";
    QTest::newRow("whole-body live") << 0 << true << true << "" << "";
    QTest::newRow("three-split live") << 4 << true << true << "" << "";
}

void TestPlaybackFacade::awardAndCreditTipByStudyType()
{
    QFETCH(int, studyType);
    QFETCH(bool, threeSplitWindow);
    QFETCH(bool, wholeBodyWindow);
    QFETCH(QString, awardOver);
    QFETCH(QString, tipOver);

    ThreeSplitScreenPlaybackWidget *three = nullptr;
    if (threeSplitWindow) {
        // The windows are handed to the facade directly and no lesson is played, as only the
        // parent of the award and the tip matters here. The blank page keeps the chat view off the
        // server.
        three = new ThreeSplitScreenPlaybackWidget(m_fixture->mainWindow.get(), QStringLiteral("about:blank"));
        three->setPlaybackHost(facade());
        facade()->setThreeSplitScreenPlaybackWidget(three);
    }
    WholeBodyScreenPlaybackWidget *whole = nullptr;
    if (wholeBodyWindow) {
        whole = new WholeBodyScreenPlaybackWidget(m_fixture->mainWindow.get());
        facade()->setWholeBodyScreenPlaybackWidget(whole);
    }
    // Each row has at least one window, so the facade has been created by now and is there to hear
    // the sign-in answer.
    ClassManager::getInstance()->setStudyType(StudyType(studyType));

    // A sign-in answer, asked by whoever: 5 coins.
    m_server->setJsonReply(kSignInPath, R"({"code": 0, "data": 5})");
    QSignalSpy signIns(HttpUtil::getInstance(), &HttpUtil::finishSignIn);
    HttpUtil::getInstance()->signIn(m_server->url(kSignInPath).toString());
    QVERIFY(signIns.wait());
    QWidget *awardWindow = awardOver == QLatin1String("three") ? static_cast<QWidget *>(three)
        : awardOver == QLatin1String("whole")                  ? static_cast<QWidget *>(whole)
                                                               : nullptr;
    // Counts the awards wherever they stand, so one placed over the wrong window fails here or at
    // the parent check.
    QCOMPARE(awards().size(), awardWindow ? 1 : 0);
    if (awardWindow) {
        QCOMPARE(awards().first()->parentWidget(), awardWindow);
        QVERIFY(visibleText(awards().first()).contains(QLatin1String("5")));
    }

    // A progress post that earned credit.
    m_server->setJsonReply(kProgressPath,
                           R"({"code": 0, "data": {"token": "t", "rewardCreditPoint": 3, "rewardPromptTitle": "认真学习"}})");
    QSignalSpy credits(PacelogReport::getInstance(), &PacelogReport::finishStudyReport);
    PacelogReport::getInstance()->liveProgress(0);
    // Checked without waiting: the progress post is answered and its signal sent before
    // liveProgress() returns.
    QCOMPARE(credits.count(), 1);
    QWidget *tipWindow = tipOver == QLatin1String("three") ? static_cast<QWidget *>(three)
        : tipOver == QLatin1String("whole")                ? static_cast<QWidget *>(whole)
                                                           : nullptr;
    // Tips from both windows are added up, so one over the wrong window is counted too; a window
    // the row did not create adds none.
    const QList<CreditTipUi *> tips = childrenOf<CreditTipUi>(three) + childrenOf<CreditTipUi>(whole);
    QCOMPARE(tips.size(), tipWindow ? 1 : 0);
    if (tipWindow) {
        QCOMPARE(tips.first()->parentWidget(), tipWindow);
        QCOMPARE(tips.first()->titleText(), QStringLiteral("认真学习"));
    }

    // A refused sign-in or one without coins shows nothing more.
    for (const QByteArray &reply : {QByteArray(R"({"code": 1, "data": 5})"), QByteArray(R"({"code": 0, "data": 0})"),
                                    QByteArray("[5]")}) {
        // The three replies are a refusal that still names coins, a success with zero coins, and
        // an array in place of an object. The signal is expected for each of them, so waiting for
        // it makes sure the reply was handled before the awards are counted again.
        m_server->setJsonReply(kSignInPath, reply);
        HttpUtil::getInstance()->signIn(m_server->url(kSignInPath).toString());
        QVERIFY(signIns.wait());
    }
    QCOMPARE(awards().size(), awardWindow ? 1 : 0);
}

void TestPlaybackFacade::answerClock()
{
    qint64 nowMs = 1000;
    interaction()->setClock([&nowMs] { return nowMs; });
    facade()->begainAnswer();
    // The clock counts milliseconds and the answer time is cut to whole seconds: 3999 minus 1000
    // is 2999 and gives 2, and one millisecond more makes 3000 and gives 3. Reading the time does
    // not restart it, since the second reading still counts from the same start.
    nowMs += 2999;
    QCOMPARE(facade()->endAnswer(), 2);
    nowMs += 1;
    QCOMPARE(facade()->endAnswer(), 3);
    // The question cards post the same clock's reading.
    QCOMPARE(interaction()->endAnswer(), quint64(3));
}

void TestPlaybackFacade::signedInElsewhereEndsThePlayback_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("signedOut");

    // A value of 1 means signed in elsewhere, whether it stands inside "data" or at the top level.
    // Zero, no value, or an array around the object must leave the playback running, and the lock
    // does not hold back the sign-out.
    QTest::newRow("signed in elsewhere") << QByteArray(R"({"code": 0, "data": {"value": 1}})") << false << true;
    QTest::newRow("signed in elsewhere, lock on") << QByteArray(R"({"code": 0, "data": {"value": 1}})") << true
                                                  << true;
    QTest::newRow("signed in elsewhere, top level") << QByteArray(R"({"value": 1})") << false << true;
    QTest::newRow("still signed in here") << QByteArray(R"({"code": 0, "data": {"value": 0}})") << false << false;
    QTest::newRow("no value") << QByteArray(R"({"code": 0, "data": {}})") << false << false;
    QTest::newRow("no object") << QByteArray(R"([{"value": 1}])") << false << false;
}

void TestPlaybackFacade::signedInElsewhereEndsThePlayback()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, locked);
    QFETCH(bool, signedOut);

    ThreeSplitScreenPlaybackWidget *window = startThreeSplit(false);
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 15000);
    // Set only once the lesson is on screen; cleanup() releases it.
    SafetyLock::setLocked(locked);
    QSignalSpy loggedOut(&Login::Instance(), &Login::loggedOut);
    // Drops boxes recorded during the start, so the count below covers the sign-out alone.
    m_fixture->boxes.clear();

    // Asked by someone else: the answer reaches the facade all the same.
    m_server->setJsonReply(kLoginStatusPath, reply);
    QSignalSpy answers(HttpUtil::getInstance(), &HttpUtil::loginStatus);
    HttpUtil::getInstance()->getLoginStatus(m_server->url(kLoginStatusPath).toString());
    QVERIFY(answers.wait());

    QCOMPARE(loggedOut.count(), signedOut ? 1 : 0);
    QCOMPARE(m_fixture->boxes.count(), signedOut ? 1 : 0);
    // Covers both outcomes: the window goes with a sign-out and stays where the user is still
    // signed in.
    QCOMPARE(window->isVisible(), !signedOut);
    if (signedOut) {
        QCOMPARE(m_fixture->boxes.last().text, QString::fromUtf8(ForcedLogout::kStandardText));
        QVERIFY(!VideoEngineManager::getInstance()->getVlcPlayer()->IsOpen());
        QVERIFY(!PacelogReport::getInstance()->isReporting());
        QTRY_VERIFY(actions(*m_server).contains(QStringLiteral("quit_live_room")));
    }
}

void TestPlaybackFacade::screenshotBecomesABoundMark_data()
{
    QTest::addColumn<int>("playerType");
    QTest::addColumn<QByteArray>("bindReply");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("marked");

    // The first two rows differ only in the reply to the binding, which decides the toast and the
    // mark. In the third the player type differs, so even an accepting reply must never be asked
    // for.
    QTest::newRow("bound") << 3 << QByteArray(R"({"code": 0, "data": true})") << "标记成功" << true;
    QTest::newRow("binding refused") << 3 << QByteArray(R"({"code": 500, "message": "no"})") << "标记失败" << false;
    QTest::newRow("another player type") << 4 << QByteArray(R"({"code": 0, "data": true})") << "" << false;
}

void TestPlaybackFacade::screenshotBecomesABoundMark()
{
    QFETCH(int, playerType);
    QFETCH(QByteArray, bindReply);
    QFETCH(QString, toast);
    QFETCH(bool, marked);

    m_server->setJsonReply(kUploadPath, R"({"code": 0, "data": {"url": "https://img/1.png", "thumbnailUrl": "https://img/1s.png"}})");
    m_server->setJsonReply(kBindPath, bindReply);
    // The pictures go into the working folder: the test's own.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_fixture->env.appDir()));
    // The working folder belongs to the whole process, so it is put back on every way out,
    // including a failed check.
    const auto restore = qScopeGuard([&before] { QDir::setCurrent(before); });
    const QDir pictures(m_fixture->env.appDir() + QStringLiteral("/ScreenShot"));
    ThreeSplitScreenPlaybackWidget *window = startThreeSplit(true);
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 15000);
    CustomSlider *slider = window->getToolBar()->horizontalSliderPlayProgress;
    // Counted once the lesson is on screen, so marks already on the slider do not matter and only
    // the difference is checked.
    const int marksBefore = slider->marks().size();
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);

    facade()->takeScreenShot(playerType, window);

    if (toast.isEmpty()) {
        // Nothing was taken, so nothing can be sent.
        QVERIFY(pictures.entryList(QDir::Files).isEmpty());
        QCOMPARE(m_server->requestCount(kUploadPath), 0);
        QCOMPARE(toasts.count(), 0);
        return;
    }
    // The picture is on disk when the call returns, while upload and binding take longer and are
    // waited for through the toast. The toast comes last, which is why the request counts after it
    // need no waiting.
    QCOMPARE(pictures.entryList(QDir::Files).size(), 1);
    QTRY_COMPARE(toastTexts(toasts), QStringList{toast});
    QCOMPARE(m_server->requestCount(kUploadPath), 1);
    QCOMPARE(m_server->requestCount(kBindPath), 1);
    const QJsonObject body = QJsonDocument::fromJson(m_server->requests(kBindPath).first().body).object();
    // The class info holds the lesson id as a number, but here it must be a JSON string:
    // toString() on a number would return an empty string.
    QCOMPARE(body.value(QStringLiteral("courseId")).toString(), QStringLiteral("6005"));
    QCOMPARE(body.value(QStringLiteral("playType")).toString(), QStringLiteral("VIDEO"));
    QCOMPARE(slider->marks().size(), marksBefore + (marked ? 1 : 0));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included below it.
QTEST_MAIN(TestPlaybackFacade)
#include "tst_playbackfacade.moc"
