// The device check's and the settings' operations routed by vendor and by the
// Agora engine object: the call each engine receives, device ids stored whatever
// the vendor, the test sound, the microphone test interval, the volume getters
// without an engine, the device lists appended to, and the speed test's identity
// with and without the class, none of its secrets in a log.
#include "av_device.h"
#include "confhubtestsupport.h"
#include "logcapture.h"
#include "mediabridge.h"
#include "path.h"
#include "rtcdevice.h"
#include "tencentconfhubjsonutil.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QtTest>

#include <functional>

using agora::sim::AgoraSimulator;
using agora::sim::DeviceKind;
using agora::sim::RtmSimulator;
using trtc::sim::TrtcSimulator;

using Operation = std::function<void(RtcManager *)>;
// Q_DECLARE_METATYPE lets a std::function travel in a QVariant, so that addColumn<Operation> and
// QFETCH can carry a callable from a data function to its test. It has to stand at global scope,
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(Operation)

namespace {

// The value fits an unsigned 32-bit integer, so the casts to quint32 in the expected arguments
// lose nothing.
constexpr qint64 kSpeedTestAppId = 1400123456;
// The identity set through AppProperties. The speed test is expected to use it when the class has
// none of its own.
const QString kShared = QStringLiteral("student");
const QString kSharedSig = QStringLiteral("shared-sig-Zx*9-");
// An arbitrary handle that is never used as a real window. It is cast to HWND on the way in and
// expected back as the same number in the view argument.
constexpr intptr_t kWindow = 4321;

// Where an operation goes.
enum class Route {
    ClassVendor,   // Agora's engine object on an Agora class, Tencent's engine on a Tencent class
    AgoraObject,   // Agora's engine object whenever it exists
    TencentEngine, // Tencent's engine, whatever the vendor
};

// One expected engine call. args need not be complete: check() compares only the keys listed here,
// so an empty map means that no argument is looked at, not that the call has none.
struct Expected {
    QString method;
    QVariantMap args;
};

// Drops the calls recorded so far, so that what a test counts afterwards comes from the operation
// under test and not from its preparation.
void clearJournals()
{
    AgoraSimulator::instance()->clearCalls();
    RtmSimulator::instance()->clearCalls();
    TrtcSimulator::instance()->clearCalls();
}

// The path the tests expect for the sound. check() puts it in place of kTestSoundMark while a row
// runs, so the data function never has to know the folder.
QString testSound()
{
    return PATH::Instance().appDir() + QStringLiteral("/resources/musics/test.mp3");
}

// appId is pasted in as raw JSON, so the caller decides its type: 1400123456 gives a number, the
// same digits inside quotes give a text, and null gives a null value.
QByteArray configurationWithSpeedTest(const QString &appId)
{
    return QStringLiteral(R"({"Config": {"environment": 1, "trtcSpeedTestAppId": %1}})").arg(appId).toUtf8();
}

// Stands for the test sound's path in the application folder of the running test.
const QString kTestSoundMark = QStringLiteral("<test sound>");

// The one call of method, when its arguments hold args; a failure text otherwise.
template <class Call>
QString check(const QList<Call> &calls, const Expected &expected)
{
    // The result is a text instead of an assertion, because a QVERIFY in a helper would return
    // from the helper only and the test would go on. Calls of other methods are skipped, so an
    // engine may receive more than the expected call.
    int matching = 0;
    for (const Call &call : calls) {
        if (call.method != expected.method)
            continue;
        ++matching;
        // A key the recorded call lacks yields an invalid QVariant, which differs from the wanted
        // value and so is reported like a wrong one. The first mismatch ends the check.
        for (auto it = expected.args.begin(); it != expected.args.end(); ++it) {
            const QVariant wanted = it.value() == kTestSoundMark ? QVariant(testSound()) : it.value();
            if (call.args.value(it.key()) != wanted)
                return QStringLiteral("%1: %2 is %3").arg(expected.method, it.key(), call.args.value(it.key()).toString());
        }
    }
    // No call and a repeated call both fail: two starts of the speed test give "startSpeedTest
    // called 2 times".
    return matching == 1 ? QString() : QStringLiteral("%1 called %2 times").arg(expected.method).arg(matching);
}

// Searches the files of the folder and its subfolders byte by byte, so the needle must be in the
// encoding of the files. The caller passes UTF-8.
QStringList filesHolding(const QString &folder, const QByteArray &needle)
{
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

// Qt Test calls a _data function once, before the rows of its test, and then runs init(), the test
// and cleanup() for each row. Rows therefore share no fixture, and a data function must not use
// m_class.
class TestRtcDevices : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void routing_data();
    void routing();
    void volumeGetters_data();
    void volumeGetters();
    void enumDevicesAppends();
    void emptyDeviceIdIsNeitherAppliedNorStored_data();
    void emptyDeviceIdIsNeitherAppliedNorStored();
    void tencentListsThroughTheEngineSwitch_data();
    void tencentListsThroughTheEngineSwitch();
    void theTestSoundShipsWhereItIsLookedFor();
    void speedTestIdentity_data();
    void speedTestIdentity();
    void speedTestSecretsNeverLogged();

private:
    // Looked up at each use, so no test holds a pointer to the singleton left from an earlier row.
    RtcManager *manager() const { return RtcManager::getInstance(); }
    std::unique_ptr<ClassroomFixture> m_class;
};

// The fixture comes first, and the bridge reset and the configuration are applied on top of it.
// Tests that need the Tencent engine create it themselves with initTencentRtc(), and the row "no
// Tencent engine" counts on it not being there yet.
void TestRtcDevices::init()
{
    m_class.reset(new ClassroomFixture);
    Mediabridge::GetInstance()->Uninitialize(nullptr);
    ConfigureManager::Instance().loadFromJson(configurationWithSpeedTest(QString::number(kSpeedTestAppId)));
}

// Runs even when a QVERIFY or QCOMPARE has left the test early, so a failed row still gives up its
// fixture before the next init().
void TestRtcDevices::cleanup()
{
    m_class.reset();
}

// Builds the product of operations and situations, so an operation is tried both where it must
// reach an engine and where it must not. The 17 operations and 5 situations below give 85 rows.
void TestRtcDevices::routing_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<bool>("agoraObject");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("agoraMethod"); // empty: the Agora engine hears nothing
    QTest::addColumn<QVariantMap>("agoraArgs");
    QTest::addColumn<QString>("tencentMethod"); // empty: the Tencent engine hears nothing
    QTest::addColumn<QVariantMap>("tencentArgs");
    QTest::addColumn<QString>("storedKey"); // a device id stored in the user's settings
    QTest::addColumn<QString>("storedId");

    // agora and tencent say what each engine hears if the route leads there; an engine the route
    // can't reach has an empty Expected. storedKey stays empty for operations that store no device
    // id.
    struct Spec {
        const char *name;
        Route route;
        Operation operation;
        Expected agora;
        Expected tencent;
        QString storedKey;
        QString storedId;
    };
    // A stop is measured after its start.
    const auto afterStart = [](Operation start, Operation stop) {
        // The two operations are captured by value because the returned Operation outlives this
        // call. Clearing between them matters twice: the calls made by the start are not taken for
        // those of the stop, and an engine that should hear nothing can be held to an empty
        // journal.
        return Operation([start, stop](RtcManager *m) {
            start(m);
            clearJournals();
            stop(m);
        });
    };
    const QVariantMap none;
    // Each entry names one telling call per engine, not everything the operation does. Volumes are
    // expected unscaled: 77 goes in and 77 reaches either engine. The three entries that choose a
    // device also carry a settings key, and that id is expected in every situation, even where no
    // engine is called.
    const QList<Spec> specs = {
        {"network test", Route::ClassVendor, [](RtcManager *m) { m->testNetwork(true); }, {"enableLastmileTest", none},
         {"startSpeedTest", {{"sdkAppId", quint32(kSpeedTestAppId)}}}, {}, {}},
        {"network test stopped", Route::ClassVendor,
         afterStart([](RtcManager *m) { m->testNetwork(true); }, [](RtcManager *m) { m->testNetwork(false); }),
         {"disableLastmileTest", none}, {"stopSpeedTest", none}, {}, {}},
        {"loudspeaker test", Route::ClassVendor, [](RtcManager *m) { m->testLoudspeaker(true); },
         {"startPlaybackDeviceTest", {{"testAudioFilePath", kTestSoundMark}}},
         {"startSpeakerDeviceTest", {{"filePath", kTestSoundMark}}}, {}, {}},
        // On Agora the stop is a null sound file.
        {"loudspeaker test stopped", Route::ClassVendor, [](RtcManager *m) { m->testLoudspeaker(false); },
         {"stopPlaybackDeviceTest", none}, {"stopSpeakerDeviceTest", none}, {}, {}},
        {"microphone test", Route::ClassVendor, [](RtcManager *m) { m->testMicrophone(true); },
         {"startEchoTest", none}, {"startMicDeviceTest", {{"interval", 3000u}}}, {}, {}},
        {"microphone test stopped", Route::ClassVendor,
         afterStart([](RtcManager *m) { m->testMicrophone(true); }, [](RtcManager *m) { m->testMicrophone(false); }),
         {"stopEchoTest", none}, {"stopMicDeviceTest", none}, {}, {}},
        {"camera test", Route::ClassVendor, [](RtcManager *m) { m->testCamera(true, reinterpret_cast<HWND>(kWindow)); },
         {"enableLocalVideo", {{"enabled", true}}}, {"startCameraDeviceTest", {{"view", qlonglong(kWindow)}}}, {}, {}},
        {"camera test stopped", Route::ClassVendor, [](RtcManager *m) { m->testCamera(false, nullptr); },
         {"stopPreview", none}, {"stopCameraDeviceTest", none}, {}, {}},
        // The microphone level follows the capture volume.
        {"microphone volume", Route::ClassVendor, [](RtcManager *m) { m->setMicrophoneVolume(77); },
         {"setRecordingDeviceVolume", {{"volume", 77}}}, {"setAudioCaptureVolume", {{"volume", 77}}}, {}, {}},
        {"loudspeaker volume", Route::ClassVendor, [](RtcManager *m) { m->setLoudspeakerVolume(66); },
         {"setPlaybackDeviceVolume", {{"volume", 66}}}, {"setAudioPlayoutVolume", {{"volume", 66}}}, {}, {}},
        {"microphone chosen", Route::ClassVendor, [](RtcManager *m) { m->setMicrophone(QStringLiteral("mic-2")); },
         {"setRecordingDevice", {{"deviceId", "mic-2"}}}, {"setCurrentDevice", {{"type", 0}, {"deviceId", "mic-2"}}},
         "microphoneId", "mic-2"},
        {"loudspeaker chosen", Route::ClassVendor, [](RtcManager *m) { m->setLoudspeaker(QStringLiteral("spk-2")); },
         {"setPlaybackDevice", {{"deviceId", "spk-2"}}}, {"setCurrentDevice", {{"type", 1}, {"deviceId", "spk-2"}}},
         "loudspeakerId", "spk-2"},
        {"camera chosen", Route::ClassVendor, [](RtcManager *m) { m->setCamera(QStringLiteral("相机-2")); },
         {"setDevice", {{"deviceId", QStringLiteral("相机-2")}}},
         {"setCurrentDevice", {{"type", 2}, {"deviceId", QStringLiteral("相机-2")}}}, "cameraId", QStringLiteral("相机-2")},
        {"devices set up", Route::AgoraObject, [](RtcManager *m) { m->initDevice(); },
         {"setRecordingDeviceVolume", {{"volume", 255}}}, {}, {}, {}},
        {"room volume on Agora", Route::AgoraObject, [](RtcManager *m) { m->setAgoraVolume(40); },
         {"adjustPlaybackSignalVolume", {{"volume", 40}}}, {}, {}, {}},
        {"remote audio muted", Route::AgoraObject, [](RtcManager *m) { m->muteRemoteAudioStream(2002, true); },
         {"muteRemoteAudioStream", {{"uid", 2002u}, {"mute", true}}}, {}, {}, {}},
        {"room volume on Tencent", Route::TencentEngine, [](RtcManager *m) { m->setTencentVolume(30); }, {},
         {"setAudioPlayoutVolume", {{"volume", 30}}}, {}, {}},
    };

    // The vendor is a plain int so that a value such as 7, which the routing below matches to
    // neither engine, can be tried as well.
    struct Situation {
        const char *name;
        int vendor;
        bool agoraObject;
    };
    // The vendor and the existence of the Agora object vary separately, because some operations
    // follow the one and some the other.
    const Situation situations[] = {
        {"agora class", 0, true},
        {"agora class before its engine object", 0, false},
        {"tencent class", 1, false},
        {"tencent class beside an agora engine object", 1, true},
        {"unknown vendor", 7, true},
    };
    for (const Spec &spec : specs) {
        for (const Situation &s : situations) {
            bool toAgora = false;
            bool toTencent = false;
            // Take "microphone chosen" on a Tencent class beside an Agora object: vendor is 1, so
            // toAgora is false and toTencent true, and the row expects setCurrentDevice on Tencent
            // and silence on Agora. "room volume on Agora" in the same situation goes to Agora,
            // since only the object counts. For vendor 7, a ClassVendor operation reaches neither
            // engine.
            switch (spec.route) {
            case Route::ClassVendor:
                toAgora = s.vendor == 0 && s.agoraObject;
                toTencent = s.vendor == 1;
                break;
            case Route::AgoraObject:
                toAgora = s.agoraObject;
                break;
            case Route::TencentEngine:
                toTencent = true;
                break;
            }
            // An engine that is not reached gets an empty method name, which routing() reads as
            // "no calls at all". Its arguments are still passed along but are then not looked at.
            QTest::addRow("%s, %s", spec.name, s.name)
                << s.vendor << s.agoraObject << spec.operation << (toAgora ? spec.agora.method : QString())
                << spec.agora.args << (toTencent ? spec.tencent.method : QString()) << spec.tencent.args
                << spec.storedKey << spec.storedId;
        }
    }
}

// Prepares the engines and the vendor, empties the journals, runs the one operation and then
// judges both engines. The order matters: creating the engines may itself record calls, which
// would break the checks for silence.
void TestRtcDevices::routing()
{
    QFETCH(int, vendor);
    QFETCH(bool, agoraObject);
    QFETCH(Operation, operation);
    QFETCH(QString, agoraMethod);
    QFETCH(QVariantMap, agoraArgs);
    QFETCH(QString, tencentMethod);
    QFETCH(QVariantMap, tencentArgs);
    QFETCH(QString, storedKey);
    QFETCH(QString, storedId);

    RtcManager *rtc = manager();
    if (agoraObject)
        rtc->initRtcAgora();
    // The Tencent engine is there too: whatever it hears, it hears because it was meant to.
    QVERIFY(rtc->initTencentRtc());
    // The cast lets the unknown vendor 7 through as it is.
    rtc->setRtcManufacturer(RtcManufacturer(vendor));
    clearJournals();

    operation(rtc);

    // Silence means an empty journal, not just the absence of the expected method, so a call sent
    // to the wrong engine fails the row whatever its name.
    if (agoraMethod.isEmpty()) {
        QCOMPARE(AgoraSimulator::instance()->calls().size(), 0);
    } else {
        const QString fault = check(AgoraSimulator::instance()->calls(), {agoraMethod, agoraArgs});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    if (tencentMethod.isEmpty()) {
        QCOMPARE(TrtcSimulator::instance()->calls().size(), 0);
    } else {
        const QString fault = check(TrtcSimulator::instance()->calls(), {tencentMethod, tencentArgs});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    // Checked without regard to the vendor or the engines: "mic-2" must be under microphoneId even
    // for an Agora class whose engine object does not exist yet.
    if (!storedKey.isEmpty())
        QCOMPARE(UserDataUtil::getInstance()->getValue(storedKey).toString(), storedId);
}

// The getters follow the Agora object and not the vendor: a Tencent class beside that object still
// reads 90 and 45, while an Agora class without it reads 0 and 0. The two levels differ, so a
// mix-up of microphone and loudspeaker would show.
void TestRtcDevices::volumeGetters_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<bool>("agoraObject");
    QTest::addColumn<int>("microphone");
    QTest::addColumn<int>("loudspeaker");
    QTest::newRow("agora class") << 0 << true << 90 << 45;
    QTest::newRow("agora class before its engine object") << 0 << false << 0 << 0;
    QTest::newRow("tencent class") << 1 << false << 0 << 0;
    QTest::newRow("tencent class beside an agora engine object") << 1 << true << 90 << 45;
}

void TestRtcDevices::volumeGetters()
{
    QFETCH(int, vendor);
    QFETCH(bool, agoraObject);
    QFETCH(int, microphone);
    QFETCH(int, loudspeaker);
    RtcManager *rtc = manager();
    rtc->setRtcManufacturer(RtcManufacturer(vendor));
    if (agoraObject)
        rtc->initRtcAgora();
    // Set in the rows without an engine object too, so the 0 expected there can't come from a
    // simulator that has no volume.
    AgoraSimulator::instance()->setDeviceVolume(DeviceKind::Recording, 90);
    AgoraSimulator::instance()->setDeviceVolume(DeviceKind::Playback, 45);
    QCOMPARE(rtc->getMicrophoneVolume(), microphone);
    QCOMPARE(rtc->getLoudspeakerVolume(), loudspeaker);
}

// The lists are extended and not replaced, so a caller that wants only the current devices has to
// pass empty vectors.
void TestRtcDevices::enumDevicesAppends()
{
    AgoraSimulator::instance()->setDevices(DeviceKind::Recording, {{"mic-1", QStringLiteral("麦克风")}, {"mic-2", "USB"}});
    AgoraSimulator::instance()->setDevices(DeviceKind::Playback, {{"spk-1", "Speakers"}});
    AgoraSimulator::instance()->setDevices(DeviceKind::Camera, {{"cam-1", "Front"}});
    // An entry put in beforehand shows both that a call without the engine object adds nothing and
    // that a later call keeps what is there.
    std::vector<AV_Device> microphones{{"earlier", "Earlier"}};
    std::vector<AV_Device> loudspeakers;
    std::vector<AV_Device> cameras;

    // Nothing without the engine object.
    manager()->enumDevices(microphones, loudspeakers, cameras);
    QCOMPARE(microphones.size(), size_t(1));

    // With a Tencent class chosen, the devices still come from the Agora object: its existence
    // decides, not the vendor.
    manager()->setRtcManufacturer(RtcManufacturerTencent);
    manager()->initRtcAgora();
    manager()->enumDevices(microphones, loudspeakers, cameras);
    // One earlier entry and two simulated microphones make three, with the new ones behind the old
    // and in the order of the simulator.
    QCOMPARE(microphones.size(), size_t(3));
    QCOMPARE(microphones[0].deviceId, std::string("earlier"));
    QCOMPARE(microphones[1].deviceId, std::string("mic-1"));
    // deviceName is a std::string, and fromStdString reads it as UTF-8, so this also proves that a
    // name outside ASCII arrives intact.
    QCOMPARE(QString::fromStdString(microphones[1].deviceName), QStringLiteral("麦克风"));
    QCOMPARE(loudspeakers.size(), size_t(1));
    QCOMPARE(cameras.size(), size_t(1));
    QCOMPARE(cameras[0].deviceName, std::string("Front"));
}

// Three kinds of device for two vendors give six rows.
void TestRtcDevices::emptyDeviceIdIsNeitherAppliedNorStored_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<Operation>("choose");
    QTest::addColumn<QString>("storedKey");
    const struct {
        const char *name;
        Operation choose;
        const char *key;
    } kinds[] = {
        {"microphone", [](RtcManager *m) { m->setMicrophone(QString()); }, "microphoneId"},
        {"loudspeaker", [](RtcManager *m) { m->setLoudspeaker(QString()); }, "loudspeakerId"},
        {"camera", [](RtcManager *m) { m->setCamera(QString()); }, "cameraId"},
    };
    for (const auto &kind : kinds) {
        for (const int vendor : {0, 1})
            QTest::addRow("%s, %s class", kind.name, vendor == 0 ? "agora" : "tencent")
                << vendor << kind.choose << QString::fromLatin1(kind.key);
    }
}

// Both engines exist here whatever the vendor, so an empty journal shows that the empty id was
// turned down and not that there was nobody to call.
void TestRtcDevices::emptyDeviceIdIsNeitherAppliedNorStored()
{
    QFETCH(int, vendor);
    QFETCH(Operation, choose);
    QFETCH(QString, storedKey);
    RtcManager *rtc = manager();
    rtc->initRtcAgora();
    QVERIFY(rtc->initTencentRtc());
    rtc->setRtcManufacturer(RtcManufacturer(vendor));
    // A value stored beforehand makes an overwrite visible. With nothing stored, an empty id
    // written to the settings would read back the same as no write.
    UserDataUtil::getInstance()->setValue(storedKey, QStringLiteral("chosen-before"));
    clearJournals();

    choose(rtc);

    QCOMPARE(UserDataUtil::getInstance()->getValue(storedKey).toString(), QStringLiteral("chosen-before"));
    QCOMPARE(AgoraSimulator::instance()->calls().size(), 0);
    QCOMPARE(TrtcSimulator::instance()->calls().size(), 0);
}

// read is the result expected from getDeviceList. One kind without devices still counts as a
// successful read, as "no cameras" shows; a device manager that gives no lists, or a missing
// engine, makes it fail.
void TestRtcDevices::tencentListsThroughTheEngineSwitch_data()
{
    QTest::addColumn<bool>("engine");
    QTest::addColumn<bool>("listsGiven"); // false: the device manager gives no list of any kind
    QTest::addColumn<QStringList>("microphones");
    QTest::addColumn<QStringList>("cameras");
    QTest::addColumn<bool>("read");
    QTest::newRow("devices") << true << true << QStringList{"mic-1", "mic-2"} << QStringList{"cam-1"} << true;
    QTest::newRow("no cameras") << true << true << QStringList{"mic-1", "mic-2"} << QStringList{} << true;
    QTest::newRow("no lists at all") << true << false << QStringList{} << QStringList{} << false;
    QTest::newRow("no Tencent engine") << false << true << QStringList{} << QStringList{} << false;
}

// Follows device lists from the simulator through GetDevicesList, which fills a character buffer,
// to the parsed RTC::Device lists. Ids are compared in order.
void TestRtcDevices::tencentListsThroughTheEngineSwitch()
{
    QFETCH(bool, engine);
    QFETCH(bool, listsGiven);
    QFETCH(QStringList, microphones);
    QFETCH(QStringList, cameras);
    QFETCH(bool, read);
    TrtcSimulator *sim = TrtcSimulator::instance();
    // Two microphones of one name stay two entries, each with its own id.
    sim->setDevices(trtc::DeviceType::Mic, {{"USB 麦克风", "mic-1"}, {"USB 麦克风", "mic-2"}});
    // The simulator's entries hold the name first and the id second. RTC::Device, further down, is
    // the other way round, with the id first.
    sim->setDevices(trtc::DeviceType::Speaker, {{"扬声器", "spk-1"}});
    QList<trtc::sim::SimDevice> cameraList;
    for (const QString &id : cameras)
        cameraList.append({QStringLiteral("摄像头"), id});
    sim->setDevices(trtc::DeviceType::Camera, cameraList);
    // Switched for all three kinds together, since the row is about a device manager that gives no
    // list whatsoever. The devices themselves stay set.
    for (const int kind : {trtc::DeviceType::Mic, trtc::DeviceType::Speaker, trtc::DeviceType::Camera})
        sim->setDeviceListAvailable(kind, listsGiven);
    manager()->setRtcManufacturer(RtcManufacturerTencent);
    if (engine)
        QVERIFY(manager()->initTencentRtc());

    // Stale entries must be gone after the call, whether it succeeds or fails: these lists are
    // replaced, unlike those of enumDevices(), which grow.
    QList<RTC::Device> mics{{"stale", "old"}}, speakers{{"stale", "old"}}, videos{{"stale", "old"}};
    // The lambda wraps the member function GetDevicesList in a plain callable taking a buffer and
    // its length, which is the form getDeviceList is given.
    const auto call = [](char *buffer, int *length) { return Mediabridge::GetInstance()->GetDevicesList(buffer, length); };
    QCOMPARE(TencentConfhubJsonUtil::getDeviceList(call, mics, speakers, videos), read);

    QStringList micIds, cameraIds;
    for (const RTC::Device &device : mics)
        micIds << device.deviceId;
    for (const RTC::Device &device : videos)
        cameraIds << device.deviceId;
    QCOMPARE(micIds, microphones);
    QCOMPARE(cameraIds, cameras);
    if (read) {
        QCOMPARE(mics.first().deviceName, QStringLiteral("USB 麦克风"));
        // The parentheses around the list are needed: without them the preprocessor would split
        // the braces at their comma and hand QCOMPARE too many arguments.
        QCOMPARE(speakers, (QList<RTC::Device>{{"spk-1", QStringLiteral("扬声器")}}));
    } else {
        QVERIFY(speakers.isEmpty());
    }
}

// Two halves that only help together: the manager must look in the expected place, and the build
// must have put a real file there.
void TestRtcDevices::theTestSoundShipsWhereItIsLookedFor()
{
    QCOMPARE(RtcManager::testSoundPath(), testSound());
    // The build lays the sound out beside the programs, the application folder of a run.
    const QFileInfo shipped(QCoreApplication::applicationDirPath() + QLatin1Char('/') + RtcManager::kTestSound);
    // QFileInfo::size() is 0 for a file that does not exist, so the one comparison catches a
    // missing sound as well as an empty or stub file.
    QVERIFY2(shipped.size() > 1000, qPrintable(shipped.filePath()));
}

// The class identity wins over the configured one: in the first row both are present and the user
// id and signature of the class are expected. The application id comes from the configuration in
// every row, whichever identity is used.
void TestRtcDevices::speedTestIdentity_data()
{
    QTest::addColumn<QString>("configuredAppId"); // the JSON value as written
    QTest::addColumn<bool>("classOpen");
    QTest::addColumn<bool>("sharedIdentity");
    QTest::addColumn<quint32>("appId");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("userSig");

    const QString id = QString::number(kSpeedTestAppId);
    QTest::newRow("an open class: its own identity") << id << true << true << quint32(kSpeedTestAppId)
                                                     << ClassData::kTencentUserId << ClassData::kTencentSignature;
    QTest::newRow("no class: the configured one") << id << false << true << quint32(kSpeedTestAppId) << kShared
                                                  << kSharedSig;
    QTest::newRow("neither: empty") << id << false << false << quint32(kSpeedTestAppId) << "" << "";
    // The quotes become part of the JSON, so the id arrives as a string and must still be read as
    // the number 1400123456.
    QTest::newRow("the application id as text") << "\"" + id + "\"" << false << true << quint32(kSpeedTestAppId)
                                                 << kShared << kSharedSig;
    // A null id does not hold the test back: startSpeedTest is still expected once, with 0 as the
    // application id.
    QTest::newRow("no application id configured") << "null" << true << false << 0u << ClassData::kTencentUserId
                                                   << ClassData::kTencentSignature;
}

void TestRtcDevices::speedTestIdentity()
{
    QFETCH(QString, configuredAppId);
    QFETCH(bool, classOpen);
    QFETCH(bool, sharedIdentity);
    QFETCH(quint32, appId);
    QFETCH(QString, userId);
    QFETCH(QString, userSig);

    // Replaces the configuration that init() loaded, so each row sees its own form of the
    // application id.
    ConfigureManager::Instance().loadFromJson(configurationWithSpeedTest(configuredAppId));
    // Being outside a class is imitated by emptying the user id and signature in the room
    // information, which is where the class identity comes from.
    if (!classOpen) {
        TencentRtcInfo *room = manager()->getRtcInfoManager()->getTencentRtcInfo();
        room->setUserid(QString());
        room->setSignature(QString());
    }
    if (sharedIdentity) {
        AppProperties::tencentUserId.set(kShared);
        AppProperties::tencentUserSig.set(kSharedSig);
    }
    manager()->setRtcManufacturer(RtcManufacturerTencent);
    QVERIFY(manager()->initTencentRtc());
    manager()->testNetwork(true);

    // Exactly one start is required before first() is used; QCOMPARE leaves the test on any other
    // count, so the list is never empty below.
    const QList<trtc::sim::RecordedCall> calls = TrtcSimulator::instance()->calls(QStringLiteral("startSpeedTest"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args.value("sdkAppId").toUInt(), appId);
    QCOMPARE(calls.first().args.value("userId").toString(), userId);
    QCOMPARE(calls.first().args.value("userSig").toString(), userSig);
}

// Runs the speed test once without the class signature and once with it, so the log is searched
// after both the configured and the class identity have been available.
void TestRtcDevices::speedTestSecretsNeverLogged()
{
    AppProperties::tencentUserId.set(kShared);
    AppProperties::tencentUserSig.set(kSharedSig);
    TencentRtcInfo *room = manager()->getRtcInfoManager()->getTencentRtcInfo();
    room->setSignature(QString());
    // Created before the engine is, so that lines written while it starts up are captured along
    // with those of the tests.
    LogCapture log;
    manager()->setRtcManufacturer(RtcManufacturerTencent);
    QVERIFY(manager()->initTencentRtc());
    manager()->testNetwork(true);
    manager()->testNetwork(false);
    room->setSignature(ClassData::kTencentSignature);
    manager()->testNetwork(true);
    // Without this count the search below could pass simply because no speed test had run. Two
    // starts were made, and the stop between them is not counted.
    QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("startSpeedTest")).size(), 2);

    // The captured lines and the files in the log folder are searched separately, since text could
    // reach one and not the other.
    const QString all = log.lines().join(QLatin1Char('\n'));
    const QString logDir = m_class->env.filePath(QStringLiteral("log"));
    // The application id counts as a secret here along with the two signatures. It is searched for
    // as decimal digits, the form a log line would most likely show.
    for (const QString &secret : {QString::number(kSpeedTestAppId), kSharedSig, ClassData::kTencentSignature}) {
        QVERIFY2(!all.contains(secret), qPrintable(secret));
        const QStringList files = filesHolding(logDir, secret.toUtf8());
        QVERIFY2(files.isEmpty(), qPrintable(secret + QStringLiteral(" in ") + files.join(", ")));
    }
}

// Supplies main() with the application object, which applicationDirPath() above depends on. The
// moc file is included after the class because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit.
QTEST_MAIN(TestRtcDevices)
#include "tst_rtcdevices.moc"
