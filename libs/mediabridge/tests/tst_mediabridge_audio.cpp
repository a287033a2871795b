// Audio operations of the TRTC engine against the simulated room client: keys and
// defaults as the calls they make, the getters' volumes (from the room client, also
// after a failed read), the log labels, and local recording reported as events.

#include "mbenginecase.h"

#include <QHash>
#include <QSignalSpy>
#include <QtTest>

using mediabridge::TxSdkWrapper;
using trtc::sim::TrtcSimulator;

namespace {

// Turns the operation name in a data row into a pointer to the engine's method, so rows can stay
// plain text. QHash::value() answers a null member pointer for an unknown name, so an operation
// used in a new row must be entered here too.
const QHash<QString, EngineOperation> &operations()
{
    static const QHash<QString, EngineOperation> table{
        {"StartLocalAudio", &TxSdkWrapper::StartLocalAudio},
        {"StopLocalAudio", &TxSdkWrapper::StopLocalAudio},
        {"MuteLocalAudio", &TxSdkWrapper::MuteLocalAudio},
        {"MuteRemoteAudio", &TxSdkWrapper::MuteRemoteAudio},
        {"MuteAllRemoteAudio", &TxSdkWrapper::MuteAllRemoteAudio},
        {"SetAudioCaptureVolume", &TxSdkWrapper::SetAudioCaptureVolume},
        {"GetAudioCaptureVolume", &TxSdkWrapper::GetAudioCaptureVolume},
        {"SetRemoteAudioVolume", &TxSdkWrapper::SetRemoteAudioVolume},
        {"SetAudioPlayoutVolume", &TxSdkWrapper::SetAudioPlayoutVolume},
        {"GetAudioPlayoutVolume", &TxSdkWrapper::GetAudioPlayoutVolume},
        {"EnableAudioVolumeEvaluation", &TxSdkWrapper::EnableAudioVolumeEvaluation},
        {"StartAudioRecording", &TxSdkWrapper::StartAudioRecording},
        {"StopAudioRecording", &TxSdkWrapper::StopAudioRecording},
        {"StartVideoRecording", &TxSdkWrapper::StartVideoRecording},
        {"StopVideoRecording", &TxSdkWrapper::StopVideoRecording},
    };
    return table;
}

// Gives the request as the getters' log line shows it: a null request appears as "{}", anything
// else word for word, so "{x" stays "{x". The test is isNull() and not isEmpty(), because an empty
// but present request is not the same as none.
QString paramsOf(const QByteArray &request)
{
    return request.isNull() ? QStringLiteral("{}") : QString::fromUtf8(request);
}

} // namespace

class TestAudio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each data row, so a row starts with its own engine
    // state and journal and can't lean on the calls of the row before it.
    void init() { m_case.init(); }
    void cleanup() { m_case.cleanup(); }

    // Each row holds the operation, the request, the expected answer and the expected journal. In
    // the journal texts "main." names the room the call went to, and the arguments stand in the
    // alphabetical order of their names, not in the order of the request.
    void operation_data()
    {
        addOperationColumns();

        QTest::newRow("student joins the link: microphone at quality 2")
            << "StartLocalAudio" << QByteArray(R"({"channelType":1})") << 0
            << QStringList{"main.startLocalAudio(quality=2)"};
        // The answer and the call are separate results: the wrong type gives -1, yet the
        // microphone is started with the default quality 2.
        QTest::newRow("a text for quality answers -1, audio still started at 2")
            << "StartLocalAudio" << QByteArray(R"({"quality":"high"})") << -1
            << QStringList{"main.startLocalAudio(quality=2)"};
        QTest::newRow("quality given") << "StartLocalAudio" << QByteArray(R"({"quality":3})") << 0
                                       << QStringList{"main.startLocalAudio(quality=3)"};
        // channelType 2 addresses a sub room that doesn't exist here. The expected journal is
        // empty, so the call must not fall back to the main room, and the answer is still 0.
        QTest::newRow("local audio in an absent sub room")
            << "StartLocalAudio" << QByteArray(R"({"channelType":2})") << 0 << QStringList{};
        // A default-constructed QByteArray is null and so stands for no request at all, unlike the
        // "{}" of other rows.
        QTest::newRow("stop local audio") << "StopLocalAudio" << QByteArray() << 0 << QStringList{"main.stopLocalAudio()"};
        QTest::newRow("mute local audio") << "MuteLocalAudio" << QByteArray(R"({"mute":true})") << 0
                                          << QStringList{"main.muteLocalAudio(mute=true)"};
        QTest::newRow("mute a remote user")
            << "MuteRemoteAudio" << QByteArray(R"({"userId":"t1","mute":true})") << 0
            << QStringList{"main.muteRemoteAudio(mute=true,userId=t1)"};
        // The request says mute=true, but the expected call has mute=false. userId is read first,
        // and its wrong type ends the reading, so the later value keeps its default.
        QTest::newRow("remote mute: a number for userId")
            << "MuteRemoteAudio" << QByteArray(R"({"userId":7,"mute":true})") << -1
            << QStringList{"main.muteRemoteAudio(mute=false,userId=)"};
        // A missing "mute" counts as false, so an empty request unmutes and is no error.
        QTest::newRow("unmute everybody") << "MuteAllRemoteAudio" << QByteArray("{}") << 0
                                          << QStringList{"main.muteAllRemoteAudio(mute=false)"};
        QTest::newRow("playout volume: {} sets 100")
            << "SetAudioPlayoutVolume" << QByteArray("{}") << 0 << QStringList{"main.setAudioPlayoutVolume(volume=100)"};
        QTest::newRow("playout volume: the wrapper's stored volume")
            << "SetAudioPlayoutVolume" << QByteArray(R"({"volume":35})") << 0
            << QStringList{"main.setAudioPlayoutVolume(volume=35)"};
        QTest::newRow("remote volume defaults to 100")
            << "SetRemoteAudioVolume" << QByteArray(R"({"userId":"t1"})") << 0
            << QStringList{"main.setRemoteAudioVolume(userId=t1,volume=100)"};
        QTest::newRow("volume evaluation every 300 ms")
            << "EnableAudioVolumeEvaluation" << QByteArray("{}") << 0
            << QStringList{"main.enableAudioVolumeEvaluation(interval=300)"};
        QTest::newRow("volume evaluation interval given")
            << "EnableAudioVolumeEvaluation" << QByteArray(R"({"interval":1000})") << 0
            << QStringList{"main.enableAudioVolumeEvaluation(interval=1000)"};
        QTest::newRow("audio recording")
            << "StartAudioRecording" << QByteArray(R"({"filePath":"/rec/a.wav"})") << 0
            << QStringList{"main.startAudioRecording(filePath=/rec/a.wav)"};
        // With no filePath the call still goes out with an empty path. The answer stays 0 because
        // it reports on reading the request, not on what the room client made of it.
        QTest::newRow("audio recording: the room client's refusal is not the result")
            << "StartAudioRecording" << QByteArray("{}") << 0 << QStringList{"main.startAudioRecording(filePath=)"};
        QTest::newRow("stop audio recording")
            << "StopAudioRecording" << QByteArray("{}") << 0 << QStringList{"main.stopAudioRecording()"};
        QTest::newRow("local recording: type 2, no progress reports")
            << "StartVideoRecording" << QByteArray(R"({"filePath":"/rec/v.mp4"})") << 0
            << QStringList{"main.startLocalRecording(filePath=/rec/v.mp4,interval=-1,recordType=2)"};
        // Zero is a valid recordType and must reach the room client as 0; treating it as absent
        // would turn it into the default 2.
        QTest::newRow("local recording: type given")
            << "StartVideoRecording" << QByteArray(R"({"filePath":"/rec/v.mp4","recordType":0})") << 0
            << QStringList{"main.startLocalRecording(filePath=/rec/v.mp4,interval=-1,recordType=0)"};
        QTest::newRow("stop local recording")
            << "StopVideoRecording" << QByteArray("{}") << 0 << QStringList{"main.stopLocalRecording()"};
    }
    void operation() { verifyOperation(m_case, operations()); }

    // The capture volume has its own test because its log entry is checked as well. Its default
    // also differs from playout: "{}" sets 0 here, but 100 for SetAudioPlayoutVolume.
    void captureVolume_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("volume");
        QTest::newRow("{} sets 0") << QByteArray("{}") << 0 << 0;
        QTest::newRow("volume given") << QByteArray(R"({"volume":80})") << 0 << 80;
        // The text "80" is not converted to the number 80. It counts as a wrong type, so the
        // default 0 is set and the answer is -1.
        QTest::newRow("a text for the volume: -1, 0 still set") << QByteArray(R"({"volume":"80"})") << -1 << 0;
    }
    void captureVolume()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(int, volume);
        QCOMPARE(m_case.engine->SetAudioCaptureVolume(request.constData()), result);
        QCOMPARE(journal(), QStringList{QStringLiteral("main.setAudioCaptureVolume(volume=%1)").arg(volume)});
        // This entry carries no result.
        const auto entries = m_case.log("TxSdkWrapper::SetAudioCaptureVolume");
        QCOMPARE(entries.size(), 1);
        // The request is logged as it came, also when it could not be read properly, so the log
        // shows what the caller really sent.
        QCOMPARE(entries.first().text, " params: " + QString::fromUtf8(request));
    }

    // The expected volumes rest on the values getters() stores first, 70 for capture and 35 for
    // playout. They differ from each other and from 0, so a getter that reads the wrong volume or
    // answers a fixed value fails.
    void getters_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("volume");

        QTest::newRow("capture: main cloud's volume") << "GetAudioCaptureVolume" << QByteArray("{}") << 70;
        QTest::newRow("capture: null request") << "GetAudioCaptureVolume" << QByteArray() << 70;
        QTest::newRow("capture: not JSON still answers the volume") << "GetAudioCaptureVolume" << QByteArray("{x") << 70;
        // The text "2" must not select the sub room. The channel falls back to the main one, so
        // the answer is 70; the number 2 in the next row answers 0.
        QTest::newRow("capture: a text channelType, main cloud's volume")
            << "GetAudioCaptureVolume" << QByteArray(R"({"channelType":"2"})") << 70;
        QTest::newRow("capture: absent sub room answers 0")
            << "GetAudioCaptureVolume" << QByteArray(R"({"channelType":2})") << 0;
        QTest::newRow("playout: main cloud's volume, not 0") << "GetAudioPlayoutVolume" << QByteArray("{}") << 35;
        QTest::newRow("playout: absent sub room answers 0")
            << "GetAudioPlayoutVolume" << QByteArray(R"({"channelType":2})") << 0;
    }
    void getters()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, request);
        QFETCH(int, volume);
        // Both volumes are set for either getter, so that a mix-up of capture and playout shows.
        m_case.engine->SetAudioCaptureVolume(R"({"volume":70})");
        m_case.engine->SetAudioPlayoutVolume(R"({"volume":35})");

        // The parentheses around the member access are needed because a call binds tighter than
        // ->*. The getter's return value is the volume itself, so a bad request can't be told from
        // it by the caller.
        QCOMPARE((m_case.engine->*operations().value(operation))(requestOf(request)), volume);
        const auto entries = m_case.log("TxSdkWrapper::" + operation);
        QCOMPARE(entries.size(), 1);
        // For the capture getter with a null request this expects " volume: 70 params: {}".
        QCOMPARE(entries.first().text, QStringLiteral(" volume: %1 params: %2").arg(volume).arg(paramsOf(request)));
    }

    // Follows one recording from start to stop. The return value 0 only says the request was
    // accepted; that recording began and ended is learned from the events.
    void localRecordingIsReportedAsEvents()
    {
        RecordingAvCallback receiver;
        m_case.engine->SetAvCallback(&receiver);
        // The spy has to exist before recording starts, or a callback delivered early would not be
        // counted and the wait below would run out.
        QSignalSpy delivered(TrtcSimulator::instance(), &trtc::sim::TrtcSimulator::callbackDelivered);

        QCOMPARE(m_case.engine->StartVideoRecording(R"({"filePath":"/rec/v.mp4"})"), 0);
        // Stopping waits for the begin event, so the two events can't overlap and each wait has
        // one clear cause.
        QVERIFY(waitDelivered(delivered, QStringLiteral("onLocalRecordBegin")));
        QCOMPARE(m_case.engine->StopVideoRecording("{}"), 0);
        QVERIFY(waitDelivered(delivered, QStringLiteral("onLocalRecordComplete")));

        const auto begun = receiver.events(QStringLiteral("LocalRecordBegin"));
        QCOMPARE(begun.size(), 1);
        // The text is compared byte for byte, so key order and spacing count too. The filePath of
        // the request comes back as storagePath.
        QCOMPARE(begun.first().text, QByteArray(R"({"errCode":0,"sdkType":1,"storagePath":"/rec/v.mp4"})"));
        QCOMPARE(receiver.events(QStringLiteral("LocalRecordComplete")).size(), 1);
        // The receiver is a local object and the engine outlives this function, so the engine must
        // drop the pointer before the receiver is destroyed.
        m_case.engine->SetAvCallback(nullptr);
    }

private:
    EngineCase m_case;
};

QTEST_GUILESS_MAIN(TestAudio)
#include "tst_mediabridge_audio.moc"
