// The frame's controller as a host drives it: what init makes and connects,
// operations before init and a second init, the three-split class opened twice
// and again, its close with the leave request, the whole-body class, the
// device check and the settings dialog, a recorded lesson from its start to
// its close and refused while another plays, the camera swap as a table, the
// operations forwarded by live mode, and freeing the controller.

#include "answeredrequests.h"
#include "frametestsupport.h"
#include "playbacktestsupport.h"

#include "atrion/devicedetectionwidget.h"
#include "atrion/jseventmanager.h"
#include "atrion/loginmanager.h"
#include "atrion/pacelogreport.h"
#include "atrion/setttingdialog.h"
#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrion/versionsmanager.h"
#include "atrion/wholebodyscreenplaybackwidget.h"
#include "atrion/wholebodyscreenwidget.h"
#include "classmanager.h"
#include "logcapture.h"
#include "loginprogressdialog.h"
#include "rtcuser.h"
#include "studymanager.h"
#include "testmedia.h"
#include "screenshotbtn.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

using FrameReport = atrion::PacelogReport;

// QTest::addColumn and QFETCH carry values in a QVariant, so the two enums used as columns below
// have to be known to the meta-type system before the first use.
Q_DECLARE_METATYPE(LiveMode)
Q_DECLARE_METATYPE(TeacherType)

namespace {

// The loading dialogs that show now.
int loadingDialogsShown()
{
    int shown = 0;
    // topLevelWidgets also lists windows that are hidden, so the type alone would count a dialog
    // that was closed but still exists; hence the test for visibility as well.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<LoginProgressDialog *>(widget) && widget->isVisible())
            ++shown;
    }
    return shown;
}

// What the engines were asked to draw since the last call.
int renderCalls()
{
    // The two vendors' simulators are added up, so a caller need not know which engine the class
    // runs on. Both are read before the resets below wipe their records.
    const int calls = agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("setupRemoteVideo")).size()
        + trtc::sim::TrtcSimulator::instance()->calls(QStringLiteral("startRemoteView")).size();
    // Emptying both records makes the next call count from zero. A caller may therefore call once
    // and ignore the result, just to drop what was drawn during its own setup.
    agora::sim::AgoraSimulator::instance()->reset();
    trtc::sim::TrtcSimulator::instance()->reset();
    return calls;
}

} // namespace

// Each test builds its own FrameFixture as its first step and takes the controller from it, so no
// window or request count is meant to pass from one test to the next. What they do share is the
// recorded lesson made in initTestCase and the static sign-in delay.
class TestController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void initMakesItsObjectsAndConnections();
    void secondInitMakesNothingAgain();
    void operationsBeforeInitDoNothing();
    void threeSplitOpenedTwiceOpensOnce();
    void threeSplitOpenedAgainReusesTheWindow();
    void hideLeavesTheClass();
    void hideWithinTheDelaySignsInNowhere();
    void wholeBodyClassOpensAndCloses();
    void closeButtonLeavesTheClass();
    void deviceCheckOnceAndCentred();
    void deviceCheckEntersTheClassOfItsLayout_data();
    void deviceCheckEntersTheClassOfItsLayout();
    void settingDialogRunsModally();
    void recordedLessonFromStartToClose();
    void playbackRefusedWhileThePlayerIsOpen();
    void wholeBodyPlaybackOpensOnce();
    void relayoutVideo_data();
    void relayoutVideo();
    void forwardingByLiveMode_data();
    void forwardingByLiveMode();
    void doNothingOperations();
    void freeSingletonTwice();
    void freeSingletonFreesTheMapsOnTheirWay();

private:
    // Owns the folder that holds the recorded lesson. It lives as long as the test object, because
    // the playback tests read the clip from it; the folder is removed with it.
    std::unique_ptr<QTemporaryDir> m_media;
    // The download folder inside m_media, given to the playback tests as the document cache
    // directory.
    QString m_downloads;
    // Where the lesson's video lies, as makeLesson returned it. It goes into
    // AppProperties::recordVideoPath before a playback window is opened.
    QString m_clip;
};

// Runs once, before the first test. If the folder or the lesson can't be made, the failed check
// here makes Qt Test skip the tests, so none of them runs against a missing clip.
void TestController::initTestCase()
{
    m_media = std::make_unique<QTemporaryDir>();
    QVERIFY(m_media->isValid());
    // The canonical path has symbolic links resolved, so the folder has one spelling even where
    // the system's temporary directory is itself a link.
    m_downloads = QDir(m_media->path()).canonicalPath() + QStringLiteral("/downloads");
    QString error;
    // An empty result means that the lesson could not be made; the reason is then in error and is
    // printed with the failure.
    m_clip = PlaybackTest::makeLesson(m_downloads, 4, &error);
    QVERIFY2(!m_clip.isEmpty(), qPrintable(error));
    // The delay is static, so it is set before any controller exists and holds for all the tests.
    // The one test that needs another value puts 50 back.
    Controller::setSignInDelayForTest(50);
}

// Runs after each test and after each data row. The test's local fixture is already destroyed by
// then, so the engine and its player go last and the next test starts without an open video.
void TestController::cleanup()
{
    VideoEngineManager::freeSingleton();
}

// Checks three things in turn: the objects init makes and who owns them, the path of a vendor's
// event map, and the relay from the video engine to the playback window.
void TestController::initMakesItsObjectsAndConnections()
{
    FrameFixture frame;
    Controller *controller = frame.controller();
    QVERIFY(controller->isInitialised());
    QVERIFY(!AppProperties::waitCommunication.get());
    QVERIFY(controller->getLoginManager());
    // Parented to the controller, the object is deleted along with it; the event manager and the
    // progress report below are held the same way. The Rtc and class managers are singletons, so
    // they are compared with getInstance instead.
    QCOMPARE(controller->getLoginManager()->parent(), controller);
    QCOMPARE(controller->getRtcManager(), RtcManager::getInstance());
    QCOMPARE(controller->getClassManager(), ClassManager::getInstance());
    QCOMPARE(controller->getEventManager()->parent(), controller);
    QCOMPARE(controller->getPacelogReport()->parent(), controller);
    // Two checkers, as made: the host asks the second.
    const QList<atrion::VersionsManager *> checkers = controller->findChildren<atrion::VersionsManager *>();
    QCOMPARE(checkers.size(), 2);
    QCOMPARE(controller->getVersionsManager(), checkers.last());
    QVERIFY(!controller->getThreeSplitScreenWidget());
    QVERIFY(!controller->getDeviceDetectionWidget());

    // The wrapper's maps come here, queued from a vendor's thread, and are freed once.
    QVERIFY(controller->receivesEvents());
    QStringList seen;
    // The hook sees the type of each map the controller handles. It writes to the local list by
    // reference, so it belongs to this test alone.
    controller->setEventHookForTest([&](const QString &type) { seen << type; });
    // The probe travels with the map and dies with it, so the weak pointer turning null is the
    // proof that the map was freed, and not just handled.
    QWeakPointer<MapProbe> weak;
    QVariantMap *map = FrameTest::eventMap(QStringLiteral("userJoined"), QByteArray(), weak);
    // The signal is emitted on a thread other than the controller's, so Qt queues the call; the
    // map must stay alive after the emitting thread has ended.
    QThread *vendor = QThread::create([map] { emit RtcManager::getInstance()->dispatchEventAgora(map); });
    vendor->start();
    QVERIFY(vendor->wait(5000));
    delete vendor;
    // The queued call is delivered only when this thread's event loop runs, which QTRY_VERIFY sees
    // to. A plain QVERIFY here would look before the delivery.
    QTRY_VERIFY(weak.isNull());
    QCOMPARE(seen, QStringList{QStringLiteral("userJoined")});

    // The video engine's signals reach the playing window through the relay.
    auto *window = new atrion::ThreeSplitScreenPlaybackWidget(frame.fixture->mainWindow.get(), QString());
    // The window is handed to the controller directly, with no video opened, so the only calls it
    // records are those that come through the relay.
    controller->setThreeSplitScreenPlaybackWidget(window);
    // The study type decides which playback window the relay talks to, so it has to be set before
    // the signal is emitted.
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    emit VideoEngineManager::getInstance()->duration(4000);
    // The duration comes through unchanged: 4000 emitted, 4000 recorded. The emission is on this
    // thread, so the call is already there when the line runs.
    QCOMPARE(window->callsOf(QStringLiteral("onLoadingVideoFinish")), QStringList{QStringLiteral("onLoadingVideoFinish 4000")});
    // Another study type's window hears nothing.
    ClassManager::getInstance()->setStudyType(StudyWholeBodyPlayback);
    emit VideoEngineManager::getInstance()->seiObtained(QStringLiteral("{}"));
    QVERIFY(window->callsOf(QStringLiteral("onVlcSeiData")).isEmpty());
}

// Calling init again has to be harmless: the same objects by address, the same number of children
// and no doubled connection.
void TestController::secondInitMakesNothingAgain()
{
    FrameFixture frame;
    Controller *controller = frame.controller();
    atrion::LoginManager *login = controller->getLoginManager();
    atrion::JsEventManager *events = controller->getEventManager();
    controller->init();
    QCOMPARE(controller->getLoginManager(), login);
    QCOMPARE(controller->getEventManager(), events);
    // Two is the number a single init makes; an init that ran its body again would leave four.
    QCOMPARE(controller->findChildren<atrion::VersionsManager *>().size(), 2);
    QCOMPARE(controller->findChildren<atrion::JsEventManager *>().size(), 1);
    // Still one connection: a map reaches the controller once.
    QStringList seen;
    controller->setEventHookForTest([&](const QString &type) { seen << type; });
    QWeakPointer<MapProbe> weak;
    // This time the emission is on the controller's own thread, so the map is handled and freed
    // before emit returns and no waiting is needed. A doubled connection would deliver the same
    // map twice and leave two entries in seen.
    emit RtcManager::getInstance()->dispatchEventAgora(FrameTest::eventMap(QStringLiteral("beginClass"), QByteArray(), weak));
    QVERIFY(weak.isNull());
    QCOMPARE(seen.size(), 1);
}

// The controller exists but init has not run. Operations called in that state must only log a
// warning: no window, no request, no connection.
void TestController::operationsBeforeInitDoNothing()
{
    // The argument false keeps the fixture from initialising the controller.
    FrameFixture frame(false);
    Controller *controller = frame.controller();
    LogCapture log("tamso.atrion");
    QVERIFY(!controller->isInitialised());

    QWeakPointer<MapProbe> weak;
    // The controller owns a map as soon as it is handed over, so it has to free it even when it
    // refuses the event. Without that, each event arriving too early would leak its map.
    controller->onDispatchJsEvent(FrameTest::eventMap(
        QStringLiteral("MYCOURSE.lookLiveVideo3"),
        FrameTest::commandText(QStringLiteral("MYCOURSE.lookLiveVideo3"), {QStringLiteral("{}"), QString(), QString()}),
        weak));
    QVERIFY(weak.isNull());
    controller->showDeviceDetectionWidget();
    controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    controller->hideThreeSplitWidget();
    controller->showThreeSplitScreenPlaybackWidget(false);
    controller->relayoutVideo(TeacherTypeTeacher, true);
    controller->startProgressReport(FrameReport::ThreeSplitLive);

    QVERIFY(!controller->getDeviceDetectionWidget());
    QVERIFY(!controller->getThreeSplitScreenWidget());
    QVERIFY(!controller->getThreeSplitScreenPlaybackWidget());
    QVERIFY(!controller->receivesEvents());
    QCOMPARE(frame.server->requestCount(FrameTest::kLeavePath), 0);
    QCOMPARE(frame.server->requestCount(FrameTest::kJoinPath), 0);
    // Seven operations were called above and at least six warnings are asked for, so the check
    // leaves room for one that logs nothing of its own.
    QVERIFY(log.lines(QtWarningMsg).filter(QStringLiteral("before init")).size() >= 6);
}

// The second call comes while the window is showing and must change nothing: neither the page, nor
// the number of windows, nor the number of sign-ins.
void TestController::threeSplitOpenedTwiceOpensOnce()
{
    FrameFixture frame;
    Controller *controller = frame.controller();
    AppProperties::lessonName.set(QStringLiteral("第3讲"));
    // The two addresses differ only after the '#', so the page found in the window later tells
    // which of the two calls opened it.
    controller->showThreeSplitWidget(QStringLiteral("about:blank#1"), LiveModeThreeSplitStrip, QString(), QString());
    controller->showThreeSplitWidget(QStringLiteral("about:blank#2"), LiveModeThreeSplitStrip, QString(), QString());

    atrion::ThreeSplitScreenWidget *window = controller->getThreeSplitScreenWidget();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(frame.fixture->mainWindow->findChildren<atrion::ThreeSplitScreenWidget *>().size(), 1);
    // The second class's window never opened over the first.
    QCOMPARE(window->chatUrl(), QStringLiteral("about:blank#1"));
    QCOMPARE(window->titleBar()->labelLessonName->text(), QStringLiteral("第3讲"));
    QCOMPARE(AppProperties::answerScene.get(), QStringLiteral("0"));
    // The values seen in these tests are 0 for the three-split class, 1 for its playback, 2 for
    // the whole-body class, 3 for its playback, and -1 once a class or lesson is closed.
    QCOMPARE(FrameTest::reportingMode(controller), 0);

    // One sign-in, once its delay passed, with the room and the join id encoded.
    QTRY_COMPARE(frame.server->requestCount(FrameTest::kSignInPath), 1);
    const RecordedRequest signIn = frame.server->lastRequest(FrameTest::kSignInPath);
    // The value is compared after decoding, so this line proves that it survives the trip to the
    // server; the id may hold characters that would otherwise break the query.
    QCOMPARE(signIn.query.queryItemValue(QStringLiteral("live_room_id"), QUrl::FullyDecoded), FrameTest::kRoomId);
    QCOMPARE(signIn.query.queryItemValue(QStringLiteral("user_join_id"), QUrl::FullyDecoded), FrameTest::kJoinId);
    QVERIFY(frame.waitForActions(1));
    QCOMPARE(FrameTest::actions(*frame.server), QStringList{QStringLiteral("join_live_room")});
    // Nothing left to sign in later, and whatever went out answered.
    QTRY_VERIFY(!controller->signInPending());
    QVERIFY(AnsweredRequests::wait());
    QCOMPARE(frame.server->requestCount(FrameTest::kSignInPath), 1);
}

// Closing a class hides its window but keeps it, so the next class has to replace what the first
// one left in it: page, lesson name and the parts that depend on the layout.
void TestController::threeSplitOpenedAgainReusesTheWindow()
{
    FrameFixture frame;
    Controller *controller = frame.controller();
    AppProperties::lessonName.set(QStringLiteral("第1讲"));
    controller->showThreeSplitWidget(QStringLiteral("about:blank#first"), LiveModeThreeSplitStrip, QString(), QString());
    atrion::ThreeSplitScreenWidget *window = controller->getThreeSplitScreenWidget();
    controller->hideThreeSplitWidget();
    // The close blanks the page, so the address found after the second opening can only come from
    // that opening.
    QCOMPARE(window->chatUrl(), QStringLiteral("about:blank"));

    AppProperties::lessonName.set(QStringLiteral("第2讲"));
    // The partner courseware is not to be shown (view type not set): no view.
    controller->showThreeSplitWidget(QStringLiteral("about:blank#second"), LiveModeThreeSplitInteraction,
                                     QStringLiteral("https://tolvik.example/l"), QString());
    // The same address as before: the window was reused. A caller may keep the pointer over a
    // close.
    QCOMPARE(controller->getThreeSplitScreenWidget(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->chatUrl(), QStringLiteral("about:blank#second"));
    QCOMPARE(window->titleBar()->labelLessonName->text(), QStringLiteral("第2讲"));
    // Shown for layout 5: no screenshot button.
    QVERIFY(window->screenShotButton()->getBtn()->isHidden());
    QVERIFY(!window->coursewareView());
    // The first class closed within the delay: only the second signs in.
    QTRY_COMPARE(frame.server->requestCount(FrameTest::kSignInPath), 1);
}

// Follows one class through its close and checks each thing the close has to undo, then opens the
// window again to show that nothing stays blocked.
void TestController::hideLeavesTheClass()
{
    FrameFixture frame;
    Controller *controller = frame.controller();
    controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    // Set by hand, so that the false read after the close is a change the close itself made.
    controller->setInClassroom(true);
    atrion::ThreeSplitScreenWidget *window = controller->getThreeSplitScreenWidget();
    // The join data point is awaited before the close, so that it reaches the server ahead of the
    // quit one and the order compared at the end is fixed.
    QVERIFY(frame.waitForActions(1));

    // The capture starts here, so the opening's own log lines don't count among those checked
    // below.
    LogCapture log("tamso.atrion");
    controller->hideThreeSplitWidget();
    QVERIFY(!window->isVisible());
    QVERIFY(!controller->getInClassroom());
    // Its bars hidden and its chat page blanked.
    QVERIFY(window->titleBar()->isHidden());
    QVERIFY(window->toolBar()->isHidden());
    QCOMPARE(window->chatUrl(), QStringLiteral("about:blank"));
    // The leave request: its join id encoded, its reply only logged.
    QCOMPARE(frame.server->requestCount(FrameTest::kLeavePath), 1);
    const RecordedRequest leave = frame.server->lastRequest(FrameTest::kLeavePath);
    QCOMPARE(leave.method, QByteArray("POST"));
    QCOMPARE(leave.query.queryItemValue(QStringLiteral("user_join_id"), QUrl::FullyDecoded), FrameTest::kJoinId);
    // Looks at the raw query. The space has to arrive as %20 and the '&' as %26; a bare '&' would
    // end the value after "9001 a" and start another parameter.
    QVERIFY(leave.query.toString(QUrl::FullyEncoded).contains(QStringLiteral("9001%20a%26b")));
    QCOMPARE(log.lines().filter(QStringLiteral("请求离开直播间结果:")).size(), 1);
    QCOMPARE(FrameTest::reportingMode(controller), -1);
    QVERIFY(frame.waitForActions(2));
    QCOMPARE(FrameTest::actions(*frame.server),
             (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));

    // The window may open again.
    controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    QVERIFY(window->isVisible());
}

// A class closed before its delayed sign-in has gone out must not be signed in to afterwards.
void TestController::hideWithinTheDelaySignsInNowhere()
{
    FrameFixture frame;
    // A longer delay than the usual 50 makes sure that the hide two calls later still falls inside
    // it.
    Controller::setSignInDelayForTest(300);
    Controller *controller = frame.controller();
    controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    controller->hideThreeSplitWidget();
    // The closed class's sign-in no longer waits to go out, and whatever went out was answered.
    QTRY_VERIFY(!controller->signInPending());
    QVERIFY(AnsweredRequests::wait());
    // The delay is static and outlives the fixture, so the value the other tests count on is put
    // back here.
    Controller::setSignInDelayForTest(50);
    QCOMPARE(frame.server->requestCount(FrameTest::kSignInPath), 0);
    // The leave request goes out all the same: the close doesn't depend on a sign-in having been
    // made.
    QCOMPARE(frame.server->requestCount(FrameTest::kLeavePath), 1);
}

void TestController::wholeBodyClassOpensAndCloses()
{
    FrameFixture frame;
    Controller *controller = frame.controller();
    // Unlike the three-split call, this one takes no address; the chat page is read from
    // AppProperties and so must be set first.
    AppProperties::liveChatUrl.set(QStringLiteral("about:blank#chat"));
    controller->showWholeBodyScreenWidget();
    atrion::WholeBodyScreenWidget *window = controller->getWholeBodyScreenWidget();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The whole list is compared, so the order counts as well: made with its address, then shown,
    // then the camera area allowed to paint.
    QCOMPARE(window->calls(), (QStringList{QStringLiteral("WholeBodyScreenWidget about:blank#chat"),
                                           QStringLiteral("showWholeBodyScreenWidget"),
                                           QStringLiteral("setCameraWidgetUpdateEnable 1")}));
    QCOMPARE(FrameTest::reportingMode(controller), 2);

    // Opened again: the same window, its chat page loaded anew.
    controller->showWholeBodyScreenWidget();
    QCOMPARE(frame.fixture->mainWindow->findChildren<atrion::WholeBodyScreenWidget *>().size(), 1);
    QVERIFY(window->calls().contains(QStringLiteral("loadChatUrl about:blank#chat")));

    controller->hideWholeBodyScreenWidget();
    // The hide is the last call recorded, which means that the chat page was blanked before the
    // window went away.
    QVERIFY(window->calls().endsWith(QStringLiteral("hideWholeBodyScreenWidget")));
    QVERIFY(window->calls().contains(QStringLiteral("loadChatUrl about:blank")));
    QCOMPARE(frame.server->requestCount(FrameTest::kLeavePath), 1);
    QCOMPARE(FrameTest::reportingMode(controller), -1);
    // Two openings and one close add up to three data points; just one of them is the quit.
    QVERIFY(frame.waitForActions(3));
    QCOMPARE(FrameTest::actions(*frame.server).count(QStringLiteral("quit_live_room")), 1);
}

// The title bar's button has to take the same way out as hideThreeSplitWidget, with one leave
// request and not two. The main window stays on screen.
void TestController::closeButtonLeavesTheClass()
{
    FrameFixture frame;
    Controller *controller = frame.controller();
    controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    atrion::ThreeSplitScreenWidget *window = controller->getThreeSplitScreenWidget();
    window->titleBar()->pushButtonClose->click();
    QVERIFY(!window->isVisible());
    QCOMPARE(frame.server->requestCount(FrameTest::kLeavePath), 1);
    QVERIFY(frame.fixture->mainWindow->isVisible());
}

void TestController::deviceCheckOnceAndCentred()
{
    FrameFixture frame;
    Controller *controller = frame.controller();
    // The vendor is fixed before the check opens, so that the camera preview lands in the
    // simulator that is asked below.
    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerAgora);
    controller->showDeviceDetectionWidget();
    atrion::DeviceDetectionWidget *check = controller->getDeviceDetectionWidget();
    QVERIFY(check);
    QVERIFY(check->isVisible());
    QVERIFY(controller->getDetection());
    QCOMPARE(check->calls(), QStringList{QStringLiteral("initDeviceList")});
    // In the middle of the main window's screen.
    QCOMPARE(check->pos(), QPoint((1600 - check->width()) / 2, (1000 - check->height()) / 2));
    QCOMPARE(agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("startPreview")).size(), 1);

    // While it shows, a second call only makes sure it exists.
    check->move(10, 10);
    controller->showDeviceDetectionWidget();
    QCOMPARE(check->pos(), QPoint(10, 10));
    QCOMPARE(check->calls().size(), 1);

    // Hidden, it may open again; in class the camera belongs to the classroom.
    check->hide();
    // The flag follows the window: true while the check shows, false as soon as it is hidden,
    // without a call to the controller.
    QVERIFY(!controller->getDetection());
    // Forgets the preview started by the first opening, so that the emptiness checked below speaks
    // for the second one alone.
    agora::sim::AgoraSimulator::instance()->reset();
    controller->setInClassroom(true);
    controller->showDeviceDetectionWidget();
    // The second opening adds one call to the window's record: the check was reused and set up
    // anew, though no preview was started.
    QCOMPARE(check->calls().size(), 2);
    QVERIFY(agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("startPreview")).isEmpty());
}

void TestController::deviceCheckEntersTheClassOfItsLayout_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::newRow("three-split strip") << LiveModeThreeSplitStrip;
    QTest::newRow("three-split interaction") << LiveModeThreeSplitInteraction;
    QTest::newRow("whole body") << LiveModeWholeBody;
}

void TestController::deviceCheckEntersTheClassOfItsLayout()
{
    QFETCH(LiveMode, mode);
    FrameFixture frame;
    Controller *controller = frame.controller();
    // The enter button carries no layout; the controller takes it from the class manager when the
    // button is clicked, so it has to be set before that.
    ClassManager::getInstance()->setLiveMode(mode);
    AppProperties::liveChatUrl.set(QStringLiteral("about:blank#chat"));
    controller->showDeviceDetectionWidget();
    atrion::DeviceDetectionWidget *check = controller->getDeviceDetectionWidget();
    check->findChild<QPushButton *>(QStringLiteral("pushButtonEnterLive"))->click();

    QVERIFY(!check->isVisible());
    QVERIFY(controller->getInClassroom());
    const bool wholeBody = mode == LiveModeWholeBody;
    // The two windows are compared with opposite values, so a click that made both, or neither,
    // fails in any of the three rows.
    QCOMPARE(bool(controller->getWholeBodyScreenWidget()), wholeBody);
    QCOMPARE(bool(controller->getThreeSplitScreenWidget()), !wholeBody);
    // The two window classes are cast to QWidget because a conditional expression needs one common
    // type for both branches.
    QWidget *classroom = wholeBody ? static_cast<QWidget *>(controller->getWholeBodyScreenWidget())
                                   : static_cast<QWidget *>(controller->getThreeSplitScreenWidget());
    QVERIFY(classroom->isVisible());
    // The room of the class is entered.
    QVERIFY(!agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("joinChannel")).isEmpty());
}

// The dialog is modal, so the call comes back only after it has been closed; the fixture's record
// of boxes shows that it ran.
void TestController::settingDialogRunsModally()
{
    FrameFixture frame;
    Controller *controller = frame.controller();
    controller->showSettingDialog();
    atrion::SetttingDialog *dialog = controller->getSettingDialog();
    QVERIFY(dialog);
    QCOMPARE(frame.fixture->boxes.count(), 1);
    QCOMPARE(frame.fixture->boxes.last().objectName, QStringLiteral("SetttingDialog"));
    QVERIFY(dialog->calls().contains(QStringLiteral("setCurrentVersion ") + QCoreApplication::applicationVersion()));
    // The version check answers the dialog.
    QTRY_VERIFY(dialog->calls().contains(QStringLiteral("onVersion")));
    QCOMPARE(frame.server->requestCount(FrameTest::kVersionPath), 1);
    // Made once.
    controller->showSettingDialog();
    QCOMPARE(controller->getSettingDialog(), dialog);
}

// Plays a real clip through libvlc and closes it by the window's own button, so the whole chain
// from loading to the posted watch range is run.
void TestController::recordedLessonFromStartToClose()
{
    FrameFixture frame;
    // libvlc takes its arguments when an instance is created, so they have to be in place before
    // the controller opens the first video.
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_downloads);
    Controller *controller = frame.controller();
    // Without this study type the relay would not pass the engine's signals to the three-split
    // window, and it would never learn that its video has loaded.
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    AppProperties::recordVideoPath.set(m_clip);
    AppProperties::lessonId.set(QStringLiteral("6005"));
    AppProperties::lessonName.set(QStringLiteral("第5讲"));

    controller->showThreeSplitScreenPlaybackWidget(true);
    atrion::ThreeSplitScreenPlaybackWidget *window = controller->getThreeSplitScreenPlaybackWidget();
    QVERIFY(window);
    // The call returns before the video is ready. Until then the loading dialog is what the user
    // sees.
    QCOMPARE(loadingDialogsShown(), 1);
    QVERIFY(window->playbackMarked());
    QCOMPARE(AppProperties::answerScene.get(), QStringLiteral("1"));
    QVERIFY(window->calls().contains(QStringLiteral("setPlayStatus")));
    QVERIFY(window->calls().contains(QStringLiteral("setFirtShow 1")));
    QVERIFY(window->calls().contains(QStringLiteral("initPalyRate")));
    QCOMPARE(FrameTest::reportingMode(controller), 1);
    // The window shows once the video has loaded; the loading dialog goes.
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 15000);
    QCOMPARE(loadingDialogsShown(), 0);
    QVERIFY(frame.waitForActions(1));

    // The close: the range watched up to now posted, the chat page told, the
    // player closed, the quit data point.
    VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();
    // The close posts the range from the start to the current position. Waiting until 1200 have
    // been played guarantees a range end of at least 1, which is checked below; an earlier click
    // could give an empty range.
    QTRY_VERIFY_WITH_TIMEOUT(player->GetPlayTime() >= 1200, 15000);
    window->findChild<QPushButton *>(QStringLiteral("pushButtonClose"))->click();
    // No waiting here: the close has posted the range before the click returns.
    QCOMPARE(frame.server->requestCount(FrameTest::kPacelogPath), 1);
    const QJsonArray ranges = FrameTest::rangesOf(frame.server->lastRequest(FrameTest::kPacelogPath));
    QCOMPARE(ranges.size(), 1);
    QCOMPARE(ranges.first().toObject().value(QStringLiteral("playRangeStart")).toInt(), 0);
    QVERIFY(ranges.first().toObject().value(QStringLiteral("playRangeEnd")).toInt() >= 1);
    QCOMPARE(FrameTest::reportingMode(controller), -1);
    // The report's counters start from zero again, so the next lesson can't inherit the length
    // watched in this one.
    QCOMPARE(controller->getPacelogReport()->getLastDuration(), quint64(0));
    QVERIFY(window->calls().contains(QStringLiteral("playbackClose 6005")));
    QVERIFY(!window->isVisible());
    QVERIFY(!VideoEngineManager::getInstance()->getVlcPlayer()->IsOpen());
    QVERIFY(frame.waitForActions(2));
    QCOMPARE(FrameTest::actions(*frame.server),
             (QStringList{QStringLiteral("join_live_room"), QStringLiteral("quit_live_room")}));
}

// A second lesson must not start while the player is open. The refusal has to come before anything
// is touched: window, loading dialog, report and data points.
void TestController::playbackRefusedWhileThePlayerIsOpen()
{
    FrameFixture frame;
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_downloads);
    Controller *controller = frame.controller();
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    AppProperties::recordVideoPath.set(m_clip);
    controller->showThreeSplitScreenPlaybackWidget(false);
    atrion::ThreeSplitScreenPlaybackWidget *window = controller->getThreeSplitScreenPlaybackWidget();
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 15000);
    // Taken after the window shows, when the loading has left its calls in the record; taken
    // sooner, they would look like effects of the second call.
    const QStringList before = window->calls();

    // The other argument value is used: had the call gone through, it would have added entries
    // such as "setFirtShow 1" to the record.
    controller->showThreeSplitScreenPlaybackWidget(true);
    QCOMPARE(window->calls(), before);
    QCOMPARE(loadingDialogsShown(), 0);
    QCOMPARE(FrameTest::reportingMode(controller), 1);
    QVERIFY(frame.waitForActions(1));
    // Gives a stray data point the time to arrive before the count, so that 1 is the final number
    // and not just the first one.
    QVERIFY(FrameFixture::settleDataPoints());
    QCOMPARE(frame.server->requestCount(FrameTest::kActionPath), 1);
}

void TestController::wholeBodyPlaybackOpensOnce()
{
    FrameFixture frame;
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_downloads);
    Controller *controller = frame.controller();
    ClassManager::getInstance()->setStudyType(StudyWholeBodyPlayback);
    AppProperties::recordVideoPath.set(m_clip);
    AppProperties::korrinH5Url.set(QStringLiteral("https://h5.example"));
    // The space and the '&' in the user id are there for the address checked below: they must come
    // out as 6%20005 and a%26b. A bare '&' would cut studentId down to "a".
    AppProperties::lessonId.set(QStringLiteral("6 005"));
    AppProperties::userId.set(QStringLiteral("a&b"));
    LogCapture log("tamso.atrion");

    controller->showWholeBodyScreenPlaybackWidget(true);
    atrion::WholeBodyScreenPlaybackWidget *window = controller->getWholeBodyScreenPlaybackWidget();
    // This window is visible as soon as the call returns, while the three-split one waits for its
    // video to load.
    QVERIFY(window->isVisible());
    QVERIFY(window->playbackMarked());
    QCOMPARE(FrameTest::reportingMode(controller), 3);
    // The chat replay's address, only logged, its values encoded.
    QCOMPARE(log.lines().filter(QStringLiteral("聊天区的地址为:")),
             QStringList{QStringLiteral("聊天区的地址为: https://h5.example/slecture/interact/chat-replay/6%20005?studentId=a%26b")});
    QTRY_COMPARE_WITH_TIMEOUT(window->callsOf(QStringLiteral("onLoadingVideoFinish")).size(), 1, 15000);
    QCOMPARE(loadingDialogsShown(), 0);

    // While it shows, another lesson is refused; after its hide it opens again.
    controller->showWholeBodyScreenPlaybackWidget(false);
    // The record still holds one show: the second call was refused while the window was on screen.
    // After the close below, the same call brings the number to 2.
    QCOMPARE(window->callsOf(QStringLiteral("showWholeBodyScreenPlaybackWidget")).size(), 1);
    window->findChild<QPushButton *>(QStringLiteral("pushButtonClose"))->click();
    QVERIFY(!window->isVisible());
    QCOMPARE(FrameTest::reportingMode(controller), -1);
    controller->showWholeBodyScreenPlaybackWidget(false);
    QCOMPARE(window->callsOf(QStringLiteral("showWholeBodyScreenPlaybackWidget")).size(), 2);
}

// Lists 36 rows: two engine choices, three types and two directions, each with a real change, the
// same change while leaving, and a call for the state already held.
void TestController::relayoutVideo_data()
{
    // "switched" is the state before the call, "isSwitch" the one asked for, and "rendered" says
    // whether any engine should be asked to draw.
    QTest::addColumn<TeacherType>("type");
    QTest::addColumn<bool>("isSwitch");
    QTest::addColumn<bool>("switched");
    QTest::addColumn<bool>("leaving");
    QTest::addColumn<bool>("studentEngine");
    QTest::addColumn<bool>("rendered");

    for (const bool studentEngine : {true, false}) {
        // TeacherType(2) is a value that is neither teacher nor assistant. It must never draw, but
        // the row still checks what happens to the stored state.
        for (const TeacherType type : {TeacherTypeTeacher, TeacherTypeAssistant, TeacherType(2)}) {
            for (const bool isSwitch : {true, false}) {
                for (const bool leaving : {false, true}) {
                    // Starting from the opposite state makes the call a real change; the "again"
                    // row further down starts from the same state.
                    const bool switched = !isSwitch;
                    // The teacher's camera moves through the class's engine on
                    // either vendor; the assistant's only through the student engine.
                    const bool rendered = !leaving
                        && (type == TeacherTypeTeacher || (type == TeacherTypeAssistant && studentEngine));
                    // The row names stay distinct, so a single case can be picked on the command
                    // line: type 2, switched off while leaving and without the engine is "type 2
                    // off leaving, no student engine".
                    QTest::addRow("type %d %s%s, %s", int(type), isSwitch ? "on" : "off", leaving ? " leaving" : "",
                                  studentEngine ? "student engine" : "no student engine")
                        << type << isSwitch << switched << leaving << studentEngine << rendered;
                }
                // Already in that state: nothing renders, nothing changes.
                QTest::addRow("type %d %s again, %s", int(type), isSwitch ? "on" : "off",
                              studentEngine ? "student engine" : "no student engine")
                    << type << isSwitch << isSwitch << false << studentEngine << false;
            }
        }
    }
}

void TestController::relayoutVideo()
{
    QFETCH(TeacherType, type);
    QFETCH(bool, isSwitch);
    QFETCH(bool, switched);
    QFETCH(bool, leaving);
    QFETCH(bool, studentEngine);
    QFETCH(bool, rendered);

    FrameFixture frame;
    Controller *controller = frame.controller();
    RtcManager *rtc = RtcManager::getInstance();
    // The vendor has to be chosen before initRtc, which makes the engine for it. Agora comes with
    // a student engine and Tencent without one, as the comparison below confirms.
    rtc->setRtcManufacturer(studentEngine ? RtcManufacturerAgora : RtcManufacturerTencent);
    rtc->initRtc();
    QCOMPARE(bool(rtc->getStudentLive()), studentEngine);
    RtcUser *streams = rtc->getCurrentRtcUserInfo();
    // The ids are filled in for each row, also where nothing should be drawn. A row without
    // drawing is thus decided by type, state and leaving, and not by a missing stream.
    streams->setHostUserId(11);
    streams->setWindowUserId(12);
    streams->setTencentMainStreamId(QStringLiteral("trtc-teacher"));
    streams->setTencentSubStreamId(QStringLiteral("trtc-teacher"));
    AppProperties::hostUserIdSec.set(QStringLiteral("21"));
    AppProperties::windowUserIdSec.set(QStringLiteral("22"));
    controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    // Set after the class has been opened, so that the opening can't disturb the starting state of
    // the row.
    rtc->setSwitch(switched);
    rtc->setLeaveLive(leaving);
    // The result is dropped on purpose: the call clears what the opening of the class had drawn.
    renderCalls();

    controller->relayoutVideo(type, isSwitch);
    // Only whether something was drawn is compared, since the number of calls is not part of the
    // rule.
    QCOMPARE(renderCalls() > 0, rendered);
    // Leaving, or already so, keeps the state; otherwise it is stored, rendered or not.
    QCOMPARE(rtc->getSwitch(), leaving || isSwitch == switched ? switched : isSwitch);
    if (rendered) {
        atrion::ThreeSplitScreenWidget *window = controller->getThreeSplitScreenWidget();
        // After a swap the courseware area stops painting in both directions, while the teacher's
        // area paints only when switched on.
        QVERIFY(!window->getWidgetPptVideo()->updatesEnabled());
        QCOMPARE(window->getWidgetTeacherVideo()->updatesEnabled(), isSwitch);
    }
    // The Rtc manager is a singleton, so the leaving mark is taken off again before the next row.
    rtc->setLeaveLive(false);
}

// Each row gives the mode, which windows exist, and what each of them should have received. The
// numbers in the row names are the live modes.
void TestController::forwardingByLiveMode_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<bool>("threeSplitMade");
    QTest::addColumn<bool>("wholeBodyMade");
    QTest::addColumn<QString>("threeSplitChat");
    QTest::addColumn<QStringList>("threeSplitCalls");
    QTest::addColumn<QStringList>("wholeBodyCalls");

    const QString forwarded = QStringLiteral("about:blank#forwarded");
    const QString blank = QStringLiteral("about:blank");
    const QString load = QStringLiteral("loadChatUrl about:blank#forwarded");
    const QString remove = QStringLiteral("removeAllCells");
    // Both three-split modes clear the cells, but through different widgets: mode 4 through the
    // interaction panel, mode 5 through the interaction layout. A window outside its mode keeps
    // the blank page from its last close.
    QTest::newRow("4, both windows") << LiveModeThreeSplitStrip << true << true << forwarded
                                     << QStringList{"InteractionWidget::clear"} << QStringList();
    QTest::newRow("5, both windows") << LiveModeThreeSplitInteraction << true << true << blank
                                     << QStringList{"VideoInteractionLayout::removeAll"} << QStringList();
    QTest::newRow("6, both windows") << LiveModeWholeBody << true << true << blank << QStringList()
                                     << QStringList{load, remove};
    // The mode's own window is missing here. The call has to end there and must not fall back on
    // the other window, whose record stays empty. The chat column is not read in this row.
    QTest::newRow("4, no three-split window") << LiveModeThreeSplitStrip << false << true << QString() << QStringList()
                                              << QStringList();
    QTest::newRow("6, no whole-body window") << LiveModeWholeBody << true << false << blank << QStringList()
                                             << QStringList();
    QTest::newRow("none") << LiveModeNone << true << true << blank << QStringList() << QStringList();
}

void TestController::forwardingByLiveMode()
{
    QFETCH(LiveMode, mode);
    QFETCH(bool, threeSplitMade);
    QFETCH(bool, wholeBodyMade);
    QFETCH(QString, threeSplitChat);
    QFETCH(QStringList, threeSplitCalls);
    QFETCH(QStringList, wholeBodyCalls);

    FrameFixture frame;
    Controller *controller = frame.controller();
    QStringList threeSplitOperations;
    if (threeSplitMade) {
        // Opening and hiding leaves a window that exists but is not on screen, with its page at
        // about:blank, which is the value expected where nothing is forwarded.
        controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
        controller->hideThreeSplitWidget();
        // Attached only after the show and the hide, so the operations of those two are not in the
        // list. The whole-body window's record is cleared below for the same reason.
        controller->getThreeSplitScreenWidget()->setOperationTraceForTest(
            [&](const QString &operation) { threeSplitOperations << operation; });
    }
    if (wholeBodyMade) {
        controller->showWholeBodyScreenWidget();
        controller->hideWholeBodyScreenWidget();
        controller->getWholeBodyScreenWidget()->clearCalls();
    }
    // Set after the windows are made, so that the operations below are sorted by the row's mode
    // and not by the one used to open a window.
    ClassManager::getInstance()->setLiveMode(mode);

    controller->loadChatUrl(QStringLiteral("about:blank#forwarded"));
    controller->removeAllVideoWidget();
    // No cell was made for this user, so the answer is 0 in each mode, also where the window
    // itself is missing.
    QCOMPARE(controller->getCurrentWId(QStringLiteral("5005")), quintptr(0));
    // A row that left this window out has nothing to compare; the calls above have then shown that
    // its absence does no harm.
    if (atrion::ThreeSplitScreenWidget *window = controller->getThreeSplitScreenWidget()) {
        QCOMPARE(window->chatUrl(), threeSplitChat);
        QCOMPARE(threeSplitOperations, threeSplitCalls);
    }
    if (atrion::WholeBodyScreenWidget *window = controller->getWholeBodyScreenWidget())
        QCOMPARE(window->calls(), wholeBodyCalls);

    // Whatever the mode: the lesson name to both, the two-split layout to the
    // whole-body window, the backgrounds and painting to the three-split one.
    controller->setLessonName(QStringLiteral("x"));
    controller->reLayoutTwoSplitWidget(true);
    controller->changePptVideoBackground(RoomStatusInClass);
    controller->setPptWidgetUpdateEnable(false);
    // Reaches both windows: the three-split one hides its title bar, and the whole-body one
    // records it as "hideWidgets".
    controller->hideTitleWidget();
    if (atrion::ThreeSplitScreenWidget *window = controller->getThreeSplitScreenWidget()) {
        QCOMPARE(window->titleBar()->labelLessonName->text(), QStringLiteral("x"));
        QVERIFY(window->getWidgetPptVideo()->styleSheet().contains(QLatin1String("images/pptVideoBackground.png")));
        QVERIFY(!window->getWidgetPptVideo()->updatesEnabled());
        QVERIFY(window->titleBar()->isHidden());
    }
    if (atrion::WholeBodyScreenWidget *window = controller->getWholeBodyScreenWidget()) {
        // Skips the entries already compared above: two in the row "6, both windows", none in the
        // others. What remains has to be the three calls made since, in this order.
        QCOMPARE(window->calls().mid(wholeBodyCalls.size()),
                 (QStringList{QStringLiteral("setLessonName x"), QStringLiteral("reLayoutTwoSplitWidget 1"),
                              QStringLiteral("hideWidgets")}));
    }
}

// These operations are still called by a host but have fixed answers: -1 for any message text,
// even an empty one, and 100 for either teacher type. The others open no box and leave the main
// window as it was.
void TestController::doNothingOperations()
{
    FrameFixture frame;
    Controller *controller = frame.controller();
    QCOMPARE(controller->getLianmaiMsgType(QStringLiteral("MICROPHONE_APP_AGREE")), -1);
    QCOMPARE(controller->getLianmaiMsgType(QString()), -1);
    QCOMPARE(controller->switchTencentChannel(TeacherTypeTeacher), 100);
    QCOMPARE(controller->switchTencentChannel(TeacherTypeAssistant), 100);
    controller->showLoginWidget();
    controller->hideProgressDlg();
    controller->sltRecordVideoWidgetClose();
    QVERIFY(frame.fixture->mainWindow->isVisible());
    QCOMPARE(frame.fixture->boxes.count(), 0);
}

void TestController::freeSingletonTwice()
{
    FrameFixture frame;
    Controller *first = frame.controller();
    // A QPointer turns null when its object is destroyed, so it shows that the controller is gone
    // at once and not merely marked for later deletion.
    QPointer<Controller> watched(first);
    Controller::freeSingleton();
    QVERIFY(watched.isNull());
    // With no controller left, this call must find nothing to free and return.
    Controller::freeSingleton();
    // Nothing receives the wrapper's maps any more: none is made.
    QVERIFY(!RtcManager::getInstance()->hasEventReceiver());
    Controller *second = Controller::getInstance();
    // The new controller is recognised by its state. Comparing its address with the old one would
    // prove nothing, as the memory may be used again.
    QVERIFY(!second->isInitialised());
}

// A queued call holds just the pointer to its map. Qt drops the call when the receiver is
// destroyed but doesn't free what the pointer leads to, so the controller has to do that itself.
void TestController::freeSingletonFreesTheMapsOnTheirWay()
{
    FrameFixture frame;
    Controller *controller = frame.controller();
    QStringList seen;
    controller->setEventHookForTest([&](const QString &type) { seen << type; });
    QWeakPointer<MapProbe> weak;
    QVariantMap *map = FrameTest::eventMap(QStringLiteral("userOffline"), QByteArray(), weak);
    // Emitted on a vendor's thread: queued to the controller, not yet delivered.
    QThread *vendor = QThread::create([map] { emit RtcManager::getInstance()->dispatchEventAgora(map); });
    vendor->start();
    // Waiting on the thread does not run this thread's event loop, so the call is certainly posted
    // but still undelivered.
    QVERIFY(vendor->wait(5000));
    delete vendor;
    QVERIFY(!weak.isNull());

    Controller::freeSingleton();
    QVERIFY(weak.isNull());
    // The map was freed without being handled: a controller on its way out must not act on a late
    // event.
    QVERIFY(seen.isEmpty());
}

// Starts a QApplication, which the widgets of these tests need, and runs the slots in the order
// they are declared.
QTEST_MAIN(TestController)
#include "tst_controller.moc"
