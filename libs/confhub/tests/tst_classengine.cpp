// One table of operations run on the class's engine of each vendor through
// RtcManager's entries, over the simulated vendors: the student's media on and
// off the microphone, the device tests, volumes and choices, each command to
// the teacher and the class, and the teacher's streams. Each row names the calls
// each vendor's journals must hold once, and the other vendor's journals hold
// nothing. A vendor value the client does not know sends what the student says
// on IM and moves nothing else. The class's engine follows the line switch.
#include "agorartminfo.h"
#include "appdatamanager.h"
#include "confhubtestsupport.h"
#include "interactionmanager.h"
#include "mediabridge.h"
#include "signalcommand.h"
#include "studentprofile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <QtTest>

#include <functional>

using agora::sim::AgoraSimulator;
using agora::sim::RtmSimulator;
using tim::sim::TimSimulator;
using trtc::sim::TrtcSimulator;

using Operation = std::function<void(RtcManager *)>;

namespace {

const QString kTeacherRtm = QStringLiteral("31");
const QString kTeacherIm = QStringLiteral("im-teacher");
constexpr int kUnlistedVendor = 7;

// The vendors' journals.
const QStringList kAgoraJournals = {"agora", "rtm"};
const QStringList kTencentJournals = {"trtc", "im"};

// One call a journal holds: the journal, the method, the arguments that matter.
struct Call {
    QString journal;
    QString method;
    // A subset to compare, not the full argument list: an empty map accepts a call of the method
    // whatever its arguments are.
    QVariantMap args;
};
using Calls = QList<Call>;

// What a vendor value the client does not know does with a row.
enum class Unlisted { Nothing, AsTencent };

// Becomes three cases in operations_data(), one for Agora, one for Tencent and one for the unknown
// vendor, with the same preparation and operation. The order within the call lists is not checked.
struct Row {
    const char *name;
    Operation prepare; // before the journals are cleared; may be empty
    Operation operation;
    Calls agora;
    Calls tencent;
    Unlisted unlisted;
};

// A row's operation, its preparation and the calls the class's vendor must hear.
struct Case {
    int vendor;
    Operation prepare;
    Operation operation;
    Calls expected;
    QStringList journals; // the journals that may hear anything at all
};

} // namespace

// The test table stores a Case in a QVariant, which needs this declaration. The macro must stand
// at global scope, so the unnamed namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(Case)

namespace {

// Every call every journal holds, as the one list the rows are checked against.
Calls heard()
{
    // Grouped by journal in the order agora, rtm, trtc, im, so positions do not tell which of two
    // journals was written first.
    Calls calls;
    for (const auto &call : AgoraSimulator::instance()->calls())
        calls.append({"agora", call.method, call.args});
    for (const auto &call : RtmSimulator::instance()->calls())
        calls.append({"rtm", call.method, call.args});
    for (const auto &call : TrtcSimulator::instance()->calls())
        calls.append({"trtc", call.method, call.args});
    for (const auto &call : TimSimulator::instance()->calls())
        calls.append({"im", call.method, call.args});
    return calls;
}

// Compares journal and method, then just the arguments that wanted names. With enabled true
// wanted, a call with further arguments still matches, while one without enabled yields an invalid
// QVariant and fails.
bool matches(const Call &call, const Call &wanted)
{
    if (call.journal != wanted.journal || call.method != wanted.method)
        return false;
    for (auto it = wanted.args.begin(); it != wanted.args.end(); ++it) {
        if (call.args.value(it.key()) != it.value())
            return false;
    }
    return true;
}

QString describe(const Calls &calls)
{
    QStringList lines;
    for (const Call &call : calls)
        lines << call.journal + QLatin1Char(':') + call.method;
    return lines.join(QStringLiteral(", "));
}

using ClassSim::clearJournals;
using ClassSim::settle;

// The command type an IM message or a signalling text carries.
QString commandType(const QVariantMap &args)
{
    // A signalling call has the command itself in text. An IM call has message instead: JSON whose
    // first message_elem_array entry holds the command as a string in custom_elem_data, so it is
    // parsed in a second step. A command {"type":"MICROPHONE_HANDUP"} gives MICROPHONE_HANDUP
    // either way; unreadable JSON or a lacking key gives an empty string, which matches no
    // expected type.
    QByteArray text = args.value("text").toByteArray();
    if (args.contains("message")) {
        const QJsonObject message = QJsonDocument::fromJson(args.value("message").toByteArray()).object();
        text = message.value("message_elem_array").toArray().at(0).toObject().value("custom_elem_data").toString().toUtf8();
    }
    return QJsonDocument::fromJson(text).object().value("type").toString();
}

HWND windowOf(QWidget &widget)
{
    return reinterpret_cast<HWND>(widget.winId());
}

} // namespace

// Qt Test calls initTestCase() once, operations_data() once, and then init(), the test and
// cleanup() for each row. The table is therefore built while no ClassroomFixture exists: what
// needs the class's data or the managers belongs inside a row's lambdas, which run later.
class TestClassEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void operations_data();
    void operations();
    void theLineSwitchChoosesTheEngineAgain();

private:
    // Asked for anew each time instead of kept, because the fixture's destructor frees the
    // singleton after each test.
    RtcManager *manager() const { return RtcManager::getInstance(); }
    InteractionManager *interaction() const { return manager()->getInteractionManager(); }

    std::unique_ptr<ClassroomFixture> m_class;
    // The windows the engines draw into, made once: their ids are in the table.
    std::unique_ptr<QWidget> m_preview;
    std::unique_ptr<QWidget> m_teacherArea;
    std::unique_ptr<QWidget> m_coursewareArea;
};

// The widgets must exist before operations_data() copies their ids and handles into the rows, and
// must then stay the same until the last row has run.
void TestClassEngine::initTestCase()
{
    m_preview = std::make_unique<QWidget>();
    m_teacherArea = std::make_unique<QWidget>();
    m_coursewareArea = std::make_unique<QWidget>();
}

void TestClassEngine::cleanupTestCase()
{
    m_preview.reset();
    m_teacherArea.reset();
    m_coursewareArea.reset();
}

void TestClassEngine::init()
{
    // Relies on cleanup() having emptied m_class: the new fixture is built before reset() destroys
    // an old one, and the old one's destructor would free the managers that the new one had just
    // filled.
    m_class.reset(new ClassroomFixture);
    Mediabridge::GetInstance()->Uninitialize(nullptr);
    AppDataManager::getInstance()->setUserTmId(123456789012);
    RtmInfoManager *identities = RtmManager::getInstance()->getRtmInfoManager();
    // Commands to the teacher are addressed to these two ids; peer() and oneToOne() look for them
    // in the journals.
    identities->getAgoraRtmInfo()->setTeacherRtmUserid(kTeacherRtm);
    identities->getTencentIMInfo()->setTeacherImUserid(kTeacherIm);
}

void TestClassEngine::cleanup()
{
    // Runs after the test function has returned, so its EventRecorder is already gone when the
    // fixture frees the managers.
    m_class.reset();
}

void TestClassEngine::operations_data()
{
    // The same windows in two forms: the numbers are compared with the view arguments in the
    // journals, the handles are what the operations pass in.
    const QVariant preview = qlonglong(m_preview->winId());
    const QVariant teacher = qlonglong(m_teacherArea->winId());
    const QVariant courseware = qlonglong(m_coursewareArea->winId());
    HWND previewWindow = windowOf(*m_preview);
    HWND teacherWindow = windowOf(*m_teacherArea);
    HWND coursewareWindow = windowOf(*m_coursewareArea);

    QTest::addColumn<Case>("row");

    // Makes a preparation that sets the media type before goOnMicrophone() runs. The type is
    // captured by value because the lambda runs after this function has returned.
    const auto media = [](MediaType type) {
        return Operation([type](RtcManager *m) { m->getInteractionManager()->setMediaType(type); });
    };
    const auto speakMode = [](SpeakMode mode) {
        return Operation([mode](RtcManager *m) { m->getInteractionManager()->setSpeakType(mode); });
    };
    // operations() fills in the type from the sent text before comparing, so a command can be
    // named here like an ordinary argument.
    const auto peer = [](const char *type) {
        return Call{"rtm", "sendMessageToPeer", {{"peerId", kTeacherRtm}, {"type", type}}};
    };
    const auto channel = [](const char *type) { return Call{"rtm", "sendMessage", {{"type", type}}}; };
    // A convType of 1 goes with the teacher's id and 2, in group(), with the class group's, so a
    // command sent to the wrong audience does not match.
    const auto oneToOne = [](const char *type) {
        return Call{"im", "TIMMsgSendNewMsg", {{"convId", kTeacherIm}, {"convType", 1}, {"type", type}}};
    };
    const auto group = [](const char *type) {
        return Call{"im", "TIMMsgSendNewMsg", {{"convId", ClassData::kImGroup}, {"convType", 2}, {"type", type}}};
    };
    // The rows expect role 1 when the student is to be on the microphone and 2 when leaving it; on
    // Tencent the pair is 20 and 21.
    const Call agoraRole1{"agora", "setClientRole", {{"role", 1}}};
    const Call agoraRole2{"agora", "setClientRole", {{"role", 2}}};
    const Call agoraCameraOn{"agora", "enableLocalVideo", {{"enabled", true}}};
    const Call agoraCameraOff{"agora", "enableLocalVideo", {{"enabled", false}}};
    const Call trtcAudience{"trtc", "switchRole", {{"role", 21}}};

    // The fields follow Row. Rows that stop a device test start it in their preparation, so the
    // start is cleared from the journals and only the stop is judged. An empty call list, as for
    // Agora in "the class told: off the microphone", demands no call and leaves just the check
    // that the other vendor stays silent.
    const QList<Row> rows = {
        // The student's own media.
        {"on the microphone with the camera", media(MediaTypeAudioVideo),
         [previewWindow](RtcManager *m) { m->goOnMicrophone(previewWindow); }, {agoraCameraOn, agoraRole1},
         {{"trtc", "switchRole", {{"role", 20}}}, {"trtc", "startLocalAudio", {}},
          {"trtc", "startLocalPreview", {{"view", preview}}}},
         Unlisted::Nothing},
        {"on the microphone, sound only", media(MediaTypeAudio),
         [previewWindow](RtcManager *m) { m->goOnMicrophone(previewWindow); }, {agoraCameraOff, agoraRole1},
         {{"trtc", "switchRole", {{"role", 20}}}, {"trtc", "startLocalAudio", {}}}, Unlisted::Nothing},
        {"off the microphone", {}, [](RtcManager *m) { m->goOffMicrophone(); }, {agoraCameraOff, agoraRole2},
         {trtcAudience, {"trtc", "stopLocalPreview", {}}, {"trtc", "stopLocalAudio", {}}}, Unlisted::Nothing},
        {"camera off on the microphone", {}, [](RtcManager *m) { QVERIFY(m->muteOwnCamera(true)); },
         {agoraCameraOff, agoraRole1}, {{"trtc", "muteLocalVideo", {{"mute", true}}}}, Unlisted::AsTencent},
        {"camera on again", {}, [](RtcManager *m) { QVERIFY(m->muteOwnCamera(false)); }, {agoraCameraOn, agoraRole1},
         {{"trtc", "muteLocalVideo", {{"mute", false}}}}, Unlisted::AsTencent},

        // The device tests, each stopped after its start.
        {"network test", {}, [](RtcManager *m) { m->testNetwork(true); }, {{"agora", "enableLastmileTest", {}}},
         {{"trtc", "startSpeedTest", {}}}, Unlisted::Nothing},
        {"network test stopped", [](RtcManager *m) { m->testNetwork(true); },
         [](RtcManager *m) { m->testNetwork(false); }, {{"agora", "disableLastmileTest", {}}},
         {{"trtc", "stopSpeedTest", {}}}, Unlisted::Nothing},
        {"loudspeaker test", {}, [](RtcManager *m) { m->testLoudspeaker(true); },
         {{"agora", "startPlaybackDeviceTest", {}}}, {{"trtc", "startSpeakerDeviceTest", {}}}, Unlisted::Nothing},
        {"loudspeaker test stopped", [](RtcManager *m) { m->testLoudspeaker(true); },
         [](RtcManager *m) { m->testLoudspeaker(false); }, {{"agora", "stopPlaybackDeviceTest", {}}},
         {{"trtc", "stopSpeakerDeviceTest", {}}}, Unlisted::Nothing},
        {"microphone test", {}, [](RtcManager *m) { m->testMicrophone(true); }, {{"agora", "startEchoTest", {}}},
         {{"trtc", "startMicDeviceTest", {{"interval", 3000u}}}}, Unlisted::Nothing},
        {"microphone test stopped", [](RtcManager *m) { m->testMicrophone(true); },
         [](RtcManager *m) { m->testMicrophone(false); }, {{"agora", "stopEchoTest", {}}},
         {{"trtc", "stopMicDeviceTest", {}}}, Unlisted::Nothing},
        {"camera test", {}, [previewWindow](RtcManager *m) { m->testCamera(true, previewWindow); },
         {{"agora", "enableLocalVideo", {{"enabled", true}}}},
         {{"trtc", "startCameraDeviceTest", {{"view", preview}}}}, Unlisted::Nothing},
        {"camera test stopped", [previewWindow](RtcManager *m) { m->testCamera(true, previewWindow); },
         [](RtcManager *m) { m->testCamera(false, nullptr); }, {{"agora", "stopPreview", {}}},
         {{"trtc", "stopCameraDeviceTest", {}}}, Unlisted::Nothing},

        // Volumes.
        {"microphone volume", {}, [](RtcManager *m) { m->setMicrophoneVolume(77); },
         {{"agora", "setRecordingDeviceVolume", {{"volume", 77}}}}, {{"trtc", "setAudioCaptureVolume", {{"volume", 77}}}},
         Unlisted::Nothing},
        {"loudspeaker volume", {}, [](RtcManager *m) { m->setLoudspeakerVolume(66); },
         {{"agora", "setPlaybackDeviceVolume", {{"volume", 66}}}}, {{"trtc", "setAudioPlayoutVolume", {{"volume", 66}}}},
         Unlisted::Nothing},
        {"room volume", {}, [](RtcManager *m) { m->setRoomVolume(40); },
         {{"agora", "adjustPlaybackSignalVolume", {{"volume", 40}}}},
         {{"trtc", "setAudioPlayoutVolume", {{"volume", 40}}}}, Unlisted::AsTencent},

        // Device choice.
        {"microphone chosen", {}, [](RtcManager *m) { m->setMicrophone(QStringLiteral("mic-2")); },
         {{"agora", "setRecordingDevice", {{"deviceId", "mic-2"}}}},
         {{"trtc", "setCurrentDevice", {{"type", 0}, {"deviceId", "mic-2"}}}}, Unlisted::Nothing},
        {"loudspeaker chosen", {}, [](RtcManager *m) { m->setLoudspeaker(QStringLiteral("spk-2")); },
         {{"agora", "setPlaybackDevice", {{"deviceId", "spk-2"}}}},
         {{"trtc", "setCurrentDevice", {{"type", 1}, {"deviceId", "spk-2"}}}}, Unlisted::Nothing},
        {"camera chosen", {}, [](RtcManager *m) { m->setCamera(QStringLiteral("cam-2")); },
         {{"agora", "setDevice", {{"deviceId", "cam-2"}}}},
         {{"trtc", "setCurrentDevice", {{"type", 2}, {"deviceId", "cam-2"}}}}, Unlisted::Nothing},

        // Each command to the teacher and to the class.
        {"hand up", {}, [](RtcManager *m) { m->handsUp(SignalCommand::handUp(StudentProfile::current(), MediaTypeAudioVideo)); },
         {peer("MICROPHONE_HANDUP")}, {oneToOne("MICROPHONE_HANDUP")}, Unlisted::AsTencent},
        {"hand withdrawn", {}, [](RtcManager *m) { m->cancleHandsUp(SignalCommand::cancelHandUp(StudentProfile::current())); },
         {peer("MICROPHONE_CANCEL_HANDUP")}, {oneToOne("MICROPHONE_CANCEL_HANDUP")}, Unlisted::AsTencent},
        {"invitation accepted", {},
         [](RtcManager *m) { m->agreeInteraction(SignalCommand::acceptInvitation(StudentProfile::current())); },
         {peer("MICROPHONE_APP_AGREE")}, {oneToOne("MICROPHONE_APP_AGREE")}, Unlisted::AsTencent},
        {"invitation refused", {},
         [](RtcManager *m) { m->rejectInteraction(SignalCommand::refuseInvitation(StudentProfile::current())); },
         {peer("MICROPHONE_APP_REJECT")}, {oneToOne("MICROPHONE_APP_REJECT")}, Unlisted::AsTencent},
        {"the class told: on the microphone", {}, [](RtcManager *m) { m->upMicrophone(); },
         {channel("MICROPHONE_APP_AGREE")}, {group("MICROPHONE_APP_AGREE")}, Unlisted::AsTencent},
        // The Agora class learns it from the hang-up.
        {"the class told: off the microphone", speakMode(SpeakModeMultiple), [](RtcManager *m) { m->downMicrophone(); },
         {}, {group("MICROPHONE_END_USER")}, Unlisted::AsTencent},
        {"hung up", speakMode(SpeakModeMultiple), [](RtcManager *m) { m->hangUp(); },
         {agoraCameraOff, agoraRole2, peer("MICROPHONE_HANGUP")}, {trtcAudience, oneToOne("MICROPHONE_HANGUP")},
         Unlisted::AsTencent},
        {"hung up without the role", speakMode(SpeakModeSingle), [](RtcManager *m) { m->hangUpPlus(); },
         {agoraCameraOff, agoraRole2, peer("MICROPHONE_HANGUP")}, {oneToOne("MICROPHONE_SINGLE_HANGUP")},
         Unlisted::Nothing},

        // The teacher's streams.
        {"teacher streams stopped", {}, [](RtcManager *m) { m->stopTeacherStreams(); },
         {{"agora", "setupRemoteVideo", {{"uid", 11u}, {"view", 0ll}}},
          {"agora", "setupRemoteVideo", {{"uid", 12u}, {"view", 0ll}}},
          {"agora", "setupRemoteVideo", {{"uid", 13u}, {"view", 0ll}}}},
         {{"trtc", "stopRemoteView", {{"userId", "trtc-teacher"}, {"streamType", 0}}},
          {"trtc", "stopRemoteView", {{"userId", "trtc-assistant"}, {"streamType", 2}}}},
         Unlisted::AsTencent},
        {"teacher camera into the courseware area", {},
         [teacherWindow, coursewareWindow](RtcManager *m) {
             // Agora is expected to put uid 11 into the courseware window. Tencent is expected to
             // stop both streams and start trtc-teacher in the courseware window, with no start
             // required for trtc-assistant.
             m->placeTeacherCamera(RtcManager::TeacherCameraPlace::CoursewareArea, teacherWindow, coursewareWindow);
         },
         {{"agora", "setupRemoteVideo", {{"uid", 11u}, {"view", courseware}}}},
         {{"trtc", "stopRemoteView", {{"userId", "trtc-assistant"}, {"streamType", 2}}},
          {"trtc", "stopRemoteView", {{"userId", "trtc-teacher"}, {"streamType", 0}}},
          {"trtc", "startRemoteView", {{"userId", "trtc-teacher"}, {"streamType", 0}, {"view", courseware}}}},
         Unlisted::AsTencent},
        {"teacher camera back", {},
         [teacherWindow, coursewareWindow](RtcManager *m) {
             // The reverse: uid 11 returns to the teacher window and 12 takes the courseware one.
             // On Tencent trtc-teacher restarts in the teacher window and trtc-assistant starts in
             // the courseware window.
             m->placeTeacherCamera(RtcManager::TeacherCameraPlace::TeacherArea, teacherWindow, coursewareWindow);
         },
         {{"agora", "setupRemoteVideo", {{"uid", 11u}, {"view", teacher}}},
          {"agora", "setupRemoteVideo", {{"uid", 12u}, {"view", courseware}}}},
         {{"trtc", "stopRemoteView", {{"userId", "trtc-teacher"}, {"streamType", 0}}},
          {"trtc", "startRemoteView", {{"userId", "trtc-teacher"}, {"streamType", 0}, {"view", teacher}}},
          {"trtc", "startRemoteView", {{"userId", "trtc-assistant"}, {"streamType", 2}, {"view", courseware}}}},
         Unlisted::AsTencent},
    };

    for (const Row &row : rows) {
        QTest::addRow("agora: %s", row.name)
            << Case{RtcManufacturerAgora, row.prepare, row.operation, row.agora, kAgoraJournals};
        QTest::addRow("tencent: %s", row.name)
            << Case{RtcManufacturerTencent, row.prepare, row.operation, row.tencent, kTencentJournals};
        // AsTencent borrows the Tencent calls and journals unchanged. Nothing gives two empty
        // lists, with which a single call in whichever journal fails the case.
        const bool asTencent = row.unlisted == Unlisted::AsTencent;
        QTest::addRow("unlisted vendor: %s", row.name)
            << Case{kUnlistedVendor, row.prepare, row.operation, asTencent ? row.tencent : Calls(),
                    asTencent ? kTencentJournals : QStringList()};
    }
}

void TestClassEngine::operations()
{
    QFETCH(Case, row);

    // Must exist before the rooms are entered: enterBothRooms() waits for joinChannelSuccess
    // through it, and it deletes the event maps it receives.
    EventRecorder events(manager());
    // Both vendors are brought up whatever the row's vendor is, so that a call sent to the wrong
    // one can show up in its journal.
    QVERIFY(enterBothRooms(events));
    RtcManager *rtc = manager();
    // Set only after the rooms are up, because enterBothRooms() itself sets Agora as the vendor
    // and would overwrite it.
    rtc->setRtcManufacturer(RtcManufacturer(row.vendor));
    RtcUser *streams = rtc->getCurrentRtcUserInfo();
    // These ids come back in the teacher rows: 11, 12 and 13 as Agora uids, the two texts as
    // Tencent user ids, with stream type 0 for the main stream and 2 for the sub stream.
    streams->setHostUserId(11);
    streams->setWindowUserId(12);
    streams->setVideoUserId(13);
    streams->setTencentMainStreamId(QStringLiteral("trtc-teacher"));
    streams->setTencentSubStreamId(QStringLiteral("trtc-assistant"));
    // Many rows have no preparation, and calling an empty std::function throws
    // std::bad_function_call.
    if (row.prepare)
        row.prepare(rtc);
    // Settling comes before clearing: events still pending from the entry or the preparation could
    // otherwise cause calls that are counted as the operation's.
    settle();
    clearJournals();

    row.operation(rtc);
    // Delivers send results and posted events first, so that calls made while handling them are
    // judged too.
    settle();

    Calls calls = heard();
    // The signalling's texts are told apart by their command type.
    for (Call &call : calls) {
        // Limited to the sending methods because setCurrentDevice has a type argument of its own
        // (0, 1 or 2), which this insert would overwrite.
        if (call.method == QLatin1String("sendMessageToPeer") || call.method == QLatin1String("sendMessage")
            || call.method == QLatin1String("TIMMsgSendNewMsg"))
            call.args.insert("type", commandType(call.args));
    }
    // Checked before the expected calls are counted, so a call to the wrong vendor is reported as
    // such and not as a missing one.
    for (const Call &call : calls)
        QVERIFY2(row.journals.contains(call.journal), qPrintable("heard on the wrong vendor: " + describe(calls)));
    // Further calls in the vendor's own journals are let through. If enableLocalVideo with enabled
    // true is wanted, one such call beside one with enabled false counts 1 and passes; two with
    // enabled true count 2 and fail.
    for (const Call &wanted : row.expected) {
        int count = 0;
        for (const Call &call : calls)
            count += matches(call, wanted) ? 1 : 0;
        QVERIFY2(count == 1, qPrintable(QStringLiteral("%1:%2 heard %3 times in: %4")
                                            .arg(wanted.journal, wanted.method)
                                            .arg(count)
                                            .arg(describe(calls))));
    }
}

// Goes from Agora to Tencent and back and runs the same operations at each stop, so an engine kept
// from the previous vendor would show up as the wrong journals.
void TestClassEngine::theLineSwitchChoosesTheEngineAgain()
{
    EventRecorder events(manager());
    RtcManager *rtc = manager();
    rtc->setRtcManufacturer(RtcManufacturerAgora);
    rtc->initRtc();
    rtc->enterRoom(TeacherTypeTeacher, true, false);
    // service() may still be null on the first tries, so it is checked before joinedChannels().
    // The wait ensures that a signalling channel is joined before operate() sends a hand-up.
    QTRY_VERIFY(RtmSimulator::instance()->service() && !RtmSimulator::instance()->service()->joinedChannels().isEmpty());
    QCOMPARE(rtc->deviceListKind(), RtcManager::DeviceListKind::Enumerated);

    // The hand-up goes over the vendor's signalling and the other two operations to its media
    // engine, so a run must touch both journals of one vendor and neither of the other's.
    const auto operate = [rtc] {
        settle();
        clearJournals();
        rtc->handsUp(SignalCommand::handUp(StudentProfile::current(), MediaTypeAudio));
        rtc->testMicrophone(true);
        rtc->setMicrophoneVolume(50);
        settle();
        QStringList journals;
        for (const Call &call : heard()) {
            if (!journals.contains(call.journal))
                journals << call.journal;
        }
        // heard() lists trtc ahead of im; sorting gives im, trtc, the order the comparisons below
        // are written in.
        journals.sort();
        return journals;
    };
    QCOMPARE(operate(), (QStringList{"agora", "rtm"}));

    rtc->switchRtcManufacturer(RtcManufacturerTencent);
    QTRY_VERIFY(TimSimulator::instance()->joinedGroups().contains(ClassData::kImGroup));
    QCOMPARE(rtc->deviceListKind(), RtcManager::DeviceListKind::Described);
    QCOMPARE(operate(), (QStringList{"im", "trtc"}));

    // No wait follows this switch: the device list kind and the journals must be Agora's again as
    // soon as it returns.
    rtc->switchRtcManufacturer(RtcManufacturerAgora);
    QCOMPARE(rtc->deviceListKind(), RtcManager::DeviceListKind::Enumerated);
    QCOMPARE(operate(), (QStringList{"agora", "rtm"}));
}

// Creates the application object the widgets need; the moc output is included because the Q_OBJECT
// class is declared in a source file.
QTEST_MAIN(TestClassEngine)
#include "tst_classengine.moc"
