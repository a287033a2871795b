// Device tests and the network speed test of the TRTC engine against the simulated
// room client: what each start and stop asks of the device manager or the main
// cloud, whose answer becomes the result, the log entries (never the user
// signature), the level and speed reports as events, and the camera test's picture.

#include "mbenginecase.h"

#include <QHash>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

using mediabridge::TxSdkWrapper;
using trtc::sim::TrtcSimulator;

namespace {

using Start = int (TxSdkWrapper::*)(const char *);
using Stop = int (TxSdkWrapper::*)();

// Maps the operation name in a data row to the member to call, so one test body can drive every
// start operation. The same name is later put after "TxSdkWrapper::" to find the log entry, so a
// key has to match the method's own name. A name that is not in the table yields a null member
// pointer, which must not be called.
const QHash<QString, Start> &starts()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid and nothing depends on the order of static initialisation.
    static const QHash<QString, Start> table{
        {"StartSpeedTest", &TxSdkWrapper::StartSpeedTest},
        {"StartCameraDeviceTest", &TxSdkWrapper::StartCameraDeviceTest},
        {"StartMicDeviceTest", &TxSdkWrapper::StartMicDeviceTest},
        {"StartSpeakerDeviceTest", &TxSdkWrapper::StartSpeakerDeviceTest},
    };
    return table;
}

// The counterpart for the stop operations, a table of its own because they take no request and so
// have another member pointer type.
const QHash<QString, Stop> &stops()
{
    static const QHash<QString, Stop> table{
        {"StopSpeedTest", &TxSdkWrapper::StopSpeedTest},
        {"StopCameraDeviceTest", &TxSdkWrapper::StopCameraDeviceTest},
        {"StopMicDeviceTest", &TxSdkWrapper::StopMicDeviceTest},
        {"StopSpeakerDeviceTest", &TxSdkWrapper::StopSpeakerDeviceTest},
    };
    return table;
}

// The trailing space is part of the logged text: withoutDeviceManager() compares the log with it
// character by character.
const QString kNoDeviceManager = QStringLiteral("pManager = GetTRTCCloud()->getDeviceManager() is null. ");

} // namespace

// Each row makes one call on the engine held by m_case and then looks at three things: the
// returned value, the journal of calls the simulator received, and the log entry under the
// operation's name. The last tests also follow the reports back from the simulator to a receiver
// or to a widget.
class TestDeviceTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_case.init(); }
    void cleanup() { m_case.cleanup(); }

    // The result and calls columns are independent: a request that cannot be read may still lead
    // to a call, and that call's answer is what comes back. A row therefore states both.
    void start_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("microphone test: {} every 300")
            << "StartMicDeviceTest" << QByteArray("{}") << 0 << QStringList{"main.startMicDeviceTest(interval=300)"};
        // A default-constructed QByteArray is null, not merely empty; start() tells the two apart
        // with isNull() when it works out the expected log text.
        QTest::newRow("microphone test: null request counts as {}")
            << "StartMicDeviceTest" << QByteArray() << 0 << QStringList{"main.startMicDeviceTest(interval=300)"};
        QTest::newRow("microphone test: the device check's interval")
            << "StartMicDeviceTest" << QByteArray(R"({"interval":3000})") << 0
            << QStringList{"main.startMicDeviceTest(interval=3000)"};
        // The text "3000" is not taken as a number, so the interval stays at 300. The result is
        // still 0, unlike the effects requests, where a wrong type gives -1.
        QTest::newRow("microphone test: a text interval, the device manager's answer decides")
            << "StartMicDeviceTest" << QByteArray(R"({"interval":"3000"})") << 0
            << QStringList{"main.startMicDeviceTest(interval=300)"};
        QTest::newRow("camera test into the preview window")
            << "StartCameraDeviceTest" << QByteArray(R"({"renderWnd":4711})") << 0
            << QStringList{"main.startCameraDeviceTest(view=4711)"};
        // The unreadable request leaves the window at 0, and the start is still answered with 0.
        QTest::newRow("camera test: not JSON still starts with no window")
            << "StartCameraDeviceTest" << QByteArray("{renderWnd:") << 0 << QStringList{"main.startCameraDeviceTest(view=0)"};
        QTest::newRow("loudspeaker test plays the file")
            << "StartSpeakerDeviceTest" << QByteArray(R"({"testFileName":"resources/musics/test.mp3"})") << 0
            << QStringList{"main.startSpeakerDeviceTest(filePath=resources/musics/test.mp3)"};
        // Here the -1 comes with a recorded call, so the refusal happens after the empty path has
        // been passed on.
        QTest::newRow("loudspeaker test without a file: the device manager refuses")
            << "StartSpeakerDeviceTest" << QByteArray("{}") << -1 << QStringList{"main.startSpeakerDeviceTest(filePath=)"};
        QTest::newRow("speed test")
            << "StartSpeedTest" << QByteArray(R"({"sdkAppId":1400000001,"userId":"s1","userSig":"SIG"})") << 0
            << QStringList{"main.startSpeedTest(sdkAppId=1400000001,userId=s1,userSig=SIG)"};
        // With nothing read, the call carries application id 0 and two empty texts, and its answer
        // is -1.
        QTest::newRow("speed test: not JSON still starts with the defaults")
            << "StartSpeedTest" << QByteArray("{sdkAppId") << -1 << QStringList{"main.startSpeedTest(sdkAppId=0,userId=,userSig=)"};
        // Reading stops at the first value of the wrong type. sdkAppId 7 was read before it and is
        // kept; userId stays empty, and so does userSig, although the request holds a valid text
        // for it.
        QTest::newRow("speed test: a number for userId keeps what was read")
            << "StartSpeedTest" << QByteArray(R"({"sdkAppId":7,"userId":1001,"userSig":"SIG"})") << -1
            << QStringList{"main.startSpeedTest(sdkAppId=7,userId=,userSig=)"};
    }
    void start()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        // The table gives a member pointer, which has to be bound to the engine with ->* inside
        // parentheses before it can be called.
        QCOMPARE((m_case.engine->*starts().value(operation))(requestOf(request)), result);
        // The whole journal is compared, so an additional or a repeated call fails the row as
        // well.
        QCOMPARE(journal(), calls);
        const auto entries = m_case.log("TxSdkWrapper::" + operation);
        QCOMPARE(entries.size(), 1);
        QString params = request.isNull() ? QStringLiteral("{}") : QString::fromUtf8(request);
        // Builds the expected text with the signature masked. Rows without "SIG" pass through
        // unchanged, so the same comparison serves every operation.
        params.replace(QLatin1String("\"SIG\""), QLatin1String("\"***\""));
        // For the microphone row with interval 3000 this gives " ret: 0 params:
        // {"interval":3000}". The request appears as it was received, not as it was understood, so
        // even malformed text is logged literally.
        QCOMPARE(entries.first().text, QStringLiteral(" ret: %1 params: %2").arg(result).arg(params));
    }

    void stop_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("call");
        QTest::newRow("speed test") << "StopSpeedTest" << "main.stopSpeedTest()";
        QTest::newRow("camera test") << "StopCameraDeviceTest" << "main.stopCameraDeviceTest()";
        QTest::newRow("microphone test") << "StopMicDeviceTest" << "main.stopMicDeviceTest()";
        QTest::newRow("loudspeaker test") << "StopSpeakerDeviceTest" << "main.stopSpeakerDeviceTest()";
    }
    // A stop has no request to report, so its entry has an empty text, where a start writes the
    // result and the parameters.
    void stop()
    {
        QFETCH(QString, operation);
        QFETCH(QString, call);
        QCOMPARE((m_case.engine->*stops().value(operation))(), 0);
        QCOMPARE(journal(), QStringList{call});
        // The header alone.
        const auto entries = m_case.log("TxSdkWrapper::" + operation);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().text, QString());
    }

    // A start writes one entry, the message about the missing manager. A stop first writes its
    // usual entry with no text and then the message, hence two list items. The speed test pair has
    // no rows here.
    void withoutDeviceManager_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("logged"); // entry texts, in order
        QTest::newRow("camera start") << "StartCameraDeviceTest" << QStringList{kNoDeviceManager};
        QTest::newRow("microphone start") << "StartMicDeviceTest" << QStringList{kNoDeviceManager};
        QTest::newRow("loudspeaker start") << "StartSpeakerDeviceTest" << QStringList{kNoDeviceManager};
        QTest::newRow("camera stop") << "StopCameraDeviceTest" << QStringList{QString(), kNoDeviceManager};
        QTest::newRow("microphone stop") << "StopMicDeviceTest" << QStringList{QString(), kNoDeviceManager};
        QTest::newRow("loudspeaker stop") << "StopSpeakerDeviceTest" << QStringList{QString(), kNoDeviceManager};
    }
    void withoutDeviceManager()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, logged);
        TrtcSimulator::instance()->setDeviceManagerAvailable(false);
        // The operation's presence in the start table decides which signature is used; a name
        // found in neither table would end in a call through a null pointer.
        const int answer = starts().contains(operation) ? (m_case.engine->*starts().value(operation))("{}")
                                                        : (m_case.engine->*stops().value(operation))();
        QCOMPARE(answer, -1);
        // The -1 must come without any call having been recorded.
        QCOMPARE(journal(), QStringList{});
        // The last entries as written: the header line, then the text (a header-only entry
        // has an empty one), then the empty line between entries.
        QString expected;
        // Adds one block per expected entry. "StopCameraDeviceTest" has two: a header followed by
        // an empty text, then a header followed by the message.
        for (const QString &text : logged) {
            // The message contains parentheses and dots, which would act as pattern syntax if they
            // were not escaped. The line number in the header is matched as digits, so moving code
            // in the wrapper does not break the test.
            expected += QStringLiteral("Info: [^\\n]*\\): TxSdkWrapper::%1:\\d+:\\n").arg(operation)
                + QRegularExpression::escape(text) + QStringLiteral("\\n\\n");
        }
        const QString raw = m_case.rawLog();
        // The pattern starts at a line start and is tied to the end of the log, so a further entry
        // written after the expected ones makes the match fail.
        QVERIFY2(QRegularExpression(QStringLiteral("(?:^|\\n)") + expected + QLatin1Char('$')).match(raw).hasMatch(), qPrintable(raw));
    }

    void speedTestNeverLogsTheSignature()
    {
        RecordingAvCallback receiver;
        m_case.engine->SetAvCallback(&receiver);
        QSignalSpy delivered(TrtcSimulator::instance(), &TrtcSimulator::callbackDelivered);
        // Four shapes of request that masking has to cope with: plain JSON, spaces around the
        // colon with the signature first, a wrong type before the signature, and a signature text
        // whose closing quote is missing. The last two cannot be fully read as a request, yet they
        // are still logged.
        const char *requests[] = {
            R"({"sdkAppId":1400000001,"userId":"s1","userSig":"eJyrSecretSig=="})",
            R"({"userSig" : "eJyrSecretSig==", "sdkAppId":1400000001})",
            R"({"sdkAppId":"x","userSig":"eJyrSecretSig=="})",
            "{\"userSig\":\"eJyrSecretSig==",
        };
        for (const char *request : requests)
            m_case.engine->StartSpeedTest(request);
        m_case.engine->StopSpeedTest();
        // Every report of the last test has been handled and logged.
        for (int i = 0; i < 12; ++i) {
            // Four starts with three reports each make 12, the count per test that
            // resultsArriveAsEvents() also expects. The size is checked before waiting, because
            // the events may already be there.
            if (receiver.events(QStringLiteral("SpeedTest")).size() == 12)
                break;
            QVERIFY(delivered.wait(5000));
        }

        const QString log = m_case.logText();
        // The two positive checks show that the request really reached the log; without them the
        // search for the signature would also succeed on an empty log.
        QVERIFY(log.contains(QLatin1String("\"sdkAppId\":1400000001")));
        QVERIFY(log.contains(QLatin1String("\"userId\":\"s1\"")));
        QVERIFY2(!log.contains(QLatin1String("eJyrSecretSig")), qPrintable(log));
        // The room client was given the signature.
        QCOMPARE(TrtcSimulator::instance()->calls("startSpeedTest").first().args.value("userSig").toString(),
                 QStringLiteral("eJyrSecretSig=="));
        // The receiver is a local object, so the engine has to let go of it before this function
        // returns.
        m_case.engine->SetAvCallback(nullptr);
    }

    void resultsArriveAsEvents()
    {
        RecordingAvCallback receiver;
        m_case.engine->SetAvCallback(&receiver);
        // Two different levels, so that a mix-up of microphone and loudspeaker reports would show
        // in the texts.
        TrtcSimulator::instance()->setTestVolumes(33, 66);
        // Created before the first start, since a spy records only signals emitted after its
        // construction.
        QSignalSpy delivered(TrtcSimulator::instance(), &TrtcSimulator::callbackDelivered);

        QCOMPARE(m_case.engine->StartMicDeviceTest(R"({"interval":3000})"), 0);
        QVERIFY(waitDelivered(delivered, QStringLiteral("onTestMicVolume")));
        QCOMPARE(m_case.engine->StartSpeakerDeviceTest(R"({"testFileName":"test.mp3"})"), 0);
        QVERIFY(waitDelivered(delivered, QStringLiteral("onTestSpeakerVolume")));
        QCOMPARE(m_case.engine->StartSpeedTest(R"({"sdkAppId":1,"userId":"s1","userSig":"S"})"), 0);
        // Waits on the receiver instead of the spy, because one start leads to several reports and
        // all three are needed below.
        QTRY_COMPARE(receiver.events(QStringLiteral("SpeedTest")).size(), 3);

        QCOMPARE(receiver.events(QStringLiteral("TestMicVolume")).first().text, QByteArray(R"({"sdkType":1,"volume":33})"));
        QCOMPARE(receiver.events(QStringLiteral("TestSpeakerVolume")).first().text,
                 QByteArray(R"({"sdkType":1,"volume":66})"));
        const auto reports = receiver.events(QStringLiteral("SpeedTest"));
        for (int i = 0; i < reports.size(); ++i) {
            // Reports must arrive in order with counts 1, 2 and 3. With a total of 3, the search
            // for "finishedCount":1 cannot be satisfied by a longer number such as 10.
            QVERIFY2(reports.at(i).text.contains("\"finishedCount\":" + QByteArray::number(i + 1)),
                     reports.at(i).text.constData());
            QVERIFY(reports.at(i).text.contains("\"totalCount\":3"));
        }
        m_case.engine->SetAvCallback(nullptr);
    }

    void cameraTestShowsAPictureInOurWindow()
    {
        QWidget preview;
        preview.resize(160, 120);
        preview.show();
        // The picture is looked for only after the window is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // The native window handle travels as a decimal number in the JSON text, the same way as
        // 4711 in the table above.
        const QByteArray request = "{\"renderWnd\":" + QByteArray::number(qlonglong(preview.winId())) + "}";
        QCOMPARE(m_case.engine->StartCameraDeviceTest(request.constData()), 0);
        // Looks for a child object by name and retries, so the picture may turn up some time after
        // the start has returned; the same holds for its removal after the stop.
        QTRY_VERIFY(preview.findChild<QObject *>(QStringLiteral("simulatedVideo")));
        QCOMPARE(m_case.engine->StopCameraDeviceTest(), 0);
        QTRY_VERIFY(!preview.findChild<QObject *>(QStringLiteral("simulatedVideo")));
    }

private:
    EngineCase m_case;
};

QTEST_MAIN(TestDeviceTests)
#include "tst_mediabridge_devicetests.moc"
