// The frame's remote video over the simulated engines: which user's stream the
// engine draws into which area or cell of the stand-in classroom, by the kind
// of user, the live mode and the stream's state, with Qt's painting of the
// area off while an engine draws there; a camera swapped at the start; users
// joining then leaving leave no cell in every layout; a remote camera muted and
// back; the own camera into the own cell; the Tencent teacher's two streams.

#include "frametestsupport.h"

#include "rtcuser.h"

#include <QtTest>

namespace {

// Feeds engine events into a freshly built class and checks two things afterwards: what the
// simulated engine's journal recorded, and whether Qt still paints the area concerned. A test
// opens the classroom in a live mode, brings in the users it needs, clears the journals and then
// sends the event under test, so renders() lists just that event's calls. Window handles from the
// journal are turned back into names such as "teacher", which lets the data tables state
// expectations as "101→teacher". Because the handles are looked up among the classroom's present
// widgets, the names must be read while those widgets still exist.
enum class Kind { Lecturer, CoursewareWindow, Student };

constexpr int kStudent = 6006;
// The second stream's uid is the teacher's plus 10; with the teacher at 101 it is 111, the number
// the data rows spell out.
constexpr int kWindowUser = FrameData::kTeacherUid + 10;

// The switch has no default, so a compiler can warn when a new kind is left out; the 0 after it is
// for a value outside the enum.
int uidOf(Kind kind)
{
    switch (kind) {
    case Kind::Lecturer:
        return FrameData::kTeacherUid;
    case Kind::CoursewareWindow:
        return kWindowUser;
    case Kind::Student:
        return kStudent;
    }
    return 0;
}

// The window's areas and cells by name: "teacher", "courseware", "cell",
// "none" for no window.
QString nameOf(qlonglong view)
{
    // The window is not used until the zero test below has passed, so a "none" entry needs no
    // widget at all.
    ClassroomWindow *window = FrameClass::classroom();
    if (view == 0)
        return QStringLiteral("none");
    // winId() creates a native handle for a widget that lacks one, so looking a name up can itself
    // change the widget. The teacher's area is tried first.
    if (QWidget *area = window->teacherVideoArea(); area && qlonglong(area->winId()) == view)
        return QStringLiteral("teacher");
    if (QWidget *area = window->coursewareVideoArea(); area && qlonglong(area->winId()) == view)
        return QStringLiteral("courseware");
    // With false as second argument a missing cell comes back as null, as the leave test relies
    // on, so each lookup is guarded before winId().
    if (QWidget *cell = window->linkCell(QString::number(kStudent), false); cell && qlonglong(cell->winId()) == view)
        return QStringLiteral("cell");
    if (QWidget *cell = window->linkCell(FrameData::kOwnKey, false); cell && qlonglong(cell->winId()) == view)
        return QStringLiteral("own cell");
    // A handle that matches no known place gets its own name, so a stream drawn into a wrong
    // widget fails the comparison visibly instead of passing as "none".
    return QStringLiteral("elsewhere");
}

// What the Agora engine was asked to draw: "uid→place", in order.
QStringList renders()
{
    // The journal grows until clearJournals() is called, so a caller that wants one event's effect
    // clears it first. An empty list means the engine was not called; "101→none" means it was
    // called with a zero view, which is a different result.
    QStringList drawn;
    for (const auto &call : agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("setupRemoteVideo")))
        drawn << QStringLiteral("%1→%2").arg(call.args.value("uid").toInt()).arg(nameOf(call.args.value("view").toLongLong()));
    return drawn;
}

// The reverse of nameOf() for the data column "place". A name other than the two areas falls
// through to the student's cell, which may be null, so the caller checks the pointer.
QWidget *placeOf(const QString &name)
{
    ClassroomWindow *window = FrameClass::classroom();
    if (name == QLatin1String("teacher"))
        return window->teacherVideoArea();
    if (name == QLatin1String("courseware"))
        return window->coursewareVideoArea();
    return window->linkCell(QString::number(kStudent), false);
}

} // namespace

// QtTest stores column values in QVariants, so both enums must be known to the meta-type system
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(LiveMode)
Q_DECLARE_METATYPE(Kind)

class TestFrameStreams : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void streamsByKindModeAndState_data();
    void streamsByKindModeAndState();
    void cameraSwappedAtTheStart();
    void joinThenLeaveLeavesNoCell_data();
    void joinThenLeaveLeavesNoCell();
    void teachersJoinWithoutCells();
    void mutedCameras_data();
    void mutedCameras();
    void ownCameraIntoTheOwnCell();
    void tencentTeacherStreams();

private:
    // Rebuilt by init() and dropped by cleanup() around each data row, so no row inherits the
    // window, cells or users of the one before.
    std::unique_ptr<FrameClass> m_class;
};

void TestFrameStreams::initTestCase()
{
    // Lets Qt carry this pointer type in a QVariant or a queued call; registering once serves the
    // whole run.
    qRegisterMetaType<QMap<QString, QVariant> *>();
    Controller::setSignInDelayForTest(60000);
}

void TestFrameStreams::init()
{
    m_class = std::make_unique<FrameClass>();
    // A failure here makes QtTest skip the test function, so the tests can use m_class without
    // checking it again.
    QVERIFY(m_class->ready);
}

void TestFrameStreams::cleanup()
{
    // Released here and not by the assignment in init(): make_unique would build the new class
    // while the old one was still alive.
    m_class.reset();
}

void TestFrameStreams::streamsByKindModeAndState_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("drawn");
    QTest::addColumn<QString>("place");  // the area or cell whose painting is checked
    QTest::addColumn<bool>("painting"); // Qt paints it afterwards

    // The eleven rows below apply to both three-split modes alike. The mode's number goes into the
    // row name because the same names are used twice.
    for (LiveMode mode : {LiveModeThreeSplitStrip, LiveModeThreeSplitInteraction}) {
        auto row = [mode](const char *name, Kind kind, int state, const QStringList &drawn, const char *place, bool painting) {
            QTest::newRow(qPrintable(QStringLiteral("mode %1 %2").arg(int(mode)).arg(QLatin1String(name))))
                << mode << kind << state << drawn << QString::fromLatin1(place) << painting;
        };
        // For the lecturer a stopped, frozen or failed stream expects no engine call at all, yet
        // Qt must be painting the area again.
        row("lecturer stopped", Kind::Lecturer, 0, {}, "teacher", true);
        row("lecturer starting", Kind::Lecturer, 1, {"101→teacher"}, "teacher", false);
        row("lecturer decoding", Kind::Lecturer, 2, {"101→teacher"}, "teacher", false);
        row("lecturer frozen", Kind::Lecturer, 3, {}, "teacher", true);
        row("lecturer failed", Kind::Lecturer, 4, {}, "teacher", true);
        row("courseware stopped", Kind::CoursewareWindow, 0, {}, "courseware", true);
        row("courseware decoding", Kind::CoursewareWindow, 2, {"111→courseware"}, "courseware", false);
        row("courseware frozen", Kind::CoursewareWindow, 3, {}, "courseware", true);
        row("student decoding", Kind::Student, 2, {"6006→cell"}, "cell", false);
        // A student's stop differs from the lecturer's: the engine is told to let go of the view,
        // hence "6006→none" and not an empty list. A freeze leaves the engine alone but still
        // gives the cell back to Qt.
        row("student stopped", Kind::Student, 0, {"6006→none"}, "cell", true);
        row("student frozen", Kind::Student, 3, {}, "cell", true);
    }
    // Whole-body rows are kept apart because the second stream has no area of its own there, which
    // changes both the calls and the place checked.
    auto whole = [](const char *name, Kind kind, int state, const QStringList &drawn, const char *place, bool painting) {
        QTest::newRow(qPrintable(QStringLiteral("mode 6 %1").arg(QLatin1String(name))))
            << LiveModeWholeBody << kind << state << drawn << QString::fromLatin1(place) << painting;
    };
    whole("lecturer decoding", Kind::Lecturer, 2, {"101→teacher"}, "teacher", false);
    whole("lecturer stopped", Kind::Lecturer, 0, {}, "teacher", true);
    whole("lecturer frozen", Kind::Lecturer, 4, {}, "teacher", true);
    // The second stream shares the camera's area: the camera stops meanwhile and comes back after.
    whole("courseware decoding", Kind::CoursewareWindow, 2, {"101→none", "111→teacher"}, "teacher", false);
    // Painting stays off although the second stream has stopped, since the camera draws into the
    // same area again.
    whole("courseware stopped", Kind::CoursewareWindow, 0, {"101→teacher"}, "teacher", false);
    whole("student decoding", Kind::Student, 1, {"6006→cell"}, "cell", false);
    whole("student stopped", Kind::Student, 0, {"6006→none"}, "cell", true);
}

void TestFrameStreams::streamsByKindModeAndState()
{
    QFETCH(LiveMode, mode);
    QFETCH(Kind, kind);
    QFETCH(int, state);
    QFETCH(QStringList, drawn);
    QFETCH(QString, place);
    QFETCH(bool, painting);

    ClassroomWindow *window = m_class->openClassroom(mode);
    // The host is set before any stream event, so 101 already counts as the lecturer when the
    // event arrives.
    FrameClass::rtc()->getCurrentRtcUserInfo()->setHostUserId(FrameData::kTeacherUid);
    // The student's link cell is there.
    FrameClass::agora(QStringLiteral("userJoined"), {{"uid", kStudent}});
    QVERIFY(window->linkCell(QString::number(kStudent), false));
    // Joining may have reached the engine too; clearing here leaves the state event's calls alone
    // in the journal.
    FrameClass::clearJournals();

    FrameClass::agora(QStringLiteral("remoteVideoStateChanged"), {{"uid", uidOf(kind)}, {"state", state}});
    QCOMPARE(renders(), drawn);
    QWidget *area = placeOf(place);
    QVERIFY(area);
    // While an engine draws into the widget's window, Qt's updates must be off, or its repaints
    // would cover the video.
    QCOMPARE(area->updatesEnabled(), painting);
    if (kind == Kind::Lecturer)
        QCOMPARE(FrameClass::rtc()->getCurrentRtcUserInfo()->getHostUserId(), FrameData::kTeacherUid);
    // Checked for stopped and frozen streams as well: the second stream's user is recorded
    // whatever state the event reports.
    if (kind == Kind::CoursewareWindow)
        QCOMPARE(FrameClass::rtc()->getCurrentRtcUserInfo()->getWindowUserId(), kWindowUser);
}

void TestFrameStreams::cameraSwappedAtTheStart()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // Set before the first stream event, so the lecturer's very first picture already goes to the
    // courseware area.
    AppProperties::liveCameraSwitch.set(QStringLiteral("switching"));
    FrameClass::agora(QStringLiteral("remoteVideoStateChanged"), {{"uid", FrameData::kTeacherUid}, {"state", 2}});
    QCOMPARE(renders(), QStringList{QStringLiteral("101→courseware")});
    // The manager must remember the swap; the repeated event below runs with this switch on.
    QVERIFY(FrameClass::rtc()->getSwitch());
    QVERIFY(!FrameClass::classroom()->coursewareVideoArea()->updatesEnabled());
    // In the lecturer's room with the camera swapped, a second start changes nothing.
    FrameClass::clearJournals();
    FrameClass::agora(QStringLiteral("remoteVideoStateChanged"), {{"uid", FrameData::kTeacherUid}, {"state", 2}});
    QVERIFY(renders().isEmpty());
}

void TestFrameStreams::joinThenLeaveLeavesNoCell_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::newRow("strip (4)") << LiveModeThreeSplitStrip;
    QTest::newRow("courseware tiles (5)") << LiveModeThreeSplitInteraction;
    QTest::newRow("whole body (6)") << LiveModeWholeBody;
}

void TestFrameStreams::joinThenLeaveLeavesNoCell()
{
    QFETCH(LiveMode, mode);
    ClassroomWindow *window = m_class->openClassroom(mode);
    FrameClass::agora(QStringLiteral("userJoined"), {{"uid", kStudent}});
    FrameClass::agora(QStringLiteral("userJoined"), {{"uid", 6007}});
    // Both cells must exist before anyone leaves, or the empty list at the end would prove
    // nothing.
    QCOMPARE(FrameClass::cellKeys(), (QStringList{"6006", "6007"}));
    FrameClass::agora(QStringLiteral("userOffline"), {{"uid", kStudent}});
    FrameClass::agora(QStringLiteral("userOffline"), {{"uid", 6007}});
    QVERIFY(FrameClass::cellKeys().isEmpty());
    QVERIFY(!window->linkCell(QStringLiteral("6006"), false));
    // The controller's lookup by user must forget the cell as well; a handle kept there would
    // point to a destroyed window.
    QCOMPARE(FrameClass::controller()->getCurrentWId(QStringLiteral("6006")), quintptr(0));
}

void TestFrameStreams::teachersJoinWithoutCells()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // Covers the teacher's and the assistant's uid, each also with 10 and 20 added, for example
    // 101, 111 and 121. A cell for one of them would show up in the key list.
    for (int uid : {FrameData::kTeacherUid, FrameData::kTeacherUid + 10, FrameData::kTeacherUid + 20,
                    FrameData::kAssistantUid, FrameData::kAssistantUid + 10, FrameData::kAssistantUid + 20})
        FrameClass::agora(QStringLiteral("userJoined"), {{"uid", uid}});
    QVERIFY(FrameClass::cellKeys().isEmpty());
}

void TestFrameStreams::mutedCameras_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("muted");
    QTest::addColumn<QStringList>("back");
    for (LiveMode mode : {LiveModeThreeSplitStrip, LiveModeThreeSplitInteraction, LiveModeWholeBody}) {
        // The leading space separates the mode from the kind in the row name, as in "lecturer mode
        // 6".
        const QByteArray m = " mode " + QByteArray::number(int(mode));
        const bool whole = mode == LiveModeWholeBody;
        QTest::newRow("lecturer" + m) << mode << Kind::Lecturer << QStringList{"101→none"} << QStringList{"101→teacher"};
        // The whole-body second stream shares the camera's area: it stays off.
        QTest::newRow("courseware" + m) << mode << Kind::CoursewareWindow << QStringList{"111→none"}
                                        << (whole ? QStringList() : QStringList{"111→courseware"});
        // A student's camera comes back into his cell in every layout.
        QTest::newRow("student" + m) << mode << Kind::Student << QStringList{"6006→none"} << QStringList{"6006→cell"};
    }
}

void TestFrameStreams::mutedCameras()
{
    QFETCH(LiveMode, mode);
    QFETCH(Kind, kind);
    QFETCH(QStringList, muted);
    QFETCH(QStringList, back);
    m_class->openClassroom(mode);
    // The student joins in the rows of the other kinds too, so the setup is the same and a stray
    // call for 6006 would be noticed.
    FrameClass::agora(QStringLiteral("userJoined"), {{"uid", kStudent}});
    FrameClass::clearJournals();
    FrameClass::agora(QStringLiteral("onUserMuteVideo"), {{"uid", uidOf(kind)}, {"muted", true}});
    QCOMPARE(renders(), muted);
    // Without this second clearing the list for the camera's return would begin with the muting
    // call.
    FrameClass::clearJournals();
    FrameClass::agora(QStringLiteral("onUserMuteVideo"), {{"uid", uidOf(kind)}, {"muted", false}});
    QCOMPARE(renders(), back);
}

void TestFrameStreams::ownCameraIntoTheOwnCell()
{
    ClassroomWindow *window = m_class->openClassroom(LiveModeThreeSplitInteraction);
    // The invitation has to come before the success event: together they produce the own cell that
    // the local video is to fill.
    FrameClass::agora(QStringLiteral("singleLinkMicrophoneInvitation"),
                      {{"rtmUserid", FrameData::kTeacherPeer}, {"videoType", 2}, {"interactionId", "i-1"}});
    FrameClass::agora(QStringLiteral("singleLinkConnectOneselfSucceed"));
    QWidget *cell = window->linkCell(FrameData::kOwnKey, false);
    QVERIFY(cell);
    FrameClass::clearJournals();
    FrameClass::agora(QStringLiteral("localVideoStateChanged"));
    const auto local = agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("setupLocalVideo"));
    // One call exactly: the own camera must not be set up twice for a single state change.
    QCOMPARE(local.size(), 1);
    QCOMPARE(local.first().args.value("view").toLongLong(), qlonglong(cell->winId()));
    QVERIFY(!cell->updatesEnabled());
}

void TestFrameStreams::tencentTeacherStreams()
{
    // Chosen before the classroom is opened, so the class runs on the Tencent path from its start.
    FrameClass::rtc()->setRtcManufacturer(RtcManufacturerTencent);
    ClassroomWindow *window = m_class->openClassroom(LiveModeThreeSplitStrip);
    // These events carry their data as compact JSON text under one key, unlike the plain maps sent
    // by the Agora helper.
    auto stream = [](bool available) {
        return QVariantMap{{"jsonBytes", QJsonDocument(QJsonObject{{"userId", FrameData::kTrtcTeacher},
                                                                   {"available", available}})
                                             .toJson(QJsonDocument::Compact)}};
    };
    FrameClass::dispatch(false, QStringLiteral("tencentOnUserVideoAvailable"), stream(true));
    FrameClass::dispatch(false, QStringLiteral("tencentOnUserSubStreamAvailable"), stream(true));
    const auto views = trtc::sim::TrtcSimulator::instance()->calls(QStringLiteral("startRemoteView"));
    QCOMPARE(views.size(), 2);
    // The journal keeps the order of the calls, so the camera dispatched first is entry 0 and the
    // sub stream entry 1.
    QCOMPARE(views.at(0).args.value("view").toLongLong(), qlonglong(window->teacherVideoArea()->winId()));
    QCOMPARE(views.at(1).args.value("view").toLongLong(), qlonglong(window->coursewareVideoArea()->winId()));
    QVERIFY(!window->teacherVideoArea()->updatesEnabled());
    // The camera gone: the area paints again.
    FrameClass::dispatch(false, QStringLiteral("tencentOnUserVideoAvailable"), stream(false));
    QVERIFY(window->teacherVideoArea()->updatesEnabled());
    // A class of the frame on the Tencent path takes no other stream event.
    FrameClass::dispatch(false, QStringLiteral("remoteUserEnterRoom"), stream(true));
    QVERIFY(FrameClass::cellKeys().isEmpty());
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestFrameStreams)
#include "tst_framestreams.moc"
