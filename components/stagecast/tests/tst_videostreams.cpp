// The class's video streams bound by the driver: whose stream, its state or
// availability and the layout decide which area or cell the engine draws into,
// or that a binding is released, and whether Qt still paints the widget; the
// teacher camera's swap into the courseware area and back on both vendors.

#include "agorartcinfo.h"
#include "datapointreport.h"
#include "drivertestsupport.h"
#include "interactionwidget.h"
#include "rtcinfomanager.h"
#include "threesplitscreenwidget.h"
#include "videointeractionlayout.h"
#include "wholebodyscreenwidget.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Agora uids. init() enters 11 and 12 in the room's user list as the teacher's two streams; 6006
// is in neither list, so its stream has to find a cell. nameOf() spells out "cell 6006", so a new
// number here needs a new name there.
constexpr int kTeacher = 11;
constexpr int kCourseware = 12;
constexpr int kStudent = 6006;
const QString kTeacherId = DriverData::kTrtcTeacher;
const QString kSelfId = DriverData::kTrtcSelf;
const QString kOtherId = QStringLiteral("6006");

// How the swap stands before the event arrives. Off and On set the switch flag itself.
// SwitchingAtStart leaves the flag off and stores "switching" in the liveCameraSwitch property, so
// the event has to carry out the swap.
enum class Swap { Off, On, SwitchingAtStart };

} // namespace

// addColumn and QFETCH carry Swap in a QVariant, which needs this declaration. It stands outside
// the unnamed namespace because the macro specialises a template of the global namespace.
Q_DECLARE_METATYPE(Swap)

class TestVideoStreams : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void agoraStreams_data();
    void agoraStreams();
    void tencentStreams_data();
    void tencentStreams();
    void localCameraIntoOwnCell_data();
    void localCameraIntoOwnCell();
    void swap_data();
    void swap();
    void switchCameraCommand_data();
    void switchCameraCommand();

private:
    // The name of the area or cell a native window belongs to.
    QString nameOf(qlonglong view) const;
    QWidget *area(const QString &name) const;
    void addCell(LiveMode mode, const QString &key);

    // Declared before m_class, which is built on it: members are destroyed in reverse order, so
    // the class goes before its server.
    TestHttpServer m_server;
    std::unique_ptr<DriverClass> m_class;
};

void TestVideoStreams::initTestCase()
{
    qRegisterMetaType<QVariantMap *>();
    QVERIFY(m_server.listen());
}

void TestVideoStreams::init()
{
    m_class = std::make_unique<DriverClass>(m_server);
    QVERIFY(m_class->ready());
    AgoraRtcInfo *rooms = m_class->rtc()->getRtcInfoManager()->getAgoraRtcInfo();
    rooms->setRtcUserList({RtcUser(kTeacher, kCourseware, 13)});
    rooms->setRtcCounselorUserList({RtcUser(21, 22, 23)});
    // This property does not belong to m_class, so the "switching" set by one row would otherwise
    // still be there in the next.
    AppProperties::liveCameraSwitch.set(QString());
    m_class->rtc()->setSwitch(false);
}

void TestVideoStreams::cleanup()
{
    // The class goes first, so that it cannot start another post after the count has been seen at
    // zero.
    m_class.reset();
    // The data points the class started post, and log, on threads of their own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
}

// Finds the widget behind a name from the tables, or null for a name it does not know. A cell is
// looked up in the panel of the live mode set at the time of the call, so "cell 6006" needs the
// classroom opened first.
QWidget *TestVideoStreams::area(const QString &name) const
{
    InteractionLiveManager *live = m_class->live();
    const LiveMode mode = ClassManager::getInstance()->getLiveMode();
    if (name == QLatin1String("teacher"))
        return live->getThreeSplitScreenWidget()->getWidgetTeacherVideo();
    if (name == QLatin1String("courseware"))
        return live->getThreeSplitScreenWidget()->getWidgetPptVideo();
    if (name == QLatin1String("camera"))
        return live->getWholeBodyScreenWidget()->getCameraWidget();
    if (name.startsWith(QLatin1String("cell "))) {
        const QString key = name.mid(5);
        if (mode == LiveModeWholeBody)
            return live->getWholeBodyScreenWidget()->getInteractionWidget()->getCurrentWidget(key);
        if (mode == LiveModeThreeSplitStrip)
            return live->getThreeSplitScreenWidget()->getInteractionWidget()->getCurrentWidget(key);
        return live->getThreeSplitScreenWidget()->getVideoInteractionLayout()->getCurrentWidget(key);
    }
    return nullptr;
}

// Turns the native handle of a journalled call back into a name. Each candidate is resolved with
// area() and its winId() compared. Zero, a released binding, reads as "none"; a handle that fits
// no candidate becomes "other", so a wrong target shows in the failed comparison instead of being
// dropped.
QString TestVideoStreams::nameOf(qlonglong view) const
{
    if (view == 0)
        return QStringLiteral("none");
    for (const QString &name : {QStringLiteral("teacher"), QStringLiteral("courseware"), QStringLiteral("camera"),
                                QStringLiteral("cell 6006"), QStringLiteral("cell 5005"),
                                QStringLiteral("cell ") + kSelfId}) {
        const LiveMode mode = ClassManager::getInstance()->getLiveMode();
        // Skips the areas of the layout that is not open. In the whole-body layout teacher and
        // courseware give false != true and are passed over, while camera stays; in the other two
        // camera is the one skipped. Cells are tried in each layout, since area() picks the panel
        // itself.
        if ((name == QLatin1String("camera")) != (mode == LiveModeWholeBody) && !name.startsWith(QLatin1String("cell")))
            continue;
        QWidget *widget = area(name);
        // winId() makes a native window for a widget that has none yet, so there is a real handle
        // to compare. The null check covers cells that the row did not make.
        if (widget && qlonglong(widget->winId()) == view)
            return name;
    }
    return QStringLiteral("other");
}

// Makes the cell in the panel where area() will look for it. The tests call it before the event,
// because a stream without a cell is bound nowhere.
void TestVideoStreams::addCell(LiveMode mode, const QString &key)
{
    if (mode == LiveModeThreeSplitInteraction)
        m_class->live()->getThreeSplitScreenWidget()->getVideoInteractionLayout()->addItem(key, QString(), "x", true,
                                                                                             false);
    else if (mode == LiveModeThreeSplitStrip)
        m_class->live()->getThreeSplitScreenWidget()->getInteractionWidget()->addWidget(PeopleTypeOther, key, "x", "");
    else
        m_class->live()->getWholeBodyScreenWidget()->getInteractionWidget()->addWidget(PeopleTypeOther, key, "x", "");
}

// ---- Agora ----

void TestVideoStreams::agoraStreams_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<int>("uid");
    // The number sent with the event. The row names say what each one means: 0 stopped, 1
    // starting, 2 decoding, 3 frozen, 4 failed.
    QTest::addColumn<int>("state");
    QTest::addColumn<Swap>("swap");
    QTest::addColumn<bool>("withCell");
    QTest::addColumn<QStringList>("bindings"); // "uid target", target "none" for a release
    QTest::addColumn<QString>("area");         // whose painting is checked
    // The area's updatesEnabled() after the event: false while the engine draws there and Qt must
    // keep off, true when Qt paints the widget again.
    QTest::addColumn<bool>("painting");

    // Held as int because the data of a row must have exactly the type of its column, and liveMode
    // is an int column. The typed empty list below serves the same end.
    const int strip = LiveModeThreeSplitStrip, tiles = LiveModeThreeSplitInteraction, whole = LiveModeWholeBody;
    const QStringList none;
    for (int m : {strip, tiles}) {
        const QByteArray t = " layout " + QByteArray::number(m);
        QTest::newRow("teacher decoding" + t) << m << kTeacher << 2 << Swap::Off << false << QStringList{"11 teacher"} << "teacher" << false;
        QTest::newRow("teacher starting" + t) << m << kTeacher << 1 << Swap::Off << false << QStringList{"11 teacher"} << "teacher" << false;
        // When the teacher's stream stops, freezes or fails, no release is expected; the sign of
        // it is that Qt paints the area again.
        QTest::newRow("teacher stopped" + t) << m << kTeacher << 0 << Swap::Off << false << none << "teacher" << true;
        QTest::newRow("teacher frozen" + t) << m << kTeacher << 3 << Swap::Off << false << none << "teacher" << true;
        QTest::newRow("teacher failed" + t) << m << kTeacher << 4 << Swap::Off << false << none << "teacher" << true;
        QTest::newRow("teacher while swapped" + t) << m << kTeacher << 2 << Swap::On << false << none << "teacher" << true;
        // The pending swap is carried out by the teacher's event itself: the stream goes straight
        // to the courseware area and is not bound to the teacher area first.
        QTest::newRow("teacher switching at start" + t)
            << m << kTeacher << 2 << Swap::SwitchingAtStart << false << QStringList{"11 courseware"} << "courseware" << false;
        QTest::newRow("courseware decoding" + t) << m << kCourseware << 2 << Swap::Off << false << QStringList{"12 courseware"} << "courseware" << false;
        QTest::newRow("courseware stopped" + t) << m << kCourseware << 0 << Swap::Off << false << none << "courseware" << true;
        QTest::newRow("courseware failed" + t) << m << kCourseware << 4 << Swap::Off << false << none << "courseware" << true;
        QTest::newRow("student decoding" + t) << m << kStudent << 2 << Swap::Off << true << QStringList{"6006 cell 6006"} << "cell 6006" << false;
        // A student differs from the teacher: stopping releases the binding, expected as "6006
        // none", while a frozen stream keeps it and just gives the painting back to Qt.
        QTest::newRow("student stopped" + t) << m << kStudent << 0 << Swap::Off << true << QStringList{"6006 none"} << "cell 6006" << true;
        QTest::newRow("student frozen" + t) << m << kStudent << 3 << Swap::Off << true << none << "cell 6006" << true;
        // The empty area name skips the painting check, as there is no widget to look at, so the
        // last column has no effect here.
        QTest::newRow("student without cell" + t) << m << kStudent << 2 << Swap::Off << false << none << "" << true;
    }
    QTest::newRow("teacher decoding, whole body") << whole << kTeacher << 2 << Swap::Off << false << QStringList{"11 camera"} << "camera" << false;
    QTest::newRow("teacher stopped, whole body") << whole << kTeacher << 0 << Swap::Off << false << none << "camera" << true;
    QTest::newRow("teacher frozen, whole body") << whole << kTeacher << 3 << Swap::Off << false << none << "camera" << true;
    // Teacher 11 is released before 12 takes the same area. The list is compared in order, so
    // binding first and releasing afterwards would fail the row.
    QTest::newRow("second stream decoding, whole body")
        << whole << kCourseware << 2 << Swap::Off << false << QStringList{"11 none", "12 camera"} << "camera" << false;
    // When the second stream stops, the camera area goes back to uid 11, so Qt still keeps off.
    // When it fails, as in the next row, nothing is bound and Qt paints the area.
    QTest::newRow("second stream stopped, whole body")
        << whole << kCourseware << 0 << Swap::Off << false << QStringList{"11 camera"} << "camera" << false;
    QTest::newRow("second stream failed, whole body") << whole << kCourseware << 4 << Swap::Off << false << none << "camera" << true;
    QTest::newRow("student decoding, whole body") << whole << kStudent << 2 << Swap::Off << true << QStringList{"6006 cell 6006"} << "cell 6006" << false;
    QTest::newRow("student stopped, whole body") << whole << kStudent << 0 << Swap::Off << true << QStringList{"6006 none"} << "cell 6006" << true;
}

void TestVideoStreams::agoraStreams()
{
    QFETCH(int, liveMode);
    QFETCH(int, uid);
    QFETCH(int, state);
    QFETCH(Swap, swap);
    QFETCH(bool, withCell);
    QFETCH(QStringList, bindings);
    QFETCH(QString, area);
    QFETCH(bool, painting);

    m_class->setVendor(Vendor::Agora);
    m_class->openClassroom(LiveMode(liveMode));
    if (withCell)
        addCell(LiveMode(liveMode), QString::number(uid));
    m_class->rtc()->setSwitch(swap == Swap::On);
    AppProperties::liveCameraSwitch.set(swap == Swap::SwitchingAtStart ? QStringLiteral("switching") : QString());
    // The whole-body rows for uid 12 expect 11 to be released or bound again although no teacher
    // event came first, so the host id is set by hand.
    m_class->rtc()->getCurrentRtcUserInfo()->setHostUserId(kTeacher);
    DriverClass::clearJournals();

    m_class->emitEvent(Vendor::Agora, "remoteVideoStateChanged", {{"uid", uid}, {"state", state}, {"reason", 0}});

    QStringList bound;
    for (const auto &call : agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("setupRemoteVideo")))
        bound << QStringLiteral("%1 %2").arg(call.args.value("uid").toInt()).arg(nameOf(call.args.value("view").toLongLong()));
    QCOMPARE(bound, bindings);
    if (!area.isEmpty()) {
        QVERIFY(this->area(area));
        QCOMPARE(this->area(area)->updatesEnabled(), painting);
    }
    // The binding alone is not enough: the event must also turn the flag on, so that later steps
    // find the class swapped.
    if (swap == Swap::SwitchingAtStart)
        QVERIFY(m_class->rtc()->getSwitch());
    // This holds for each state in the table, stopped and failed included: after an event from uid
    // 12 the window user is 12.
    if (uid == kCourseware)
        QCOMPARE(m_class->rtc()->getCurrentRtcUserInfo()->getWindowUserId(), kCourseware);
}

// ---- Tencent ----

void TestVideoStreams::tencentStreams_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<bool>("available");
    QTest::addColumn<Swap>("swap");
    QTest::addColumn<QString>("cell"); // key of a cell made first, or empty
    // The number after the slash is the stream type: 0 in the rows for the main stream, 2 in those
    // for the sub stream.
    QTest::addColumn<QStringList>("views"); // "method user/stream target"
    QTest::addColumn<QString>("area");
    QTest::addColumn<bool>("painting");

    const QString video = QStringLiteral("tencentOnUserVideoAvailable");
    const QString sub = QStringLiteral("tencentOnUserSubStreamAvailable");
    const int strip = LiveModeThreeSplitStrip, tiles = LiveModeThreeSplitInteraction, whole = LiveModeWholeBody;
    const QStringList none;
    for (int m : {strip, tiles, whole}) {
        const QByteArray t = " layout " + QByteArray::number(m);
        // In the whole-body layout the main and the sub stream share the camera area; in the other
        // two each has an area of its own.
        const QString teacherArea = m == whole ? "camera" : "teacher";
        const QString subArea = m == whole ? "camera" : "courseware";
        QTest::newRow("teacher available" + t) << m << video << kTeacherId << true << Swap::Off << ""
                                               << QStringList{"startRemoteView trtc-teacher/0 " + teacherArea} << teacherArea << false;
        // No stop call is expected when the teacher's main stream goes, just the return of Qt's
        // painting. A student's main stream and the teacher's sub stream are stopped explicitly in
        // the rows below.
        QTest::newRow("teacher gone" + t) << m << video << kTeacherId << false << Swap::Off << "" << none << teacherArea << true;
        QTest::newRow("own camera available" + t) << m << video << kSelfId << true << Swap::Off << kSelfId
                                                  << QStringList{"startLocalPreview cell " + kSelfId} << "cell " + kSelfId << false;
        QTest::newRow("own camera gone" + t) << m << video << kSelfId << false << Swap::Off << kSelfId << none << "cell " + kSelfId << true;
        QTest::newRow("own camera without cell" + t) << m << video << kSelfId << true << Swap::Off << "" << none << "" << true;
        QTest::newRow("student available" + t) << m << video << kOtherId << true << Swap::Off << kOtherId
                                               << QStringList{"startRemoteView 6006/0 cell 6006"} << "cell 6006" << false;
        QTest::newRow("student gone" + t) << m << video << kOtherId << false << Swap::Off << kOtherId
                                          << QStringList{"stopRemoteView 6006/0"} << "cell 6006" << true;
        QTest::newRow("student without cell" + t) << m << video << kOtherId << true << Swap::Off << "" << none << "" << true;
        QTest::newRow("sub stream available" + t) << m << sub << kTeacherId << true << Swap::Off << ""
                                                  << QStringList{"startRemoteView trtc-teacher/2 " + subArea} << subArea << false;
        QTest::newRow("sub stream gone" + t) << m << sub << kTeacherId << false << Swap::Off << ""
                                             << QStringList{"stopRemoteView trtc-teacher/2"} << subArea << true;
    }
    QTest::newRow("teacher while swapped") << strip << video << kTeacherId << true << Swap::On << "" << none << "" << true;
    QTest::newRow("teacher switching at start") << strip << video << kTeacherId << true << Swap::SwitchingAtStart << ""
                                                << QStringList{"startRemoteView trtc-teacher/0 courseware"} << "courseware" << false;
    QTest::newRow("not json") << strip << video << QString() << true << Swap::Off << "" << none << "" << true;
}

void TestVideoStreams::tencentStreams()
{
    QFETCH(int, liveMode);
    QFETCH(QString, type);
    QFETCH(QString, userId);
    QFETCH(bool, available);
    QFETCH(Swap, swap);
    QFETCH(QString, cell);
    QFETCH(QStringList, views);
    QFETCH(QString, area);
    QFETCH(bool, painting);

    m_class->setVendor(Vendor::Tencent);
    m_class->openClassroom(LiveMode(liveMode));
    if (!cell.isEmpty())
        addCell(LiveMode(liveMode), cell);
    m_class->rtc()->setSwitch(swap == Swap::On);
    AppProperties::liveCameraSwitch.set(swap == Swap::SwitchingAtStart ? QStringLiteral("switching") : QString());
    // Sets the opposite of what the row expects, so the final check passes only if the event
    // changed it. A row that names a cell must also give its key, or there would be no widget to
    // set.
    if (!area.isEmpty())
        this->area(area)->setUpdatesEnabled(!painting);
    DriverClass::clearJournals();

    const QByteArray json = userId.isEmpty()
                                ? QByteArray("{not json")
                                : QJsonDocument(QJsonObject{{"userId", userId}, {"available", available}}).toJson();
    m_class->emitEvent(Vendor::Tencent, type, {{"jsonBytes", json}});

    QStringList shown;
    // Three methods are collected, in the order they were called. Any other call in the journal is
    // passed over and does not count against the row.
    for (const auto &call : trtc::sim::TrtcSimulator::instance()->calls()) {
        // A call without a view gives 0 and so "none"; the name is used by the two start calls and
        // ignored otherwise.
        const QString view = nameOf(call.args.value("view").toLongLong());
        if (call.method == QLatin1String("startRemoteView"))
            shown << QStringLiteral("startRemoteView %1/%2 %3")
                         .arg(call.args.value("userId").toString())
                         .arg(call.args.value("streamType").toInt())
                         .arg(view);
        else if (call.method == QLatin1String("stopRemoteView"))
            shown << QStringLiteral("stopRemoteView %1/%2")
                         .arg(call.args.value("userId").toString())
                         .arg(call.args.value("streamType").toInt());
        else if (call.method == QLatin1String("startLocalPreview"))
            shown << QStringLiteral("startLocalPreview %1").arg(view);
    }
    QCOMPARE(shown, views);
    if (!area.isEmpty())
        QCOMPARE(this->area(area)->updatesEnabled(), painting);
}

void TestVideoStreams::localCameraIntoOwnCell_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<bool>("withCell");
    QTest::addColumn<QStringList>("views");
    for (int m : {int(LiveModeThreeSplitStrip), int(LiveModeThreeSplitInteraction), int(LiveModeWholeBody)}) {
        const QByteArray t = "layout " + QByteArray::number(m);
        QTest::newRow(t + " with own cell") << m << true << QStringList{"cell 5005"};
        QTest::newRow(t + " without") << m << false << QStringList{};
    }
}

// The event is sent without arguments, so the driver has to find the cell by the user's own key,
// which must be 5005 to match the expected name. Without that cell no setupLocalVideo call may
// follow.
void TestVideoStreams::localCameraIntoOwnCell()
{
    QFETCH(int, liveMode);
    QFETCH(bool, withCell);
    QFETCH(QStringList, views);
    m_class->setVendor(Vendor::Agora);
    m_class->openClassroom(LiveMode(liveMode));
    if (withCell)
        addCell(LiveMode(liveMode), DriverData::kOwnKey);
    DriverClass::clearJournals();
    m_class->emitEvent(Vendor::Agora, "localVideoStateChanged");
    QStringList bound;
    for (const auto &call : agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("setupLocalVideo")))
        bound << nameOf(call.args.value("view").toLongLong());
    QCOMPARE(bound, views);
    if (withCell)
        QVERIFY(!area("cell 5005")->updatesEnabled());
}

// ---- the swap ----

void TestVideoStreams::swap_data()
{
    QTest::addColumn<Vendor>("vendor");
    QTest::addColumn<QStringList>("into");
    QTest::addColumn<QStringList>("back");
    // On Agora a new bind is enough to move a stream. Going in, 11 alone is bound; coming back,
    // both streams get their own areas again.
    QTest::newRow("agora") << Vendor::Agora << QStringList{"bind 11 courseware"}
                           << QStringList{"bind 11 teacher", "bind 12 courseware"};
    // On Tencent both streams are stopped before the main one starts in the courseware area. On
    // the way back the main stream is stopped and restarted in the teacher area, and then the sub
    // stream, stopped since the swap, starts again.
    QTest::newRow("tencent") << Vendor::Tencent
                             << QStringList{"stopRemoteView trtc-teacher/2", "stopRemoteView trtc-teacher/0",
                                            "startRemoteView trtc-teacher/0 courseware"}
                             << QStringList{"stopRemoteView trtc-teacher/0", "startRemoteView trtc-teacher/0 teacher",
                                            "startRemoteView trtc-teacher/2 courseware"};
}

void TestVideoStreams::swap()
{
    QFETCH(Vendor, vendor);
    QFETCH(QStringList, into);
    QFETCH(QStringList, back);
    m_class->setVendor(vendor);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // No stream event is sent, so the ids for relayoutVideo() are filled in by hand for both
    // vendors. On Tencent both streams carry the teacher's id and differ by stream type alone.
    RtcUser *streams = m_class->rtc()->getCurrentRtcUserInfo();
    streams->setHostUserId(kTeacher);
    streams->setWindowUserId(kCourseware);
    streams->setTencentMainStreamId(kTeacherId);
    streams->setTencentSubStreamId(kTeacherId);

    // Reads both vendors' journals and then empties them, so each check sees just the calls made
    // since the one before. A view call to the vendor not in use would show up too and fail the
    // comparison.
    auto calls = [&] {
        QStringList seen;
        for (const auto &call : agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("setupRemoteVideo")))
            seen << QStringLiteral("bind %1 %2").arg(call.args.value("uid").toInt()).arg(nameOf(call.args.value("view").toLongLong()));
        for (const auto &call : trtc::sim::TrtcSimulator::instance()->calls()) {
            const QString who = QStringLiteral("%1/%2").arg(call.args.value("userId").toString()).arg(call.args.value("streamType").toInt());
            if (call.method == QLatin1String("startRemoteView"))
                seen << QStringLiteral("startRemoteView %1 %2").arg(who, nameOf(call.args.value("view").toLongLong()));
            else if (call.method == QLatin1String("stopRemoteView"))
                seen << QStringLiteral("stopRemoteView %1").arg(who);
        }
        DriverClass::clearJournals();
        return seen;
    };
    ThreeSplitScreenWidget *window = m_class->live()->getThreeSplitScreenWidget();
    DriverClass::clearJournals();

    m_class->live()->relayoutVideo(TeacherTypeTeacher, true);
    QCOMPARE(calls(), into);
    QVERIFY(m_class->rtc()->getSwitch());
    // The engine draws in the courseware area now. The teacher area has lost its stream, so Qt
    // must paint it again, or nothing would.
    QVERIFY(!window->getWidgetPptVideo()->updatesEnabled());
    QVERIFY(window->getWidgetTeacherVideo()->updatesEnabled());
    // Already swapped: nothing again.
    m_class->live()->relayoutVideo(TeacherTypeTeacher, true);
    QCOMPARE(calls(), QStringList());

    m_class->live()->relayoutVideo(TeacherTypeTeacher, false);
    QCOMPARE(calls(), back);
    QVERIFY(!m_class->rtc()->getSwitch());
    QVERIFY(!window->getWidgetPptVideo()->updatesEnabled());
    QVERIFY(!window->getWidgetTeacherVideo()->updatesEnabled());

    // After the room was left nothing moves.
    m_class->rtc()->setLeaveLive(true);
    m_class->live()->relayoutVideo(TeacherTypeTeacher, true);
    QCOMPARE(calls(), QStringList());
    QVERIFY(!m_class->rtc()->getSwitch());
}

// init() turns the flag off, so a false in the last column means that the command left it alone.
void TestVideoStreams::switchCameraCommand_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("swapped");
    QTest::newRow("on, layout 4") << int(LiveModeThreeSplitStrip) << QByteArray(R"({"type":"SWITCH_CAMERA","switch":true})") << true;
    QTest::newRow("on, layout 5") << int(LiveModeThreeSplitInteraction) << QByteArray(R"({"type":"SWITCH_CAMERA","switch":true})") << true;
    QTest::newRow("not a bool") << int(LiveModeThreeSplitStrip) << QByteArray(R"({"type":"SWITCH_CAMERA","switch":"yes"})") << false;
    QTest::newRow("without switch") << int(LiveModeThreeSplitStrip) << QByteArray(R"({"type":"SWITCH_CAMERA"})") << false;
    // The command is the valid one of the first row; the layout alone makes the difference.
    QTest::newRow("whole body") << int(LiveModeWholeBody) << QByteArray(R"({"type":"SWITCH_CAMERA","switch":true})") << false;
}

// The command arrives as bytes in a metaData event. Just the switch flag is checked here; swap()
// covers the engine calls.
void TestVideoStreams::switchCameraCommand()
{
    QFETCH(int, liveMode);
    QFETCH(QByteArray, command);
    QFETCH(bool, swapped);
    m_class->setVendor(Vendor::Agora);
    m_class->openClassroom(LiveMode(liveMode));
    m_class->emitEvent(Vendor::Agora, "metaData", {{"jsonBytes", command}});
    QCOMPARE(m_class->rtc()->getSwitch(), swapped);
}

QTEST_MAIN(TestVideoStreams)
#include "tst_videostreams.moc"
