// The frame's real-time dispatch over both vendor paths: each Agora type
// reaches its entry in the table's order (the handler hook names it), the
// kick-out is the one forced log-out, an unknown Agora type shows one upgrade
// toast while the Tencent path knows three types and passes every other one
// silently, the stream's commands and broken bytes, the channel status, maps
// sent from an engine's thread handled on the GUI thread and each deleted
// once; the raise rule as a table.

#include "frametestsupport.h"

#include "classeventdispatch.h"
#include "rtmsimulator.h"
#include "toast.h"

#include <QPointer>
#include <QThread>
#include <QtTest>

namespace {

const QString kUpgrade = QStringLiteral("请升级至最新版本体验");

// The Agora path's types in the order the frame tests them.
const QStringList kAgoraOrder{
    "kickOut", "onUserMuteVideo", "clientRoleChanged", "cpuOccupy", "lastmileQuality", "networkQuality",
    "userJoined", "userOffline", "remoteVideoStateChanged", "muteInteractiveVideo", "networkDisconnected",
    "singleLinkMicrophoneInvitation", "singleConnectOneselfFailed", "singleLinkConnectOneselfSucceed",
    "localVideoStateChanged", "multipleLinkHangUp", "hangUpAll", "singleTeacherConnectOther",
    "singleLinkTeacherCancle", "multipleLinkMicrophoneInvitation", "multipleLinkHandsUpFailure",
    "multipleLinkHandsUpSucceed", "multipleLinkCancleHandsUpFailure", "multipleLinkCancleHandsUpSucceed",
    "multipleLinkTeacherIgnoreOnself", "multipleLinkTeacherAgreeOnself", "multipleLinkTeacherAgreeOther",
    "multipleLinkTeacherHangupOneself", "multipleLinkTeacherHangupOther", "multipleLinkHangupSuccess",
    "joinChannelSuccess", "rejoinChannelSuccess", "leaveChannel", "beginClass", "metaData", "rtmMessage"};

QMap<QString, QVariant> *probedMap(const QString &type, const QByteArray &jsonBytes, QWeakPointer<MapProbe> &weak,
                                   bool withType = true)
{
    QMap<QString, QVariant> *map = FrameTest::eventMap(type, jsonBytes, weak);
    if (!withType)
        map->remove(QStringLiteral("type"));
    return map;
}

} // namespace

Q_DECLARE_METATYPE(LiveMode)

class TestFrameDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tablesInTheirOrder();
    void eachTypeReachesItsEntry_data();
    void eachTypeReachesItsEntry();
    void mapWithoutTypeOrNull();
    void kickOutIsTheOneForcedLogout();
    void mapsFromAnEngineThreadOnTheGuiThread();
    void raiseRule_data();
    void raiseRule();

private:
    std::unique_ptr<FrameClass> m_class;
    QStringList m_handlers;
};

void TestFrameDispatch::initTestCase()
{
    qRegisterMetaType<QMap<QString, QVariant> *>();
    Controller::setSignInDelayForTest(60000);
}

void TestFrameDispatch::init()
{
    m_class = std::make_unique<FrameClass>();
    QVERIFY(m_class->ready);
    m_handlers.clear();
    FrameClass::controller()->setHandlerHookForTest([this](const QString &handler) { m_handlers << handler; });
}

void TestFrameDispatch::cleanup()
{
    ClassEventDispatch::setRowHookForTest({});
    m_class.reset();
}

void TestFrameDispatch::tablesInTheirOrder()
{
    QStringList agora;
    for (const ClassEventDispatch::Row *row : ClassEventDispatch::table(ClassProgram::frame(), ClassEventDispatch::Path::Agora))
        agora << QString::fromLatin1(row->type);
    QCOMPARE(agora, kAgoraOrder);
    QStringList tencent;
    for (const ClassEventDispatch::Row *row : ClassEventDispatch::table(ClassProgram::frame(), ClassEventDispatch::Path::Tencent))
        tencent << QString::fromLatin1(row->type);
    QCOMPARE(tencent, (QStringList{"tencentOnUserVideoAvailable", "tencentOnUserSubStreamAvailable", "tencentonSpeedTest"}));
}

void TestFrameDispatch::eachTypeReachesItsEntry_data()
{
    QTest::addColumn<bool>("agora");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("jsonBytes");
    QTest::addColumn<QStringList>("handlers");
    QTest::addColumn<int>("upgradeToasts");
    QTest::addColumn<int>("channelStatus");

    const QByteArray none;
    auto row = [](bool agora, const QString &type, const QByteArray &bytes, const QStringList &handlers,
                  int toasts = 0, int channel = ChannelStatusJoined) {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(agora ? "agora" : "tencent", type, QString::fromUtf8(bytes))))
            << agora << type << bytes << handlers << toasts << channel;
    };
    // Each Agora row with the frame's entry of that name (the kick-out's is the forced log-out).
    const QMap<QString, QString> entries{
        {"singleConnectOneselfFailed", "singleConnectFailed"},
        {"singleLinkConnectOneselfSucceed", "singleConnectOneselfSucceed"},
        {"singleLinkTeacherCancle", "singleTeacherCancelLink"},
        {"onUserMuteVideo", "userMuteVideo"},
        {"kickOut", "forceLogout"},
    };
    for (const QString &type : kAgoraOrder) {
        if (type == QLatin1String("metaData") || type == QLatin1String("rtmMessage")
            || type == QLatin1String("multipleLinkTeacherHangupOther") || type.contains(QLatin1String("Channel")))
            continue;
        row(true, type, none, {entries.value(type, type)});
    }
    // Known and ignored: no entry, no toast.
    row(true, "multipleLinkTeacherHangupOther", none, {});
    row(true, "rtmMessage", "plain text", {});
    // The channel status is the wrapper's own.
    row(true, "joinChannelSuccess", none, {}, 0, ChannelStatusJoined);
    row(true, "rejoinChannelSuccess", none, {}, 0, ChannelStatusJoined);
    row(true, "leaveChannel", none, {}, 0, ChannelStatusLeft);
    // The stream's commands.
    row(true, "metaData", R"({"type":"SWITCH_CHANNEL"})", {"beginClass"});
    row(true, "metaData", R"({"type":"SWITCH_CAMERA","switch":true})", {"SWITCH_CAMERA"});
    row(true, "metaData", R"({"type":"OTHER"})", {});
    row(true, "metaData", R"({"switch":true})", {});
    row(true, "metaData", "\xff not json {", {});
    row(true, "metaData", none, {});
    // Unknown on Agora: the upgrade toast, once.
    for (const char *type : {"BeginClass", "remoteUserEnterRoom", "hangUpSuccess", "beginHomeWork", "tencentonSpeedTest", ""})
        row(true, QString::fromLatin1(type), none, {}, 1);
    // The Tencent path knows three types.
    row(false, "tencentOnUserVideoAvailable", R"({"userId":"x","available":true})", {"tencentOnUserVideoAvailable"});
    row(false, "tencentOnUserSubStreamAvailable", R"({"userId":"x","available":true})",
        {"tencentOnUserSubStreamAvailable"});
    row(false, "tencentonSpeedTest", R"({"quality":2})", {"tencentonSpeedTest"});
    // Every other one passes silently, link-mic and room events included.
    for (const char *type : {"hangUpAll", "userOffline", "remoteUserEnterRoom", "remoteUserLeaveRoom", "beginClass",
                             "kickOut", "metaData", "singleLinkMicrophoneInvitation", "hangUpSuccess", "beginHomeWork", ""})
        row(false, QString::fromLatin1(type), R"({"type":"SWITCH_CHANNEL"})", {});
}

void TestFrameDispatch::eachTypeReachesItsEntry()
{
    QFETCH(bool, agora);
    QFETCH(QString, type);
    QFETCH(QByteArray, jsonBytes);
    QFETCH(QStringList, handlers);
    QFETCH(int, upgradeToasts);
    QFETCH(int, channelStatus);

    m_class->openClassroom(LiveModeThreeSplitStrip);
    QStringList rows;
    ClassEventDispatch::setRowHookForTest([&](ClassProgram::Kind kind, ClassEventDispatch::Path, const ClassEventDispatch::Row &row) {
        QCOMPARE(kind, ClassProgram::Kind::Frame);
        rows << QString::fromLatin1(row.type);
    });
    QWeakPointer<MapProbe> weak;
    QMap<QString, QVariant> *map = probedMap(type, jsonBytes, weak);
    if (agora)
        FrameClass::controller()->processEventAgora(map);
    else
        FrameClass::controller()->processEventTencent(map);

    // The map's own entry first: a handler waiting on the service lets the
    // engine's own answers (a role change) in after it.
    QCOMPARE(m_handlers.mid(0, 1), handlers);
    QCOMPARE(m_class->toastTexts().count(kUpgrade), upgradeToasts);
    // A handled type ran its one row; an unknown one none.
    if (!handlers.isEmpty())
        QCOMPARE(rows.value(0), type);
    if (upgradeToasts || (!agora && handlers.isEmpty()))
        QVERIFY(rows.isEmpty());
    QCOMPARE(int(FrameClass::rtc()->getChannelStatus()), channelStatus);
    QVERIFY2(weak.isNull(), "the event map was not deleted");
}

void TestFrameDispatch::mapWithoutTypeOrNull()
{
    QWeakPointer<MapProbe> weak;
    FrameClass::controller()->processEventAgora(probedMap(QStringLiteral("beginClass"), QByteArray(), weak, false));
    QVERIFY(weak.isNull());
    FrameClass::controller()->processEventTencent(probedMap(QStringLiteral("beginClass"), QByteArray(), weak, false));
    QVERIFY(weak.isNull());
    // Agora tells the student once; Tencent says nothing.
    QCOMPARE(m_class->toastTexts(), QStringList{kUpgrade});
    FrameClass::controller()->processEventAgora(nullptr);
    FrameClass::controller()->processEventTencent(nullptr);
    QCOMPARE(m_class->toastTexts().size(), 1);
    QVERIFY(m_handlers.isEmpty());
}

void TestFrameDispatch::kickOutIsTheOneForcedLogout()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    QVERIFY(FrameClass::classroomWidget()->isVisible());
    const int boxes = m_class->frame->fixture->boxes.count();
    const int leftRooms = agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("leaveChannel")).size();
    FrameClass::agora(QStringLiteral("kickOut"));
    // The student is told once, the class leaves by its own road: the room
    // left, the leave request and the quit point.
    QCOMPARE(m_class->frame->fixture->boxes.count(), boxes + 1);
    QVERIFY(m_class->frame->fixture->boxes.last().text.contains(QStringLiteral("其他设备登录")));
    QVERIFY(agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("leaveChannel")).size() > leftRooms);
    QVERIFY(!FrameClass::classroomWidget()->isVisible());
    QCOMPARE(m_class->frame->server->requestCount(FrameTest::kLeavePath), 1);
}

void TestFrameDispatch::mapsFromAnEngineThreadOnTheGuiThread()
{
    QVERIFY(FrameClass::controller()->receivesEvents());
    m_class->openClassroom(LiveModeThreeSplitStrip);
    QList<QThread *> threads;
    FrameClass::controller()->setHandlerHookForTest([&](const QString &handler) {
        m_handlers << handler;
        threads << QThread::currentThread();
    });
    QList<QWeakPointer<MapProbe>> probes{{}, {}, {}, {}};
    std::unique_ptr<QThread> engineThread(QThread::create([&] {
        RtcManager *rtc = FrameClass::rtc();
        emit rtc->dispatchEventAgora(FrameTest::eventMap(QStringLiteral("cpuOccupy"), QByteArray(), probes[0]));
        emit rtc->dispatchEventTencent(FrameTest::eventMap(QStringLiteral("hangUpAll"), QByteArray(), probes[1]));
        emit rtc->dispatchEventTencent(FrameTest::eventMap(QStringLiteral("tencentonSpeedTest"), "{}", probes[2]));
        emit rtc->dispatchEventAgora(FrameTest::eventMap(QStringLiteral("beginClass"), QByteArray(), probes[3]));
    }));
    engineThread->start();
    QVERIFY(engineThread->wait(10000));
    QTRY_COMPARE(m_handlers, (QStringList{"cpuOccupy", "tencentonSpeedTest", "beginClass"}));
    for (QThread *thread : qAsConst(threads))
        QCOMPARE(thread, qApp->thread());
    for (const auto &probe : qAsConst(probes))
        QTRY_VERIFY(probe.isNull());
}

void TestFrameDispatch::raiseRule_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("raised");
    const QStringList raising{"singleLinkMicrophoneInvitation", "singleLinkConnectOneselfSucceed",
                              "singleTeacherConnectOther", "multipleLinkMicrophoneInvitation",
                              "multipleLinkHandsUpSucceed", "multipleLinkTeacherAgreeOnself",
                              "multipleLinkTeacherAgreeOther"};
    // The frame does not raise for the endings the client raises for.
    const QStringList quiet{"multipleLinkHangUp", "multipleLinkTeacherHangupOneself", "hangUpAll", "beginClass"};
    for (LiveMode mode : {LiveModeThreeSplitStrip, LiveModeThreeSplitInteraction, LiveModeWholeBody}) {
        for (const QString &type : raising)
            QTest::newRow(qPrintable(QStringLiteral("%1 mode %2").arg(type).arg(int(mode)))) << mode << type << true;
        for (const QString &type : quiet)
            QTest::newRow(qPrintable(QStringLiteral("%1 mode %2").arg(type).arg(int(mode)))) << mode << type << false;
    }
}

void TestFrameDispatch::raiseRule()
{
    QFETCH(LiveMode, mode);
    QFETCH(QString, type);
    QFETCH(bool, raised);
    m_class->openClassroom(mode);
    QWidget *classroom = FrameClass::classroomWidget();
    classroom->showMinimized();
    QTRY_VERIFY(classroom->isMinimized());
    FrameClass::agora(type, {{"uid", 6006}, {"rtmUserid", FrameData::kTeacherPeer}});
    QCOMPARE(!classroom->isMinimized(), raised);
    // The handler runs whatever the rule did (the engine's own answers may follow).
    QVERIFY(!m_handlers.isEmpty());
}

QTEST_MAIN(TestFrameDispatch)
#include "tst_framedispatch.moc"
