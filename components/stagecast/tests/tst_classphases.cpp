// The class's phases as the driver follows them on Agora: the class status
// table (begin, lecturer gone with the room status, counselor gone in a
// head-teacher class) with its requests and channel leave, the status asked
// without holding the window and its answer kept to its own class; the head-teacher
// road into the assistant's room with the shortened counselor wait and the
// single class-status retry; students joining and leaving; network quality,
// CPU load, last-mile results and a lost connection; and the class-over road
// when the teacher leaves, on either vendor and in either classroom.

#include "agorartcinfo.h"
#include "datapointreport.h"
#include "devicedetectionwidget.h"
#include "drivertestsupport.h"
#include "httputil.h"
#include "interactionwidget.h"
#include "modalbox.h"
#include "pacelogreport.h"
#include "trtcsimulator.h"
#include "rtcinfomanager.h"
#include "setttingdialog.h"
#include "systemmonitoringwidget.h"
#include "threesplitscreenwidget.h"
#include "videointeractionlayout.h"
#include "wholebodyscreenwidget.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Replays room events against the real driver and compares what it did. init() builds a fresh
// class and fills the room lists; a typical test opens a classroom, sets status and replies, calls
// record(), emits an event and waits with replyHandled() or settle(). The evidence is the driver's
// own getters, the window operations gathered in m_operations, the engine journals and the
// server's request log. record() belongs after the setup and before the event, or the setup's own
// traffic is counted.
constexpr int kLecturer = 11;
constexpr int kLecturerWindow = 12;
constexpr int kCounselor = 21;
// In neither of the lists that init() fills, so the driver can take this id for an ordinary
// student.
constexpr int kStudent = 6006;

enum class Phase { Begin, LecturerGone, CounselorGone };

// All three fields are present because the outcome depends on more than one: the table below swaps
// lessonTimeStatus for "in_class" and expects the class to stay open.
const QByteArray kHandedOverAfterClass =
    R"({"rpco":0,"pushStreamStatus":"sub_class_manager","lessonTimeStatus":"after_class","subClassStatus":"init"})";

} // namespace

// Needed to carry a Phase through addColumn and QFETCH. It specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Phase)

class TestClassPhases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void classStatusTable_data();
    void classStatusTable();
    void statusIsAskedWithoutWaiting_data();
    void statusIsAskedWithoutWaiting();
    void lateStatusOfAnotherClassIsDropped();
    void headTeacherMovesToTheCounselor_data();
    void headTeacherMovesToTheCounselor();
    void classStatusRetriesOnce_data();
    void classStatusRetriesOnce();
    void studentsJoinAndLeave_data();
    void studentsJoinAndLeave();
    void networkQuality_data();
    void networkQuality();
    void cpuOccupyIsRounded_data();
    void cpuOccupyIsRounded();
    void lastmileReachesOnlyVisibleDialogs();
    void disconnectionRepaintsTheVideoAreas();
    void teacherLeavingEndsTheClassOnEitherVendor_data();
    void teacherLeavingEndsTheClassOnEitherVendor();

private:
    void record();
    // The status requests go out without waiting: true once the reply with
    // these bytes (its n-th when they repeat) has been handed to the driver.
    bool replyHandled(const QByteArray &body, int occurrence = 1);
    // Counts since the journals were last cleared, which record() does just before the event under
    // test.
    int leaves() const
    {
        return agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("leaveChannel")).size();
    }
    // Finds one of the driver's timers by object name, so a renamed timer stops here and not in a
    // later comparison.
    QTimer *timer(const char *name) const
    {
        QTimer *found = m_class->live()->findChild<QTimer *>(QLatin1String(name));
        Q_ASSERT(found);
        return found;
    }

    // Declared before m_class, which holds a reference to it, so it is destroyed after the class.
    TestHttpServer m_server;
    std::unique_ptr<DriverClass> m_class;
    std::unique_ptr<QSignalSpy> m_finished;
    QStringList m_operations;
};

void TestClassPhases::initTestCase()
{
    // Events are passed as a pointer to a map; registering the type lets queued connections and
    // signal spies carry it.
    qRegisterMetaType<QVariantMap *>();
    QVERIFY(m_server.listen());
}

void TestClassPhases::init()
{
    m_class = std::make_unique<DriverClass>(m_server);
    // A failed check in init() makes QTest skip the test function, so no test runs on a class that
    // never joined.
    QVERIFY(m_class->ready());
    AgoraRtcInfo *rooms = m_class->rtc()->getRtcInfoManager()->getAgoraRtcInfo();
    // The driver tells lecturer, courseware stream and counselor from students by these lists.
    // They are set for each test, since the class is new each time.
    rooms->setRtcUserList({RtcUser(kLecturer, kLecturerWindow, 13)});
    rooms->setRtcCounselorUserList({RtcUser(kCounselor, 22, 23)});
    // An empty category means an ordinary class; the head-teacher tests set their own after
    // opening the window.
    AppProperties::lessonCategory.set(QString());
    m_server.setJsonReply(QStringLiteral("/room-status"), R"({"rpco":0,"rpbd":2})");
    m_server.setJsonReply(QStringLiteral("/class-status"), kHandedOverAfterClass);
    m_operations.clear();
}

void TestClassPhases::cleanup()
{
    // Both overrides are static, so they outlast the driver and would reach the next test.
    InteractionLiveManager::setCounselorWaitForTest(0);
    InteractionLiveManager::setClassStatusRetryForTest(0);
    // The class goes before the wait below: once it is gone it starts no further data points, and
    // the count can fall to 0.
    m_class.reset();
    // The data points the class started post, and log, on threads of their own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
}

void TestClassPhases::record()
{
    // Settling comes first: a callback still queued from the setup is then handled and wiped with
    // the rest, not counted as an effect of the event.
    DriverClass::settle();
    DriverClass::clearJournals();
    m_server.clearRequests();
    m_operations.clear();
    // Every operation the driver forwards to a window is noted by name, in order. The hook writes
    // into this object and is set on the current driver, so each new class needs it again.
    m_class->live()->setForwardHookForTest([this](QWidget *, const QString &operation) { m_operations << operation; });
    // A new spy starts empty, so replyHandled() counts replies from this point on.
    m_finished = std::make_unique<QSignalSpy>(HttpUtil::getInstance(), &HttpUtil::requestFinished);
}

bool TestClassPhases::replyHandled(const QByteArray &body, int occurrence)
{
    const bool came = QTest::qWaitFor(
        [&] {
            int seen = 0;
            // The third argument of the signal is compared as the reply's whole body. Equal
            // replies cannot be told apart, so a second one is awaited by its number: after two
            // equal bodies seen is 2.
            for (const QList<QVariant> &finished : qAsConst(*m_finished))
                seen += finished.at(2).toByteArray() == body ? 1 : 0;
            return seen >= occurrence;
        },
        5000);
    // A callback queued behind the signal runs too; no timer is let through.
    QCoreApplication::sendPostedEvents();
    return came;
}

// ---- the class status ----

void TestClassPhases::classStatusTable_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<bool>("headTeacher");
    QTest::addColumn<QByteArray>("statusReply"); // room status, or class status for a head-teacher class
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("classOverShown");
    QTest::addColumn<bool>("leavesAndAsks"); // RTC channel left, can-assessment asked

    // These two replies differ in one number alone: in the rows below 2 closes an ordinary class
    // and 1 lets it go on.
    const QByteArray over = R"({"rpco":0,"rpbd":2})";
    const QByteArray inClass = R"({"rpco":0,"rpbd":1})";
    const int strip = LiveModeThreeSplitStrip;
    const int tiles = LiveModeThreeSplitInteraction;
    const int whole = LiveModeWholeBody;
    // A begin event leads to status 1 from each of the three starting points, 2 included, so a
    // class that was closed can open again.
    QTest::newRow("begin from 0") << 0 << Phase::Begin << false << QByteArray() << strip << 1 << false << false;
    QTest::newRow("begin again") << 1 << Phase::Begin << false << QByteArray() << strip << 1 << false << false;
    QTest::newRow("begin after the close") << 2 << Phase::Begin << false << QByteArray() << strip << 1 << false << false;
    QTest::newRow("lecturer gone, over, layout 4") << 1 << Phase::LecturerGone << false << over << strip << 2 << true << true;
    QTest::newRow("lecturer gone, over, layout 5") << 1 << Phase::LecturerGone << false << over << tiles << 2 << true << true;
    // A student who came in after the lecture began is in it all the same.
    QTest::newRow("lecturer gone, joined late") << 0 << Phase::LecturerGone << false << over << strip << 2 << true << true;
    // The class is already closed, so the picture is shown again, but the channel is not left and
    // the assessment is not asked for a second time.
    QTest::newRow("lecturer gone after the close") << 2 << Phase::LecturerGone << false << over << strip << 2 << true << false;
    QTest::newRow("lecturer gone, class goes on") << 1 << Phase::LecturerGone << false << inClass << strip << 1 << false << false;
    // A reply that cannot be parsed must not close the class: the status stays 1 and nothing is
    // shown.
    QTest::newRow("lecturer gone, no reply") << 1 << Phase::LecturerGone << false << QByteArray("not json") << strip << 1 << false << false;
    QTest::newRow("lecturer gone, whole body") << 1 << Phase::LecturerGone << false << over << whole << 2 << true << true;
    QTest::newRow("lecturer gone, whole body, class goes on")
        << 1 << Phase::LecturerGone << false << inClass << whole << 1 << false << false;
    QTest::newRow("counselor gone, after class, layout 4")
        << 1 << Phase::CounselorGone << true << kHandedOverAfterClass << strip << 2 << true << true;
    // The reply is the one from the row above; the layout alone makes the difference, and here the
    // status stays 1.
    QTest::newRow("counselor gone, after class, layout 5")
        << 1 << Phase::CounselorGone << true << kHandedOverAfterClass << tiles << 1 << false << false;
    QTest::newRow("counselor gone, lesson still on")
        << 1 << Phase::CounselorGone << true
        << QByteArray(R"({"rpco":0,"pushStreamStatus":"sub_class_manager","lessonTimeStatus":"in_class","subClassStatus":"init"})")
        << strip << 1 << false << false;
    // Before the lecture the status stays 0 and nothing is left or asked, yet the class-over
    // picture appears, so classOverShown and leavesAndAsks have to be separate columns.
    QTest::newRow("counselor gone, before the lecture")
        << 0 << Phase::CounselorGone << true << kHandedOverAfterClass << strip << 0 << true << false;
    QTest::newRow("counselor gone, ordinary class")
        << 1 << Phase::CounselorGone << false << kHandedOverAfterClass << strip << 1 << false << false;
}

void TestClassPhases::classStatusTable()
{
    QFETCH(int, from);
    QFETCH(Phase, phase);
    QFETCH(bool, headTeacher);
    QFETCH(QByteArray, statusReply);
    QFETCH(int, liveMode);
    QFETCH(int, to);
    QFETCH(bool, classOverShown);
    QFETCH(bool, leavesAndAsks);

    m_class->openClassroom(LiveMode(liveMode));
    m_class->live()->setClassStatus(ClassStatus(from));
    AppProperties::lessonCategory.set(headTeacher ? QStringLiteral("head_teacher") : QString());
    // Set to true so that the check below can see it cleared: it has to be false exactly when the
    // class-over picture was shown.
    AppProperties::isInteractiveGaming.set(true);
    // Both paths give the same answer, so a row need not say which one the driver will ask.
    m_server.setJsonReply(QStringLiteral("/room-status"), statusReply);
    m_server.setJsonReply(QStringLiteral("/class-status"), statusReply);
    record();

    switch (phase) {
    case Phase::Begin:
        m_class->emitEvent(Vendor::Agora, "beginClass");
        break;
    case Phase::LecturerGone:
        m_class->emitEvent(Vendor::Agora, "userOffline", {{"uid", kLecturer}});
        break;
    case Phase::CounselorGone:
        m_class->emitEvent(Vendor::Agora, "userOffline", {{"uid", kCounselor}});
        break;
    }
    // The other cases send no status request; waiting for a reply there would run into the
    // five-second limit and fail.
    const bool asks = phase == Phase::LecturerGone || (phase == Phase::CounselorGone && headTeacher);
    if (asks)
        QVERIFY(replyHandled(statusReply));
    // Lets queued follow-up calls finish. In the rows without a request this is the one wait
    // before the results are compared.
    DriverClass::settle();

    QCOMPARE(int(m_class->live()->getClassStatus()), to);
    QCOMPARE(m_operations.contains(QStringLiteral("changePptVideoBackground")), classOverShown);
    // The game cells are the three-split window's.
    QCOMPARE(m_operations.contains(QStringLiteral("closeAllVideoWnd")), classOverShown && liveMode != LiveModeWholeBody);
    QCOMPARE(AppProperties::isInteractiveGaming.get(), !classOverShown);
    // The request goes out without blocking the driver and may reach the server later, hence the
    // retrying comparison.
    QTRY_COMPARE(m_server.requestCount(QStringLiteral("/can-assessment")), leavesAndAsks ? 1 : 0);
    QCOMPARE(leaves(), leavesAndAsks ? 1 : 0);
    if (leavesAndAsks)
        QCOMPARE(m_server.lastRequest(QStringLiteral("/can-assessment")).query.queryItemValue("csid"), QStringLiteral("42"));
    if (phase == Phase::LecturerGone && !headTeacher)
        QCOMPARE(m_server.lastRequest(QStringLiteral("/room-status")).query.queryItemValue("lesson_id"), QStringLiteral("42"));
    if (phase == Phase::Begin) {
        // A lecture already under way changes nothing else.
        QCOMPARE(m_operations.isEmpty(), from == 1);
        QCOMPARE(int(m_class->rtc()->getTeacherType()), int(TeacherTypeTeacher));
    }
}

void TestClassPhases::statusIsAskedWithoutWaiting_data()
{
    QTest::addColumn<int>("uid");
    QTest::addColumn<bool>("headTeacher");
    QTest::addColumn<QString>("path");
    QTest::newRow("lecturer gone: room status") << kLecturer << false << "/room-status";
    QTest::newRow("lecturer gone, head-teacher class: class status") << kLecturer << true << "/class-status";
    QTest::newRow("counselor gone: class status") << kCounselor << true << "/class-status";
}

// A slow service holds nothing: the handler returns before the answer, and
// the answer does what it did.
void TestClassPhases::statusIsAskedWithoutWaiting()
{
    QFETCH(int, uid);
    QFETCH(bool, headTeacher);
    QFETCH(QString, path);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    m_class->live()->setClassStatus(ClassStatusLecture);
    AppProperties::lessonCategory.set(headTeacher ? QStringLiteral("head_teacher") : QString());
    const QByteArray answer = path == QLatin1String("/room-status") ? QByteArray(R"({"rpco":0,"rpbd":2})")
                                                                    : kHandedOverAfterClass;
    // The answer is held back by 400, so the checks right after the event run while the request is
    // still open.
    m_server.setReply(path, scriptedReply(200, answer, 400));
    record();

    m_class->emitEvent(Vendor::Agora, "userOffline", {{"uid", uid}});
    // Returned at once: nothing of the answer is in yet.
    QCOMPARE(int(m_class->live()->getClassStatus()), int(ClassStatusLecture));
    QVERIFY(m_operations.isEmpty());
    QCOMPARE(int(m_class->rtc()->getTeacherType()), int(TeacherTypeTeacher));

    QVERIFY(replyHandled(answer));
    QCOMPARE(m_server.requestCount(path), 1);
    // In a head-teacher class the lecturer's leaving moves the student on instead of ending the
    // class. The exact list also fixes the order: the panel is cleared before the channel is
    // switched.
    if (uid == kLecturer && headTeacher) {
        QCOMPARE(m_operations, (QStringList{"InteractionWidget::clear", "switchChannel"}));
        QCOMPARE(int(m_class->rtc()->getTeacherType()), int(TeacherTypeAssistant));
    } else {
        QCOMPARE(int(m_class->live()->getClassStatus()), int(ClassStatusOver));
        QVERIFY(m_operations.contains(QStringLiteral("closeAllVideoWnd")));
        QTRY_COMPARE(m_server.requestCount(QStringLiteral("/can-assessment")), 1);
        QCOMPARE(leaves(), 1);
    }
}

// An answer that comes after the student moved to another class is not about it.
void TestClassPhases::lateStatusOfAnotherClassIsDropped()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    m_class->live()->setClassStatus(ClassStatusLecture);
    const QByteArray over = R"({"rpco":0,"rpbd":2})";
    m_server.setReply(QStringLiteral("/room-status"), scriptedReply(200, over, 200));
    record();

    m_class->emitEvent(Vendor::Agora, "userOffline", {{"uid", kLecturer}});
    // Changed after the request was started and before its answer is in, so the driver can notice
    // the move only by comparing rooms when the reply arrives.
    AppProperties::liveRoomId.set(QStringLiteral("another room"));
    // The reply has to be handled first; without this wait the checks below would hold merely
    // because nothing had come yet.
    QVERIFY(replyHandled(over));
    DriverClass::settle();
    QCOMPARE(int(m_class->live()->getClassStatus()), int(ClassStatusLecture));
    QVERIFY(m_operations.isEmpty());
    QCOMPARE(leaves(), 0);
    QCOMPARE(m_server.requestCount(QStringLiteral("/can-assessment")), 0);
}

// ---- the head-teacher road ----

void TestClassPhases::headTeacherMovesToTheCounselor_data()
{
    QTest::addColumn<bool>("counselorJoins");
    QTest::newRow("counselor never comes") << false;
    QTest::newRow("counselor comes, leaves again") << true;
}

void TestClassPhases::headTeacherMovesToTheCounselor()
{
    QFETCH(bool, counselorJoins);
    // Long enough not to run out before the counselor came; that road ends it below.
    InteractionLiveManager::setCounselorWaitForTest(counselorJoins ? 60000 : 100);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    m_class->live()->setClassStatus(ClassStatusLecture);
    AppProperties::lessonCategory.set(QStringLiteral("head_teacher"));
    // Without a lessonTimeStatus the reply just says that the counselor now holds the stream,
    // which is what starts the move.
    m_server.setJsonReply(QStringLiteral("/class-status"), R"({"rpco":0,"pushStreamStatus":"sub_class_manager"})");
    // The panel holds another student until the move.
    m_class->live()->getThreeSplitScreenWidget()->getInteractionWidget()->addWidget(PeopleTypeOther, "6006", "x", "");
    record();

    m_class->emitEvent(Vendor::Agora, "userOffline", {{"uid", kLecturer}});
    QVERIFY(replyHandled(R"({"rpco":0,"pushStreamStatus":"sub_class_manager"})"));
    // Exactly these two operations, in this order: old cells go before the new channel brings its
    // own users.
    QCOMPARE(m_operations, (QStringList{"InteractionWidget::clear", "switchChannel"}));
    // Shows that the panel really was emptied, not just that an operation of that name was
    // forwarded.
    QVERIFY(!m_class->live()->getThreeSplitScreenWidget()->getInteractionWidget()->getCurrentWidget("6006"));
    QCOMPARE(int(m_class->rtc()->getTeacherType()), int(TeacherTypeAssistant));
    const auto switches = agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("switchChannel"));
    QCOMPARE(switches.size(), 1);
    QCOMPARE(switches.first().args.value("channelId").toString(), DriverData::kAssistantChannel);
    QCOMPARE(m_server.requestCount(QStringLiteral("/class-status")), 1);

    if (counselorJoins) {
        // A counselor who came and left again still counts as present, as the check below expects;
        // that is what keeps the student in the room when the wait ends.
        m_class->emitEvent(Vendor::Agora, "userJoined", {{"uid", kCounselor}});
        m_class->emitEvent(Vendor::Agora, "userOffline", {{"uid", kCounselor}});
    }
    // The shortened wait ends either with the student leaving both channels or staying.
    if (!counselorJoins) {
        // Nobody came within the shortened wait of 100, so the driver leaves by itself; five
        // seconds are allowed for it.
        QTRY_COMPARE_WITH_TIMEOUT(leaves(), 1, 5000);
        // The signalling side may record its leaving under either name, so the two counts are
        // added and one is enough.
        QTRY_VERIFY(agora::sim::RtmSimulator::instance()->calls(QStringLiteral("leave")).size()
                    + agora::sim::RtmSimulator::instance()->calls(QStringLiteral("leaveChannel")).size() >= 1);
    } else {
        QVERIFY(m_class->live()->getCounselorPresent());
        // The wait runs out now, and the student stays.
        QTimer *wait = timer("counselorWaitTimer");
        QVERIFY(wait->isActive());
        // Taken before the timer fires, so that the last line compares against what was there
        // already.
        const int rtmLeaves = agora::sim::RtmSimulator::instance()->calls(QStringLiteral("leave")).size();
        // The spy has to exist before the restart. It connects after the driver did, and Qt runs
        // slots in the order of connection, so the driver's own slot has run by the time the spy
        // reports.
        QSignalSpy over(wait, &QTimer::timeout);
        wait->start(0);
        QVERIFY(over.wait(5000));
        QCOMPARE(leaves(), 0);
        QCOMPARE(agora::sim::RtmSimulator::instance()->calls(QStringLiteral("leave")).size(), rtmLeaves);
    }
}

void TestClassPhases::classStatusRetriesOnce_data()
{
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("moves");
    // Both rows start from the same first answer, "teacher"; what the retry hears decides whether
    // the student moves.
    QTest::newRow("handed over at the retry") << QByteArray(R"({"rpco":0,"pushStreamStatus":"sub_class_manager"})") << true;
    QTest::newRow("still the lecturer's") << QByteArray(R"({"rpco":0,"pushStreamStatus":"teacher"})") << false;
}

void TestClassPhases::classStatusRetriesOnce()
{
    QFETCH(QByteArray, second);
    QFETCH(bool, moves);
    // Long, and run out by hand below: the retry goes when the test says.
    InteractionLiveManager::setClassStatusRetryForTest(60000);
    InteractionLiveManager::setCounselorWaitForTest(50);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    AppProperties::lessonCategory.set(QStringLiteral("head_teacher"));
    m_server.setJsonReply(QStringLiteral("/class-status"), second);
    const QByteArray first = R"({"rpco":0,"pushStreamStatus":"teacher"})";
    // The queued reply serves the first request; the standing one set above answers the retry.
    m_server.queueReply(QStringLiteral("/class-status"), scriptedReply(200, first));
    record();

    m_class->emitEvent(Vendor::Agora, "userOffline", {{"uid", kLecturer}});
    QVERIFY(replyHandled(first));
    QVERIFY(m_operations.isEmpty());
    QCOMPARE(m_server.requestCount(QStringLiteral("/class-status")), 1);
    // After "teacher" the driver has to be waiting to ask again, with no move made and no wait for
    // the counselor begun.
    QVERIFY(timer("classStatusRetryTimer")->isActive());
    QVERIFY(!timer("counselorWaitTimer")->isActive());
    timer("classStatusRetryTimer")->start(0);
    // When the retry gets the same bytes as the first request, the first reply already counts as
    // one, so the second is awaited as number 2. For a different body it is number 1.
    QVERIFY(replyHandled(second, second == first ? 2 : 1));
    QCOMPARE(m_server.requestCount(QStringLiteral("/class-status")), 2);
    DriverClass::settle();
    QCOMPARE(m_operations.contains(QStringLiteral("switchChannel")), moves);
    QCOMPARE(int(m_class->rtc()->getTeacherType()), int(moves ? TeacherTypeAssistant : TeacherTypeTeacher));
    // One retry, and no counselor wait after it: nothing is left to fire.
    QVERIFY(!timer("classStatusRetryTimer")->isActive());
    QVERIFY(!timer("counselorWaitTimer")->isActive());
    QCOMPARE(m_server.requestCount(QStringLiteral("/class-status")), 2);
    QCOMPARE(leaves(), 0);
}

// ---- room users ----

void TestClassPhases::studentsJoinAndLeave_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<bool>("gaming");
    QTest::addColumn<int>("uid");
    QTest::addColumn<bool>("cellWhileJoined");
    QTest::newRow("student, layout 4") << int(LiveModeThreeSplitStrip) << false << kStudent << true;
    // The event is the same as in the row above; a running game is what keeps the cell from
    // appearing.
    QTest::newRow("student, layout 4, game running") << int(LiveModeThreeSplitStrip) << true << kStudent << false;
    QTest::newRow("student, layout 5") << int(LiveModeThreeSplitInteraction) << false << kStudent << true;
    QTest::newRow("student, whole body") << int(LiveModeWholeBody) << false << kStudent << true;
    // Id 12 belongs to the lecturer's own entry in the room list, so it must not turn up as a
    // student.
    QTest::newRow("lecturer's courseware stream") << int(LiveModeThreeSplitStrip) << false << kLecturerWindow << false;
    QTest::newRow("counselor") << int(LiveModeThreeSplitStrip) << false << kCounselor << false;
}

void TestClassPhases::studentsJoinAndLeave()
{
    QFETCH(int, liveMode);
    QFETCH(bool, gaming);
    QFETCH(int, uid);
    QFETCH(bool, cellWhileJoined);
    m_class->openClassroom(LiveMode(liveMode));
    AppProperties::isInteractiveGaming.set(gaming);
    // Each layout keeps its cells somewhere else: the whole-body panel, the strip's panel or the
    // tile layout. The lookup is repeated on every call, because a pointer kept from the join
    // could dangle once the user has left.
    auto cell = [&]() -> QWidget * {
        const QString key = QString::number(uid);
        InteractionLiveManager *live = m_class->live();
        if (liveMode == LiveModeWholeBody)
            return live->getWholeBodyScreenWidget()->getInteractionWidget()->getCurrentWidget(key);
        if (liveMode == LiveModeThreeSplitStrip)
            return live->getThreeSplitScreenWidget()->getInteractionWidget()->getCurrentWidget(key);
        return live->getThreeSplitScreenWidget()->getVideoInteractionLayout()->getCurrentWidget(key);
    };
    m_class->emitEvent(Vendor::Agora, "userJoined", {{"uid", uid}});
    QCOMPARE(cell() != nullptr, cellWhileJoined);
    if (liveMode == LiveModeThreeSplitInteraction) {
        // The tile asks for the user with the query values encoded.
        QTRY_VERIFY(m_server.requestCount(QStringLiteral("/user-info")) >= 1);
        const RecordedRequest info = m_server.lastRequest(QStringLiteral("/user-info"));
        // The room id contains a space and an ampersand. It comes back whole only if it was
        // encoded; otherwise the value would end at "room 7".
        QCOMPARE(info.query.queryItemValue("live_room_id", QUrl::FullyDecoded), DriverData::kLiveRoomId);
        QCOMPARE(info.query.queryItemValue("uIds"), QString::number(uid));
    }
    m_class->emitEvent(Vendor::Agora, "userOffline", {{"uid", uid}});
    // Holds for the rows without a cell too: leaving must not bring one up.
    QVERIFY(!cell());
}

// ---- network, CPU and connection ----

void TestClassPhases::networkQuality_data()
{
    QTest::addColumn<int>("tx");
    QTest::addColumn<int>("rx");
    QTest::addColumn<QString>("settingsText");
    QTest::addColumn<bool>("toast");
    // A 0 counts as not measured and the other direction decides: 0 and 3 read as 3, 2 and 0 as 2.
    // With both measured the smaller number wins, so 2 and 5 read as 2, and 5 and 6 as 5. The
    // toast comes for 4, 5 and 6, but not for 7, which is the unsupported case.
    QTest::newRow("tx not measured") << 0 << 3 << "一般" << false;
    QTest::newRow("rx not measured") << 2 << 0 << "良好" << false;
    QTest::newRow("the better of two") << 2 << 5 << "良好" << false;
    QTest::newRow("both poor") << 5 << 6 << "非常差" << true;
    QTest::newRow("both slightly poor") << 4 << 4 << "略差" << true;
    QTest::newRow("down, tx not measured") << 0 << 6 << "极差" << true;
    QTest::newRow("unsupported") << 7 << 8 << "无法检测" << false;
}

void TestClassPhases::networkQuality()
{
    QFETCH(int, tx);
    QFETCH(int, rx);
    QFETCH(QString, settingsText);
    QFETCH(bool, toast);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // Answers the modal dialog at once with 0, so that opening it does not block the test. It is
    // then shown again without blocking, and events can be sent while it is visible.
    ModalBox::setAnswerer([](QDialog *) { return 0; });
    m_class->live()->showSettingDialog();
    ModalBox::clearAnswerer();
    m_class->live()->getSettingDialog()->show();
    // Created after the dialogs are open, so a toast from the setup is not counted.
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);

    m_class->emitEvent(Vendor::Agora, "networkQuality", {{"txQuality", tx}, {"rxQuality", rx}});
    QCOMPARE(m_class->live()->getSettingDialog()->networkText(), settingsText);
    // The monitor has to hold a measured value as soon as one direction was measured; the second
    // half lets through just the case where both are 0.
    QVERIFY(m_class->live()->getThreeSplitScreenWidget()->systemMonitor()->networkQuality() != 0 || tx + rx == 0);
    QCOMPARE(toasts.count(), toast ? 1 : 0);
    if (toast)
        QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("音视频网络不佳"));
    m_class->live()->getSettingDialog()->hide();
}

void TestClassPhases::cpuOccupyIsRounded_data()
{
    QTest::addColumn<double>("cpu");
    QTest::addColumn<bool>("settingsOpen");
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QString>("windowText");
    QTest::newRow("up") << 37.6 << false << int(LiveModeThreeSplitStrip) << "38%";
    QTest::newRow("down") << 37.4 << false << int(LiveModeThreeSplitInteraction) << "37%";
    // Pins down how a half is rounded: 12.5 has to give 13, where cutting off or rounding to even
    // would give 12.
    QTest::newRow("half") << 12.5 << false << int(LiveModeThreeSplitStrip) << "13%";
    // With the settings open the window keeps its old figure. The expected text is not used in
    // this row, so it is left empty.
    QTest::newRow("settings open") << 37.6 << true << int(LiveModeThreeSplitStrip) << "";
}

void TestClassPhases::cpuOccupyIsRounded()
{
    QFETCH(double, cpu);
    QFETCH(bool, settingsOpen);
    QFETCH(int, liveMode);
    QFETCH(QString, windowText);
    m_class->openClassroom(LiveMode(liveMode));
    SystemMonitoringWidget *monitor = m_class->live()->getThreeSplitScreenWidget()->systemMonitor();
    // The text as it stood before the event; the settings row compares with this one.
    const QString before = monitor->cpuText();
    if (settingsOpen) {
        ModalBox::setAnswerer([](QDialog *) { return 0; });
        m_class->live()->showSettingDialog();
        ModalBox::clearAnswerer();
        m_class->live()->getSettingDialog()->show();
    }
    m_class->emitEvent(Vendor::Agora, "cpuOccupy", {{"cpuOccupy", cpu}});
    QCOMPARE(monitor->cpuText(), settingsOpen ? before : windowText);
    if (settingsOpen)
        m_class->live()->getSettingDialog()->hide();
}

void TestClassPhases::lastmileReachesOnlyVisibleDialogs()
{
    m_class->live();
    // Neither exists nor shows: nothing happens.
    m_class->emitEvent(Vendor::Agora, "lastmileQuality", {{"networkQuality", 3}});
    // An event about the last mile must not create the dialog it would report to.
    QVERIFY(!m_class->live()->getDeviceDetectionWidget());

    m_class->live()->showDeviceDetectionWidget();
    DeviceDetectionWidget *check = m_class->live()->getDeviceDetectionWidget();
    m_class->emitEvent(Vendor::Agora, "lastmileQuality", {{"networkQuality", 5}});
    QCOMPARE(check->networkText(), QStringLiteral("非常差"));
    check->hide();
    // A 1 would change the text if it got through. The hidden dialog still shows what 5 gave it.
    m_class->emitEvent(Vendor::Agora, "lastmileQuality", {{"networkQuality", 1}});
    QCOMPARE(check->networkText(), QStringLiteral("非常差"));
}

void TestClassPhases::disconnectionRepaintsTheVideoAreas()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    ThreeSplitScreenWidget *window = m_class->live()->getThreeSplitScreenWidget();
    // Turned off by hand, as they are while something else draws into these areas; the event has
    // to turn them on again, or Qt would never repaint them.
    window->getWidgetTeacherVideo()->setUpdatesEnabled(false);
    window->getWidgetPptVideo()->setUpdatesEnabled(false);
    m_class->emitEvent(Vendor::Agora, "networkDisconnected");
    QVERIFY(window->getWidgetTeacherVideo()->updatesEnabled());
    QVERIFY(window->getWidgetPptVideo()->updatesEnabled());

    // Opened within the same class, since the whole-body window has its own camera area and is
    // reached by another branch.
    m_class->openClassroom(LiveModeWholeBody);
    QWidget *camera = m_class->live()->getWholeBodyScreenWidget()->getCameraWidget();
    camera->setUpdatesEnabled(false);
    m_class->emitEvent(Vendor::Agora, "networkDisconnected");
    QVERIFY(camera->updatesEnabled());
}

// ---- the end of the class on either vendor and in either classroom ----

void TestClassPhases::teacherLeavingEndsTheClassOnEitherVendor_data()
{
    QTest::addColumn<bool>("tencent");
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QByteArray>("roomStatus");
    QTest::addColumn<bool>("ends");
    const QByteArray over = R"({"rpco":0,"rpbd":2})";
    const QByteArray inClass = R"({"rpco":0,"rpbd":1})";
    // Two vendors with three rows each give six rows; the prefix keeps their names apart.
    for (const bool tencent : {false, true}) {
        const QString vendor = tencent ? QStringLiteral("TRTC, ") : QStringLiteral("Agora, ");
        QTest::newRow(qPrintable(vendor + "three-split, over")) << tencent << int(LiveModeThreeSplitStrip) << over << true;
        QTest::newRow(qPrintable(vendor + "whole body, over")) << tencent << int(LiveModeWholeBody) << over << true;
        QTest::newRow(qPrintable(vendor + "three-split, class goes on"))
            << tencent << int(LiveModeThreeSplitStrip) << inClass << false;
    }
}

void TestClassPhases::teacherLeavingEndsTheClassOnEitherVendor()
{
    QFETCH(bool, tencent);
    QFETCH(int, liveMode);
    QFETCH(QByteArray, roomStatus);
    QFETCH(bool, ends);
    // Chosen before the classroom opens, so the window is opened under the vendor whose event
    // follows.
    m_class->setVendor(tencent ? Vendor::Tencent : Vendor::Agora);
    m_class->openClassroom(LiveMode(liveMode));
    m_class->live()->setClassStatus(ClassStatusLecture);
    m_server.setJsonReply(QStringLiteral("/room-status"), roomStatus);
    m_server.setJsonReply(QStringLiteral("/progress"), R"({"code":0})");
    // The teacher's camera on TRTC, as its first video event left it.
    m_class->rtc()->getCurrentRtcUserInfo()->setTencentMainStreamId(DriverData::kTrtcTeacher);
    // Reporting has to be on at the start; otherwise finding it off at the end would prove
    // nothing.
    QVERIFY(m_class->live()->getPacelogReport()->isReporting());
    record();

    if (tencent) {
        // The vendors name the user differently: TRTC's event carries JSON bytes with a text id,
        // Agora's a plain number.
        const QByteArray who = QJsonDocument(QJsonObject{{"userId", DriverData::kTrtcTeacher}}).toJson(QJsonDocument::Compact);
        m_class->emitEvent(Vendor::Tencent, "remoteUserLeaveRoom", {{"jsonBytes", who}});
    } else {
        m_class->emitEvent(Vendor::Agora, "userOffline", {{"uid", kLecturer}});
    }
    // The room status is asked without waiting: the class ends once its answer is in.
    QVERIFY(replyHandled(roomStatus));
    DriverClass::settle();

    QCOMPARE(m_server.requestCount(QStringLiteral("/room-status")), 1);
    QCOMPARE(int(m_class->live()->getClassStatus()), ends ? int(ClassStatusOver) : int(ClassStatusLecture));
    // The class-over picture where the lesson was, the assessment offer asked for,
    // and the class's last progress post: no more reporting.
    QCOMPARE(m_operations.contains(QStringLiteral("changePptVideoBackground")), ends);
    QTRY_COMPARE(m_server.requestCount(QStringLiteral("/can-assessment")), ends ? 1 : 0);
    QCOMPARE(m_class->live()->getPacelogReport()->isReporting(), !ends);
    // The closing class posts its last progress by itself, while a class that goes on has posted
    // nothing since record().
    QCOMPARE(m_server.requestCount(QStringLiteral("/progress")), ends ? 1 : 0);
    if (ends) {
        // The teacher's last frames go: no engine draws the teacher into the areas.
        if (tencent)
            QVERIFY(!trtc::sim::TrtcSimulator::instance()->calls(QStringLiteral("stopRemoteView")).isEmpty());
        QWidget *area = liveMode == LiveModeWholeBody ? m_class->live()->getWholeBodyScreenWidget()->getCameraWidget()
                                                      : m_class->live()->getThreeSplitScreenWidget()->getWidgetTeacherVideo();
        // Updates have to be on again, so that Qt paints the area once no engine draws there.
        QVERIFY(area->updatesEnabled());
    }

    // Closing the classroom afterwards posts no second last progress.
    if (liveMode == LiveModeWholeBody)
        m_class->live()->hideWholeBodyScreenWidget();
    else
        m_class->live()->hideThreeSplitWidget();
    QCOMPARE(m_server.requestCount(QStringLiteral("/progress")), 1);
}

// Builds a QApplication, which the widgets need. The moc file is included because a class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestClassPhases)
#include "tst_classphases.moc"
