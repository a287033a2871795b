// Device management of the TRTC engine against the simulated device manager: the
// text-out buffer protocol of every listing, the device-list texts (compact, keys
// in byte order, UTF-8 unescaped, "null" for nothing), current devices, selection,
// volumes and mutes, and the answers and log line without a device manager.

#include "mbenginecase.h"
#include "mediabridge.h"

#include <QHash>
#include <QtTest>

#include <vector>

using mediabridge::TxSdkWrapper;
using trtc::sim::SimDevice;
using trtc::sim::TrtcSimulator;
namespace DeviceType = trtc::DeviceType;

namespace {

using TextOut = int (TxSdkWrapper::*)(char *, int *);

// Covers the methods that share the (buffer, length) signature, so one test body can check them
// all. withoutDeviceManager() also uses it to tell the kinds apart: a name not in the table gives
// a null member pointer.
const QHash<QString, TextOut> &textOuts()
{
    static const QHash<QString, TextOut> table{
        {"GetDevicesList", &TxSdkWrapper::GetDevicesList},
        {"GetCameraDevicesList", &TxSdkWrapper::GetCameraDevicesList},
        {"GetMicDevicesList", &TxSdkWrapper::GetMicDevicesList},
        {"GetSpeakerDevicesList", &TxSdkWrapper::GetSpeakerDevicesList},
        {"GetCurrentCameraDevice", &TxSdkWrapper::GetCurrentCameraDevice},
        {"GetCurrentMicDevice", &TxSdkWrapper::GetCurrentMicDevice},
        {"GetCurrentSpeakerDevice", &TxSdkWrapper::GetCurrentSpeakerDevice},
    };
    return table;
}

// The literal is split before the last "e" because a hex escape takes every hex digit that
// follows; unsplit, \x9f and e would be read as one escape, \x9fe. Quotes and backslashes in the
// name appear escaped, as JSON requires, while the umlaut stays as plain UTF-8 bytes.
const QByteArray kCameras = "[{\"deviceId\":\"cam-0\",\"deviceName\":\"Kamera Gr\xc3\xb6\xc3\x9f" "e\"},"
                            "{\"deviceId\":\"cam-1\",\"deviceName\":\"Cam \\\"HD\\\" \\\\ 2\"}]";
const QByteArray kMics = "[{\"deviceId\":\"mic-0\",\"deviceName\":\"Headset\"},{\"deviceId\":\"mic-1\",\"deviceName\":\"Array\"}]";
const QByteArray kSpeakers = "[{\"deviceId\":\"spk-0\",\"deviceName\":\"Speakers\"}]";

// Sets up two cameras, two microphones and one loudspeaker, matching the three expected texts
// above. The pairs here are name first and identifier second, the reverse of the key order in the
// JSON. The first entry of a kind is the one later reported as current.
void setMachine()
{
    auto *sim = TrtcSimulator::instance();
    sim->setDevices(DeviceType::Camera, {{QStringLiteral("Kamera Gr\u00f6\u00dfe"), QStringLiteral("cam-0")},
                                         {QStringLiteral("Cam \"HD\" \\ 2"), QStringLiteral("cam-1")}});
    sim->setDevices(DeviceType::Mic, {{QStringLiteral("Headset"), QStringLiteral("mic-0")},
                                      {QStringLiteral("Array"), QStringLiteral("mic-1")}});
    sim->setDevices(DeviceType::Speaker, {{QStringLiteral("Speakers"), QStringLiteral("spk-0")}});
}

} // namespace

class TestDevices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_case.init();
        setMachine();
    }
    // The check for unreleased objects runs after every data row, so a leak is blamed on the row
    // that caused it. It has to come before the case is taken down.
    void cleanup()
    {
        // Every list and device object handed out was released.
        QCOMPARE(TrtcSimulator::instance()->outstandingDeviceObjects(), 0);
        m_case.cleanup();
    }

    // Each row gives the complete text an operation should produce; bufferProtocol() derives its
    // buffer lengths from it, so the rows differ in size but share the same steps.
    void bufferProtocol_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("all devices")
            << "GetDevicesList" << "{\"micList\":" + kMics + ",\"speakerList\":" + kSpeakers + ",\"videoList\":" + kCameras + "}";
        QTest::newRow("cameras") << "GetCameraDevicesList" << kCameras;
        QTest::newRow("microphones") << "GetMicDevicesList" << kMics;
        QTest::newRow("loudspeakers") << "GetSpeakerDevicesList" << kSpeakers;
        // Cuts out the first object with its closing brace. In "[{a},{b}]" the "}," is found at 3,
        // and three bytes from position 1 are "{a}".
        QTest::newRow("current camera") << "GetCurrentCameraDevice" << kCameras.mid(1, kCameras.indexOf("},") );
        QTest::newRow("current microphone") << "GetCurrentMicDevice" << QByteArray(R"({"deviceId":"mic-0","deviceName":"Headset"})");
        // With a single entry, leaving off the first and last byte removes the array brackets, and
        // the bare object remains.
        QTest::newRow("current loudspeaker") << "GetCurrentSpeakerDevice" << kSpeakers.mid(1, kSpeakers.size() - 2);
    }
    // Makes five calls in a fixed order: no length, no buffer, one byte short, exact, and larger.
    // The order matters, because the log is checked by position at the end and the buffer must
    // still be untouched when the exact fit is tried.
    void bufferProtocol()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, text);
        const TextOut op = textOuts().value(operation);
        // Stops here if a row names an operation missing from the table; calling through a null
        // member pointer would be undefined.
        QVERIFY(op);
        TxSdkWrapper *engine = m_case.engine;
        // This is the length in bytes, not characters. A name with an umlaut needs more bytes than
        // it has letters, and the buffer protocol counts bytes.
        const int n = text.size();

        // No length pointer: -1, nothing asked of the device manager.
        char untouched[4] = "abc";
        QCOMPARE((engine->*op)(untouched, nullptr), -1);
        QCOMPARE(QByteArray(untouched), QByteArray("abc"));
        QCOMPARE(journal(), QStringList{});

        // No buffer: -1 and the length needed.
        int length = 0;
        QCOMPARE((engine->*op)(nullptr, &length), -1);
        QCOMPARE(length, n);

        // Too short: -1, the length needed, the buffer untouched.
        std::vector<char> buffer(size_t(n) + 8, 'x');
        length = n - 1;
        QCOMPARE((engine->*op)(buffer.data(), &length), -1);
        QCOMPARE(length, n);
        // All n + 8 bytes must still be 'x', so not even a shortened text may be written when the
        // buffer is too small.
        QCOMPARE(QByteArray(buffer.data(), int(buffer.size())), QByteArray(int(buffer.size()), 'x'));

        // Exactly the length: the text without a terminating zero.
        length = n;
        QCOMPARE((engine->*op)(buffer.data(), &length), 0);
        QCOMPARE(length, n);
        QCOMPARE(QByteArray(buffer.data(), n), text);
        // The byte just after the text must be left alone. A caller that passes the exact length
        // therefore can't treat the buffer as a C string.
        QCOMPARE(buffer[size_t(n)], 'x');

        // Larger: the whole given length zero-filled, so the text is terminated.
        length = n + 5;
        QCOMPARE((engine->*op)(buffer.data(), &length), 0);
        QCOMPARE(length, n);
        // The given length was n + 5, so the text is followed by five zeros, and the byte at index
        // n + 5 must still be the 'x' that marks the end of what may be written. The length
        // reported back is again n, without the zeros.
        QCOMPARE(QByteArray(buffer.data(), n + 6), text + QByteArray(5, '\0') + 'x');

        // Entry (no thread) and exit lines of the last call.
        const auto entries = m_case.log("TxSdkWrapper::" + operation);
        // Five calls with an entry and an exit line each make ten. Positions 0 and 1 belong to the
        // call without a length pointer, which is logged as -1; positions 8 and 9 belong to the
        // last call, which enters with n + 5 and leaves with n.
        QCOMPARE(entries.size(), 10);
        QCOMPARE(entries.at(0).text, QStringLiteral(" length: -1"));
        QCOMPARE(entries.at(1).text, QStringLiteral(" ret: -1 length: -1 params: "));
        QCOMPARE(entries.at(8).text, QStringLiteral(" length: %1").arg(n + 5));
        QCOMPARE(entries.at(9).text, QStringLiteral(" ret: 0 length: %1 params: ").arg(n) + QString::fromUtf8(text));
    }

    // Separates two conditions: a kind for which the device manager gives no list, and a kind
    // whose list is there but empty. In the combined text the first drops the key and the second
    // leaves "[]"; a single-kind listing answers "null" for both.
    void listTexts_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QList<int>>("withoutList");
        QTest::addColumn<QList<int>>("withoutDevices");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("no loudspeaker list: only micList and videoList")
            << "GetDevicesList" << QList<int>{DeviceType::Speaker} << QList<int>{}
            << "{\"micList\":" + kMics + ",\"videoList\":" + kCameras + "}";
        // Compare with the single-kind row below: no microphones is "[]" inside the combined text
        // but "null" on its own, so callers must be ready for both forms.
        QTest::newRow("a kind without devices is an empty array")
            << "GetDevicesList" << QList<int>{} << QList<int>{DeviceType::Mic}
            << "{\"micList\":[],\"speakerList\":" + kSpeakers + ",\"videoList\":" + kCameras + "}";
        QTest::newRow("no list of any kind: null")
            << "GetDevicesList" << QList<int>{DeviceType::Mic, DeviceType::Speaker, DeviceType::Camera} << QList<int>{}
            << QByteArray("null");
        QTest::newRow("single kind without devices: null")
            << "GetMicDevicesList" << QList<int>{} << QList<int>{DeviceType::Mic} << QByteArray("null");
        QTest::newRow("single kind without a list: null")
            << "GetCameraDevicesList" << QList<int>{DeviceType::Camera} << QList<int>{} << QByteArray("null");
    }
    void listTexts()
    {
        QFETCH(QString, operation);
        QFETCH(QList<int>, withoutList);
        QFETCH(QList<int>, withoutDevices);
        QFETCH(QByteArray, text);
        // The changes are made on top of the machine that init() set up, so kinds not named in the
        // row keep their devices.
        for (int kind : withoutList)
            TrtcSimulator::instance()->setDeviceListAvailable(kind, false);
        for (int kind : withoutDevices)
            TrtcSimulator::instance()->setDevices(kind, {});

        char buffer[512];
        int length = sizeof buffer;
        // The answer is 0 even for "null": having no devices is a result and not a failure, and
        // the length is then 4.
        QCOMPARE((m_case.engine->*textOuts().value(operation))(buffer, &length), 0);
        QCOMPARE(length, text.size());
        // Reading the buffer up to its first zero works because it is larger than the texts here
        // and the remainder is zero-filled.
        QCOMPARE(QByteArray(buffer), text);
    }

    // Unlike a listing, which answers 0 with the text "null", asking for a current device that
    // doesn't exist is a failure and writes nothing.
    void currentDevice()
    {
        // Nothing current: -1, the buffer and the length as they were.
        TrtcSimulator::instance()->setDevices(DeviceType::Camera, {});
        char buffer[128] = "keep";
        int length = sizeof buffer;
        QCOMPARE(m_case.engine->GetCurrentCameraDevice(buffer, &length), -1);
        // The unchanged length tells this -1 from that of a short buffer, where the length is set
        // to what is needed. A caller that retries on -1 has to look at the length.
        QCOMPARE(length, int(sizeof buffer));
        QCOMPARE(QByteArray(buffer), QByteArray("keep"));
        // A call logs an entry and an exit line, so last() picks the exit line with the result.
        QCOMPARE(m_case.log("TxSdkWrapper::GetCurrentCameraDevice").last().text,
                 QStringLiteral(" ret: -1 length: 128 params: "));

        // The selected device is the current one.
        QCOMPARE(m_case.engine->SetCurrentMicDevice("mic-1"), 0);
        length = sizeof buffer;
        QCOMPARE(m_case.engine->GetCurrentMicDevice(buffer, &length), 0);
        // The second microphone is expected, which shows that the selection took effect; without
        // it mic-0 would be reported.
        QCOMPARE(QByteArray(buffer), QByteArray(R"({"deviceId":"mic-1","deviceName":"Array"})"));
    }

    // The journal shows the kinds as numbers: 0 for a microphone, 1 for a loudspeaker and 2 for a
    // camera. Each row also fixes the log text, since the missing identifier is written
    // differently there.
    void select_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("deviceId");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("logged");
        QTest::newRow("camera") << int(DeviceType::Camera) << QByteArray("cam-1")
                                << "main.setCurrentDevice(deviceId=cam-1,type=2)" << " deviceId: cam-1";
        QTest::newRow("microphone, as the real-time wrapper selects it")
            << int(DeviceType::Mic) << QByteArray("mic-1") << "main.setCurrentDevice(deviceId=mic-1,type=0)"
            << " deviceId: mic-1";
        QTest::newRow("loudspeaker") << int(DeviceType::Speaker) << QByteArray("spk-0")
                                     << "main.setCurrentDevice(deviceId=spk-0,type=1)" << " deviceId: spk-0";
        // The identifier matches no device, yet it is passed on and the answer is 0. Callers can't
        // learn from the return value whether the device was really selected.
        QTest::newRow("an unknown device: the device manager's refusal is not ours")
            << int(DeviceType::Mic) << QByteArray("gone") << "main.setCurrentDevice(deviceId=gone,type=0)"
            << " deviceId: gone";
        // With no identifier the journal has no deviceId argument at all, which differs from an
        // empty one, and the log shows a single blank in its place.
        QTest::newRow("no identifier passes as none") << int(DeviceType::Speaker) << QByteArray()
                                                      << "main.setCurrentDevice(type=1)" << " deviceId:  ";
    }
    void select()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, deviceId);
        QFETCH(QString, call);
        QFETCH(QString, logged);
        // constData() of a null QByteArray points to an empty string, so the null pointer has to
        // be passed on purpose for the row without an identifier.
        const char *id = deviceId.isNull() ? nullptr : deviceId.constData();
        // Starts at a value that is neither success nor the usual -1, so a result that was never
        // assigned can't pass for an answer.
        int result = -2;
        QString function;
        switch (kind) {
        case DeviceType::Camera:
            result = m_case.engine->SetCurrentCameraDevice(id);
            function = QStringLiteral("TxSdkWrapper::SetCurrentCameraDevice");
            break;
        case DeviceType::Mic:
            result = m_case.engine->SetCurrentMicDevice(id);
            function = QStringLiteral("TxSdkWrapper::SetCurrentMicDevice");
            break;
        default:
            result = m_case.engine->SetCurrentSpeakerDevice(id);
            function = QStringLiteral("TxSdkWrapper::SetCurrentSpeakerDevice");
        }
        QCOMPARE(result, 0);
        QCOMPARE(journal(), QStringList{call});
        const auto entries = m_case.log(function);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().text, logged);
    }

    // Microphone and loudspeaker get different values, 70 and 35, and the microphone is read again
    // after the loudspeaker was set. Sharing one stored value or addressing the wrong kind would
    // show here.
    void volumesAndMutes()
    {
        TxSdkWrapper *engine = m_case.engine;
        QCOMPARE(engine->SetCurrentMicDeviceVolume(70), 0);
        QCOMPARE(engine->GetCurrentMicDeviceVolume(), 70);
        QCOMPARE(engine->SetCurrentSpeakerVolume(35), 0);
        QCOMPARE(engine->GetCurrentSpeakerVolume(), 35);
        QCOMPARE(engine->GetCurrentMicDeviceVolume(), 70);
        QCOMPARE(engine->SetCurrentMicDeviceMute(true), 0);
        QCOMPARE(engine->GetCurrentMicDeviceMute(), true);
        // Read while only the microphone is muted, so it must still be false; this also makes the
        // loudspeaker getter's first log line a 0.
        QCOMPARE(engine->GetCurrentSpeakerDeviceMute(), false);
        QCOMPARE(engine->SetCurrentSpeakerDeviceMute(true), 0);
        QCOMPARE(engine->GetCurrentSpeakerDeviceMute(), true);
        // Ten operations give ten device manager calls, so the getters ask each time, and a stored
        // answer would leave a gap in this list.
        QCOMPARE(journal(), (QStringList{"main.setCurrentDeviceVolume(type=0,volume=70)", "main.getCurrentDeviceVolume(type=0)",
                                         "main.setCurrentDeviceVolume(type=1,volume=35)", "main.getCurrentDeviceVolume(type=1)",
                                         "main.getCurrentDeviceVolume(type=0)", "main.setCurrentDeviceMute(mute=true,type=0)",
                                         "main.getCurrentDeviceMute(type=0)", "main.getCurrentDeviceMute(type=1)",
                                         "main.setCurrentDeviceMute(mute=true,type=1)", "main.getCurrentDeviceMute(type=1)"}));
        QCOMPARE(m_case.log("TxSdkWrapper::SetCurrentMicDeviceVolume").first().text, QStringLiteral(" volume: 70"));
        QCOMPARE(m_case.log("TxSdkWrapper::GetCurrentSpeakerVolume").first().text, QStringLiteral(" volume: 35"));
        QCOMPARE(m_case.log("TxSdkWrapper::SetCurrentMicDeviceMute").first().text, QStringLiteral(" mute: 1"));
        // The getter was called twice, first with false and later with true; first() takes the
        // line of the earlier call.
        QCOMPARE(m_case.log("TxSdkWrapper::GetCurrentSpeakerDeviceMute").first().text, QStringLiteral(" mute: 0"));
    }

    void withoutDeviceManager_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("result");
        // The text-out operations share one answer, so their rows come from the table itself, and
        // an operation added there is tested here without further work.
        for (const QString &name : textOuts().keys())
            QTest::newRow(qPrintable(name)) << name << -1;
        QTest::newRow("SetCurrentCameraDevice") << "SetCurrentCameraDevice" << -1;
        QTest::newRow("SetCurrentMicDevice") << "SetCurrentMicDevice" << -1;
        QTest::newRow("SetCurrentSpeakerDevice") << "SetCurrentSpeakerDevice" << -1;
        QTest::newRow("GetCurrentMicDeviceVolume") << "GetCurrentMicDeviceVolume" << -1;
        QTest::newRow("SetCurrentMicDeviceVolume") << "SetCurrentMicDeviceVolume" << -1;
        QTest::newRow("SetCurrentMicDeviceMute") << "SetCurrentMicDeviceMute" << -1;
        // A bool can't carry -1, so a mute getter without a device manager answers true. Callers
        // can't tell that from a device that is really muted.
        QTest::newRow("GetCurrentMicDeviceMute answers muted") << "GetCurrentMicDeviceMute" << 1;
        QTest::newRow("GetCurrentSpeakerVolume") << "GetCurrentSpeakerVolume" << -1;
        QTest::newRow("SetCurrentSpeakerVolume") << "SetCurrentSpeakerVolume" << -1;
        QTest::newRow("SetCurrentSpeakerDeviceMute") << "SetCurrentSpeakerDeviceMute" << -1;
        QTest::newRow("GetCurrentSpeakerDeviceMute answers muted") << "GetCurrentSpeakerDeviceMute" << 1;
    }
    // Takes the device manager away after the engine was made, then makes one call chosen by name.
    // Whatever the signature, the outcome is reduced to one int, with true as 1 and false as 0.
    void withoutDeviceManager()
    {
        QFETCH(QString, operation);
        QFETCH(int, result);
        TrtcSimulator::instance()->setDeviceManagerAvailable(false);
        TxSdkWrapper *engine = m_case.engine;
        char buffer[16] = "keep";
        int length = sizeof buffer;
        // A row whose name matches no branch below leaves -2 here and fails the comparison.
        int answer = -2;
        // The lookup doubles as the condition: a null member pointer is false, so names outside
        // the table go on to the comparisons.
        if (const TextOut op = textOuts().value(operation))
            answer = (engine->*op)(buffer, &length);
        else if (operation == QLatin1String("SetCurrentCameraDevice"))
            answer = engine->SetCurrentCameraDevice("cam-0");
        else if (operation == QLatin1String("SetCurrentMicDevice"))
            answer = engine->SetCurrentMicDevice("mic-0");
        else if (operation == QLatin1String("SetCurrentSpeakerDevice"))
            answer = engine->SetCurrentSpeakerDevice("spk-0");
        else if (operation == QLatin1String("GetCurrentMicDeviceVolume"))
            answer = engine->GetCurrentMicDeviceVolume();
        else if (operation == QLatin1String("SetCurrentMicDeviceVolume"))
            answer = engine->SetCurrentMicDeviceVolume(10);
        else if (operation == QLatin1String("SetCurrentMicDeviceMute"))
            answer = engine->SetCurrentMicDeviceMute(false);
        else if (operation == QLatin1String("GetCurrentMicDeviceMute"))
            answer = engine->GetCurrentMicDeviceMute() ? 1 : 0;
        else if (operation == QLatin1String("GetCurrentSpeakerVolume"))
            answer = engine->GetCurrentSpeakerVolume();
        else if (operation == QLatin1String("SetCurrentSpeakerVolume"))
            answer = engine->SetCurrentSpeakerVolume(10);
        else if (operation == QLatin1String("SetCurrentSpeakerDeviceMute"))
            answer = engine->SetCurrentSpeakerDeviceMute(false);
        else if (operation == QLatin1String("GetCurrentSpeakerDeviceMute"))
            answer = engine->GetCurrentSpeakerDeviceMute() ? 1 : 0;
        QCOMPARE(answer, result);
        // Failure must leave both buffer and length alone. A length changed here would look to the
        // caller like a request for a larger buffer.
        QCOMPARE(QByteArray(buffer), QByteArray("keep"));
        QCOMPARE(length, int(sizeof buffer));

        const auto entries = m_case.log("TxSdkWrapper::" + operation);
        QVERIFY(!entries.isEmpty());
        // The missing device manager has to be the last thing logged, so no ordinary exit line may
        // follow it.
        QCOMPARE(entries.last().text, QStringLiteral("pManager = GetTRTCCloud()->getDeviceManager() is null. "));
        QCOMPARE(journal(), QStringList{});
    }

    // Shows the calling pattern the buffer protocol is meant for: ask for the length, allocate,
    // then fetch. It runs through Mediabridge, which makes its own engine, so the one from init()
    // is removed first.
    void callersReadTheListInTwoCalls()
    {
        // The device check's way, through the facade, with the facade's own engine.
        delete m_case.engine;
        // cleanup() still uses m_case afterwards, so it must not be left holding a pointer to the
        // deleted engine.
        m_case.engine = nullptr;
        Mediabridge *bridge = Mediabridge::GetInstance();
        QCOMPARE(bridge->Initialize(R"({"sdkType":1})"), 0);
        setMachine();
        int length = 0;
        // The -1 is expected here and is no reason to give up; what counts is the length it leaves
        // behind.
        QCOMPARE(bridge->GetDevicesList(nullptr, &length), -1);
        std::vector<char> buffer(size_t(length) + 1);
        // One byte more than the text is offered, so the zero-filling leaves a terminator and the
        // buffer can be read as a C string below.
        length += 1;
        QCOMPARE(bridge->GetDevicesList(buffer.data(), &length), 0);
        QCOMPARE(QByteArray(buffer.data()),
                 "{\"micList\":" + kMics + ",\"speakerList\":" + kSpeakers + ",\"videoList\":" + kCameras + "}");
        // The facade's engine is ended within the test, before cleanup() counts the device objects
        // still held.
        bridge->Uninitialize(nullptr);
        Mediabridge::DestroyInstance();
    }

private:
    EngineCase m_case;
};

QTEST_GUILESS_MAIN(TestDevices)
#include "tst_mediabridge_devices.moc"
