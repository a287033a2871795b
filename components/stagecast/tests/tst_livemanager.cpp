// The live-class driver as a class goes: the classroom opened once per class
// with one delayed sign-in, closed with the leave request, the last progress
// post and the quit data point (also when the service is down); vendor event
// maps dispatched to one handler each and deleted; operations forwarded to
// the window of the class's layout.

#include "appdatamanager.h"
#include "appproperties.h"
#include "classinfo.h"
#include "classmanager.h"
#include "datapointreport.h"
#include "devicedetectionwidget.h"
#include "interactionlivemanager.h"
#include "interactionwidget.h"
#include "logcapture.h"
#include "managerwindow.h"
#include "modalbox.h"
#include "pacelogreport.h"
#include "redenveloperainwidget.h"
#include "rtcmanager.h"
#include "setttingdialog.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreenwidget.h"
#include "toast.h"
#include "trtcsimulator.h"
#include "wholebodyscreenwidget.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

using trtc::sim::TrtcSimulator;

namespace {

// Held only by the event map: gone once the map is deleted.
struct DeleteProbe
{
};
using Probe = QSharedPointer<DeleteProbe>;

// The row's vendor decides which of RtcManager's two dispatch signals carries the map. Rows hand
// it over as a QVariant, so the type needs its metatype declaration further down.
enum class Vendor { Agora, Tencent };

// A heap event map as the real-time wrapper makes it; weak sees its deletion.
QVariantMap *eventMap(const QString &type, const QByteArray &jsonBytes, QWeakPointer<DeleteProbe> &weak,
                      bool withType = true)
{
    // The probe tells whether the map was deleted. This local and the copy put in the map are the
    // only strong references. The local goes away on return, so from then on weak turns null
    // exactly when the map and its values are destroyed.
    Probe probe(new DeleteProbe);
    weak = probe;
    auto *map = new QVariantMap;
    // With withType false the key is missing altogether, which is a different input from a type
    // that is present but empty.
    if (withType)
        map->insert(QStringLiteral("type"), type);
    // A null array leaves the key out. An empty but non-null array would still be inserted, so a
    // row that wants no payload must pass a default-constructed QByteArray.
    if (!jsonBytes.isNull())
        map->insert(QStringLiteral("jsonBytes"), jsonBytes);
    map->insert(QStringLiteral("probe"), QVariant::fromValue(probe));
    // The map is handed over to whoever receives the event. Nothing on the test's side deletes it,
    // and the tests check through weak that the receiver did.
    return map;
}

// The signal is emitted on the calling thread. From the GUI thread the handlers have run by the
// time this returns, so the tests can check straight away. From another thread the map is handled
// only once the GUI thread's event loop runs.
void emitEvent(Vendor vendor, QVariantMap *map)
{
    RtcManager *rtc = RtcManager::getInstance();
    if (vendor == Vendor::Agora)
        emit rtc->dispatchEventAgora(map);
    else
        emit rtc->dispatchEventTencent(map);
}

// This is the full text of the toast for an event type the driver does not know. The dispatch test
// tells that toast from a handler's own by comparing against this string, so a changed wording
// must be changed here too.
const QString kUpgrade = QStringLiteral("请升级至最新版本体验");

} // namespace

// Both declarations must stand at global scope, outside the unnamed namespace. Probe needs its own
// for QVariant::fromValue in eventMap, Vendor for the data column of the dispatch test.
Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(Vendor)

class TestLiveManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase and cleanupTestCase once, but init and cleanup around each data
    // row. A row therefore starts with a fresh main window and driver, while the server, the log
    // capture and RtcManager last for the whole run.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Qt Test pairs a test with its rows by name alone: the function with the _data suffix runs
    // first and fills the table that QFETCH reads from. Renaming one means renaming both.
    void dispatchReachesOneHandler_data();
    void dispatchReachesOneHandler();
    void mapWithoutTypeShowsUpgradeToast();
    void nullMapIsIgnored();
    void mapsFromVendorThreadHandledOnGuiThread();
    void speedTestReachesOnlyAnExistingSettingsDialog();
    void linkMicRaiseRule_data();
    void linkMicRaiseRule();

    void threeSplitOpenedTwiceSignsInOnce();
    void closingReportsAlsoWithServiceDown_data();
    void closingReportsAlsoWithServiceDown();
    void closeWithinDelaySendsNoSignIn();
    void wholeBodyHideLetsThreeSplitOpen();
    void secondClassReusesWindow();

    void forwarding_data();
    void forwarding();
    void currentWindowId_data();
    void currentWindowId();
    void deviceCheck_data();
    void deviceCheck();
    void deviceCheckEntersTheClassOfItsLayout_data();
    void deviceCheckEntersTheClassOfItsLayout();
    void settingDialogRunsModally();
    void logoutLeavesVisibleClassroom_data();
    void logoutLeavesVisibleClassroom();
    void windowIntentsReachTheDriver_data();
    void windowIntentsReachTheDriver();

private:
    // The driver is looked up at each call and not kept in a field, because cleanup frees the
    // singleton and a stored pointer would dangle in the next test.
    InteractionLiveManager *live() { return InteractionLiveManager::getInstance(); }
    void recordHandlers()
    {
        // Handler names are appended in the order they run, and the tests compare the list as a
        // whole, so a second or a misplaced handler shows up as well. Call this before emitting.
        // Where opening a window is only setup, call it after the opening.
        live()->setHandlerHookForTest([this](const QString &handler) { m_handlers << handler; });
    }
    void openThreeSplit(LiveMode mode = LiveModeThreeSplitStrip)
    {
        // The blank page gives the chat view an address that needs no network. The mode passed
        // here concerns the window only; a test that needs the class's own mode sets it on
        // ClassManager.
        live()->showThreeSplitWidget(QStringLiteral("about:blank"), mode, QString(), QString());
    }
    // Waits until the data points posted so far reached the service.
    void waitForDataPoints(int count)
    {
        // The count has to match exactly, so it means the posts since the last clearRequests on
        // this test's own path. A test that opens and closes a class once waits for 2.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount(m_actionPath), count, 10000);
    }

    // The environment is created first in initTestCase and released last in cleanupTestCase, so it
    // surrounds everything else the run sets up.
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<QMainWindow> m_mainWindow;
    std::unique_ptr<LogCapture> m_log;
    TestHttpServer m_server;
    QStringList m_handlers;
    // This path is rebuilt in init from the running test's name, which keeps the data points of
    // one test function out of another's count.
    QString m_actionPath;
};

// The setup shared by the whole run: canned replies on a local server, the service addresses
// pointed at it, and the ids the sign-in test expects to see again in its query.
void TestLiveManager::initTestCase()
{
    // A signal that crosses threads is queued, and Qt copies its arguments through the metatype
    // system. Without this registration the maps emitted from the vendor thread could not be
    // queued. Only the pointer is copied, not the map behind it.
    qRegisterMetaType<QVariantMap *>();
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    // The server has to listen before url() is called below, since the addresses put in the
    // properties must lead to the running server.
    QVERIFY(m_server.listen());
    m_server.setJsonReply(QStringLiteral("/signin"), R"({"code":0,"data":3})");
    m_server.setJsonReply(QStringLiteral("/leave"), R"({"code":0})");
    m_server.setJsonReply(QStringLiteral("/progress"), R"({"code":0})");
    AppProperties::signInUrl.set(m_server.url(QStringLiteral("/signin")).toString());
    AppProperties::leaveLiveUrl.set(m_server.url(QStringLiteral("/leave")).toString());
    AppProperties::liveProgressUrl.set(m_server.url(QStringLiteral("/progress")).toString());
    // Both ids come back in the sign-in check as live_room_id=77&user_join_id=88. cleanup restores
    // the join id, because the closing test replaces it.
    AppProperties::liveRoomId.set(QStringLiteral("77"));
    AppProperties::userJoinLiveRoomId.set(QStringLiteral("88"));
    // A delay of 50 ms keeps the run short. Tests that prove a sign-in does not happen wait four
    // times the delay, so 200 ms, before they count.
    InteractionLiveManager::setSignInDelayForTest(50);
    m_log = std::make_unique<LogCapture>("tamso.stagecast");
}

// Each row gets its own main window, registered with ManagerWindow before the test body can create
// the driver or a classroom window.
void TestLiveManager::init()
{
    m_mainWindow = std::make_unique<QMainWindow>();
    m_mainWindow->resize(800, 600);
    ManagerWindow::Instance().setMainWindow(m_mainWindow.get());
    m_mainWindow->show();
    // The main window must really be active before the test starts, otherwise a late activation
    // could disturb the tests that depend on which window is in front.
    QVERIFY(QTest::qWaitForWindowActive(m_mainWindow.get()));
    m_handlers.clear();
    // Each test counts its own data points.
    m_actionPath = QStringLiteral("/action/") + QString::fromLatin1(QTest::currentTestFunction());
    // The name is that of the function, not of the row: all rows of the forwarding test post to
    // /action/forwarding. Their counts stay apart because cleanup clears the recorded requests
    // after each row.
    AppProperties::liveActionReport.set(m_server.url(m_actionPath).toString());
    m_log->clear();
}

// Takes down what a row set up and puts the process-wide settings back, since ClassManager,
// RtcManager and AppProperties outlive the row. The driver goes while the main window still
// exists.
void TestLiveManager::cleanup()
{
    // Answerers in these tests capture local variables by reference, so none may stay installed
    // after the test that owns those variables has returned.
    ModalBox::clearAnswerer();
    InteractionLiveManager::freeSingleton();
    ClassManager::getInstance()->setLiveMode(LiveModeNone);
    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerAgora);
    AppProperties::userJoinLiveRoomId.set(QStringLiteral("88"));
    // ManagerWindow keeps a plain pointer, so it is cleared before the window is destroyed on the
    // next line. In the other order it would point at a deleted window for a while.
    ManagerWindow::Instance().setMainWindow(nullptr);
    m_mainWindow.reset();
    m_server.clearRequests();
    // The data points the class started post, and log, on threads of their own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
}

// Released in the opposite order to initTestCase: the log capture first, then RtcManager, and the
// environment they ran in at the end.
void TestLiveManager::cleanupTestCase()
{
    m_log.reset();
    RtcManager::freeSingleton();
    m_env.reset();
}

// ---- dispatch ----

void TestLiveManager::dispatchReachesOneHandler_data()
{
    QTest::addColumn<Vendor>("vendor");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("jsonBytes");
    // The exact list of handler names expected. An empty list says that the event must be taken
    // without any handler being reported.
    QTest::addColumn<QStringList>("handlers");
    // Counts only toasts with the upgrade text, so a row expecting 0 still passes when its handler
    // shows a toast of its own.
    QTest::addColumn<int>("toasts");
    QTest::addColumn<int>("channelStatus");

    // Being null and not merely empty, this makes eventMap leave the jsonBytes key out.
    const QByteArray none;
    // The row name joins vendor, type and payload, so the same type can appear with several
    // payloads. The defaults stand for no upgrade toast and an unchanged channel status, as the
    // test sets ChannelStatusInitial before it emits.
    auto row = [&](Vendor vendor, const char *type, const QByteArray &bytes, const QStringList &handlers,
                   int toasts = 0, int channel = ChannelStatusInitial) {
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(vendor == Vendor::Agora ? "agora" : "tencent", type, QString::fromUtf8(bytes));
        QTest::newRow(qPrintable(name)) << vendor << QString::fromLatin1(type) << bytes << handlers << toasts
                                        << channel;
    };
    // Rows the two vendors share, with their handlers.
    const QList<QPair<const char *, const char *>> shared{
        {"clientRoleChanged", "clientRoleChanged"},
        {"cpuOccupy", "cpuOccupy"},
        {"lastmileQuality", "lastmileQuality"},
        {"networkQuality", "networkQuality"},
        {"muteInteractiveVideo", "muteInteractiveVideo"},
        {"networkDisconnected", "networkDisconnected"},
        {"singleLinkMicrophoneInvitation", "singleLinkMicrophoneInvitation"},
        {"singleConnectOneselfFailed", "singleLinkConnectFailed"},
        {"singleLinkConnectOneselfSucceed", "singleLinkConnectOneselfSucceed"},
        {"localVideoStateChanged", "localVideoStateChanged"},
        {"multipleLinkHangUp", "multipleLinkHangUp"},
        {"hangUpAll", "hangUpAll"},
        {"singleTeacherConnectOther", "singleTeacherConnectOther"},
        {"singleLinkTeacherCancle", "singleLinkTeacherCancle"},
        {"multipleLinkMicrophoneInvitation", "multipleLinkMicrophoneInvitation"},
        {"multipleLinkHandsUpFailure", "multipleLinkHandsUpFailure"},
        {"multipleLinkHandsUpSucceed", "multipleLinkHandsUpSucceed"},
        {"multipleLinkCancleHandsUpFailure", "multipleLinkCancleHandsUpFailure"},
        {"multipleLinkCancleHandsUpSucceed", "multipleLinkCancleHandsUpSucceed"},
        {"multipleLinkTeacherAgreeOnself", "multipleLinkTeacherAgreeOnself"},
        {"multipleLinkTeacherAgreeOther", "multipleLinkTeacherAgreeOther"},
        {"multipleLinkTeacherHangupOneself", "multipleLinkTeacherHangupOneself"},
        {"beginClass", "beginClass"},
    };
    // The 23 shared types run once for each vendor and make 46 rows. The two names of a pair are
    // mostly equal; singleConnectOneselfFailed is the exception and must reach
    // singleLinkConnectFailed.
    for (Vendor vendor : {Vendor::Agora, Vendor::Tencent}) {
        for (const auto &entry : shared)
            row(vendor, entry.first, none, {QString::fromLatin1(entry.second)});
        // Joining, rejoining and leaving are known types that only move the channel status kept in
        // RtcManager: no handler is reported and no upgrade toast appears.
        row(vendor, "joinChannelSuccess", none, {}, 0, ChannelStatusJoined);
        row(vendor, "rejoinChannelSuccess", none, {}, 0, ChannelStatusJoined);
        row(vendor, "leaveChannel", none, {}, 0, ChannelStatusLeft);
        row(vendor, "rtmMessage", "plain text", {});
        // The metadata commands: on Agora stream metadata, on Tencent SEI text.
        row(vendor, "metaData", R"({"type":"SWITCH_CHANNEL"})", {QStringLiteral("beginClass")});
        row(vendor, "metaData", R"({"type":"SWITCH_CAMERA","switch":true})", {QStringLiteral("switchCamera")});
        // An unknown command inside metadata is dropped silently, unlike an unknown event type,
        // which shows the upgrade toast. The same goes for metadata without a type, with bytes
        // that are not JSON, or with no payload at all.
        row(vendor, "metaData", R"({"type":"OTHER"})", {});
        row(vendor, "metaData", R"({"switch":true})", {});
        row(vendor, "metaData", "\xff not json {", {});
        row(vendor, "metaData", none, {});
        // Unknown types and case differences end in the upgrade toast.
        row(vendor, "kickOut", none, {}, 1);
        // Types are matched case-sensitively: beginClass has a handler, BeginClass counts as
        // unknown.
        row(vendor, "BeginClass", none, {}, 1);
        row(vendor, "", none, {}, 1);
    }
    row(Vendor::Agora, "userJoined", none, {QStringLiteral("userJoined")});
    row(Vendor::Agora, "userOffline", none, {QStringLiteral("userOffline")});
    row(Vendor::Agora, "remoteVideoStateChanged", none, {QStringLiteral("remoteVideoStateChanged")});
    row(Vendor::Tencent, "tencentOnUserVideoAvailable", R"({"userId":"t1","available":true})",
        {QStringLiteral("tencentOnUserVideoAvailable")});
    row(Vendor::Tencent, "tencentOnUserSubStreamAvailable", none, {QStringLiteral("tencentOnUserSubStreamAvailable")});
    // The reported handler names differ from the event types here: remoteUserEnterRoom arrives as
    // tencentRemoteUserEnterRoom, and the leaving event follows the same pattern.
    row(Vendor::Tencent, "remoteUserEnterRoom", none, {QStringLiteral("tencentRemoteUserEnterRoom")});
    row(Vendor::Tencent, "remoteUserLeaveRoom", none, {QStringLiteral("tencentRemoteUserLeaveRoom")});
    // These types are known to the Tencent side although no handler is reported for them. The zero
    // toasts are what sets them apart from unknown types; the same three names on the Agora side
    // each give one toast.
    row(Vendor::Tencent, "tencentonSpeedTest", R"({"quality":2})", {});
    row(Vendor::Tencent, "tencentonFirstVideoFrame", none, {});
    row(Vendor::Tencent, "hangUpSuccess", none, {});
    // Homework events change their name on the way: beginHomeWork must reach startAnswerProblem,
    // and endHomeWork must reach endAnswerProblem.
    row(Vendor::Tencent, "beginHomeWork", R"({"problemId":"p1"})", {QStringLiteral("startAnswerProblem")});
    row(Vendor::Tencent, "endHomeWork", none, {QStringLiteral("endAnswerProblem")});
    // Each vendor's own types are unknown to the other.
    for (const char *type : {"userJoined", "userOffline", "remoteVideoStateChanged", "rejectInteractionSuccess",
                             "rejectInteractionFailed"})
        row(Vendor::Tencent, type, none, {}, 1);
    for (const char *type : {"remoteUserEnterRoom", "hangUpSuccess", "beginHomeWork", "endHomeWork",
                             "tencentonSpeedTest", "tencentonFirstVideoFrame", "tencentOnUserVideoAvailable"})
        row(Vendor::Agora, type, none, {}, 1);
}

void TestLiveManager::dispatchReachesOneHandler()
{
    QFETCH(Vendor, vendor);
    QFETCH(QString, type);
    QFETCH(QByteArray, jsonBytes);
    QFETCH(QStringList, handlers);
    QFETCH(int, toasts);
    QFETCH(int, channelStatus);

    // Besides installing the hook, this brings the driver into being. cleanup freed the one
    // before, and an event emitted with no driver alive would have no receiver to handle or delete
    // the map.
    recordHandlers();
    // RtcManager is freed only at the end of the run, so the status left by the row before would
    // still be there. Resetting it lets the expected ChannelStatusInitial mean that this event
    // changed nothing.
    RtcManager::getInstance()->setChannelStatus(ChannelStatusInitial);
    QSignalSpy shownToasts(Toast::notifier(), &Toast::toastShown);
    QWeakPointer<DeleteProbe> weak;
    // Everything happens on the GUI thread, so the dispatch is over when this call returns and the
    // checks below need no waiting.
    emitEvent(vendor, eventMap(type, jsonBytes, weak));

    QCOMPARE(m_handlers, handlers);
    // A handler's own toasts are its tests' matter; here only the upgrade toast counts.
    int upgrades = 0;
    for (const QList<QVariant> &toast : qAsConst(shownToasts)) {
        // Whatever its text, each toast shown during the dispatch must carry 20 as its first
        // argument.
        QCOMPARE(toast.at(0).toInt(), 20);
        upgrades += toast.at(1).toString() == kUpgrade ? 1 : 0;
    }
    QCOMPARE(upgrades, toasts);
    QCOMPARE(int(RtcManager::getInstance()->getChannelStatus()), channelStatus);
    // The map must be gone for rows that end in a handler, in a toast or in nothing, so no path
    // through the dispatch may return without deleting it.
    QVERIFY2(weak.isNull(), "the event map was not deleted");
}

void TestLiveManager::mapWithoutTypeShowsUpgradeToast()
{
    recordHandlers();
    QSignalSpy shownToasts(Toast::notifier(), &Toast::toastShown);
    for (Vendor vendor : {Vendor::Agora, Vendor::Tencent}) {
        QWeakPointer<DeleteProbe> weak;
        // Since withType is false, the type named here never gets into the map. If it did, the
        // beginClass handler would run and the empty handler list below would fail.
        emitEvent(vendor, eventMap(QStringLiteral("beginClass"), QByteArray(), weak, false));
        QVERIFY(weak.isNull());
    }
    // One toast for each of the two vendors: a missing type is treated like an unknown one.
    QCOMPARE(shownToasts.count(), 2);
    QVERIFY(m_handlers.isEmpty());
}

// Calls the two slots directly. A null map is to be ignored without a toast, which differs from a
// real map that lacks its type.
void TestLiveManager::nullMapIsIgnored()
{
    recordHandlers();
    QSignalSpy shownToasts(Toast::notifier(), &Toast::toastShown);
    live()->processEventAgora(nullptr);
    live()->processEventTencent(nullptr);
    QCOMPARE(shownToasts.count(), 0);
    QVERIFY(m_handlers.isEmpty());
}

void TestLiveManager::mapsFromVendorThreadHandledOnGuiThread()
{
    live(); // connected before the vendor emits
    QList<QThread *> threads;
    // This takes the place of recordHandlers because the thread of each call matters too. The
    // lists captured by reference belong to this function, and they are read only after the vendor
    // thread has finished.
    live()->setHandlerHookForTest([&](const QString &handler) {
        m_handlers << handler;
        threads << QThread::currentThread();
    });
    QList<QWeakPointer<DeleteProbe>> probes;
    // The three empty entries must exist before the thread starts, because the lambda fills
    // probes[0] to probes[2] by index and the list must not grow meanwhile.
    for (int i = 0; i < 3; ++i)
        probes << QWeakPointer<DeleteProbe>();
    std::unique_ptr<QThread> vendorThread(QThread::create([&] {
        emitEvent(Vendor::Agora, eventMap(QStringLiteral("cpuOccupy"), QByteArray(), probes[0]));
        emitEvent(Vendor::Tencent, eventMap(QStringLiteral("remoteUserEnterRoom"), QByteArray(), probes[1]));
        emitEvent(Vendor::Agora, eventMap(QStringLiteral("beginClass"), QByteArray(), probes[2]));
    }));
    vendorThread->start();
    // Waiting here blocks the GUI thread without running its event loop, so the three maps are
    // still queued when the wait ends. They are handled only once the next check starts processing
    // events.
    QVERIFY(vendorThread->wait(10000));

    // One thread emitted all three events to one receiver, so they must arrive in the order sent,
    // even though they went through two different signals.
    QTRY_COMPARE(m_handlers, (QStringList{QStringLiteral("cpuOccupy"), QStringLiteral("tencentRemoteUserEnterRoom"),
                                          QStringLiteral("beginClass")}));
    for (QThread *thread : qAsConst(threads))
        QCOMPARE(thread, qApp->thread());
    // Deletion has to work for queued maps as well: the vendor thread gives each map away on
    // emitting it, and the GUI thread disposes of it after handling.
    for (const auto &probe : qAsConst(probes))
        QVERIFY(probe.isNull());
}

void TestLiveManager::speedTestReachesOnlyAnExistingSettingsDialog()
{
    // Never opened: nothing is shown anywhere.
    live();
    QWeakPointer<DeleteProbe> weak;
    QSignalSpy shownToasts(Toast::notifier(), &Toast::toastShown);
    emitEvent(Vendor::Tencent, eventMap(QStringLiteral("tencentonSpeedTest"), R"({"quality":2})", weak));
    QVERIFY(weak.isNull());
    // A speed test result must not create the settings dialog as a side effect. The getter stays
    // null until showSettingDialog has been called.
    QVERIFY(!live()->getSettingDialog());
    QCOMPARE(shownToasts.count(), 0);

    // Opened once and closed: it is told, the device check is not.
    ModalBox::setAnswerer([](QDialog *) { return 0; });
    // The answerer returns at once, so the modal dialog does not block the test. The dialog object
    // stays after closing and can still take results. The device check is opened next, so that
    // both exist when the event arrives.
    live()->showSettingDialog();
    live()->showDeviceDetectionWidget();
    emitEvent(Vendor::Tencent,
              eventMap(QStringLiteral("tencentonSpeedTest"), R"({"currentResult":{"quality":5}})", weak));
    // The quality is read from inside currentResult here: 5 gives this text, while the device
    // check keeps its placeholder.
    QCOMPARE(live()->getSettingDialog()->networkText(), QStringLiteral("非常差"));
    QCOMPARE(live()->getDeviceDetectionWidget()->networkText(), QStringLiteral("-"));
    // A payload that cannot be parsed replaces the earlier result with the unknown text; the old
    // one is not left standing.
    emitEvent(Vendor::Tencent, eventMap(QStringLiteral("tencentonSpeedTest"), "not json", weak));
    QCOMPARE(live()->getSettingDialog()->networkText(), QStringLiteral("未知"));
    QCOMPARE(shownToasts.count(), 0);
}

// The raised column says whether a link-mic event must bring the classroom forward. It needs a
// link-mic type and an existing window of the class's own layout, and that window must not be full
// screen and active already.
void TestLiveManager::linkMicRaiseRule_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QString>("window"); // the classroom window's state
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("raised");

    const QString hangUp = QStringLiteral("multipleLinkHangUp");
    // Five window states for each of three layouts make 15 rows. The mode number is part of the
    // name to keep the rows distinct.
    for (int mode : {int(LiveModeThreeSplitStrip), int(LiveModeThreeSplitInteraction), int(LiveModeWholeBody)}) {
        const QByteArray m = QByteArray::number(mode);
        QTest::newRow("full screen and active, mode " + m) << mode << "fullScreenActive" << hangUp << false;
        QTest::newRow("minimised, mode " + m) << mode << "minimised" << hangUp << true;
        QTest::newRow("hidden, mode " + m) << mode << "hidden" << hangUp << true;
        QTest::newRow("shown, not full screen, mode " + m) << mode << "normal" << hangUp << true;
        QTest::newRow("no window, mode " + m) << mode << "none" << hangUp << false;
    }
    // The class is whole-body but only a three-split window exists. A window of another layout
    // must not be raised in its place.
    QTest::newRow("other layout's window only") << int(LiveModeWholeBody) << "otherLayout" << hangUp << false;
    QTest::newRow("no class layout") << int(LiveModeNone) << "normal" << hangUp << false;
    QTest::newRow("invitation, minimised") << int(LiveModeThreeSplitStrip) << "minimised"
                                           << "singleLinkMicrophoneInvitation" << true;
    QTest::newRow("not a link-mic type") << int(LiveModeThreeSplitStrip) << "minimised"
                                         << "singleLinkTeacherCancle" << false;
}

void TestLiveManager::linkMicRaiseRule()
{
    QFETCH(int, liveMode);
    QFETCH(QString, window);
    QFETCH(QString, type);
    QFETCH(bool, raised);

    const LiveMode mode = LiveMode(liveMode);
    const bool wholeBody = mode == LiveModeWholeBody;
    ClassManager::getInstance()->setLiveMode(mode);
    // This stays null for the states none and otherLayout. The code below uses it only in the
    // states that have set it.
    QWidget *classroom = nullptr;
    if (window == QLatin1String("otherLayout")) {
        openThreeSplit();
    } else if (window != QLatin1String("none")) {
        if (wholeBody) {
            live()->showWholeBodyScreenWidget();
            classroom = live()->getWholeBodyScreenWidget();
        } else {
            // Without a class layout there is no window to match, so the three-split window is
            // opened in the strip mode. The row then shows that an existing window is not enough
            // when the class has no mode.
            openThreeSplit(mode == LiveModeNone ? LiveModeThreeSplitStrip : mode);
            classroom = live()->getThreeSplitScreenWidget();
        }
    }
    if (window == QLatin1String("fullScreenActive")) {
        classroom->showFullScreen();
        classroom->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(classroom));
        // The platform may hand activation back to the main window late.
        QApplication::setActiveWindow(classroom);
        QTRY_VERIFY(classroom->isActiveWindow());
    } else if (window == QLatin1String("minimised")) {
        classroom->showMinimized();
    } else if (window == QLatin1String("hidden")) {
        classroom->hide();
    }
    // Fixes the starting point: the same check after the event means something only if the main
    // window was not maximised before it.
    QVERIFY(!m_mainWindow->isMaximized());

    // Installed only now, so that handlers reported while the windows were opened and arranged do
    // not count towards the single one expected below.
    recordHandlers();
    QWeakPointer<DeleteProbe> weak;
    emitEvent(Vendor::Agora, eventMap(type, QByteArray(), weak));
    // The class comes forward; the course page behind it keeps its size.
    QVERIFY(!m_mainWindow->isMaximized());
    // A raised window must no longer be minimised, and one that was not raised must still be. The
    // second case is the row with singleLinkTeacherCancle.
    if (window == QLatin1String("minimised"))
        QCOMPARE(!classroom->isMinimized(), raised);
    if (raised)
        QVERIFY(m_mainWindow->isVisible() && !m_mainWindow->isMinimized());
    // The handler runs whatever the rule did.
    QCOMPARE(m_handlers.size(), 1);
    QVERIFY(weak.isNull());
}

// ---- opening and closing against the service ----

void TestLiveManager::threeSplitOpenedTwiceSignsInOnce()
{
    recordHandlers();
    live()->showThreeSplitWidget(QStringLiteral("https://chat.example/1"), LiveModeThreeSplitStrip, QString(),
                                 QString());
    ThreeSplitScreenWidget *window = live()->getThreeSplitScreenWidget();
    live()->showThreeSplitWidget(QStringLiteral("https://chat.example/2"), LiveModeThreeSplitStrip, QString(),
                                 QString());
    // A second opening during the same class changes nothing: the window is the same and the chat
    // keeps its first address. After a close the address is replaced, as secondClassReusesWindow
    // shows.
    QCOMPARE(live()->getThreeSplitScreenWidget(), window);
    QCOMPARE(window->chatUrl(), QStringLiteral("https://chat.example/1"));
    QVERIFY(window->isVisible());
    QCOMPARE(AppProperties::answerScene.get(), QStringLiteral("0"));

    // The request leaves only after the sign-in delay, so the count is polled. This proves that
    // one arrived; that no second one follows is checked after the longer wait at the end.
    QTRY_COMPARE(m_server.requestCount(QStringLiteral("/signin")), 1);
    const RecordedRequest signIn = m_server.lastRequest(QStringLiteral("/signin"));
    QCOMPARE(signIn.method, QByteArray("POST"));
    QCOMPARE(signIn.query.toString(), QStringLiteral("live_room_id=77&user_join_id=88"));
    // Its reply comes back to the driver.
    QTRY_COMPARE(m_handlers, QStringList{QStringLiteral("onSignIn")});
    waitForDataPoints(1);
    QVERIFY(m_server.lastRequest(m_actionPath).body.contains("\"join_live_room\""));
    QCOMPARE(m_log->lines().filter(QStringLiteral("Before m_pacelogReport->beginReport")).size(), 1);
    // Nothing more follows the one sign-in.
    QTimer probe;
    QSignalSpy probed(&probe, &QTimer::timeout);
    // A missing request can only be shown by waiting well past the moment it would be sent, here 4
    // × 50 = 200 ms. The spy's wait runs the event loop, so a second delayed sign-in would get its
    // chance to fire.
    probe.start(4 * InteractionLiveManager::signInDelayMs());
    QVERIFY(probed.wait());
    QCOMPARE(m_server.requestCount(QStringLiteral("/signin")), 1);
    QCOMPARE(m_server.requestCount(m_actionPath), 1);
}

// Crosses the two layouts with a working and a dropped leave request. The expectations are the
// same in all four rows: a failing service must not keep the class from closing.
void TestLiveManager::closingReportsAlsoWithServiceDown_data()
{
    QTest::addColumn<bool>("serviceDown");
    QTest::addColumn<bool>("wholeBody");
    QTest::newRow("three-split") << false << false;
    QTest::newRow("three-split, leave request dropped") << true << false;
    QTest::newRow("whole-body") << false << true;
    QTest::newRow("whole-body, leave request dropped") << true << true;
}

void TestLiveManager::closingReportsAlsoWithServiceDown()
{
    QFETCH(bool, serviceDown);
    QFETCH(bool, wholeBody);

    // A join id that needs encoding travels as one value.
    AppProperties::userJoinLiveRoomId.set(QStringLiteral("88&live_room_id=1"));
    if (wholeBody)
        live()->showWholeBodyScreenWidget();
    else
        openThreeSplit();
    // Only the three-split opening posts a sign-in; the whole-body one expects none.
    QTRY_COMPARE(m_server.requestCount(QStringLiteral("/signin")), wholeBody ? 0 : 1);
    waitForDataPoints(1);
    // Opening has already produced requests. Clearing them here makes the counts below describe
    // the closing alone, so a single data point is the quit one.
    m_server.clearRequests();
    // The connection is cut without an answer, so the driver meets a network failure and not an
    // error code from the service.
    if (serviceDown) {
        ScriptedReply dropped;
        dropped.dropConnection = true;
        m_server.setReply(QStringLiteral("/leave"), dropped);
    }

    if (wholeBody)
        live()->hideWholeBodyScreenWidget();
    else
        live()->hideThreeSplitWidget();
    // The server is shared by all tests, so the normal reply is put back. The leave request is
    // synchronous and has finished by now, which is why the swap cannot affect it.
    m_server.setJsonReply(QStringLiteral("/leave"), R"({"code":0})");

    QWidget *window = wholeBody ? static_cast<QWidget *>(live()->getWholeBodyScreenWidget())
                                : live()->getThreeSplitScreenWidget();
    QVERIFY(!window->isVisible());
    QVERIFY(!live()->getInClassroom());
    // At least one and not exactly one, because a client may send a request again when its
    // connection is dropped.
    QVERIFY(m_server.requestCount(QStringLiteral("/leave")) >= 1);
    const RecordedRequest leave = m_server.lastRequest(QStringLiteral("/leave"));
    // The id 88&live_room_id=1 must come back as a single value. Put in the query unencoded, it
    // would split into user_join_id=88 and a second pair live_room_id=1, and this list would have
    // two entries.
    QCOMPARE(leave.query.queryItems(QUrl::FullyDecoded),
             (QList<QPair<QString, QString>>{{QStringLiteral("user_join_id"), QStringLiteral("88&live_room_id=1")}}));
    // The synchronous leave came first; the last progress post follows it.
    QCOMPARE(m_server.requestCount(QStringLiteral("/progress")), 1);
    waitForDataPoints(1);
    QVERIFY(m_server.lastRequest(m_actionPath).body.contains("\"quit_live_room\""));
    // The outcome of the leave request is logged once whether it was answered or dropped.
    QCOMPARE(m_log->lines().filter(QStringLiteral("请求离开直播间结果:")).size(), 1);
}

// Opening and closing follow each other without the event loop running in between, so the delayed
// sign-in is still pending when the class ends and has to be given up.
void TestLiveManager::closeWithinDelaySendsNoSignIn()
{
    openThreeSplit();
    live()->hideThreeSplitWidget();
    QTimer probe;
    QSignalSpy probed(&probe, &QTimer::timeout);
    probe.start(4 * InteractionLiveManager::signInDelayMs());
    QVERIFY(probed.wait());
    // The class counts as joined and left although it never signed in: one data point for the
    // opening and one for the close.
    waitForDataPoints(2);
    QCOMPARE(m_server.requestCount(QStringLiteral("/leave")), 1);
    QCOMPARE(m_server.requestCount(QStringLiteral("/signin")), 0);

    // The next class signs in as usual.
    openThreeSplit();
    // A sign-in given up must not block the next one. The count goes from 0 to 1, which also shows
    // that the first class's request did not turn up late.
    QTRY_COMPARE(m_server.requestCount(QStringLiteral("/signin")), 1);
}

// The whole-body window is shown and hidden while a three-split class is open. Hiding it ends the
// class, so the next three-split opening is a new class with its own sign-in, the second one.
void TestLiveManager::wholeBodyHideLetsThreeSplitOpen()
{
    openThreeSplit();
    QTRY_COMPARE(m_server.requestCount(QStringLiteral("/signin")), 1);
    live()->showWholeBodyScreenWidget();
    live()->hideWholeBodyScreenWidget();
    openThreeSplit();
    QVERIFY(live()->getThreeSplitScreenWidget()->isVisible());
    QTRY_COMPARE(m_server.requestCount(QStringLiteral("/signin")), 2);
    // Three openings and one close add up to four data points.
    waitForDataPoints(4);
}

void TestLiveManager::secondClassReusesWindow()
{
    ClassInfo lesson;
    lesson.lessonName = QStringLiteral("第二课");
    // The lesson is stored before the window opens, since the title bar is expected to show its
    // name without a separate call to setLessonName.
    AppDataManager::getInstance()->setClassInfo(lesson);
    live()->showThreeSplitWidget(QStringLiteral("https://chat.example/1"), LiveModeThreeSplitStrip, QString(),
                                 QString());
    ThreeSplitScreenWidget *window = live()->getThreeSplitScreenWidget();
    live()->hideThreeSplitWidget();
    QVERIFY(!window->isVisible());
    live()->showThreeSplitWidget(QStringLiteral("https://chat.example/3"), LiveModeThreeSplitStrip, QString(),
                                 QString());
    // Closing only hides the window. The next class gets the same object with its own chat
    // address, so pointers to the window stay valid from one class to the next while the driver
    // lives.
    QCOMPARE(live()->getThreeSplitScreenWidget(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->chatUrl(), QStringLiteral("https://chat.example/3"));
    // The title bar shows the lesson name.
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("labelLessonName"))->text(), QStringLiteral("第二课"));
    // Opening, closing and opening again post one data point each.
    waitForDataPoints(3);
}

// ---- forwarding ----

void TestLiveManager::forwarding_data()
{
    // The class mode and the windows present are separate columns because they may disagree. Some
    // operations follow the mode, others go to whichever window exists, and the rows pin down
    // which does which.
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QString>("windows"); // "three", "threeHidden", "whole", "both", "none"
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("expected"); // "three:op" / "whole:op"

    const int strip = LiveModeThreeSplitStrip, inter = LiveModeThreeSplitInteraction, whole = LiveModeWholeBody;
    auto row = [](const char *name, int mode, const char *windows, const char *operation, QStringList expected) {
        QTest::newRow(name) << mode << QString::fromLatin1(windows) << QString::fromLatin1(operation) << expected;
    };
    row("chat page, whole-body", whole, "both", "loadChatUrl", {"whole:loadChatUrl"});
    row("chat page, layout 4", strip, "both", "loadChatUrl", {"three:loadChatUrl"});
    row("chat page, layout 5", inter, "both", "loadChatUrl", {});
    row("chat page, window missing", whole, "three", "loadChatUrl", {});
    // The mode says whole-body, yet the three-split window gets the reload: this operation does
    // not look at the mode, while loadChatUrl does.
    row("chat reload, any mode", whole, "three", "reloadChatWebView", {"three:reloadChatWebView"});
    row("chat reload, no window", strip, "none", "reloadChatWebView", {});
    // The order counts, because the recorded list is compared as it is: the three-split window
    // first, then the whole-body one.
    row("lesson name, both windows", strip, "both", "setLessonName",
        {"three:setLessonName", "whole:setLessonName"});
    row("lesson name, no class mode", LiveModeNone, "whole", "setLessonName", {"whole:setLessonName"});
    row("courseware background", whole, "three", "changePptVideoBackground", {"three:changePptVideoBackground"});
    row("camera background", whole, "three", "changeCameraBackground", {"three:changeCameraBackground"});
    row("two-split layout", strip, "whole", "reLayoutTwoSplitWidget", {"whole:reLayoutTwoSplitWidget"});
    row("hide bars", inter, "both", "hideWidgets", {"three:hideWidgets", "whole:hideWidgets"});
    // hideTitleWidget is passed on under the name hideWidgets, so both operations expect the same
    // entry for a window.
    row("hide title", inter, "whole", "hideTitleWidget", {"whole:hideWidgets"});
    row("chat ban", whole, "three", "banned", {"three:banned"});
    row("chat ban lifted", whole, "three", "removeBanned", {"three:removeBanned"});
    row("camera updates", LiveModeNone, "three", "setCameraWidgetUpdateEnable",
        {"three:setCameraWidgetUpdateEnable"});
    row("courseware updates", whole, "both", "setPptWidgetUpdateEnable", {"three:setPptWidgetUpdateEnable"});
    row("red envelope, whole-body", whole, "both", "showRedEnvelopeWidget", {"whole:showRedEnvelopeWidget"});
    row("red envelope, three-split visible", inter, "three", "showRedEnvelopeWidget",
        {"three:showRedEnvelopeWidget"});
    // A hidden three-split window gets no red envelope, and no rain either. Praise is different:
    // its row further down expects forwarding to the hidden window.
    row("red envelope, three-split hidden", strip, "threeHidden", "showRedEnvelopeWidget", {});
    row("red envelope, no class mode", LiveModeNone, "both", "showRedEnvelopeWidget", {});
    row("rain, whole-body", whole, "whole", "showRedEnvelopeRainWidget", {"whole:showRedEnvelopeRainWidget"});
    row("rain, three-split", strip, "three", "showRedEnvelopeRainWidget", {"three:RedEnvelopeRainWidget"});
    row("rain, three-split hidden", strip, "threeHidden", "showRedEnvelopeRainWidget", {});
    row("praise, three-split hidden", strip, "threeHidden", "showPraiseWidget", {"three:showPraiseWidget"});
    row("praise, whole-body missing", whole, "three", "showPraiseWidget", {});
    row("cells cleared, layout 4", strip, "both", "removeAllVideoWidget", {"three:InteractionWidget::clear"});
    // The two three-split modes clear different parts of the same window: mode 4 goes to the
    // InteractionWidget, mode 5 to the VideoInteractionLayout.
    row("cells cleared, layout 5", inter, "both", "removeAllVideoWidget", {"three:VideoInteractionLayout::removeAll"});
    row("cells cleared, whole-body", whole, "both", "removeAllVideoWidget", {"whole:InteractionWidget::clear"});
}

void TestLiveManager::forwarding()
{
    QFETCH(int, liveMode);
    QFETCH(QString, windows);
    QFETCH(QString, operation);
    QFETCH(QStringList, expected);

    ClassManager::getInstance()->setLiveMode(LiveMode(liveMode));
    // The prefix test takes in threeHidden too, which needs the window opened before it can be
    // hidden.
    if (windows.startsWith(QLatin1String("three")) || windows == QLatin1String("both"))
        openThreeSplit();
    // The widget is hidden directly and not through hideThreeSplitWidget, so the row is about a
    // window that exists but is not visible, without asking the driver to close the class.
    if (windows == QLatin1String("threeHidden"))
        live()->getThreeSplitScreenWidget()->hide();
    if (windows == QLatin1String("whole") || windows == QLatin1String("both"))
        live()->showWholeBodyScreenWidget();

    // The hook is set after the windows are open, so that anything forwarded during opening stays
    // out of the list.
    QStringList forwarded;
    live()->setForwardHookForTest([&](QWidget *window, const QString &op) {
        // The window itself is compared, not just the operation name, so an operation sent to the
        // wrong window fails the row. A question mark would stand for a window that is neither of
        // the two.
        const QString target = window == live()->getThreeSplitScreenWidget() ? QStringLiteral("three")
            : window == live()->getWholeBodyScreenWidget()                  ? QStringLiteral("whole")
                                                                              : QStringLiteral("?");
        forwarded << target + QLatin1Char(':') + op;
    });
    const QMap<QString, std::function<void(InteractionLiveManager *)>> operations{
        {"loadChatUrl", [](InteractionLiveManager *d) { d->loadChatUrl(QStringLiteral("https://chat.example/x")); }},
        {"reloadChatWebView", [](InteractionLiveManager *d) { d->reloadChatWebView(); }},
        {"setLessonName", [](InteractionLiveManager *d) { d->setLessonName(QStringLiteral("第3课")); }},
        {"changePptVideoBackground", [](InteractionLiveManager *d) { d->changePptVideoBackground(RoomStatusClassOver); }},
        {"changeCameraBackground", [](InteractionLiveManager *d) { d->changeCameraBackground(1); }},
        {"reLayoutTwoSplitWidget", [](InteractionLiveManager *d) { d->reLayoutTwoSplitWidget(true); }},
        {"hideWidgets", [](InteractionLiveManager *d) { d->hideWidgets(); }},
        {"hideTitleWidget", [](InteractionLiveManager *d) { d->hideTitleWidget(); }},
        {"banned", [](InteractionLiveManager *d) { d->banned(); }},
        {"removeBanned", [](InteractionLiveManager *d) { d->removeBanned(); }},
        {"setCameraWidgetUpdateEnable", [](InteractionLiveManager *d) { d->setCameraWidgetUpdateEnable(false); }},
        {"setPptWidgetUpdateEnable", [](InteractionLiveManager *d) { d->setPptWidgetUpdateEnable(false); }},
        {"showRedEnvelopeWidget", [](InteractionLiveManager *d) { d->showRedEnvelopeWidget(10, QStringLiteral("e1")); }},
        {"showRedEnvelopeRainWidget", [](InteractionLiveManager *d) { d->showRedEnvelopeRainWidget(20); }},
        {"showPraiseWidget", [](InteractionLiveManager *d) { d->showPraiseWidget(); }},
        {"removeAllVideoWidget", [](InteractionLiveManager *d) { d->removeAllVideoWidget(); }},
    };
    // A misspelt operation in a row would otherwise yield an empty std::function, and calling that
    // throws. This check reports it as a plain test failure.
    QVERIFY(operations.contains(operation));
    operations.value(operation)(live());
    QCOMPARE(forwarded, expected);

    // For this row the name in the list is not enough: the rain widget must really exist inside
    // the window, be visible, and have taken over the 20 seconds passed in.
    if (expected.contains(QStringLiteral("three:RedEnvelopeRainWidget"))) {
        auto *rain = live()->getThreeSplitScreenWidget()->findChild<RedEnvelopeRainWidget *>();
        QVERIFY(rain);
        QVERIFY(rain->isVisible());
        QCOMPARE(rain->seconds(), 20);
    }
}

void TestLiveManager::currentWindowId_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("found");
    QTest::newRow("layout 4, own cell") << int(LiveModeThreeSplitStrip) << "1001" << true;
    QTest::newRow("layout 4, no such cell") << int(LiveModeThreeSplitStrip) << "9" << false;
    // The three-split window does hold a cell for 1001 in this test, but in mode 5 the lookup must
    // not find it.
    QTest::newRow("layout 5") << int(LiveModeThreeSplitInteraction) << "1001" << false;
    QTest::newRow("whole-body") << int(LiveModeWholeBody) << "1001" << true;
    QTest::newRow("no class mode") << int(LiveModeNone) << "1001" << false;
}

void TestLiveManager::currentWindowId()
{
    QFETCH(int, liveMode);
    QFETCH(QString, uid);
    QFETCH(bool, found);

    // Asking before any classroom window exists must give 0, not fail.
    QCOMPARE(live()->getCurrentWId(QStringLiteral("1001")), quintptr(0)); // no window yet
    ClassManager::getInstance()->setLiveMode(LiveMode(liveMode));
    openThreeSplit();
    live()->showWholeBodyScreenWidget();
    // Both windows get a cell with the same user id, so it is the class mode and not the cells
    // present that decides the result.
    live()->getThreeSplitScreenWidget()->getInteractionWidget()->addWidget(PeopleTypeSelf, QStringLiteral("1001"),
                                                                           QStringLiteral("我"), QString());
    live()->getWholeBodyScreenWidget()->getInteractionWidget()->addWidget(PeopleTypeOther, QStringLiteral("1001"),
                                                                          QStringLiteral("同学"), QString());
    // Only zero or non-zero is compared, as the actual native handle differs from run to run.
    QCOMPARE(live()->getCurrentWId(uid) != 0, found);
}

// ---- device check, settings and log-out ----

void TestLiveManager::deviceCheck_data()
{
    QTest::addColumn<bool>("inClassroom");
    // The number of camera previews the device check may start: one before class, none during
    // class.
    QTest::addColumn<int>("previews");
    QTest::newRow("before class") << false << 1;
    QTest::newRow("in class") << true << 0;
}

void TestLiveManager::deviceCheck()
{
    QFETCH(bool, inClassroom);
    QFETCH(int, previews);

    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerTencent);
    // The simulator is one object for the whole process and still holds the calls of earlier
    // tests. The exact counts below depend on starting from none.
    TrtcSimulator::instance()->clearCalls();
    live()->setInClassroom(inClassroom);
    live()->showDeviceDetectionWidget();
    DeviceDetectionWidget *check = live()->getDeviceDetectionWidget();
    QVERIFY(check);
    QVERIFY(check->isVisible());
    QVERIFY(live()->getDetection());
    QCOMPARE(check->deviceListSource(), DeviceDetectionWidget::DeviceListSource::Tencent);
    QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("startCameraDeviceTest")).size(), previews);
    // The speed test runs in both rows; being in class holds back only the camera preview.
    QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("startSpeedTest")).size(), 1);

    // While it shows, a second call only makes sure it exists.
    live()->showDeviceDetectionWidget();
    QCOMPARE(live()->getDeviceDetectionWidget(), check);
    QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("startSpeedTest")).size(), 1);

    // Hiding it ends the check: the next call tests again.
    check->hide();
    QVERIFY(!live()->getDetection());
    live()->showDeviceDetectionWidget();
    QCOMPARE(live()->getDeviceDetectionWidget(), check);
    // The calls were not cleared in between, so 2 means one new test after the check was hidden
    // and shown again with the same widget.
    QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("startSpeedTest")).size(), 2);
}

void TestLiveManager::deviceCheckEntersTheClassOfItsLayout_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<bool>("threeSplit");
    QTest::addColumn<bool>("wholeBody");
    QTest::newRow("three-split") << int(LiveModeThreeSplitStrip) << true << false;
    QTest::newRow("partner layout") << int(LiveModeThreeSplitInteraction) << true << false;
    QTest::newRow("whole-body") << int(LiveModeWholeBody) << false << true;
    // Without a layout no classroom window opens, but the room is still entered and the driver
    // counts as in the classroom.
    QTest::newRow("no layout: the room all the same") << int(LiveModeNone) << false << false;
}

void TestLiveManager::deviceCheckEntersTheClassOfItsLayout()
{
    QFETCH(int, liveMode);
    QFETCH(bool, threeSplit);
    QFETCH(bool, wholeBody);

    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerTencent);
    ClassManager::getInstance()->setLiveMode(LiveMode(liveMode));
    ClassInfo info;
    info.chatUrl = QStringLiteral("about:blank");
    info.lessonName = QStringLiteral("第1讲 函数的单调性");
    // The enter button passes no class data along, so the class details have to be in
    // AppDataManager before it is clicked.
    AppDataManager::getInstance()->setClassInfo(info);
    TrtcSimulator::instance()->clearCalls();
    live()->showDeviceDetectionWidget();
    DeviceDetectionWidget *check = live()->getDeviceDetectionWidget();
    QVERIFY(check && check->isVisible());

    check->enterButton()->click();
    QVERIFY(!check->isVisible());
    QVERIFY(!live()->getDetection());
    QVERIFY(live()->getInClassroom());
    // The getter returns null for a layout that was never opened, hence the null test first. A
    // missing window counts as not visible.
    QCOMPARE(live()->getThreeSplitScreenWidget() && live()->getThreeSplitScreenWidget()->isVisible(), threeSplit);
    QCOMPARE(live()->getWholeBodyScreenWidget() && live()->getWholeBodyScreenWidget()->isVisible(), wholeBody);
    // The tests stop before the room is entered.
    QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("stopSpeedTest")).size(), 1);
    QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("enterRoom")).size(), 1);
    // Counts alone would not show the order. The simulator numbers its calls, and the stop must
    // carry the lower number.
    QVERIFY(TrtcSimulator::instance()->calls(QStringLiteral("stopSpeedTest")).first().sequence
            < TrtcSimulator::instance()->calls(QStringLiteral("enterRoom")).first().sequence);
    // The class opened by the button is closed through the driver like any other. The row without
    // a layout has no window to close, so the flag is reset by hand afterwards.
    if (threeSplit)
        live()->hideThreeSplitWidget();
    if (wholeBody)
        live()->hideWholeBodyScreenWidget();
    live()->setInClassroom(false);
}

void TestLiveManager::settingDialogRunsModally()
{
    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerTencent);
    TrtcSimulator::instance()->clearCalls();
    QCoreApplication::setApplicationVersion(QStringLiteral("3.2.1"));
    QList<QDialog *> shown;
    // The answerer stands in for the user: it notes which dialog was run and returns 0 at once, so
    // showSettingDialog comes back without blocking.
    ModalBox::setAnswerer([&](QDialog *dialog) {
        shown << dialog;
        return 0;
    });
    // Being in class is the point here: the device check would start no preview, but the settings
    // dialog is expected to start one at each of its two showings.
    live()->setInClassroom(true);
    live()->showSettingDialog();
    live()->showSettingDialog();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0), shown.at(1)); // created once
    SetttingDialog *dialog = live()->getSettingDialog();
    QCOMPARE(shown.first(), dialog);
    QCOMPARE(dialog->label_20->text(), QStringLiteral("当前版本 V3.2.1"));
    QCOMPARE(dialog->deviceListSource(), DeviceDetectionWidget::DeviceListSource::Tencent);
    // The settings preview runs in class too.
    QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("startCameraDeviceTest")).size(), 2);
}

void TestLiveManager::logoutLeavesVisibleClassroom_data()
{
    QTest::addColumn<QString>("classroom"); // "none", "threeHidden", "three", "whole"
    QTest::addColumn<bool>("leaves");

    QTest::newRow("no classroom yet") << "none" << false;
    QTest::newRow("three-split hidden") << "threeHidden" << false;
    QTest::newRow("three-split visible") << "three" << true;
    QTest::newRow("whole-body visible") << "whole" << true;
}

void TestLiveManager::logoutLeavesVisibleClassroom()
{
    QFETCH(QString, classroom);
    QFETCH(bool, leaves);

    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerTencent);
    // The device check is open in every row, because logging out must hide it whether or not there
    // is a classroom to leave.
    live()->showDeviceDetectionWidget();
    if (classroom.startsWith(QLatin1String("three"))) {
        openThreeSplit();
        if (classroom == QLatin1String("threeHidden"))
            live()->hideThreeSplitWidget();
    } else if (classroom == QLatin1String("whole")) {
        live()->showWholeBodyScreenWidget();
    }
    // In the row without a classroom this is null, as no three-split window was ever created. The
    // casts below then yield null, no spy is made, and the leave count falls back to 0.
    QWidget *window = classroom == QLatin1String("whole")
        ? static_cast<QWidget *>(live()->getWholeBodyScreenWidget())
        : live()->getThreeSplitScreenWidget();
    std::unique_ptr<QSignalSpy> leaveSpy;
    if (auto *three = qobject_cast<ThreeSplitScreenWidget *>(window))
        leaveSpy = std::make_unique<QSignalSpy>(three, &ThreeSplitScreenWidget::sigLeaveLive);
    else if (auto *wholeBody = qobject_cast<WholeBodyScreenWidget *>(window))
        leaveSpy = std::make_unique<QSignalSpy>(wholeBody, &WholeBodyScreenWidget::sigLeaveLive);
    // Closing the window for the threeHidden row already sent a leave request. Taking the
    // difference leaves only what the log-out itself sends.
    const int leavesBefore = m_server.requestCount(QStringLiteral("/leave"));

    live()->logout();
    QVERIFY(!live()->getDeviceDetectionWidget()->isVisible());
    // The log-out must end a visible class once, seen as one signal from the window and one
    // request at the service. A class already closed must not be left a second time.
    QCOMPARE(leaveSpy ? leaveSpy->count() : 0, leaves ? 1 : 0);
    QCOMPARE(m_server.requestCount(QStringLiteral("/leave")) - leavesBefore, leaves ? 1 : 0);
    if (window)
        QVERIFY(!window->isVisible());
    if (leaves)
        QVERIFY(m_mainWindow->isVisible());
}

// ---- what the windows ask of the driver ----

void TestLiveManager::windowIntentsReachTheDriver_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QString>("intent");
    // What the intent is expected to lead to, written as one string. Depending on the intent it is
    // a dialog's class name, a handler, a forwarded operation, or how the class ended.
    QTest::addColumn<QString>("done");
    for (int mode : {int(LiveModeThreeSplitStrip), int(LiveModeWholeBody)}) {
        const bool three = mode == LiveModeThreeSplitStrip;
        const QByteArray window = three ? "three-split: " : "whole-body: ";
        QTest::newRow(window + "settings button") << mode << "settings" << "SetttingDialog";
        QTest::newRow(window + "screenshot button") << mode << "screenshot" << "onScreenShot";
        QTest::newRow(window + "leave") << mode << "leave" << "left";
        // Refresh and close are tried on the three-split window only, which makes five rows for it
        // and three for the whole-body window.
        if (three) {
            QTest::newRow(window + "refresh button") << mode << "refresh" << "three:reloadChatWebView";
            QTest::newRow(window + "close") << mode << "close" << "left, class over";
        }
    }
}

// Each window's bars and roads out reach the driver through its intents,
// which the driver connects as it takes the window.
void TestLiveManager::windowIntentsReachTheDriver()
{
    QFETCH(int, liveMode);
    QFETCH(QString, intent);
    QFETCH(QString, done);

    ClassManager::getInstance()->setLiveMode(LiveMode(liveMode));
    if (liveMode == LiveModeWholeBody)
        live()->showWholeBodyScreenWidget();
    else
        openThreeSplit();
    QWidget *window = live()->getClassroomWindow()->classroomWidget();
    QCOMPARE(window, liveMode == LiveModeWholeBody ? static_cast<QWidget *>(live()->getWholeBodyScreenWidget())
                                                   : live()->getThreeSplitScreenWidget());
    // Opening may already have sent requests; from here on a single leave request must come from
    // the intent under test.
    m_server.clearRequests();
    // The class starts out as running, so finding it over at the end can only come from the
    // intent. That is what separates close from leave.
    live()->setClassStatus(ClassStatusLecture);
    recordHandlers();
    QStringList forwarded;
    live()->setForwardHookForTest([&](QWidget *target, const QString &op) {
        forwarded << (target == live()->getThreeSplitScreenWidget() ? QStringLiteral("three:") : QStringLiteral("?:")) + op;
    });
    QStringList dialogs;
    ModalBox::setAnswerer([&](QDialog *dialog) {
        dialogs << QString::fromLatin1(dialog->metaObject()->className());
        return 0;
    });
    // Buttons are found by object name and the result is null when there is none, so each use
    // checks it before clicking.
    auto button = [window](const char *name) { return window->findChild<QAbstractButton *>(QLatin1String(name)); };

    if (intent == QLatin1String("settings")) {
        // The title bar's settings road (its form has no button of its own for it).
        auto *titleBar = window->findChild<ThreeSplitScreenTitleWidget *>(QStringLiteral("titleBar"));
        QVERIFY(titleBar);
        titleBar->on_pushButtonSet_clicked();
        QCOMPARE(dialogs.join(QStringLiteral(", ")), done);
    } else if (intent == QLatin1String("screenshot")) {
        QVERIFY(button("ScreenShotBtn"));
        button("ScreenShotBtn")->click();
        // Joining the whole list makes an additional handler fail the comparison too, since the
        // string would then contain a comma and a second name.
        QCOMPARE(m_handlers.join(QStringLiteral(", ")), done);
    } else if (intent == QLatin1String("refresh")) {
        QVERIFY(button("pushButtonRefresh"));
        button("pushButtonRefresh")->click();
        QCOMPARE(forwarded.join(QStringLiteral(", ")), done);
    } else {
        if (intent == QLatin1String("leave")) {
            // Each row has a fresh driver with only its own layout's window, so a null three-split
            // window means that the whole-body one is open.
            if (auto *three = live()->getThreeSplitScreenWidget())
                three->leaveLive();
            else
                live()->getWholeBodyScreenWidget()->leaveLive();
        } else {
            live()->getThreeSplitScreenWidget()->onClose();
        }
        // The class closed through the driver: its leave request went out.
        QCOMPARE(m_server.requestCount(QStringLiteral("/leave")), 1);
        QVERIFY(!window->isVisible());
        // Builds the same wording as the done column: leaving gives "left", while onClose must
        // also set the class status to over and gives "left, class over".
        QStringList happened{QStringLiteral("left")};
        if (live()->getClassStatus() == ClassStatusOver)
            happened << QStringLiteral("class over");
        QCOMPARE(happened.join(QStringLiteral(", ")), done);
    }
}

// The macro supplies main() with a QApplication, which the widgets and the qApp check need. The
// moc file is included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_MAIN(TestLiveManager)
#include "tst_livemanager.moc"
