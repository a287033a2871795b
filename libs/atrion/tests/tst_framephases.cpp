// The frame's class phases over the simulated engines and a local service:
// the lecture begun twice and by a student on the microphone; the lecturer
// leaving by lesson category, room status and live mode; a head-teacher
// lesson's hand-over with its status retry (shortened) and counselor wait (run
// out by hand),
// the counselor arriving or not, the waits stopped at the class's close, and
// the counselor's leaving after class; the network grades and their toast, the
// CPU load with and without the settings dialog, and the lost connection.

#include "frametestsupport.h"
#include "systemmonitoringwidget.h"

#include "atrion/setttingdialog.h"
#include "classphasecontroller.h"
#include "rtmsimulator.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// The defaults describe a class still in session, so a test names only the field it varies. The
// tests use the same bytes twice: as the local server's reply and as the argument that tells
// replyHandled() which answer to look for. Both calls must therefore build the status with the
// same arguments.
QByteArray classStatus(const char *pushStream, const char *lessonTime = "in_class", const char *subClass = "init")
{
    return QJsonDocument(QJsonObject{{"code", 0},
                                     {"rpco", 200},
                                     {"rpbd", QJsonObject{{"pushStreamStatus", pushStream},
                                                          {"lessonTimeStatus", lessonTime},
                                                          {"subClassStatus", subClass}}}})
        .toJson(QJsonDocument::Compact);
}

// Here rpbd is a bare number, not an object as in classStatus(). The rows of lecturerLeaves_data()
// pair 2 with a class that is over and 1 with one still going on.
QByteArray roomStatus(int rpbd)
{
    return QJsonDocument(QJsonObject{{"code", 0}, {"rpco", 200}, {"rpbd", rpbd}}).toJson(QJsonDocument::Compact);
}

// Counts what the simulator has recorded under one method name. The tests clear the journals just
// before the event they examine, so an exact count such as 1 covers that event alone and not the
// opening of the classroom.
int agoraCalls(const char *method)
{
    return agora::sim::AgoraSimulator::instance()->calls(QString::fromLatin1(method)).size();
}

} // namespace

// The macro has to stand at global scope, which is why the unnamed namespace is closed before it
// and opened again after. QTest::addColumn<LiveMode>() and QFETCH need the type known to the
// meta-type system.
Q_DECLARE_METATYPE(LiveMode)

namespace {

// The class's window shows the class is over: the three-split window's
// courseware background (the stand-in's record of it).
bool showsClassOver(const FrameClass &room)
{
    // The two answers cover different spans. For the whole-body window the journal is searched, so
    // only operations since the last clearOperations() count; for the three-split window the
    // current style sheet is read, which clearing the journal does not touch.
    if (FrameClass::wholeBody())
        return room.operations().contains(QStringLiteral("changePptVideoBackground 2"));
    return FrameClass::threeSplit()->getWidgetPptVideo()->styleSheet().contains(
        QLatin1String("pptVideoBackgroundClassOver.png"));
}

} // namespace

// Each test opens a classroom, injects engine signals by name through FrameClass::agora() and then
// reads the effects from several records: window operations, peer messages, client roles,
// simulator calls and the server's requests. State that must hold beforehand, such as lesson
// category and server replies, is set before the signal that makes the frame ask for it.
class TestFramePhases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lectureBegunTwice();
    void lectureBegunWhileOnTheMicrophone();
    void lecturerLeaves_data();
    void lecturerLeaves();
    void handOver_data();
    void handOver();
    void handOverWaitsStopAtTheClose();
    void counselorLeavesAfterClass_data();
    void counselorLeavesAfterClass();
    void networkGrades_data();
    void networkGrades();
    void cpuLoad();
    void connectionLost();

private:
    // Lives for one test function or one data row: made in init(), destroyed in cleanup().
    std::unique_ptr<FrameClass> m_class;
};

void TestFramePhases::initTestCase()
{
    // A type must be registered by name before a queued connection can carry it or a QSignalSpy
    // can record it.
    qRegisterMetaType<QMap<QString, QVariant> *>();
    // These delays are set once through static functions and hold for the whole run. The long
    // value keeps the delayed sign-in from firing in the middle of a test.
    Controller::setSignInDelayForTest(60000);
    // Long, and run out by hand: the student must stay until the test says.
    ClassPhaseController::setCounselorWaitForTest(60000);
    // Short enough for handOver() to sit through a real retry. It cannot shrink to nothing,
    // though: handOverWaitsStopAtTheClose() needs the retry still pending once the first answer
    // has been handled.
    ClassPhaseController::setClassStatusRetryForTest(100);
}

void TestFramePhases::init()
{
    // Qt Test calls init() before every data row as well, so no row sees another's window. If the
    // check on ready fails, the test function itself is skipped.
    m_class = std::make_unique<FrameClass>();
    QVERIFY(m_class->ready);
}

void TestFramePhases::cleanup()
{
    // Runs after a failed check too, since QVERIFY and QCOMPARE merely return from the test
    // function. Teardown therefore belongs here and not at the end of each test.
    m_class.reset();
}

// The start of the lecture can be announced by beginClass and by a SWITCH_CHANNEL message in the
// stream's metadata. Whichever comes second must change nothing.
void TestFramePhases::lectureBegunTwice()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // A linked classmate gives the later check something to prove: the cell list must go from one
    // entry to none.
    FrameClass::agora(QStringLiteral("userJoined"), {{"uid", 6006}});
    QCOMPARE(FrameClass::cellKeys(), QStringList{QStringLiteral("6006")});
    m_class->clearOperations();
    FrameClass::agora(QStringLiteral("beginClass"));
    // Every link ends, the frame's hang-up goes to the teacher, the class is in the lecturer's room.
    QVERIFY(m_class->operations().contains(QStringLiteral("InteractionWidget::clear")));
    QVERIFY(FrameClass::cellKeys().isEmpty());
    QVERIFY(m_class->operations().contains(QStringLiteral("switchChannel")));
    QCOMPARE(FrameClass::peerMessages(), QStringList{"31: " + SignalCommand::hangUp(StudentProfile::frame())});
    QCOMPARE(FrameClass::rtc()->getTeacherType(), TeacherTypeTeacher);

    // Both records are emptied so that what follows can be attributed to the second announcement
    // alone.
    m_class->clearOperations();
    FrameClass::clearJournals();
    FrameClass::agora(QStringLiteral("metaData"), {{"jsonBytes", QByteArray(R"({"type":"SWITCH_CHANNEL"})")}});
    QVERIFY(m_class->operations().isEmpty());
    QVERIFY(FrameClass::peerMessages().isEmpty());
}

void TestFramePhases::lectureBegunWhileOnTheMicrophone()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // Starting from the assistant's room makes the later comparison with TeacherTypeTeacher show a
    // real change.
    FrameClass::rtc()->setTeacherType(TeacherTypeAssistant);
    FrameClass::agora(QStringLiteral("singleLinkMicrophoneInvitation"),
                      {{"rtmUserid", FrameData::kTeacherPeer}, {"videoType", 2}, {"interactionId", "i-1"}});
    FrameClass::agora(QStringLiteral("singleLinkConnectOneselfSucceed"));
    // The same engine object is asked before and after the lecture begins; being a broadcaster
    // here is the precondition that makes the later change to audience meaningful.
    CSeatlink *engine = FrameClass::rtc()->getStudentLive();
    QVERIFY(!engine->isAudience());
    m_class->clearOperations();
    FrameClass::clearJournals();

    FrameClass::agora(QStringLiteral("beginClass"));
    // The frame's hang-up makes him audience, so the move goes at once.
    QVERIFY(engine->isAudience());
    // The role journal was cleared after the link was made, so its first entry is the step down
    // caused by the hang-up. A later broadcaster entry would mean the student went back on the
    // microphone during the move.
    QCOMPARE(FrameClass::roles().first(), QStringLiteral("audience"));
    QVERIFY(!FrameClass::roles().contains(QStringLiteral("broadcaster")));
    QCOMPARE(FrameClass::peerMessages().first(), "31: " + SignalCommand::hangUp(StudentProfile::frame()));
    QVERIFY(m_class->operations().contains(QStringLiteral("switchChannel")));
    QCOMPARE(FrameClass::rtc()->getTeacherType(), TeacherTypeTeacher);
    QCOMPARE(agoraCalls("switchChannel"), 1);
    QVERIFY(FrameClass::cellKeys().isEmpty());
}

void TestFramePhases::lecturerLeaves_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("rpbd");
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<bool>("classOver");
    // Three modes times three cases give nine rows. The mode number goes into each row's name so
    // that the names stay distinct and a failure points to its mode.
    for (LiveMode mode : {LiveModeThreeSplitStrip, LiveModeThreeSplitInteraction, LiveModeWholeBody}) {
        const QByteArray m = " mode " + QByteArray::number(int(mode));
        QTest::newRow("lure, over" + m) << "lure" << 2 << mode << true;
        QTest::newRow("lure, in class" + m) << "lure" << 1 << mode << false;
        QTest::newRow("simple, over" + m) << "simple" << 2 << mode << true;
    }
}

void TestFramePhases::lecturerLeaves()
{
    QFETCH(QString, category);
    QFETCH(int, rpbd);
    QFETCH(LiveMode, mode);
    QFETCH(bool, classOver);
    AppProperties::lessonCategory.set(category);
    // The answer must be in place before the lecturer goes offline, because that signal sends the
    // request.
    m_class->frame->server->setJsonReply(QStringLiteral("/room-status"), roomStatus(rpbd));
    m_class->openClassroom(mode);
    FrameClass::agora(QStringLiteral("beginClass"));
    FrameClass::agora(QStringLiteral("userJoined"), {{"uid", 6006}});
    m_class->clearOperations();
    FrameClass::clearJournals();

    FrameClass::agora(QStringLiteral("userOffline"), {{"uid", FrameData::kTeacherUid}});
    // Asked without waiting, of the lesson's room.
    QVERIFY(m_class->replyHandled(roomStatus(rpbd)));
    QCOMPARE(m_class->frame->server->requestCount(QStringLiteral("/room-status")), 1);
    QCOMPARE(m_class->frame->server->lastRequest(QStringLiteral("/room-status")).query.queryItemValue("lesson_id"),
             QStringLiteral("42"));
    // The reply has already been handled at this point, so the absence of any operation, departure
    // or offer is a result and not just a matter of looking too early.
    if (!classOver) {
        QVERIFY(m_class->operations().isEmpty());
        QCOMPARE(agoraCalls("leaveChannel"), 0);
        QCOMPARE(m_class->frame->server->requestCount(QStringLiteral("/can-assessment")), 0);
        return;
    }
    // Over: the assessment offer, every link ended, the room left; the
    // three-split window shows the class is over.
    QTRY_COMPARE(m_class->frame->server->requestCount(QStringLiteral("/can-assessment")), 1);
    QCOMPARE(showsClassOver(*m_class), mode != LiveModeWholeBody);
    QCOMPARE(m_class->frame->server->lastRequest(QStringLiteral("/can-assessment")).query.queryItemValue("csid"),
             QStringLiteral("42"));
    QVERIFY(FrameClass::cellKeys().isEmpty());
    QCOMPARE(agoraCalls("leaveChannel"), 1);
    QVERIFY(FrameClass::peerMessages().contains("31: " + SignalCommand::hangUp(StudentProfile::frame())));
    // Once per class: the room is not left again, so no second offer went with it.
    FrameClass::agora(QStringLiteral("userOffline"), {{"uid", FrameData::kTeacherUid}});
    // Waits for the second answer, not the first. The unchanged counts below mean something only
    // once that answer has been processed.
    QVERIFY(m_class->replyHandled(roomStatus(rpbd), 2));
    QCOMPARE(m_class->frame->server->requestCount(QStringLiteral("/room-status")), 2);
    QCOMPARE(agoraCalls("leaveChannel"), 1);
    QCOMPARE(m_class->frame->server->requestCount(QStringLiteral("/can-assessment")), 1);
}

void TestFramePhases::handOver_data()
{
    QTest::addColumn<bool>("retried");   // the first class status had not handed over yet
    QTest::addColumn<bool>("counselor"); // the counselor's main stream joins the assistant's room
    QTest::addColumn<bool>("leftAlone"); // the student leaves the assistant's room after the wait
    QTest::newRow("handed over, counselor comes") << false << true << false;
    QTest::newRow("handed over, nobody comes") << false << false << true;
    // The retry moves the class but starts no wait.
    QTest::newRow("handed over on the retry") << true << false << false;
}

void TestFramePhases::handOver()
{
    QFETCH(bool, retried);
    QFETCH(bool, counselor);
    QFETCH(bool, leftAlone);
    AppProperties::lessonCategory.set(QStringLiteral("head_teacher"));
    TestHttpServer &server = *m_class->frame->server;
    // The queued reply is used up by the first request, and the standing reply set below answers
    // the rest. A retried row thus sees "teacher", then "sub_class_manager", which makes the two
    // requests counted further down.
    if (retried)
        server.queueReply(QStringLiteral("/class-status"), {200, {}, classStatus("teacher")});
    server.setJsonReply(QStringLiteral("/class-status"), classStatus("sub_class_manager"));
    m_class->openClassroom(LiveModeThreeSplitStrip);
    FrameClass::agora(QStringLiteral("beginClass"));
    m_class->clearOperations();
    FrameClass::clearJournals();

    FrameClass::agora(QStringLiteral("userOffline"), {{"uid", FrameData::kTeacherUid}});
    // The first answer, or the retry's after the shortened interval.
    QVERIFY(m_class->replyHandled(classStatus("sub_class_manager")));
    QCOMPARE(server.requestCount(QStringLiteral("/class-status")), retried ? 2 : 1);
    QVERIFY(m_class->operations().contains(QStringLiteral("switchChannel")));
    QCOMPARE(FrameClass::rtc()->getTeacherType(), TeacherTypeAssistant);
    QCOMPARE(agoraCalls("switchChannel"), 1);
    QTimer *retry = FrameClass::phaseTimer("classStatusRetryTimer");
    QTimer *wait = FrameClass::phaseTimer("counselorWaitTimer");
    QVERIFY(retry && wait);
    QVERIFY(!retry->isActive());
    // Only the first answer's move starts the wait.
    QCOMPARE(wait->isActive(), !retried);
    // Lets the work set off by the room change finish before the journals are cleared, so that
    // none of it is counted as leaving the assistant's room.
    FrameClass::settle();
    FrameClass::clearJournals();
    // The arrival has to come before the wait is run out, or the student would already have left.
    if (counselor)
        FrameClass::agora(QStringLiteral("userJoined"), {{"uid", FrameData::kAssistantUid}});
    if (wait->isActive()) {
        // The counselor's wait runs out now.
        QSignalSpy over(wait, &QTimer::timeout);
        // Restarting with 0 replaces the long interval, so the timeout comes on the next pass of
        // the event loop. The spy exists before the restart and cannot miss it. In the retried row
        // the wait never started and this block is skipped.
        wait->start(0);
        QVERIFY(over.wait(5000));
    }
    QCOMPARE(agoraCalls("leaveChannel"), leftAlone ? 1 : 0);
    // The messaging side must follow the media side: it leaves only if the student was left alone.
    const int rtmLeaves = agora::sim::RtmSimulator::instance()->calls(QStringLiteral("leave")).size();
    QCOMPARE(rtmLeaves > 0, leftAlone);
    QCOMPARE(server.requestCount(QStringLiteral("/class-status")), retried ? 2 : 1);
}

void TestFramePhases::handOverWaitsStopAtTheClose()
{
    AppProperties::lessonCategory.set(QStringLiteral("head_teacher"));
    TestHttpServer &server = *m_class->frame->server;
    // This reply is permanent, so the class never counts as handed over and the retry timer is
    // left armed, the state the close has to deal with.
    server.setJsonReply(QStringLiteral("/class-status"), classStatus("teacher"));
    m_class->openClassroom(LiveModeThreeSplitStrip);
    FrameClass::agora(QStringLiteral("userOffline"), {{"uid", FrameData::kTeacherUid}});
    QVERIFY(m_class->replyHandled(classStatus("teacher")));
    QTimer *retry = FrameClass::phaseTimer("classStatusRetryTimer");
    QVERIFY(retry && retry->isActive());
    // The class closes before the retry: neither wait is left to reach into it.
    FrameClass::controller()->hideThreeSplitWidget();
    QVERIFY(!retry->isActive());
    QVERIFY(!FrameClass::phaseTimer("counselorWaitTimer")->isActive());
    QCOMPARE(server.requestCount(QStringLiteral("/class-status")), 1);
}

void TestFramePhases::counselorLeavesAfterClass_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("classOver");
    // The class ends only when all three conditions meet: handed over, after class, strip mode.
    // Each later row breaks exactly one of them.
    const QByteArray after = classStatus("sub_class_manager", "after_class", "init");
    QTest::newRow("after class, strip (4)") << LiveModeThreeSplitStrip << after << true;
    QTest::newRow("after class, courseware tiles (5)") << LiveModeThreeSplitInteraction << after << false;
    QTest::newRow("still in class") << LiveModeThreeSplitStrip << classStatus("sub_class_manager") << false;
    QTest::newRow("not handed over") << LiveModeThreeSplitStrip << classStatus("teacher", "after_class") << false;
}

void TestFramePhases::counselorLeavesAfterClass()
{
    QFETCH(LiveMode, mode);
    QFETCH(QByteArray, status);
    QFETCH(bool, classOver);
    AppProperties::lessonCategory.set(QStringLiteral("head_teacher"));
    TestHttpServer &server = *m_class->frame->server;
    server.setJsonReply(QStringLiteral("/class-status"), status);
    m_class->openClassroom(mode);
    FrameClass::agora(QStringLiteral("beginClass"));
    m_class->clearOperations();
    FrameClass::clearJournals();

    FrameClass::agora(QStringLiteral("userOffline"), {{"uid", FrameData::kAssistantUid}});
    QVERIFY(m_class->replyHandled(status));
    QCOMPARE(server.requestCount(QStringLiteral("/class-status")), 1);
    FrameClass::settle();
    QCOMPARE(showsClassOver(*m_class), classOver);
    // A comparison with 0 succeeds at once, so in the negative rows it is the settle() above that
    // gives an unwanted request time to show up.
    QTRY_COMPARE(server.requestCount(QStringLiteral("/can-assessment")), classOver ? 1 : 0);
    QCOMPARE(agoraCalls("leaveChannel"), classOver ? 1 : 0);
}

// A grade of 0 counts as unmeasured and the other one is taken; otherwise the lower number wins,
// so 2 and 5 give 2, while 0 and 3 give 3. In the three-split rows the toast appears for combined
// grades 4 and 5, but not for 2, 3 or 7.
void TestFramePhases::networkGrades_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<int>("tx");
    QTest::addColumn<int>("rx");
    QTest::addColumn<int>("combined");
    QTest::addColumn<bool>("toast");
    QTest::newRow("uplink unmeasured") << LiveModeThreeSplitStrip << 0 << 3 << 3 << false;
    QTest::newRow("the better of two") << LiveModeThreeSplitStrip << 2 << 5 << 2 << false;
    QTest::newRow("downlink unmeasured, poor") << LiveModeThreeSplitInteraction << 5 << 0 << 5 << true;
    QTest::newRow("both poor") << LiveModeThreeSplitStrip << 4 << 6 << 4 << true;
    QTest::newRow("cannot measure") << LiveModeThreeSplitStrip << 7 << 8 << 7 << false;
    // The whole-body window shows the grades without the toast.
    QTest::newRow("whole body, poor") << LiveModeWholeBody << 6 << 6 << 6 << false;
}

void TestFramePhases::networkGrades()
{
    QFETCH(LiveMode, mode);
    QFETCH(int, tx);
    QFETCH(int, rx);
    QFETCH(int, combined);
    QFETCH(bool, toast);
    m_class->openClassroom(mode);
    FrameClass::controller()->showSettingDialog();
    atrion::SetttingDialog *dialog = FrameClass::controller()->getSettingDialog();
    dialog->show();
    dialog->clearCalls();

    FrameClass::agora(QStringLiteral("networkQuality"), {{"txQuality", tx}, {"rxQuality", rx}});
    const QStringList operations = m_class->operations();
    QCOMPARE(operations.filter(QRegularExpression(QStringLiteral("^setNetworkQuality"))).size(), 1);
    // The whole-body window is handed both raw grades, whereas the three-split window's monitor
    // and the settings dialog hold the single combined one.
    if (atrion::StandInClassroom *standIn = FrameClass::wholeBody())
        QVERIFY(standIn->callsOf(QStringLiteral("setNetworkQuality"))
                    .first()
                    .startsWith(QStringLiteral("setNetworkQuality %1 %2").arg(tx).arg(rx)));
    else
        QCOMPARE(FrameClass::threeSplit()->systemMonitor()->networkQuality(), combined);
    QCOMPARE(operations.contains(QStringLiteral("showRTCNetworkToast")), toast);
    // The toast itself, once for this showing of the window.
    QCOMPARE(m_class->toastTexts().contains(QStringLiteral("音视频网络不佳")), toast);
    QCOMPARE(dialog->callsOf(QStringLiteral("setNetworkQuality")), QStringList{QStringLiteral("setNetworkQuality %1").arg(combined)});
    dialog->hide();
}

void TestFramePhases::cpuLoad()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    FrameClass::agora(QStringLiteral("cpuOccupy"), {{"cpuOccupy", 37}});
    QCOMPARE(m_class->operations(), QStringList{QStringLiteral("setCpuOccupy")});
    QCOMPARE(FrameClass::threeSplit()->systemMonitor()->cpuText(), QStringLiteral("37%"));
    // While the settings dialog shows, it alone is told (and shows nothing).
    FrameClass::controller()->showSettingDialog();
    atrion::SetttingDialog *dialog = FrameClass::controller()->getSettingDialog();
    dialog->show();
    dialog->clearCalls();
    m_class->clearOperations();
    FrameClass::agora(QStringLiteral("cpuOccupy"), {{"cpuOccupy", 55}});
    // The dialog takes the new load instead of the window, so the monitor keeps the 37% from the
    // first signal.
    QVERIFY(m_class->operations().isEmpty());
    QCOMPARE(FrameClass::threeSplit()->systemMonitor()->cpuText(), QStringLiteral("37%"));
    QCOMPARE(dialog->callsOf(QStringLiteral("setCpuOccupy")), QStringList{QStringLiteral("setCpuOccupy 55")});
    dialog->hide();
}

void TestFramePhases::connectionLost()
{
    ClassroomWindow *window = m_class->openClassroom(LiveModeThreeSplitStrip);
    // Painting is switched off first, as if the video areas were frozen, so that finding it on
    // again can only come from the handling of the disconnect.
    window->teacherVideoArea()->setUpdatesEnabled(false);
    window->coursewareVideoArea()->setUpdatesEnabled(false);
    FrameClass::agora(QStringLiteral("networkDisconnected"));
    QVERIFY(m_class->operations().contains(QStringLiteral("setCameraWidgetUpdateEnable")));
    QVERIFY(m_class->operations().contains(QStringLiteral("setPptWidgetUpdateEnable")));
    QVERIFY(window->teacherVideoArea()->updatesEnabled());
    QVERIFY(window->coursewareVideoArea()->updatesEnabled());
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFramePhases)
#include "tst_framephases.moc"
