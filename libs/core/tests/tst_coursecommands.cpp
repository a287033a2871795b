// MYCOURSE., COMMON.openVideo, SWITCH_LINE and MICROPHONE_SINGLE_AGREE: the
// second-screen players open here with their study type, class, watermark
// and theme target; the classroom and playback entries go to the opener.

#include "appdatamanager.h"
#include "chatcefview.h"
#include "classmanager.h"
#include "commandtest.h"
#include "datapointreport.h"
#include "dualpaneliveplayer.h"
#include "dualpaneplaybackplayer.h"
#include "interactionlivemanager.h"
#include "managerwindow.h"
#include "modalboxrecorder.h"
#include "noninteractivemanager.h"
#include "pacelogreport.h"
#include "pagetest.h"
#include "tempappenvironment.h"
#include "testmedia.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"
#include "themenotice.h"
#include "threesplitscreenwidget.h"
#include "watermarktip.h"

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace CommandTest;

namespace {

// Its lessonId, 77, is what the class information must hold after a player command has taken the
// lesson.
const QString kLesson = QStringLiteral(R"({"lessonId":77,"productId":12,"liveRoomName":"直播课","lessonName":"第七讲"})");
// A line of this machine nothing serves: the player opens it, the stream fails later.
const QString kLive = QStringLiteral("{\"liveRoomId\":\"room-1\",\"subClassId\":\"sub-2\",\"userJoinLiveRoomId\":"
                                     "\"join-3\",\"conf\":{\"pullConfs\":[{\"rtmpUrl\":\"rtmp://127.0.0.1:1/live/a\"}]}}");
// Points at a local port where nothing is expected to answer; the tests check that the window
// opens with this source, not that it plays.
const QString kVideoUrl = QStringLiteral("http://127.0.0.1:1/vod/a.m3u8");

// Shorthand for the current study type. Tests with a local or fetched variable of the same name
// call it as ::studyType().
int studyType()
{
    return ClassManager::getInstance()->getStudyType();
}

} // namespace

// Each case sends a course command and checks the reply together with what the command left behind
// in shared state: study type, class information, theme target, watermark and the player windows.
// The order of those writes is part of what is tested, since a refused command may already have
// changed some of them. The player windows are reused from case to case, so init() hides them and
// stops playback instead of creating new ones.
class TestCourseCommands : public QObject
{
    Q_OBJECT
private slots:
    // Prepares what the players depend on before any is created: headless playback arguments,
    // answered message boxes, a download folder with one file, the main window and a student.
    void initTestCase()
    {
        m_env = std::make_unique<TempAppEnvironment>();
        QVERIFY(m_env->isValid());
        // The windows play for real: headless, and their boxes answered.
        TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
        // Answers message boxes with Ok and records them, so a refusal that shows a box neither
        // blocks the run nor goes unnoticed.
        m_boxes = std::make_unique<ModalBoxRecorder>(QMessageBox::Ok);
        // The cached-video command accepts files from the download folder and refuses others, so
        // the folder has to be set and filled before the first such command.
        UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_env->filePath("cache"));
        QVERIFY(QDir().mkpath(m_env->filePath("cache/视频")));
        QFile video(m_env->filePath("cache/视频/a.mp4"));
        QVERIFY(video.open(QIODevice::WriteOnly));
        // The content is not playable on purpose: these tests need a file that exists in the right
        // place, and the window opens for it.
        video.write("not a video yet");
        m_mainWindow = std::make_unique<QMainWindow>();
        ManagerWindow::Instance().setMainWindow(m_mainWindow.get());
        UserInfo user;
        // Too large for 32 bits, and expected in full as the watermark text.
        user.tmId = 600100200300;
        AppDataManager::getInstance()->setUserInfo(user);
    }
    // The watermark sits on a player window, so it is hidden before the managers that own the
    // players are freed. The main window is unregistered before it is destroyed, and the
    // environment goes last.
    void cleanupTestCase()
    {
        WaterMarkTip::hideWaterMark();
        NoninteractiveManager::freeSingleton();
        InteractionLiveManager::freeSingleton();
        ManagerWindow::Instance().releaseCefView();
        ManagerWindow::Instance().setMainWindow(nullptr);
        m_mainWindow.reset();
        PacelogReport::getInstance()->endReport();
        m_boxes.reset();
        m_env.reset();
    }
    void init()
    {
        // Starts at 5, a value the player commands here do not write. A result of 2 or 3 therefore
        // shows that the command set it, and 5 that it did not.
        ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
        AppDataManager::getInstance()->setClassInfo(ClassInfo());
        // Hidden because the refusal tests take a visible player as proof that the command opened
        // it.
        NoninteractiveManager::getInstance()->getDualpaneLivePlayer()->hide();
        NoninteractiveManager::getInstance()->getDualpaneLivePlayerPlayback()->hide();
        // The window takes a lesson only while the player holds none.
        VideoEngineManager::getInstance()->getVlcPlayer()->Stop();
        PacelogReport::getInstance()->endReport();
        // A box an earlier lesson's stream still had to tell comes now, not in the next test.
        QCoreApplication::processEvents();
        m_boxes->clear();
    }
    // Lets report threads finish while the event loop runs, for up to 30 seconds, so none of them
    // works on into the next case.
    void cleanup()
    {
        // The data points the class started post, and log, on threads of their own.
        QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
    }

    void refusalsStillSetTheStudyType_data();
    void refusalsStillSetTheStudyType();
    void liveWindowOpens();
    void liveWindowRefusedKeepsTheClass();
    void playbackWindowOpens_data();
    void playbackWindowOpens();
    void playbackWindowRefused();
    void cachedVideoOpens();
    void cachedVideoWithoutListKeepsTheClass();
    void cachedVideoRefusedIsUnhandled();
    void handedToTheOpener_data();
    void handedToTheOpener();
    void switchLineNeedsItsParameter();
    void switchLineReachesTheOpenerWhole();

private:
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<QMainWindow> m_mainWindow;
    std::unique_ptr<ModalBoxRecorder> m_boxes;
};

// The player commands write their study type before they look at their parameters: a refused
// lookLiveVideo2 leaves 2, and a refused lookVideo or lookVideoMark leaves 3.
void TestCourseCommands::refusalsStillSetTheStudyType_data()
{
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("studyType");
    QTest::newRow("lookLiveVideo2 two") << "MYCOURSE.lookLiveVideo2" << array(R"(["{}","x"])") << kCountMismatch << 2;
    QTest::newRow("lookLiveVideo2 null third") << "MYCOURSE.lookLiveVideo2" << array(R"(["{}","x",null])")
                                               << "param3 is not string" << 2;
    QTest::newRow("lookVideo one") << "MYCOURSE.lookVideo" << array(R"(["{}"])") << kCountMismatch << 3;
    QTest::newRow("lookVideo null url") << "MYCOURSE.lookVideo" << array(R"(["{}",null])")
                                        << "param2 is not string" << 3;
    QTest::newRow("lookVideoMark null lesson") << "MYCOURSE.lookVideoMark" << array(R"([null,"u"])")
                                               << "param1 is not string" << 3;
    // The cached video writes its study type only once the window took it.
    QTest::newRow("openVideo one") << "COMMON.openVideo" << array(R"(["{}"])") << kCountMismatch << 5;
    QTest::newRow("openVideo null path") << "COMMON.openVideo" << array(R"(["{}",null])")
                                         << "param2 is not string" << 5;
}

// A refusal gives its message and opens neither player, yet the study type may have moved.
void TestCourseCommands::refusalsStillSetTheStudyType()
{
    QFETCH(QString, funcName);
    QFETCH(QJsonArray, params);
    QFETCH(QString, message);
    QFETCH(int, studyType);
    const Answer answer = send(funcName, params);
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QCOMPARE(answer.reply.value("message").toString(), message);
    QCOMPARE(::studyType(), studyType);
    QVERIFY(!NoninteractiveManager::getInstance()->getDualpaneLivePlayer()->isVisible());
    QVERIFY(!NoninteractiveManager::getInstance()->getDualpaneLivePlayerPlayback()->isVisible());
}

// Follows a lesson from the command to each place it must reach: class information, full-screen
// window, registered web view, watermark, theme target and room properties.
void TestCourseCommands::liveWindowOpens()
{
    // The counter runs on for the whole process, so the test compares a difference and not an
    // absolute number.
    const int fetchesBefore = ThemeNotice::instance().fetchCount();
    const Answer answer = send("MYCOURSE.lookLiveVideo2", QJsonArray{kLesson, "about:blank", kLive});
    QCOMPARE(answer.reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(studyType(), 2);
    QCOMPARE(AppDataManager::getInstance()->getClassInfo().lessonId, 77);

    DualpaneLivePlayer *player = NoninteractiveManager::getInstance()->getDualpaneLivePlayer();
    QVERIFY(player->isVisible());
    QVERIFY(player->windowState() & Qt::WindowFullScreen);
    QCOMPARE(player->windowModality(), Qt::NonModal);
    QCOMPARE(ManagerWindow::Instance().getCefByName("DualpaneWeb"), static_cast<QWidget *>(player->getCefView()));
    QCOMPARE(WaterMarkTip::current()->window(), static_cast<QWidget *>(player));
    QCOMPARE(WaterMarkTip::current()->text(), QStringLiteral("600100200300"));
    QCOMPARE(ThemeNotice::instance().targetName(), QStringLiteral("DualpaneWeb"));
    // No skin cached yet: the theme notice fetches the student's skin at once.
    QCOMPARE(ThemeNotice::instance().fetchCount(), fetchesBefore + 1);
    // Both ids come from the third parameter, the live configuration, and are left on qApp for
    // other code to read.
    QCOMPARE(qApp->property("liveRoomId").toString(), QStringLiteral("room-1"));
    QCOMPARE(qApp->property("userJoinLiveRoomId").toString(), QStringLiteral("join-3"));
}

// An empty pullConfs list leaves nothing to play, so the window refuses and shows one box. By then
// the lesson has been stored, but the theme target is only changed after success and keeps its
// earlier value.
void TestCourseCommands::liveWindowRefusedKeepsTheClass()
{
    ThemeNotice::instance().setTargetName("before");
    ModalBoxRecorder &boxes = *m_boxes;
    const QString noLines = QStringLiteral(R"({"liveRoomId":"r","conf":{"pullConfs":[]}})");
    const Answer answer = send("MYCOURSE.lookLiveVideo2", QJsonArray{kLesson, "about:blank", noLines});
    QCOMPARE(answer.reply, object(R"({"return":false,"message":""})"));
    QVERIFY(answer.secondResult);
    // The class was replaced before the window refused it.
    QCOMPARE(AppDataManager::getInstance()->getClassInfo().lessonId, 77);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("没有可用的视频连接"));
    QVERIFY(!NoninteractiveManager::getInstance()->getDualpaneLivePlayer()->isVisible());
    QCOMPARE(ThemeNotice::instance().targetName(), QStringLiteral("before"));
}

// Both commands open the same window and differ only in the mark flag, so they share one test.
void TestCourseCommands::playbackWindowOpens_data()
{
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<bool>("marked");
    QTest::newRow("lookVideo") << "MYCOURSE.lookVideo" << false;
    QTest::newRow("lookVideoMark") << "MYCOURSE.lookVideoMark" << true;
}

// Checks that an address is treated as remote: it is not a local video, and the source is the
// unchanged URL.
void TestCourseCommands::playbackWindowOpens()
{
    QFETCH(QString, funcName);
    QFETCH(bool, marked);
    DualpanePlayBackPlayer *player = NoninteractiveManager::getInstance()->getDualpaneLivePlayerPlayback();
    const Answer answer = send(funcName, QJsonArray{kLesson, kVideoUrl});
    QCOMPARE(answer.reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(studyType(), 3);
    QCOMPARE(AppDataManager::getInstance()->getClassInfo().lessonId, 77);
    QCOMPARE(player->playMarked(), marked);
    QCOMPARE(player->isLocalVideo(), false);
    QCOMPARE(player->videoSource(), kVideoUrl);
    QVERIFY(player->isVisible());
    QVERIFY(player->windowState() & Qt::WindowFullScreen);
    QCOMPARE(player->windowModality(), Qt::NonModal);
    // Begun by the window's own load; core's second begin (the unmarked road) changes nothing.
    QVERIFY(PacelogReport::getInstance()->isReporting());
    QCOMPARE(WaterMarkTip::current()->window(), static_cast<QWidget *>(player));
}

// The lesson text does not parse, so the window stays closed. The study type is 3 all the same,
// because it is written first, and the command still counts as handled.
void TestCourseCommands::playbackWindowRefused()
{
    const Answer answer = send("MYCOURSE.lookVideo", array(R"(["not json","u"])"));
    QCOMPARE(answer.reply, object(R"({"return":false,"message":""})"));
    QVERIFY(answer.secondResult);
    QCOMPARE(studyType(), 3);
    QVERIFY(!NoninteractiveManager::getInstance()->getDualpaneLivePlayerPlayback()->isVisible());
}

// The class comes from the first videoList entry's data, not from the outer object: lesson 88 and
// class 99. The player receives the same ids in its lesson information.
void TestCourseCommands::cachedVideoOpens()
{
    DualpanePlayBackPlayer *player = NoninteractiveManager::getInstance()->getDualpaneLivePlayerPlayback();
    // Set to true first, so that the false expected later shows the command cleared it.
    player->setPlayMarked(true);
    const QString lesson = QStringLiteral(R"({"goodsId":12,"lessonName":"缓存课","videoList":[{"data":{"lessonId":88,"classId":99,"productId":12}}]})");
    const QString path = m_env->filePath("cache/视频/a.mp4");
    const Answer answer = send("COMMON.openVideo", QJsonArray{lesson, path});
    QCOMPARE(answer.reply, object(R"({"return":true,"message":""})"));
    QVERIFY(answer.secondResult);
    QCOMPARE(studyType(), 3);
    QCOMPARE(AppDataManager::getInstance()->getClassInfo().lessonId, 88);
    QCOMPARE(AppDataManager::getInstance()->getClassInfo().classId, 99);
    QCOMPARE(player->isLocalVideo(), true);
    // The path is handed over in native form, which differs from the sent one on platforms that
    // use backslashes.
    QCOMPARE(player->videoSource(), QDir::toNativeSeparators(path));
    QCOMPARE(player->lessonInfo().value("productId").toInt(), 12);
    QCOMPARE(player->lessonInfo().value("classId").toInt(), 99);
    // A downloaded lesson plays without the last lesson's marks.
    QCOMPARE(player->playMarked(), false);
    QVERIFY(player->isVisible());
    QCOMPARE(WaterMarkTip::current()->window(), static_cast<QWidget *>(player));
}

// With an empty videoList there is no entry to take a class from. The video still opens, and the
// class stored earlier, lesson 5, stays in place.
void TestCourseCommands::cachedVideoWithoutListKeepsTheClass()
{
    ClassInfo before;
    before.lessonId = 5;
    AppDataManager::getInstance()->setClassInfo(before);
    const Answer answer = send("COMMON.openVideo", QJsonArray{QStringLiteral(R"({"videoList":[]})"), m_env->filePath("cache/视频/a.mp4")});
    QCOMPARE(answer.reply.value("return"), QJsonValue(true));
    QCOMPARE(AppDataManager::getInstance()->getClassInfo().lessonId, 5);
}

// Unlike the live and playback commands, a refusal here also reports the command as not handled,
// and the study type stays at the 5 set by init().
void TestCourseCommands::cachedVideoRefusedIsUnhandled()
{
    const Answer answer = send("COMMON.openVideo", array(R"(["not json","/tmp/x.mp4"])"));
    QCOMPARE(answer.reply, object(R"({"return":false,"message":""})"));
    QVERIFY(!answer.secondResult);
    QCOMPARE(studyType(), 5);
    // A file outside the download folder is refused as well, with the box.
    const Answer outside = send("COMMON.openVideo", array(R"(["{\"videoList\":[]}","/tmp/x.mp4"])"));
    QCOMPARE(outside.reply, object(R"({"return":false,"message":""})"));
    QVERIFY(!outside.secondResult);
    // One box for both attempts together: the unparsable lesson is refused silently, the file
    // outside the folder with a message.
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(studyType(), 5);
}

// Ties each command to the web view that becomes the theme target and to the study type the opener
// sets. The three-split commands also fetch the skin at once, while the whole-body ones only name
// the target. MICROPHONE_SINGLE_AGREE touches neither: its target stays "unchanged" and its study
// type is the 3 set beforehand.
void TestCourseCommands::handedToTheOpener_data()
{
    QTest::addColumn<QString>("funcName");
    QTest::addColumn<QString>("themeTarget");
    QTest::addColumn<bool>("skinPushed");
    QTest::addColumn<int>("studyType");   // what the opener made of the command
    QTest::newRow("lookLiveVideo3") << "MYCOURSE.lookLiveVideo3" << "m_chatCefView" << true << 4;
    QTest::newRow("lookPlayBack3") << "MYCOURSE.lookPlayBack3" << "m_cefView" << true << 5;
    QTest::newRow("lookPlayBack3Mark") << "MYCOURSE.lookPlayBack3Mark" << "m_cefView" << true << 5;
    QTest::newRow("lookWholeBodyLive") << "MYCOURSE.lookWholeBodyLive" << "wholeBodyScreenWeb" << false << 0;
    QTest::newRow("lookWholeBodyPlayback") << "MYCOURSE.lookWholeBodyPlayback" << "m_cefView" << false << 1;
    QTest::newRow("lookWholeBodyPlaybackMark") << "MYCOURSE.lookWholeBodyPlaybackMark" << "m_cefView" << false << 1;
    QTest::newRow("MICROPHONE_SINGLE_AGREE") << "MICROPHONE_SINGLE_AGREE" << "unchanged" << false << 3;
}

// Sets known values first, so that an untouched target or study type can be told from one the
// command wrote.
void TestCourseCommands::handedToTheOpener()
{
    QFETCH(QString, funcName);
    QFETCH(QString, themeTarget);
    QFETCH(bool, skinPushed);
    QFETCH(int, studyType);
    ThemeNotice::instance().setTargetName("unchanged");
    ClassManager::getInstance()->setStudyType(StudyDualpaneVideo);
    const int fetchesBefore = ThemeNotice::instance().fetchCount();
    // Without "param" the opener takes the command and stops after its study type.
    const Answer answer = sendText(QStringLiteral(R"({"funcName":"%1"})").arg(funcName));
    QCOMPARE(answer.reply, object(R"({"return":true,"message":""})"));
    QVERIFY(answer.secondResult);
    // The global qualifier is needed because the fetched column hides the helper function of the
    // same name.
    QCOMPARE(::studyType(), studyType);
    QCOMPARE(ThemeNotice::instance().targetName(), themeTarget);
    QCOMPARE(ThemeNotice::instance().fetchCount() - fetchesBefore, skinPushed ? 1 : 0);
}

// Both refusals, a missing parameter and a null one, must leave the theme target alone.
void TestCourseCommands::switchLineNeedsItsParameter()
{
    ThemeNotice::instance().setTargetName("unchanged");
    Answer answer = send("SWITCH_LINE");
    QCOMPARE(answer.reply.value("return"), QJsonValue(false));
    QCOMPARE(answer.reply.value("message").toString(), kCountMismatch);
    answer = send("SWITCH_LINE", array("[null]"));
    QCOMPARE(answer.reply.value("message").toString(), QStringLiteral("param1 is not string"));
    QCOMPARE(ThemeNotice::instance().targetName(), QStringLiteral("unchanged"));
}

// The value "neither" still makes the open window rebuild its interface once, which shows that the
// request got through the opener to the window.
void TestCourseCommands::switchLineReachesTheOpenerWhole()
{
    InteractionLiveManager::getInstance()->showThreeSplitWidget("about:blank", LiveModeThreeSplitStrip, "", "");
    ThreeSplitScreenWidget *window = InteractionLiveManager::getInstance()->getThreeSplitScreenWidget();
    QVERIFY(window);
    QSignalSpy reInit(window, &ThreeSplitScreenWidget::sigReInitUI);
    // The opener reads the line from the whole request text it is handed.
    const Answer answer = send("SWITCH_LINE", array(R"(["neither"])"));
    QCOMPARE(answer.reply, object(R"({"return":true,"message":""})"));
    QCOMPARE(reInit.size(), 1);
    // init() does not free this manager here, so the window is hidden before the next test.
    InteractionLiveManager::getInstance()->hideThreeSplitWidget();
}

// The test object is built before the run starts, so its members stay empty until initTestCase()
// fills them. Nothing that needs a running application may move into its constructor.
int main(int argc, char **argv)
{
    TestCourseCommands test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_coursecommands.moc"
