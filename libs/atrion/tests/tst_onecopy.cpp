// One copy of the live class for the client's driver and the frame: for each
// vendor event both programs handle, the driver and the frame's controller run
// the same row of the kit's one dispatch and reach the same operation of the
// same kit controller (the kit's trace names it); what they do differently is
// a row the other program has not, or a flag.

#include "frametestsupport.h"

#include "classeventdispatch.h"
#include "classkittrace.h"
#include "interactionlivemanager.h"
#include "threesplitscreenwidget.h"

#include <QtTest>

namespace {

struct Reached
{
    const ClassEventDispatch::Row *row = nullptr;
    QStringList operations;
};

} // namespace

class TestOneCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sharedRowsReachTheSameCode_data();
    void sharedRowsReachTheSameCode();
    void differencesAreRows();

private:
    Reached run(bool frame, bool agora, const QString &type, const QVariantMap &fields);
    std::unique_ptr<FrameClass> m_class;
};

void TestOneCopy::initTestCase()
{
    qRegisterMetaType<QMap<QString, QVariant> *>();
    Controller::setSignInDelayForTest(60000);
    InteractionLiveManager::setSignInDelayForTest(60000);
}

void TestOneCopy::init()
{
    // The driver first: the frame then receives no event of the engines, each
    // program is handed its maps directly.
    m_class = std::make_unique<FrameClass>([] { InteractionLiveManager::getInstance(); });
    QVERIFY(m_class->ready);
    QVERIFY(!FrameClass::controller()->receivesEvents());
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    auto *driverWindow = new ThreeSplitScreenWidget(m_class->frame->fixture->mainWindow.get(), QString(),
                                                    LiveModeThreeSplitStrip);
    InteractionLiveManager::getInstance()->setThreeSplitScreenWidget(driverWindow);
    m_class->openClassroom(LiveModeThreeSplitStrip);
}

void TestOneCopy::cleanup()
{
    ClassKitTrace::setHookForTest({});
    ClassEventDispatch::setRowHookForTest({});
    InteractionLiveManager::freeSingleton();
    m_class.reset();
}

Reached TestOneCopy::run(bool frame, bool agora, const QString &type, const QVariantMap &fields)
{
    Reached reached;
    ClassEventDispatch::setRowHookForTest(
        [&](ClassProgram::Kind, ClassEventDispatch::Path, const ClassEventDispatch::Row &row) {
            if (!reached.row)
                reached.row = &row;
        });
    ClassKitTrace::setHookForTest([&](const char *operation) { reached.operations << QString::fromLatin1(operation); });
    auto *map = new QMap<QString, QVariant>(fields);
    map->insert(QStringLiteral("type"), type);
    if (frame)
        agora ? FrameClass::controller()->processEventAgora(map) : FrameClass::controller()->processEventTencent(map);
    else
        agora ? InteractionLiveManager::getInstance()->processEventAgora(map)
              : InteractionLiveManager::getInstance()->processEventTencent(map);
    ClassKitTrace::setHookForTest({});
    ClassEventDispatch::setRowHookForTest({});
    return reached;
}

void TestOneCopy::sharedRowsReachTheSameCode_data()
{
    QTest::addColumn<bool>("agora");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantMap>("fields");
    const QVariantMap invitation{{"rtmUserid", FrameData::kTeacherPeer}, {"videoType", 2}, {"interactionId", "i-1"}};
    const QVariantMap student{{"uid", 6006}, {"state", 2}, {"studentName", "Li"}};
    auto row = [](bool agora, const char *type, const QVariantMap &fields) {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(agora ? "agora" : "tencent", type)))
            << agora << QString::fromLatin1(type) << fields;
    };
    row(true, "clientRoleChanged", {{"newRole", 1}});
    row(true, "cpuOccupy", {{"cpuOccupy", 20}});
    row(true, "lastmileQuality", {{"networkQuality", 2}});
    row(true, "networkQuality", {{"txQuality", 1}, {"rxQuality", 2}});
    row(true, "userJoined", student);
    row(true, "userOffline", student);
    row(true, "remoteVideoStateChanged", student);
    row(true, "muteInteractiveVideo", {{"muteVideo", true}});
    row(true, "networkDisconnected", {});
    row(true, "singleLinkMicrophoneInvitation", invitation);
    row(true, "singleConnectOneselfFailed", {});
    row(true, "singleLinkConnectOneselfSucceed", {});
    row(true, "localVideoStateChanged", {});
    row(true, "multipleLinkHangUp", student);
    row(true, "hangUpAll", {});
    row(true, "singleTeacherConnectOther", student);
    row(true, "singleLinkTeacherCancle", {});
    row(true, "multipleLinkMicrophoneInvitation", invitation);
    row(true, "multipleLinkHandsUpFailure", {});
    row(true, "multipleLinkHandsUpSucceed", {});
    row(true, "multipleLinkCancleHandsUpFailure", {});
    row(true, "multipleLinkCancleHandsUpSucceed", {});
    row(true, "multipleLinkTeacherAgreeOnself", {});
    row(true, "multipleLinkTeacherAgreeOther", student);
    row(true, "multipleLinkTeacherHangupOneself", {});
    row(true, "beginClass", {});
    row(true, "metaData", {{"jsonBytes", QByteArray(R"({"type":"SWITCH_CAMERA","switch":true})")}});
    const QVariantMap stream{{"jsonBytes", QByteArray(R"({"userId":"trtc-teacher","available":true})")}};
    row(false, "tencentOnUserVideoAvailable", stream);
    row(false, "tencentOnUserSubStreamAvailable", stream);
}

void TestOneCopy::sharedRowsReachTheSameCode()
{
    QFETCH(bool, agora);
    QFETCH(QString, type);
    QFETCH(QVariantMap, fields);
    const Reached driver = run(false, agora, type, fields);
    const Reached frame = run(true, agora, type, fields);
    // One row of the one table, and the same kit operation first.
    QVERIFY(driver.row);
    QCOMPARE(frame.row, driver.row);
    QVERIFY2(!driver.operations.isEmpty(), "the driver reached no kit controller");
    QVERIFY2(!frame.operations.isEmpty(), "the frame reached no kit controller");
    QCOMPARE(frame.operations.first(), driver.operations.first());
}

void TestOneCopy::differencesAreRows()
{
    // The frame's own rows the driver's table has not: an upgrade toast there.
    for (const char *type : {"kickOut", "onUserMuteVideo", "multipleLinkTeacherIgnoreOnself", "multipleLinkHangupSuccess"}) {
        const Reached driver = run(false, true, QString::fromLatin1(type), {});
        QVERIFY2(!driver.row, type);
    }
    // The client's Tencent rows the frame passes silently.
    for (const char *type : {"remoteUserEnterRoom", "beginHomeWork", "hangUpAll"}) {
        const Reached frame = run(true, false, QString::fromLatin1(type), {});
        QVERIFY2(!frame.row, type);
    }
}

QTEST_MAIN(TestOneCopy)
#include "tst_onecopy.moc"
