// RtcManager over the simulated engines: vendor and role choice, each vendor's
// set-up, room entry and exit by vendor, role and link-mic status, the stored room
// volume, the line switch, the Agora tear-down, and no credential in any log.
#include "agorartminfo.h"
#include "confhubtestsupport.h"
#include "cseatlink.h"
#include "devicemanger.h"
#include "interactionmanager.h"
#include "logcapture.h"
#include "mediabridge.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using agora::sim::AgoraSimulator;
using agora::sim::DeviceKind;
using agora::sim::RtmSimulator;
using tim::sim::TimSimulator;
using trtc::sim::TrtcSimulator;

namespace {

const QString kTeacherImId = QStringLiteral("im-teacher");

// Gives an empty map when nothing was recorded, so a missing call fails the caller's compare
// instead of reading last() of an empty list. A missing key converts to 0, false or an empty
// string, so an expected value of that kind needs a separate check that the call was made.
QVariantMap lastArgs(const QList<simcore::RecordedCall> &calls)
{
    return calls.isEmpty() ? QVariantMap() : calls.last().args;
}

// The same rule as lastArgs(), kept apart because the TRTC simulator records its calls in a type
// of its own.
QVariantMap lastTrtcArgs(const QString &method)
{
    const QList<trtc::sim::RecordedCall> calls = TrtcSimulator::instance()->calls(method);
    return calls.isEmpty() ? QVariantMap() : calls.last().args;
}

// Counts only what the recorder still holds: tests that call clearCalls() first count from that
// point on.
int rtmCalls(const QString &method)
{
    return RtmSimulator::instance()->calls(method).size();
}

// The command types the student sent to the teacher, on either carrier, oldest first.
QStringList sentToTeacher()
{
    // A message that does not parse still adds an empty entry, so it shows up as a difference in
    // the compared list and is not lost.
    QStringList types;
    // On this carrier the text argument is the JSON command itself, so one parse reaches its type.
    for (const auto &call : RtmSimulator::instance()->calls(QStringLiteral("sendMessageToPeer")))
        types << QJsonDocument::fromJson(call.args.value("text").toByteArray()).object().value("type").toString();
    for (const auto &call : TimSimulator::instance()->calls(QStringLiteral("TIMMsgSendNewMsg"))) {
        // An IM message wraps the command twice. The outer JSON has message_elem_array, and
        // custom_elem_data of its first element is a string that holds JSON again, hence the
        // second parse below. Group and personal messages are both taken; callers tell them apart
        // by convId.
        const QJsonObject message = QJsonDocument::fromJson(call.args.value("message").toByteArray()).object();
        const QString data = message.value("message_elem_array").toArray().at(0).toObject().value("custom_elem_data").toString();
        types << QJsonDocument::fromJson(data.toUtf8()).object().value("type").toString();
    }
    return types;
}

// Every file under folder holding needle.
QStringList filesHolding(const QString &folder, const QByteArray &needle)
{
    // Each file is read whole, so a needle is found wherever it stands in the file. Files that
    // cannot be opened are passed over.
    QStringList found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << file.fileName();
    }
    return found;
}

} // namespace

// Qt Test runs each private slot as a test, once per row when a slot with the same name and _data
// exists, with init() and cleanup() around each run. The simulators are process-wide singletons,
// so the tests judge them by differences from a baseline or after clearCalls().
class TestRtcManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void singletonOwnsItsParts();
    void vendorByName_data();
    void vendorByName();
    void teacherTypeByName_data();
    void teacherTypeByName();

    void agoraSetUp_data();
    void agoraSetUp();
    void agoraRtcFailureSkipsSignalling();
    void signallingSetUpOnce();
    void signallingFirstThenRtc();
    void tencentSetUp();
    void tencentRefusalStaysRefused();
    void imSetUpWithOwnId();

    void enterRoom_data();
    void enterRoom();
    void leaveRoom_data();
    void leaveRoom();
    void downMicrophone_data();
    void downMicrophone();
    void deviceTests_data();
    void deviceTests();
    void roomVolumeRestored_data();
    void roomVolumeRestored();
    void switchLine_data();
    void switchLine();
    void destroyAgoraRtc();
    void noCredentialInAnyLog();

private:
    // Asked for anew at each use, so that no pointer is held over freeSingleton(), which destroys
    // the object.
    RtcManager *manager() const { return RtcManager::getInstance(); }
    // Engine objects and signalling services made by this test.
    int enginesMade() const { return AgoraSimulator::instance()->enginesCreated() - m_enginesBefore; }
    int servicesMade() const { return RtmSimulator::instance()->servicesCreated() - m_servicesBefore; }
    void enterAgora(TeacherType type);
    void enterTencent();

    // Holds the surroundings of one test run. cleanup() must empty it before the next init(),
    // since reset(new ...) builds the new fixture before it destroys an old one.
    std::unique_ptr<ClassroomFixture> m_class;
    // The simulators' creation counters are read at the start of each run and subtracted later, so
    // engines and services of earlier tests do not count.
    int m_enginesBefore = 0;
    int m_servicesBefore = 0;
};

void TestRtcManager::init()
{
    m_class.reset(new ClassroomFixture);
    Mediabridge::GetInstance()->Uninitialize(nullptr);
    // The baselines are taken after the fixture and the bridge call, so whatever those two may
    // create is left out of enginesMade() and servicesMade().
    m_enginesBefore = AgoraSimulator::instance()->enginesCreated();
    m_servicesBefore = RtmSimulator::instance()->servicesCreated();
    // The teacher's ids on both carriers must be known before a command is sent. leaveRoom()
    // expects its Agora commands at peer 31 and its Tencent commands at kTeacherImId.
    RtmManager::getInstance()->getRtmInfoManager()->getAgoraRtmInfo()->setTeacherRtmUserid(QStringLiteral("31"));
    RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo()->setTeacherImUserid(kTeacherImId);
}

// Runs after a failed test too, so a compare that ends a test early does not leave its fixture to
// the next one.
void TestRtcManager::cleanup()
{
    m_class.reset();
}

// Brings the student fully into an Agora room: vendor, set-up, entry, then a wait for the
// signalling channel. The vendor has to come first because initRtc() and enterRoom() act on the
// chosen one.
void TestRtcManager::enterAgora(TeacherType type)
{
    RtcManager *rtc = manager();
    rtc->setRtcManufacturer(RtcManufacturerAgora);
    rtc->initRtc();
    rtc->enterRoom(type, true, false);
    // The channel is joined only once the login has come through, so the event loop must run
    // before a test may send commands. service() is tested first because it can be null.
    QTRY_VERIFY(RtmSimulator::instance()->service() && !RtmSimulator::instance()->service()->joinedChannels().isEmpty());
}

// The Tencent counterpart of enterAgora(). It always enters with the teacher role, which this
// vendor does not store, so a test that needs the assistant sets the type itself.
void TestRtcManager::enterTencent()
{
    RtcManager *rtc = manager();
    rtc->setRtcManufacturer(RtcManufacturerTencent);
    rtc->initRtc();
    rtc->enterRoom(TeacherTypeTeacher, true, false);
    // The group join follows the IM login and comes later than enterRoom() returns. Without this
    // wait, a later clearCalls() could run before the entry's own calls were recorded.
    QTRY_VERIFY(TimSimulator::instance()->joinedGroups().contains(ClassData::kImGroup));
}

void TestRtcManager::singletonOwnsItsParts()
{
    RtcManager *rtc = manager();
    QCOMPARE(RtcManager::getInstance(), rtc);
    QVERIFY(rtc->getRtcInfoManager()->getAgoraRtcInfo());
    QVERIFY(rtc->getRtcInfoManager()->getTencentRtcInfo());
    QVERIFY(rtc->getInteractionManager());
    QVERIFY(rtc->getDeviceManger());
    QCOMPARE(rtc->getDeviceManger()->parent(), rtc);
    QVERIFY(!rtc->getStudentLive());
    // From here on the values of an untouched manager are checked: Agora, teacher, initial channel
    // status and host id 0.
    QCOMPARE(rtc->getRtcManufacturer(), RtcManufacturerAgora);
    QCOMPARE(rtc->getTeacherType(), TeacherTypeTeacher);
    QCOMPARE(rtc->getChannelStatus(), ChannelStatusInitial);
    QCOMPARE(rtc->getCurrentRtcUserInfo()->getHostUserId(), 0);

    // A QPointer turns null when its object is destroyed, so after freeSingleton() both can be
    // tested without touching freed memory. The plain pointer rtc must not be used from then on.
    QPointer<InteractionManager> interaction = rtc->getInteractionManager();
    QPointer<DeviceManger> devices = rtc->getDeviceManger();
    RtcManager::freeSingleton();
    QVERIFY(!interaction);
    QVERIFY(!devices);
    // Only non-null is asked for, not a different address, since a new object may be placed where
    // the old one stood.
    QVERIFY(RtcManager::getInstance() != nullptr);
}

// 0 is Agora and 1 is Tencent. Each row starts where a wrong match would show: "Agora" starts from
// 1, so a match that ignored case would give 0 and fail.
void TestRtcManager::vendorByName_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("after");
    QTest::newRow("agora") << 1 << "agora" << 0;
    QTest::newRow("tencent") << 0 << "tencent" << 1;
    QTest::newRow("capital A keeps") << 1 << "Agora" << 1;
    QTest::newRow("empty keeps") << 1 << "" << 1;
    QTest::newRow("unknown keeps") << 0 << "zego" << 0;
}

void TestRtcManager::vendorByName()
{
    QFETCH(int, before);
    QFETCH(QString, name);
    QFETCH(int, after);
    // The enum overload fixes the starting point; the string overload in the next line is the one
    // under test.
    manager()->setRtcManufacturer(RtcManufacturer(before));
    manager()->setRtcManufacturer(name);
    QCOMPARE(int(manager()->getRtcManufacturer()), after);
    // Choosing a vendor sets nothing up.
    QCOMPARE(AgoraSimulator::instance()->calls().size(), 0);
    QVERIFY(!TimSimulator::instance()->initialized());
}

// 0 is the teacher and 1 the assistant. The recognised names start from the opposite value, so
// doing nothing would fail; the others start where a false match would change the result.
void TestRtcManager::teacherTypeByName_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("after");
    QTest::newRow("teacher") << 1 << "teacher" << 0;
    QTest::newRow("assistant") << 0 << "assistant" << 1;
    QTest::newRow("other keeps") << 1 << "sub_class_manager" << 1;
    QTest::newRow("capitals keep") << 0 << "Assistant" << 0;
}

void TestRtcManager::teacherTypeByName()
{
    QFETCH(int, before);
    QFETCH(QString, name);
    QFETCH(int, after);
    manager()->setTeacherType(TeacherType(before));
    manager()->setTeacherType(name);
    QCOMPARE(int(manager()->getTeacherType()), after);
}

// Environment 1 selects the production app id. 3 stands for the remaining values, which share the
// other id.
void TestRtcManager::agoraSetUp_data()
{
    QTest::addColumn<int>("environment");
    QTest::addColumn<QString>("appId");
    QTest::newRow("production") << 1 << ClassData::kAgoraAppIdProduction;
    QTest::newRow("any other environment") << 3 << ClassData::kAgoraAppIdOther;
}

void TestRtcManager::agoraSetUp()
{
    QFETCH(int, environment);
    QFETCH(QString, appId);
    // The environment has to be loaded before initRtc(), because the app id is taken during set-up
    // and a second set-up changes nothing.
    ConfigureManager::Instance().loadFromJson(ClassData::configuration(environment));
    RtcManager *rtc = manager();
    // Called twice on purpose. The second call must find everything in place, so one engine, one
    // service and one initialize on each are expected below.
    rtc->initRtc();
    rtc->initRtc();

    AgoraSimulator *rtcSim = AgoraSimulator::instance();
    QCOMPARE(enginesMade(), 1);
    QVERIFY(rtc->getStudentLive());
    QCOMPARE(rtcSim->engine()->appId(), appId);
    QCOMPARE(rtcSim->calls(QStringLiteral("initialize")).size(), 1);
    QCOMPARE(servicesMade(), 1);
    // Signalling runs under the same app id as the engine, whichever environment is chosen.
    QCOMPARE(RtmSimulator::instance()->service()->appId(), appId);
    QCOMPARE(rtmCalls(QStringLiteral("initialize")), 1);
    // The engine's logs go to the application folder's log folder.
    QVERIFY(rtcSim->engine()->logFile().startsWith(m_class->env.filePath(QStringLiteral("log"))));
    // The devices are set up once, with the engine.
    QCOMPARE(rtcSim->deviceVolume(DeviceKind::Recording), 255);
    QVERIFY(!rtcSim->deviceMuted(DeviceKind::Recording));
    QVERIFY(!rtcSim->deviceMuted(DeviceKind::Playback));
    // Nothing of the other vendor.
    QVERIFY(TrtcSimulator::instance()->calls(QStringLiteral("setLogDirPath")).isEmpty());
    QVERIFY(!TimSimulator::instance()->initialized());
}

void TestRtcManager::agoraRtcFailureSkipsSignalling()
{
    // A non-zero result makes the engine refuse. The live object stays, no signalling service is
    // made, and the user sees no message box, unlike a refusal by the Tencent engine.
    AgoraSimulator::instance()->setResult(QStringLiteral("initialize"), 101);
    manager()->initRtc();
    QVERIFY(manager()->getStudentLive());
    QCOMPARE(servicesMade(), 0);
    QCOMPARE(m_class->boxes.count(), 0);
    // A later set-up is not tried again.
    AgoraSimulator::instance()->setResult(QStringLiteral("initialize"), 0);
    // With the result back at 0 a second attempt would succeed, so the count of one initialize
    // shows that none was made. The Agora set-up is called directly, past the vendor choice in
    // initRtc().
    manager()->initRtcAgora();
    QCOMPARE(AgoraSimulator::instance()->calls(QStringLiteral("initialize")).size(), 1);
}

// initRtc() has already set up the signalling, so both direct calls after it must be without
// effect.
void TestRtcManager::signallingSetUpOnce()
{
    manager()->initRtc();
    manager()->initAgoraRtm();
    manager()->initAgoraRtm();
    QCOMPARE(servicesMade(), 1);
    QCOMPARE(rtmCalls(QStringLiteral("initialize")), 1);
}

void TestRtcManager::signallingFirstThenRtc()
{
    // The settings dialog of a class on the other vendor makes the engine object
    // for signalling; the Agora set-up later still brings the engine up.
    manager()->setRtcManufacturer(RtcManufacturerTencent);
    // Signalling needs the live object but not a running engine: the object exists afterwards
    // while initialize has been called 0 times.
    manager()->initAgoraRtm();
    QVERIFY(manager()->getStudentLive());
    QCOMPARE(AgoraSimulator::instance()->calls(QStringLiteral("initialize")).size(), 0);
    manager()->setRtcManufacturer(RtcManufacturerAgora);
    manager()->initRtc();
    // The engine object made for signalling is taken over, not replaced: 1 engine and 1
    // initialize. The service made earlier is kept as well.
    QCOMPARE(enginesMade(), 1);
    QCOMPARE(AgoraSimulator::instance()->calls(QStringLiteral("initialize")).size(), 1);
    QCOMPARE(servicesMade(), 1);
    QCOMPARE(rtmCalls(QStringLiteral("initialize")), 1);
}

void TestRtcManager::tencentSetUp()
{
    // Attached before the set-up, so that no event of the engine can pass unseen.
    EventRecorder events(manager());
    manager()->setRtcManufacturer(RtcManufacturerTencent);
    QVERIFY(manager()->initTencentRtc());
    QCOMPARE(lastTrtcArgs(QStringLiteral("setLogDirPath")).value("path").toString(),
             m_class->env.filePath(QStringLiteral("log")));
    QCOMPARE(lastTrtcArgs(QStringLiteral("setLogLevel")).value("level").toInt(), 4);
    // The handler was registered before the engine was made: the engine's events reach it.
    TrtcSimulator::instance()->sharedCloud()->remoteUserEnterRoom(QStringLiteral("trtc-teacher"));
    // The event reaches the recorder through the manager, so waiting for it tests the whole way
    // from the engine's callback to the manager's signal.
    QVERIFY(events.waitFor(QStringLiteral("remoteUserEnterRoom")) >= 0);
    // A repeated set-up reports success again but does no work: the log folder is still set only
    // once.
    QVERIFY(manager()->initTencentRtc());
    QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("setLogDirPath")).size(), 1);
    // initTencentRtc() covers the engine alone. The IM side starts with the room entry or with
    // initTencentIm().
    QVERIFY(!AgoraSimulator::instance()->engine());
    QVERIFY(!TimSimulator::instance()->initialized());
}

void TestRtcManager::tencentRefusalStaysRefused()
{
    int attempts = 0;
    // The hook puts -1 in place of the set-up result, whatever that was, and counts how often a
    // set-up gets that far.
    manager()->setTencentSetupResultHook([&attempts](int) {
        ++attempts;
        return -1;
    });
    manager()->setRtcManufacturer(RtcManufacturerTencent);
    QVERIFY(!manager()->initTencentRtc());
    QCOMPARE(m_class->boxes.count(), 1);
    const ShownBox box = m_class->boxes.last();
    // One warning box with a single OK button tells the user that the Tencent engine could not be
    // set up and that technical staff should be contacted.
    QCOMPARE(box.title, QStringLiteral("警告"));
    QCOMPARE(box.text, QStringLiteral("腾讯rtcSDK初始化失败，请联系技术人员"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // Refused it stays: no new attempt, no second box.
    QVERIFY(!manager()->initTencentRtc());
    // The general set-up with this vendor chosen must also respect the earlier refusal, so
    // attempts stays at 1 by this way in too.
    manager()->initRtc();
    QCOMPARE(attempts, 1);
    QCOMPARE(m_class->boxes.count(), 1);

    // The room entry goes on with the signalling.
    manager()->enterTencentRoom(TeacherTypeTeacher);
    // IM does not depend on the engine: it is set up and logged in during the entry although the
    // engine was refused.
    QVERIFY(TimSimulator::instance()->initialized());
    QCOMPARE(lastArgs(TimSimulator::instance()->calls(QStringLiteral("TIMLogin"))).value("userId").toString(),
             ClassData::kImUserId);
    QCOMPARE(attempts, 1);
}

void TestRtcManager::imSetUpWithOwnId()
{
    // The second call must not repeat TIMInit, as the count below checks.
    manager()->initTencentIm();
    manager()->initTencentIm();
    TimSimulator *im = TimSimulator::instance();
    QCOMPARE(im->calls(QStringLiteral("TIMInit")).size(), 1);
    QCOMPARE(im->sdkAppId(), ClassData::kImAppId);

    // The handler knows the student's own id: the group's news of the student
    // itself is not reported as another's.
    EventRecorder events(manager());
    manager()->enterTencentIm();
    QTRY_VERIFY(im->joinedGroups().contains(ClassData::kImGroup));
    // %1 is the IM id by which the handler recognises the student, %2 the engine id that is passed
    // on in the event.
    const QString agree = QStringLiteral(R"({"type":"MICROPHONE_AGREE","data":{"selectedUser":{"unifiedId":"%1","trtc_id":"%2"}}})");
    // The message about the student goes first, the one about another user second. Once the second
    // has come through, the first has had its turn, so the missing event is a real result and not
    // just a late one.
    im->farSide()->groupMessage(ClassData::kImGroup.toStdString(), "im-teacher",
                                agree.arg(ClassData::kImUserId, QStringLiteral("own")).toStdString());
    im->farSide()->groupMessage(ClassData::kImGroup.toStdString(), "im-teacher",
                                agree.arg(QStringLiteral("im-other"), QStringLiteral("other")).toStdString());
    QVERIFY(events.waitFor(QStringLiteral("multipleLinkTeacherAgreeOther")) >= 0);
    // One event for two messages shows that the student's own was dropped. Its uid is "other", the
    // trtc_id, and not "im-other", the unifiedId.
    QCOMPARE(events.events().size(), 1);
    QCOMPARE(events.events().first().map.value("uid").toString(), QStringLiteral("other"));
}

void TestRtcManager::enterRoom_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("role");
    QTest::newRow("agora, lecturer's room") << 0 << 0;
    QTest::newRow("agora, assistant's room") << 0 << 1;
    QTest::newRow("tencent, lecturer") << 1 << 0;
    QTest::newRow("tencent, assistant: one room") << 1 << 1;
}

void TestRtcManager::enterRoom()
{
    QFETCH(int, vendor);
    QFETCH(int, role);
    const bool assistant = role == 1;
    RtcManager *rtc = manager();
    // Starting from the teacher makes both outcomes visible: an Agora entry as assistant must
    // change the type to 1, while a Tencent entry with the same role must leave it at 0.
    rtc->setTeacherType(TeacherTypeTeacher);
    rtc->setRtcManufacturer(RtcManufacturer(vendor));
    rtc->initRtc();
    rtc->enterRoom(TeacherType(role), true, false);

    if (vendor == 0) {
        AgoraSimulator *rtcSim = AgoraSimulator::instance();
        // Audience first, then the room of the role.
        const QStringList methods = [&] {
            QStringList list;
            for (const auto &call : rtcSim->calls())
                list << call.method;
            return list;
        }();
        // indexOf() gives -1 for a missing method, and -1 would pass the "less than" test in the
        // next line, so the presence of setClientRole is checked on its own first.
        QVERIFY(methods.indexOf("setClientRole") >= 0);
        QVERIFY(methods.indexOf("setClientRole") < methods.indexOf("joinChannel"));
        QCOMPARE(rtcSim->engine()->clientRole(), 2);
        const QVariantMap join = lastArgs(rtcSim->calls(QStringLiteral("joinChannel")));
        // Token, channel and user id must come from the same set: the Sec values for the
        // assistant's room, the plain ones for the lecturer's. The login below follows the same
        // split.
        QCOMPARE(join.value("token").toString(), assistant ? ClassData::kRtcTokenSec : ClassData::kRtcToken);
        QCOMPARE(join.value("channelId").toString(), assistant ? ClassData::kRtcChannelSec : ClassData::kRtcChannel);
        QCOMPARE(join.value("uid").toUInt(), unsigned(assistant ? ClassData::kRtcUserIdSec : ClassData::kRtcUserId));
        const QVariantMap login = lastArgs(RtmSimulator::instance()->calls(QStringLiteral("login")));
        QCOMPARE(login.value("token").toString(), assistant ? ClassData::kRtmTokenSec : ClassData::kRtmToken);
        QCOMPARE(login.value("userId").toString(), assistant ? ClassData::kRtmUserIdSec : ClassData::kRtmUserId);
        // The login joins the room's signalling channel.
        QTRY_COMPARE(RtmSimulator::instance()->service()->joinedChannels(),
                     QStringList{assistant ? ClassData::kRtmChannelSec : ClassData::kRtmChannel});
        QCOMPARE(int(rtc->getTeacherType()), role);
        QVERIFY(!TimSimulator::instance()->initialized());
    } else {
        // Both Tencent rows expect the same values, since this vendor has one room for lecturer
        // and assistant.
        const QVariantMap entry = lastTrtcArgs(QStringLiteral("enterRoom"));
        QCOMPARE(entry.value("sdkAppId").toInt(), ClassData::kTencentAppId);
        QCOMPARE(entry.value("userId").toString(), ClassData::kTencentUserId);
        QCOMPARE(entry.value("userSig").toString(), ClassData::kTencentSignature);
        QCOMPARE(entry.value("role").toInt(), 21);
        // The room is passed as a string, strGroupId inside the businessInfo JSON, so it is read
        // from there.
        QCOMPARE(QJsonDocument::fromJson(entry.value("businessInfo").toByteArray()).object().value("strGroupId").toString(),
                 ClassData::kTencentRoom);
        TimSimulator *im = TimSimulator::instance();
        QCOMPARE(im->calls(QStringLiteral("TIMInit")).size(), 1);
        QCOMPARE(lastArgs(im->calls(QStringLiteral("TIMLogin"))).value("userSig").toString(), ClassData::kImSignature);
        QTRY_VERIFY(im->joinedGroups().contains(ClassData::kImGroup));
        // The role stays as it was.
        QCOMPARE(rtc->getTeacherType(), TeacherTypeTeacher);
        QCOMPARE(enginesMade(), 0);
    }
}

// Speak mode 0 is the single link and 1 the multiple link. It decides the command on Tencent only;
// on Agora nothing is sent at all.
void TestRtcManager::downMicrophone_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("speakMode");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("agora") << 0 << 0 << QStringList();
    QTest::newRow("tencent, single link") << 1 << 0 << QStringList{"MICROPHONE_SINGLE_HANGUP"};
    QTest::newRow("tencent, multiple link") << 1 << 1 << QStringList{"MICROPHONE_END_USER"};
}

void TestRtcManager::downMicrophone()
{
    QFETCH(int, vendor);
    QFETCH(int, speakMode);
    QFETCH(QStringList, sent);
    vendor == 0 ? enterAgora(TeacherTypeTeacher) : enterTencent();
    manager()->getInteractionManager()->setSpeakType(SpeakMode(speakMode));
    // The entry has made calls of its own. Clearing here leaves only what downMicrophone() sends.
    RtmSimulator::instance()->clearCalls();
    TimSimulator::instance()->clearCalls();

    manager()->downMicrophone();

    QCOMPARE(sentToTeacher(), sent);
    // The class is told: the group, not the teacher alone.
    for (const auto &call : TimSimulator::instance()->calls(QStringLiteral("TIMMsgSendNewMsg")))
        QCOMPARE(call.args.value("convId").toString(), ClassData::kImGroup);
}

void TestRtcManager::deviceTests_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<QString>("camera");  // the engine call of the camera test
    QTest::addColumn<QString>("network"); // the engine call of the network test
    QTest::newRow("agora") << 0 << "enableLocalVideo" << "enableLastmileTest";
    QTest::newRow("tencent") << 1 << "startCameraDeviceTest" << "startSpeedTest";
}

void TestRtcManager::deviceTests()
{
    QFETCH(int, vendor);
    QFETCH(QString, camera);
    QFETCH(QString, network);
    RtcManager *rtc = manager();
    rtc->setRtcManufacturer(vendor == 0 ? RtcManufacturerAgora : RtcManufacturerTencent);
    rtc->initRtc();
    // Set-up may already have touched the camera or the network test, so only calls made after
    // this point are counted.
    AgoraSimulator::instance()->clearCalls();
    TrtcSimulator::instance()->clearCalls();
    // Asks the simulator of the row's vendor, so that both rows share the same compares.
    auto calls = [vendor](const QString &method) {
        return vendor == 0 ? AgoraSimulator::instance()->calls(method).size()
                           : TrtcSimulator::instance()->calls(method).size();
    };

    // winId() makes the widget create its native window, which gives the camera test a real
    // handle. The widget has to stay alive while the handle is in use.
    QWidget preview;
    rtc->testCamera(true, reinterpret_cast<HWND>(preview.winId()));
    rtc->testNetwork(true);
    QCOMPARE(calls(camera), 1);
    QCOMPARE(calls(network), 1);
}

// Status 0 is no link, 1 a raised hand, 2 on the microphone. The speak mode matters only for
// Tencent at status 2: mode 0 sends MICROPHONE_SINGLE_HANGUP and mode 1 MICROPHONE_HANGUP. A
// raised hand is cancelled with the same command on both vendors.
void TestRtcManager::leaveRoom_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("speakMode");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("agora, no link") << 0 << 0 << 0 << QStringList();
    QTest::newRow("agora, hand raised") << 0 << 1 << 0 << QStringList{"MICROPHONE_CANCEL_HANDUP"};
    QTest::newRow("agora, on the microphone") << 0 << 2 << 0 << QStringList{"MICROPHONE_HANGUP"};
    QTest::newRow("tencent, no link") << 1 << 0 << 0 << QStringList();
    QTest::newRow("tencent, hand raised") << 1 << 1 << 0 << QStringList{"MICROPHONE_CANCEL_HANDUP"};
    QTest::newRow("tencent, single link") << 1 << 2 << 0 << QStringList{"MICROPHONE_SINGLE_HANGUP"};
    QTest::newRow("tencent, multiple link") << 1 << 2 << 1 << QStringList{"MICROPHONE_HANGUP"};
}

void TestRtcManager::leaveRoom()
{
    QFETCH(int, vendor);
    QFETCH(int, status);
    QFETCH(int, speakMode);
    QFETCH(QStringList, sent);
    vendor == 0 ? enterAgora(TeacherTypeTeacher) : enterTencent();
    RtcManager *rtc = manager();
    InteractionManager *interaction = rtc->getInteractionManager();
    // The link state is set directly instead of playing through a hand-raise, and before the
    // recorders are cleared, so anything the setters cause is not counted as part of leaving.
    interaction->setVideoInteractiveStatus(VideoInteractiveStatus(status));
    interaction->setSpeakType(SpeakMode(speakMode));
    // Raised so that the two ways of leaving differ visibly: the Agora leave must lower it, the
    // Tencent leave must keep it.
    rtc->setSwitch(true);
    AgoraSimulator::instance()->clearCalls();
    RtmSimulator::instance()->clearCalls();
    TimSimulator::instance()->clearCalls();
    TrtcSimulator::instance()->clearCalls();

    rtc->leaveRoom();

    QCOMPARE(sentToTeacher(), sent);
    QCOMPARE(interaction->getVideoInteractiveStatus(), VideoInteractiveNone);
    // Only leaving from the microphone counts as the student's own hang-up; withdrawing a raised
    // hand does not.
    QCOMPARE(interaction->getInitiativeHangup(), status == 2);
    if (vendor == 0) {
        if (!sent.isEmpty()) {
            const QVariantMap peer = lastArgs(RtmSimulator::instance()->calls(QStringLiteral("sendMessageToPeer")));
            QCOMPARE(peer.value("peerId").toString(), QStringLiteral("31"));
        }
        // On the microphone the student goes back to audience before hanging up.
        QCOMPARE(AgoraSimulator::instance()->calls(QStringLiteral("setClientRole")).size(), status == 2 ? 1 : 0);
        QCOMPARE(AgoraSimulator::instance()->calls(QStringLiteral("leaveChannel")).size(), 1);
        // The signalling winds down after the command went out.
        QStringList methods;
        for (const auto &call : RtmSimulator::instance()->calls())
            methods << call.method;
        QCOMPARE(methods.mid(methods.size() - 2), (QStringList{"leave", "logout"}));
        QVERIFY(!rtc->getSwitch());
        QVERIFY(rtc->getLeaveLive());
    } else {
        QStringList methods;
        for (const auto &call : TrtcSimulator::instance()->calls())
            methods << call.method;
        // The local video callback is taken off before any other engine call and the room is left
        // last, so a role change at status 2 lies between the two.
        QCOMPARE(methods.first(), QStringLiteral("setLocalVideoRenderCallback"));
        QCOMPARE(lastTrtcArgs(QStringLiteral("setLocalVideoRenderCallback")).value("set").toBool(), false);
        QCOMPARE(methods.last(), QStringLiteral("exitRoom"));
        QCOMPARE(methods.contains(QStringLiteral("switchRole")), status == 2);
        if (status == 2)
            QCOMPARE(lastTrtcArgs(QStringLiteral("switchRole")).value("role").toInt(), 21);
        QStringList imCalls;
        for (const auto &call : TimSimulator::instance()->calls())
            imCalls << call.method;
        // The logout must come last, because the command to the teacher still needs the logged-in
        // IM connection.
        QCOMPARE(imCalls.last(), QStringLiteral("TIMLogout"));
        if (!sent.isEmpty()) {
            const QVariantMap message = lastArgs(TimSimulator::instance()->calls(QStringLiteral("TIMMsgSendNewMsg")));
            // On leaving, the command goes to the teacher in person, while downMicrophone() writes
            // to the group.
            QCOMPARE(message.value("convId").toString(), kTeacherImId);
            QCOMPARE(message.value("convType").toInt(), 1);
        }
        // The Tencent leave keeps the classroom's flags.
        QVERIFY(rtc->getSwitch());
        QVERIFY(!rtc->getLeaveLive());
    }
}

// Mode 0 is nothing stored, 1 sound on, 2 muted. With 35 stored, mode 1 applies 35 and mode 2
// applies 0. Mode 0 applies nothing but is stored as 1 afterwards, and an unknown mode such as 7
// is left as it is.
void TestRtcManager::roomVolumeRestored_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("volume"); // -1: the room volume is not touched
    QTest::addColumn<int>("modeAfter");
    for (int vendor : {0, 1}) {
        const QByteArray name = vendor == 0 ? "agora" : "tencent";
        QTest::newRow(name + ", nothing stored") << vendor << 0 << -1 << 1;
        QTest::newRow(name + ", sound on") << vendor << 1 << 35 << 1;
        QTest::newRow(name + ", muted") << vendor << 2 << 0 << 2;
        QTest::newRow(name + ", unknown mode") << vendor << 7 << -1 << 7;
    }
}

void TestRtcManager::roomVolumeRestored()
{
    QFETCH(int, vendor);
    QFETCH(int, mode);
    QFETCH(int, volume);
    QFETCH(int, modeAfter);
    UserDataUtil *settings = UserDataUtil::getInstance();
    // The same volume is stored for each row, so the 0 of the muted row can only come from the
    // mode and not from a missing volume.
    settings->setAgoraVolum(35);
    // Mode 0 is tested as an absent key, which is why the key is removed and no 0 is written. The
    // compare below confirms that an absent key reads as 0.
    if (mode != 0)
        settings->setAgoraVolumMute(mode);
    else
        settings->remove(QStringLiteral("agoraVolumMute"));
    QCOMPARE(settings->getAgoraVolumMute(), mode);
    // The settings must be in place by now, since the volume is restored during the room entry.
    vendor == 0 ? enterAgora(TeacherTypeTeacher) : enterTencent();

    QList<int> applied;
    if (vendor == 0) {
        for (const auto &call : AgoraSimulator::instance()->calls(QStringLiteral("adjustPlaybackSignalVolume")))
            applied << call.args.value("volume").toInt();
    } else {
        for (const auto &call : TrtcSimulator::instance()->calls(QStringLiteral("setAudioPlayoutVolume")))
            applied << call.args.value("volume").toInt();
    }
    // Comparing whole lists also catches a volume that is applied twice.
    QCOMPARE(applied, volume < 0 ? QList<int>() : QList<int>{volume});
    QCOMPARE(settings->getAgoraVolumMute(), modeAfter);
}

void TestRtcManager::switchLine_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("agora to tencent") << 0 << 1;
    QTest::newRow("tencent to agora") << 1 << 0;
    QTest::newRow("unknown line") << 0 << 7;
}

void TestRtcManager::switchLine()
{
    QFETCH(int, from);
    QFETCH(int, to);
    from == 0 ? enterAgora(TeacherTypeAssistant) : enterTencent();
    RtcManager *rtc = manager();
    // A Tencent entry leaves the type alone, so it is set here for that row. The switch to Agora
    // reads it to choose the assistant's room.
    rtc->setTeacherType(TeacherTypeAssistant);
    // Stored after the entry, so the first room is not affected. If the switch restored the
    // volume, mode 2 would apply 0 and the empty lists checked at the end would not be empty.
    UserDataUtil::getInstance()->setAgoraVolumMute(2);
    const int enginesBefore = enginesMade();
    AgoraSimulator::instance()->clearCalls();
    RtmSimulator::instance()->clearCalls();
    TrtcSimulator::instance()->clearCalls();
    TimSimulator::instance()->clearCalls();

    rtc->switchRtcManufacturer(RtcManufacturer(to));

    // Even the unknown value 7 is taken over as the vendor, although no room is left or entered
    // for it.
    QCOMPARE(int(rtc->getRtcManufacturer()), to);
    QCOMPARE(rtc->getTeacherType(), TeacherTypeAssistant);
    const int agoraLeaves = AgoraSimulator::instance()->calls(QStringLiteral("leaveChannel")).size();
    const int tencentExits = TrtcSimulator::instance()->calls(QStringLiteral("exitRoom")).size();
    if (to == 1) {
        QCOMPARE(agoraLeaves, 1);
        QCOMPARE(rtmCalls(QStringLiteral("logout")), 1);
        QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("enterRoom")).size(), 1);
        QTRY_VERIFY(TimSimulator::instance()->joinedGroups().contains(ClassData::kImGroup));
    } else if (to == 0) {
        // The class started on the other vendor: the switch sets this one up and enters.
        QCOMPARE(tencentExits, 1);
        QCOMPARE(TimSimulator::instance()->calls(QStringLiteral("TIMLogout")).size(), 1);
        // Coming from Tencent no Agora engine was needed so far, so the switch has to make one
        // before it can join.
        QCOMPARE(enginesMade(), enginesBefore + 1);
        const QVariantMap join = lastArgs(AgoraSimulator::instance()->calls(QStringLiteral("joinChannel")));
        QCOMPARE(join.value("channelId").toString(), ClassData::kRtcChannelSec);
        QTRY_COMPARE(RtmSimulator::instance()->service()->joinedChannels(), QStringList{ClassData::kRtmChannelSec});
    } else {
        // The sum is 0 only if neither vendor's room was left.
        QCOMPARE(agoraLeaves + tencentExits, 0);
        QVERIFY(AgoraSimulator::instance()->calls(QStringLiteral("joinChannel")).isEmpty());
        QVERIFY(TrtcSimulator::instance()->calls(QStringLiteral("enterRoom")).isEmpty());
    }
    // No room volume follows a switch.
    QVERIFY(AgoraSimulator::instance()->calls(QStringLiteral("adjustPlaybackSignalVolume")).isEmpty());
    QVERIFY(TrtcSimulator::instance()->calls(QStringLiteral("setAudioPlayoutVolume")).isEmpty());
}

void TestRtcManager::destroyAgoraRtc()
{
    enterAgora(TeacherTypeTeacher);
    RtcManager *rtc = manager();
    // Takes down the signalling service together with the engine and the live object.
    rtc->destroyAgoraRtc();
    QVERIFY(!rtc->getStudentLive());
    QVERIFY(!AgoraSimulator::instance()->engine());
    QVERIFY(!RtmSimulator::instance()->service());
    // A second tear-down finds nothing left and must simply return.
    rtc->destroyAgoraRtc();

    // Nothing is made again, and the Agora operations find nothing to do.
    AgoraSimulator::instance()->clearCalls();
    // Each way to the Agora set-up is tried, the general one and both direct ones, then an entry
    // and a leave without an engine.
    rtc->initRtc();
    rtc->initRtcAgora();
    rtc->initAgoraRtm();
    rtc->enterRoom(TeacherTypeTeacher, true, false);
    rtc->leaveRoom();
    // The one engine and one service are those made by enterAgora() above; the later calls added
    // none.
    QCOMPARE(enginesMade(), 1);
    QCOMPARE(servicesMade(), 1);
    QVERIFY(AgoraSimulator::instance()->calls().isEmpty());
    QVERIFY(!rtc->getStudentLive());
    // Leaving still marks the class as left, although there was no engine to leave with.
    QVERIFY(rtc->getLeaveLive());
}

void TestRtcManager::noCredentialInAnyLog()
{
    // Must exist before the first set-up, or the lines written there would escape the search.
    LogCapture log;
    enterAgora(TeacherTypeTeacher);
    manager()->leaveRoom();
    manager()->setRtcManufacturer(RtcManufacturerTencent);
    manager()->initRtc();
    manager()->enterRoom(TeacherTypeTeacher, true, false);
    QTRY_VERIFY(TimSimulator::instance()->joinedGroups().contains(ClassData::kImGroup));
    // The parameter has to contain the signature. This proves that the secret really passed
    // through the code whose log lines are searched.
    const QString param = manager()->createEnterRoomParam();
    QVERIFY(param.contains(ClassData::kTencentSignature));
    // Leaves Tencent and enters Agora again, so the lines written on a switch are searched as
    // well.
    manager()->switchRtcManufacturer(RtcManufacturerAgora);
    manager()->destroyAgoraRtc();

    // Without any captured line the search below would succeed without having tested anything.
    QVERIFY(!log.lines().isEmpty());
    const QString all = log.lines().join(QLatin1Char('\n'));
    for (const QString &secret : ClassData::secrets()) {
        QVERIFY2(!all.contains(secret), qPrintable(secret));
        // Nor in the engines' own log files.
        const QStringList files = filesHolding(m_class->env.filePath(QStringLiteral("log")), secret.toUtf8());
        QVERIFY2(files.isEmpty(), qPrintable(secret + QStringLiteral(" in ") + files.join(", ")));
    }
}

// Supplies main() with the application object that the preview widget and the event-loop waits
// need. The .moc include after it is required because a Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TestRtcManager)
#include "tst_rtcmanager.moc"
