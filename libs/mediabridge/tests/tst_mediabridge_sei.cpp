// SEI messages: the unit that the engine's own writer puts in front of the frames of
// one stream, byte for byte; emulation prevention for payloads that hold 00 00 0x;
// replacing and clearing the message; the room client's own sending; and a message
// that travels through the simulated room to the receiving side's event.

#include "mbenginecase.h"
#include "mbtestsupport.h"
#include "mediabridge.h"
#include "simvideorelay.h"
#include "trtcsimulator.h"
#include "txsdkwrapper.h"

#include <nlohmann/json.hpp>

#include <QSignalSpy>
#include <QtTest>

using namespace mediabridge;
using trtc::sim::SimulatedCloud;
using trtc::sim::TrtcSimulator;

namespace {

// An encoded frame as the encoder hands it over: start code, IDR slice header, data.
const QByteArray kFrame = QByteArray::fromHex("0000000165888400ff10");

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray seiRequest(const QByteArray &msg, int streamType = 0, const QByteArray &extra = {})
{
    nlohmann::json request{{"sendMode", 1}, {"streamType", streamType}, {"msg", msg.toStdString()}};
    if (!extra.isEmpty())
        request.update(nlohmann::json::parse(extra.toStdString()));
    return QByteArray::fromStdString(request.dump());
}

// Asks for the cloud anew on each call because it goes away with the engine:
// destroyingTheEngineClearsTheStore() gets null here, and a kept pointer would dangle.
SimulatedCloud *mainCloud()
{
    return TrtcSimulator::instance()->sharedCloud();
}

} // namespace

// Sends messages through the engine and then plays the encoder: encodeVideoFrame() on the
// simulated cloud takes a frame and returns the bytes that would go out. The tests start on the
// engine that EngineCase makes; the last two replace it with the Mediabridge singleton to have a
// main room and a sub room together. QtTest runs init() and cleanup() around each data row, not
// once per function.
class TestSei : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_case.init();
        m_engine = m_case.engine;
    }

    void cleanup()
    {
        m_case.cleanup();
        m_engine = nullptr;
        Mediabridge::DestroyInstance();
    }

    // The size is coded as one FF for each full 255 bytes and then the rest as a last byte, which
    // is written even when it is 0: 300 = 255 + 45 gives FF 2D, 510 = 2 * 255 + 0 gives FF FF 00.
    // It counts UTF-8 bytes, so four characters of three bytes make 0c.
    void unitLayout_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("lengthBytes");
        QTest::newRow("abc") << QByteArray("abc") << hex("03");
        QTest::newRow("one byte") << QByteArray("x") << hex("01");
        QTest::newRow("254 bytes: FE") << QByteArray(254, 'a') << hex("fe");
        QTest::newRow("255 bytes: FF 00") << QByteArray(255, 'b') << hex("ff00");
        QTest::newRow("300 bytes: FF 2D") << QByteArray(300, 'c') << hex("ff2d");
        QTest::newRow("510 bytes: FF FF 00") << QByteArray(510, 'd') << hex("ffff00");
        QTest::newRow("UTF-8 text") << QByteArray("答题开始") << hex("0c");
    }
    void unitLayout()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, lengthBytes);
        QVERIFY(m_engine->SendSEIMsg(seiRequest(payload).constData()));

        // Start code, NAL type 06 (SEI), payload type f3, size, payload, and 80 for the stop bit
        // and its padding. These payloads hold no zero byte, so no escape bytes appear.
        const QByteArray expected = hex("0000000106f3") + lengthBytes + payload + hex("80") + kFrame;
        const QByteArray sent = mainCloud()->encodeVideoFrame(0, kFrame);
        QCOMPARE(sent.toHex(), expected.toHex());
        // The 8 is the start code (4), 06, f3, the last size byte and the closing 80; size / 255
        // adds the FF bytes. For 300 bytes and the 10-byte frame that is 8 + 1 + 300 + 10 = 319.
        QCOMPARE(sent.size(), 8 + payload.size() / 255 + payload.size() + kFrame.size());
        // Every frame of the stream carries it: the message is not used up.
        QCOMPARE(mainCloud()->encodeVideoFrame(0, kFrame), expected);
    }

    // Pins the whole unit as literal bytes, without the helper and the computed expectation of
    // unitLayout(). The frame "F" is no valid NAL unit and still comes out as the final 46.
    void abcGivesTheExactBytes()
    {
        QVERIFY(m_engine->SendSEIMsg(R"({"sendMode":1,"msg":"abc","streamType":0})"));
        QCOMPARE(mainCloud()->encodeVideoFrame(0, "F").toHex(' '), QByteArray("00 00 00 01 06 f3 03 61 62 63 80 46"));
    }

    // streamType in the request picks the stream whose frames carry the message; frames of another
    // stream must come back byte for byte.
    void otherStreamsPassUnchanged_data()
    {
        QTest::addColumn<int>("payloadStream");
        QTest::addColumn<int>("frameStream");
        QTest::addColumn<bool>("carries");
        QTest::newRow("big stream message, big frame") << 0 << 0 << true;
        QTest::newRow("big stream message, small frame") << 0 << 1 << false;
        QTest::newRow("big stream message, stream 2 frame") << 0 << 2 << false;
        QTest::newRow("stream 2 message, stream 2 frame") << 2 << 2 << true;
        QTest::newRow("stream 2 message, big frame") << 2 << 0 << false;
    }
    void otherStreamsPassUnchanged()
    {
        QFETCH(int, payloadStream);
        QFETCH(int, frameStream);
        QFETCH(bool, carries);
        QVERIFY(m_engine->SendSEIMsg(seiRequest("msg", payloadStream).constData()));
        const QByteArray sent = mainCloud()->encodeVideoFrame(frameStream, kFrame);
        QCOMPARE(sent == kFrame, !carries);
        QCOMPARE(sent.endsWith(kFrame), true);
    }

    void emptyFrameGetsTheUnitOnly()
    {
        QVERIFY(m_engine->SendSEIMsg(seiRequest("ab").constData()));
        QCOMPARE(mainCloud()->encodeVideoFrame(0, QByteArray()).toHex(), QByteArray("0000000106f302616280"));
    }

    void listenerIsRegisteredByAddress()
    {
        TrtcSimulator::instance()->clearCalls();
        QVERIFY(m_engine->SendSEIMsg(seiRequest("a").constData()));
        const auto calls = TrtcSimulator::instance()->calls("callExperimentalAPI");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().cloud, QStringLiteral("main"));
        // The listener travels as a decimal number inside JSON. The cast to the interface comes
        // before the cast to an integer, because with several base classes the interface part can
        // lie at another address than the object itself.
        const auto address = static_cast<qlonglong>(
            reinterpret_cast<intptr_t>(static_cast<const liteav::ITXLiteAVEncodedDataProcessingListener *>(
                &m_engine->seiEncodeData())));
        QCOMPARE(calls.first().args.value("json").toString(),
                 QStringLiteral("{\"api\":\"setEncodedDataProcessingListener\",\"params\":{\"listener\":%1}}")
                     .arg(address));
        QVERIFY(mainCloud()->encodedDataListener() == &m_engine->seiEncodeData());

        const auto log = m_case.log(QStringLiteral("TxSdkWrapper::SetupSeiEncodeCallback"));
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().text.startsWith(QStringLiteral(" bSetup: 1 params: {\"api\"")));
    }

    // Two ways to end up without a message: an empty or absent msg also takes the listener away,
    // while a msg cut to nothing by msgSize leaves it registered with a payload length of 0.
    void emptyMessageClears_data()
    {
        QTest::addColumn<QByteArray>("clearing");
        QTest::addColumn<bool>("unregisters");
        QTest::newRow("empty msg") << QByteArray(R"({"sendMode":1,"msg":""})") << true;
        QTest::newRow("no msg") << QByteArray(R"({"sendMode":1})") << true;
        // The listener stays, but with no message no frame changes.
        QTest::newRow("msgSize 0") << QByteArray(R"({"sendMode":1,"msg":"abc","msgSize":0})") << false;
        QTest::newRow("negative msgSize") << QByteArray(R"({"sendMode":1,"msg":"abc","msgSize":-5})") << false;
    }
    void emptyMessageClears()
    {
        QFETCH(QByteArray, clearing);
        QFETCH(bool, unregisters);
        QVERIFY(m_engine->SendSEIMsg(seiRequest("first").constData()));
        // Proves that the first message was in effect; otherwise the unchanged frame below would
        // pass for the wrong reason.
        QVERIFY(mainCloud()->encodeVideoFrame(0, kFrame) != kFrame);
        TrtcSimulator::instance()->clearCalls();

        QVERIFY(m_engine->SendSEIMsg(clearing.constData()));
        QCOMPARE(m_engine->seiEncodeData().PayloadLength(), 0u);
        QCOMPARE(mainCloud()->encodeVideoFrame(0, kFrame), kFrame);
        const auto calls = TrtcSimulator::instance()->calls("callExperimentalAPI");
        QCOMPARE(calls.size(), 1);
        // Both cases make one experimental call; the unregistering one is recorded without a json
        // argument.
        QCOMPARE(calls.first().args.contains("json"), !unregisters);
        QCOMPARE(mainCloud()->encodedDataListener() == nullptr, unregisters);
    }

    // The payload is the first min(msgSize, byte length) bytes: 2 of abcd gives ab, 4000 gives all
    // four. An absent msgSize means the whole text, unlike a msgSize of 0, which clears.
    void msgSizeIsClamped_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("msgSize 2 of abcd") << QByteArray(R"({"sendMode":1,"msg":"abcd","msgSize":2})") << QByteArray("ab");
        QTest::newRow("msgSize larger than the text")
            << QByteArray(R"({"sendMode":1,"msg":"abcd","msgSize":4000})") << QByteArray("abcd");
        QTest::newRow("msgSize absent: the whole text") << QByteArray(R"({"sendMode":1,"msg":"abcd"})") << QByteArray("abcd");
        QTest::newRow("msgSize counts bytes, not characters")
            << QByteArray(R"({"sendMode":1,"msg":"题目","msgSize":3})") << QByteArray("题");
    }
    void msgSizeIsClamped()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, payload);
        QVERIFY(m_engine->SendSEIMsg(request.constData()));
        QCOMPARE(m_engine->seiEncodeData().PayloadLength(), uint32_t(payload.size()));
        const QByteArray sent = mainCloud()->encodeVideoFrame(0, kFrame);
        // Offset 7 skips the start code (4), 06, f3 and one size byte. That holds because these
        // payloads are shorter than 255 bytes and need no escape bytes.
        QCOMPARE(sent.mid(7, payload.size()), payload);
        QCOMPARE(sent.size(), 8 + payload.size() + kFrame.size());
    }

    // One store serves all streams: the message for stream 2 pushes out the one for stream 0, so
    // big-stream frames pass unchanged again.
    void secondMessageReplacesTheFirst()
    {
        QVERIFY(m_engine->SendSEIMsg(seiRequest("first").constData()));
        QVERIFY(m_engine->SendSEIMsg(seiRequest("second", 2).constData()));
        QCOMPARE(mainCloud()->encodeVideoFrame(0, kFrame), kFrame);
        QCOMPARE(mainCloud()->encodeVideoFrame(2, kFrame), hex("0000000106f306") + "second" + hex("80") + kFrame);
    }

    // Where two zero bytes would be followed by 00, 01, 02 or 03, a 03 goes in between, and the
    // count of zeros starts anew after it: 00 00 00 00 becomes 00 00 03 00 00. The size counts the
    // payload before escaping, so 41 00 00 01 4a keeps 05 though six bytes follow.
    void emulationPrevention_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("escapedRbsp"); // after the NAL header, without 80
        QTest::newRow("00 00 01") << hex("410000014a") << hex("f30541000003014a");
        QTest::newRow("00 00 00 00") << hex("00000000") << hex("f3040000030000");
        QTest::newRow("00 00 03 keeps its 03") << hex("000003") << hex("f30300000303");
        QTest::newRow("00 00 04 needs none") << hex("000004") << hex("f303000004");
        // The length's last byte 00 and the payload's 00 01 make 00 00 01 together.
        QTest::newRow("across the length bytes") << hex("0001") + QByteArray(253, 'z')
                                                 << hex("f3ff00000301") + QByteArray(253, 'z');
    }
    void emulationPrevention()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, escapedRbsp);
        QVERIFY(m_engine->SendSEIMsg(seiRequest(payload).constData()));
        const QByteArray sent = mainCloud()->encodeVideoFrame(0, kFrame);
        QVERIFY(sent.startsWith(hex("0000000106")));
        QVERIFY(sent.endsWith(hex("80") + kFrame));
        const QByteArray unit = sent.left(sent.size() - kFrame.size());
        // Drops the start code and the 06 in front (5 bytes) and the closing 80 (1 byte), hence
        // size - 6.
        QCOMPARE(unit.mid(5, unit.size() - 6).toHex(' '), escapedRbsp.toHex(' '));
        // No 00 00 00, 00 00 01 or 00 00 02 inside the unit: nothing looks like a
        // start code or ends the unit.
        for (int i = 4; i + 2 < unit.size(); ++i) {
            if (unit[i] == 0 && unit[i + 1] == 0)
                QVERIFY2(uchar(unit[i + 2]) >= 3, qPrintable(unit.toHex(' ')));
        }
        // The receiving side reads the payload back unchanged.
        QCOMPARE(trtc::sim::seiMessagesInStream(sent), QList<QByteArray>{payload});
    }

    // A broken text and a msg of the wrong type fail alike: the answer is false and neither
    // sending route is touched, but each attempt still leaves a log entry.
    void notJsonSendsNothing()
    {
        TrtcSimulator::instance()->clearCalls();
        QVERIFY(!m_engine->SendSEIMsg(R"({"sendMode":1,"msg":)"));
        QVERIFY(!m_engine->SendSEIMsg(R"({"sendMode":1,"msg":12})"));
        QVERIFY(TrtcSimulator::instance()->calls("callExperimentalAPI").isEmpty());
        QVERIFY(TrtcSimulator::instance()->calls("sendSEIMsg").isEmpty());
        const auto log = m_case.log(QStringLiteral("TxSdkWrapper::SendSEIMsg"));
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.first().text, QStringLiteral(R"( json parse:  false  send result:  false  params: {"sendMode":1,"msg":)"));
    }

    // An absent sendMode, 0 and 7 all take the room client's route. clientAnswer is what the
    // simulated client returns, result what the engine must pass on.
    void roomClientSending_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("clientAnswer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QVariantMap>("call"); // empty: no call
        QTest::newRow("defaults: mode 0, repeat 1")
            << QByteArray(R"({"msg":"hi"})") << true << true
            << QVariantMap{{"data", QByteArray("hi")}, {"dataSize", 2u}, {"repeatCount", 1}};
        QTest::newRow("repeatCount and msgSize")
            << QByteArray(R"({"msg":"hello","msgSize":3,"repeatCount":5,"sendMode":0})") << true << true
            << QVariantMap{{"data", QByteArray("hel")}, {"dataSize", 3u}, {"repeatCount", 5}};
        QTest::newRow("other modes send through the client too")
            << QByteArray(R"({"msg":"x","sendMode":7})") << true << true
            << QVariantMap{{"data", QByteArray("x")}, {"dataSize", 1u}, {"repeatCount", 1}};
        QTest::newRow("the client's answer is the result")
            << QByteArray(R"({"msg":"x"})") << false << false
            << QVariantMap{{"data", QByteArray("x")}, {"dataSize", 1u}, {"repeatCount", 1}};
        // With no sub-room cloud the result is false although the client would answer true, and
        // the message must not slip into the main room instead.
        QTest::newRow("sub room without a sub-room cloud") << QByteArray(R"({"msg":"x","channelType":2})") << true
                                                           << false << QVariantMap();
    }
    void roomClientSending()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, clientAnswer);
        QFETCH(bool, result);
        QFETCH(QVariantMap, call);
        TrtcSimulator::instance()->clearCalls();
        TrtcSimulator::instance()->setSendResult(clientAnswer);
        QCOMPARE(m_engine->SendSEIMsg(request.constData()), result);
        const auto calls = TrtcSimulator::instance()->calls("sendSEIMsg");
        QCOMPARE(calls.size(), call.isEmpty() ? 0 : 1);
        if (!call.isEmpty()) {
            QCOMPARE(calls.first().cloud, QStringLiteral("main"));
            for (auto it = call.begin(); it != call.end(); ++it)
                QCOMPARE(calls.first().args.value(it.key()), it.value());
        }
        QVERIFY(TrtcSimulator::instance()->calls("callExperimentalAPI").isEmpty());
        const auto log = m_case.log(QStringLiteral("TxSdkWrapper::SendSEIMsg"));
        QCOMPARE(log.size(), 1);
        // The inserted words bring their own spaces, hence the double spaces in the log. The
        // sub-room row also logs a successful parse, since its request was readable.
        QCOMPARE(log.first().text, QStringLiteral(" json parse:  true  send result: %1 params: %2")
                                       .arg(result ? " true " : " false ", QString::fromUtf8(request)));
    }

    // Deletes the engine while a message is still set; the shared cloud must go with it. Both
    // copies of the pointer are nulled so that neither dangles when cleanup() runs.
    void destroyingTheEngineClearsTheStore()
    {
        QVERIFY(m_engine->SendSEIMsg(seiRequest("bye").constData()));
        delete m_case.engine;
        m_case.engine = m_engine = nullptr;
        QVERIFY(!mainCloud());
    }

    // The far side: the student's engine publishes the message in its big stream, an
    // observer in the same room (the engine's own sub-room cloud) receives it as
    // onRecvSEIMsg from the student, with the exact bytes, zero bytes included.
    void messageReachesTheReceivingSide_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("text") << QByteArray(R"({"type":"question","id":7})");
        // Needs two escape bytes on the way: 61 00 00 03 01 62 00 00 03 00 03 63 00.
        QTest::newRow("bytes that need escaping") << hex("6100000162000000036300");
        QTest::newRow("long") << QByteArray(700, 'q');
    }
    void messageReachesTheReceivingSide()
    {
        QFETCH(QByteArray, message);
        // From here on the bridge takes the place of the case's engine, so that one goes first.
        delete m_case.engine;
        m_case.engine = m_engine = nullptr;
        RecordingAvCallback student;
        RecordingAvCallback observer;
        Mediabridge *bridge = Mediabridge::GetInstance();
        bridge->SetAvCallback(&student);
        QCOMPARE(bridge->Initialize(R"({"sdkType":1})"), 0);
        QCOMPARE(bridge->EnterRoom(R"({"roomId":12345,"userId":"student","role":20})"), 0);
        const QByteArray createSub = "{\"subChannelCallback\":" + QByteArray::number(qlonglong(reinterpret_cast<intptr_t>(
                                                                     static_cast<AvCallback *>(&observer))))
                                     + "}";
        QCOMPARE(bridge->CreateSubChannel(createSub.constData()), 0);
        QCOMPARE(bridge->EnterSubChannel(R"({"roomId":12345,"userId":"observer","role":21})"), 0);
        const QList<SimulatedCloud *> subs = TrtcSimulator::instance()->subClouds();
        QCOMPARE(subs.size(), 1);

        QVERIFY(bridge->SendSEIMsg(seiRequest(message).constData()));
        // The spy must exist before the frame is published: the event is delivered on a callback
        // thread and could be over before a later spy started listening.
        QSignalSpy delivered(TrtcSimulator::instance(), &TrtcSimulator::callbackDelivered);
        const QByteArray sent = trtc::sim::publishVideoFrame(mainCloud(), 0, kFrame);
        QVERIFY(sent.endsWith(kFrame) && sent.size() > kFrame.size());
        QVERIFY(waitDelivered(delivered, QStringLiteral("onRecvSEIMsg")));

        const auto received = observer.events(QStringLiteral("RecvSEIMsg"));
        QCOMPARE(received.size(), 1);
        const auto event = nlohmann::json::parse(received.first().text.toStdString());
        QCOMPARE(QString::fromStdString(event.at("userId").get<std::string>()), QStringLiteral("student"));
        QCOMPARE(QByteArray::fromStdString(event.at("message").get<std::string>()), message);
        // Counts the bytes of the original message, not of the escaped one.
        QCOMPARE(event.at("messageSize").get<int>(), message.size());
        QCOMPARE(event.value("subCloud", false), true);
        QCOMPARE(received.first().thread, subs.first()->callbackThreadId());
        // The sender does not receive its own message.
        QVERIFY(student.events(QStringLiteral("RecvSEIMsg")).isEmpty());

        // A frame of another stream, or an observer that left, gets nothing more.
        observer.clear();
        trtc::sim::publishVideoFrame(mainCloud(), 2, kFrame);
        // Without destroySubChannel the room is left but the cloud is kept, so subs.first() is
        // still valid below.
        QCOMPARE(bridge->ExitSubChannel("{}"), 0);
        trtc::sim::publishVideoFrame(mainCloud(), 0, kFrame);
        // Runs an empty job through each callback thread, so that an event still on its way would
        // arrive before the check instead of after it.
        mainCloud()->runOnCallbackThread([] {}, true);
        subs.first()->runOnCallbackThread([] {}, true);
        QVERIFY(observer.events(QStringLiteral("RecvSEIMsg")).isEmpty());
        bridge->Uninitialize(nullptr);
    }

    // Takes the same path as the test above, but with main room 1 and sub room 2, so the missing
    // event shows that the room decides who receives.
    void observerInAnotherRoomHearsNothing()
    {
        delete m_case.engine;
        m_case.engine = m_engine = nullptr;
        RecordingAvCallback observer;
        Mediabridge *bridge = Mediabridge::GetInstance();
        QCOMPARE(bridge->Initialize("{}"), 0);
        QCOMPARE(bridge->EnterRoom(R"({"roomId":1,"userId":"student"})"), 0);
        const QByteArray createSub = "{\"subChannelCallback\":" + QByteArray::number(qlonglong(reinterpret_cast<intptr_t>(
                                                                     static_cast<AvCallback *>(&observer))))
                                     + "}";
        QCOMPARE(bridge->CreateSubChannel(createSub.constData()), 0);
        QCOMPARE(bridge->EnterSubChannel(R"({"roomId":2,"userId":"observer"})"), 0);
        QVERIFY(bridge->SendSEIMsg(seiRequest("m").constData()));
        trtc::sim::publishVideoFrame(mainCloud(), 0, kFrame);
        TrtcSimulator::instance()->subClouds().first()->runOnCallbackThread([] {}, true);
        QVERIFY(observer.events(QStringLiteral("RecvSEIMsg")).isEmpty());
        bridge->Uninitialize(nullptr);
    }

private:
    EngineCase m_case;
    // A copy of m_case.engine without ownership; a test that deletes the engine must null both.
    TxSdkWrapper *m_engine = nullptr;
};

QTEST_MAIN(TestSei)
#include "tst_mediabridge_sei.moc"
