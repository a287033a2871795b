// Local camera frames reaching the caller's plain function (big stream only, none
// after it was cleared), the debug view, and the big/small stream switch: which set
// goes to which encoder by layoutType, the mixing that follows, and errors that
// stop everything before any call.

#include "mbenginecase.h"
#include "mbtestsupport.h"
#include "mediabridge.h"
#include "trtcsimulator.h"
#include "txsdkwrapper.h"

#include <QtTest>

#include <atomic>
#include <mutex>

using namespace mediabridge;
using trtc::sim::TrtcSimulator;

namespace {

// Feeds frames and requests to a TxSdkWrapper engine and checks what leaves it, either at a plain
// callback function or in the simulator's record of SDK calls. The callback has no context
// argument, so takeFrame and otherReceiver store their results in globals, which init() resets
// before each test. Frames go from the simulated cloud to the engine, which is itself the
// registered callback, and from there to the function. The stream switch is tested by making the
// three underlying calls by hand first and then expecting the same record from
// SwitchBigSmallStream. Some tests use the Mediabridge facade instead, which has no engine until
// Initialize.
struct ReceivedFrame {
    unsigned int width = 0, height = 0, length = 0;
    QByteArray bytes;
};

// Guards g_frames, so a frame arriving on another thread can't collide with a test reading the
// list. The counter below is atomic for the same reason and needs no lock.
std::mutex g_framesMutex;
QList<ReceivedFrame> g_frames;
std::atomic<int> g_otherCalls{0};

// Copies the pixels into a QByteArray, because the buffer belongs to the caller and may be gone or
// reused once this returns.
void takeFrame(unsigned int width, unsigned int height, unsigned int length, unsigned char *data)
{
    std::lock_guard<std::mutex> lock(g_framesMutex);
    g_frames.append({width, height, length, QByteArray(reinterpret_cast<const char *>(data), int(length))});
}

// Stands for a second receiver. It counts its calls without storing frames, so a test can tell
// which of the two functions got a frame.
void otherReceiver(unsigned int, unsigned int, unsigned int, unsigned char *)
{
    ++g_otherCalls;
}

// Returns a copy taken under the lock, so tests can inspect the list after the lock is released.
QList<ReceivedFrame> frames()
{
    std::lock_guard<std::mutex> lock(g_framesMutex);
    return g_frames;
}

QList<trtc::sim::RecordedCall> calls(const char *method)
{
    return TrtcSimulator::instance()->calls(QString::fromLatin1(method));
}

} // namespace

class TestLocalFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        {
            // The inner block releases the lock before the engine is set up.
            std::lock_guard<std::mutex> lock(g_framesMutex);
            g_frames.clear();
        }
        g_otherCalls = 0;
        m_case.init();
        m_engine = m_case.engine;
    }

    void cleanup()
    {
        m_case.cleanup();
        // m_engine is a second pointer to the engine of m_case, so it is cleared together with it
        // and not deleted here.
        m_engine = nullptr;
        Mediabridge::DestroyInstance();
    }

    void onlyBigStreamFramesReachTheFunction()
    {
        m_engine->SetRenderLocalVideoCallback(&takeFrame);
        const auto registered = calls("setLocalVideoRenderCallback");
        QCOMPARE(registered.size(), 1);
        QCOMPARE(registered.first().args,
                 QVariantMap({{"pixelFormat", 3}, {"bufferType", 1}, {"set", true}}));
        auto *cloud = TrtcSimulator::instance()->sharedCloud();
        // The SDK is given the engine, not takeFrame; the engine filters by stream type and passes
        // frames on.
        QVERIFY(cloud->localRenderCallback() == m_engine);

        // Each frame has its own fill byte, which shows which ones came through: types 1 and 2 are
        // dropped and the two of type 0 arrive in order. At 4 bytes a pixel, 4 x 2 makes 32 bytes
        // and 2 x 1 makes 8.
        cloud->deliverLocalVideoFrame(0, 4, 2, QByteArray(32, '\x11'));
        cloud->deliverLocalVideoFrame(1, 4, 2, QByteArray(32, '\x22'));
        cloud->deliverLocalVideoFrame(2, 4, 2, QByteArray(32, '\x33'));
        cloud->deliverLocalVideoFrame(0, 2, 1, QByteArray(8, '\x44'));
        const auto got = frames();
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.at(0).width, 4u);
        QCOMPARE(got.at(0).height, 2u);
        QCOMPARE(got.at(0).length, 32u);
        QCOMPARE(got.at(0).bytes, QByteArray(32, '\x11'));
        QCOMPARE(got.at(1).bytes, QByteArray(8, '\x44'));

        const auto log = m_case.log(QStringLiteral("TxSdkWrapper::SetRenderLocalVideoCallback"));
        QCOMPARE(log.size(), 1);
        // The address differs from run to run, so the text is checked up to its 0x.
        QVERIFY(log.first().text.startsWith(QStringLiteral(" Callback: 0x")));
    }

    void clearingStopsTheFrames()
    {
        // The way the real-time wrapper clears it when it leaves a room: the facade.
        delete m_case.engine;
        // Both pointers have to go, or cleanup() would work on the deleted engine.
        m_case.engine = m_engine = nullptr;
        Mediabridge *bridge = Mediabridge::GetInstance();
        bridge->SetRenderLocalVideoCallback(&takeFrame); // no engine: nothing happens
        QVERIFY(calls("setLocalVideoRenderCallback").isEmpty());
        // Initialize gives the facade an engine of its own, and from here the same call does reach
        // the SDK.
        QCOMPARE(bridge->Initialize("{}"), 0);
        bridge->SetRenderLocalVideoCallback(&takeFrame);
        auto *cloud = TrtcSimulator::instance()->sharedCloud();
        cloud->deliverLocalVideoFrame(0, 1, 1, "a");
        QCOMPARE(frames().size(), 1);

        // Replaces the receiver without clearing it first. Frame b goes to otherReceiver alone, so
        // the list still holds one frame at the end.
        bridge->SetRenderLocalVideoCallback(&otherReceiver);
        cloud->deliverLocalVideoFrame(0, 1, 1, "b");
        QCOMPARE(g_otherCalls.load(), 1);

        // Null unregisters at the SDK too: the recorded call carries zero formats and set false.
        bridge->SetRenderLocalVideoCallback(nullptr);
        QCOMPARE(calls("setLocalVideoRenderCallback").last().args,
                 QVariantMap({{"pixelFormat", 0}, {"bufferType", 0}, {"set", false}}));
        QVERIFY(!cloud->localRenderCallback());
        cloud->deliverLocalVideoFrame(0, 1, 1, "c");
        // Shut down before the final counts, so they would also show a frame passed on during
        // shutdown.
        bridge->Uninitialize(nullptr);
        QCOMPARE(frames().size(), 1);
        QCOMPARE(g_otherCalls.load(), 1);
    }

    // Calls onRenderVideoFrame directly, as an SDK thread could with a frame already on its way
    // when the callback was cleared. The engine has to check its own function pointer, since the
    // simulator's registration plays no part here.
    void clearedEngineIgnoresLateFrames()
    {
        m_engine->SetRenderLocalVideoCallback(&takeFrame);
        m_engine->SetRenderLocalVideoCallback(nullptr);
        QByteArray bytes("late");
        trtc::TRTCVideoFrame frame;
        // The frame borrows the buffer of bytes, which therefore has to live until the call
        // returns.
        frame.data = bytes.data();
        frame.length = 4;
        m_engine->onRenderVideoFrame("", 0, &frame);
        QVERIFY(frames().isEmpty());
    }

    void debugView()
    {
        Mediabridge::GetInstance()->ShowDebugView(1); // no engine: nothing happens
        QVERIFY(calls("showDebugView").isEmpty());
        // The case's engine is separate from the facade, so this works although the facade call
        // above did nothing.
        m_engine->ShowDebugView(2);
        QCOMPARE(calls("showDebugView").size(), 1);
        QCOMPARE(calls("showDebugView").first().args.value("showType").toInt(), 2);
        const auto log = m_case.log(QStringLiteral("TxSdkWrapper::ShowDebugView"));
        QCOMPARE(log.first().text, QStringLiteral(" showType: 2"));
    }

    void switchBigSmallStream_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("subCloud");
        QTest::addColumn<QByteArray>("cameraEncoder"); // what SetVideoEncoderParam gets
        QTest::addColumn<QByteArray>("subEncoder");    // what SetSubStreamEncoderParam gets

        // The two sets differ in every value, so a mix-up between camera and share can't go
        // unnoticed.
        const QByteArray small = R"({"videoResolution":56,"videoFps":10,"videoBitrate":120})";
        const QByteArray big = R"({"videoResolution":114,"videoFps":20,"videoBitrate":1500})";
        // The text null stands for an absent set, which is how an encoder is reset.
        QTest::newRow("{}: both reset to their defaults") << QByteArray("{}") << false << QByteArray("null")
                                                          << QByteArray("null");
        // Neither layoutType nor channelType is given, so they count as 0 and 1; the channelType
        // is added to each set before it is passed on.
        QTest::newRow("layoutType 0: the camera small, the share big")
            << QByteArray("{\"smallStreamEncParam\":" + small + ",\"bigStreamEncParam\":" + big + "}") << false
            << QByteArray(R"({"channelType":1,"videoBitrate":120,"videoFps":10,"videoResolution":56})")
            << QByteArray(R"({"channelType":1,"videoBitrate":1500,"videoFps":20,"videoResolution":114})");
        QTest::newRow("layoutType 1 in the sub room: the camera big, the share small")
            << QByteArray("{\"channelType\":2,\"layoutType\":1,\"smallStreamEncParam\":" + small
                          + ",\"bigStreamEncParam\":" + big + "}")
            << true << QByteArray(R"({"channelType":2,"videoBitrate":1500,"videoFps":20,"videoResolution":114})")
            << QByteArray(R"({"channelType":2,"videoBitrate":120,"videoFps":10,"videoResolution":56})");
        // With layoutType 1 the camera takes the big set, and the share would take the small one,
        // which is absent and becomes null.
        QTest::newRow("one set only, the other reset")
            << QByteArray("{\"layoutType\":1,\"bigStreamEncParam\":" + big + "}") << false
            << QByteArray(R"({"channelType":1,"videoBitrate":1500,"videoFps":20,"videoResolution":114})")
            << QByteArray("null");
        QTest::newRow("an explicit null counts as absent")
            << QByteArray(R"({"smallStreamEncParam":null})") << false << QByteArray("null") << QByteArray("null");
    }
    void switchBigSmallStream()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, subCloud);
        QFETCH(QByteArray, cameraEncoder);
        QFETCH(QByteArray, subEncoder);
        // The sub-room cloud has to exist before the reference calls, or those for channelType 2
        // would have no cloud to go to.
        if (subCloud)
            QCOMPARE(m_engine->CreateSubChannel("{}"), 0);

        // What the two encoder operations and the mixing do with these texts alone.
        auto *sim = TrtcSimulator::instance();
        // Drops the calls made while creating the sub channel, so the reference record holds
        // exactly three.
        sim->clearCalls();
        m_engine->SetVideoEncoderParam(cameraEncoder.constData());
        m_engine->SetSubStreamEncoderParam(subEncoder.constData());
        // The mixing gets the whole request, not one of the two sets.
        m_engine->SetMixTranscodingConfig(request.constData());
        const auto expected = sim->calls();
        QCOMPARE(expected.size(), 3);

        sim->clearCalls();
        QCOMPARE(m_engine->SwitchBigSmallStream(request.constData()), 0);
        const auto made = sim->calls();
        QCOMPARE(made.size(), 3);
        // The cloud is compared as well as the arguments, so a call with the right values on the
        // wrong room fails.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(made.at(i).method, expected.at(i).method);
            QCOMPARE(made.at(i).cloud, expected.at(i).cloud);
            QCOMPARE(made.at(i).args, expected.at(i).args);
        }
        // The names are also checked as fixed texts, which pins the order: camera encoder, share
        // encoder, mixing.
        QCOMPARE(made.at(0).method, QStringLiteral("setVideoEncoderParam"));
        QCOMPARE(made.at(1).method, QStringLiteral("setSubStreamEncoderParam"));
        QCOMPARE(made.at(2).method, QStringLiteral("setMixTranscodingConfig"));
        // Searches the raw request, so a row has to write layoutType without a space after the
        // colon.
        const bool swapped = request.contains("\"layoutType\":1");
        // The second entry of the preset layout is the large area. With layoutType 1 it holds the
        // camera, otherwise the share.
        const QString largeArea = made.at(2).args.value("mixUsers").toList().at(1).toMap().value("userId").toString();
        QCOMPARE(largeArea, swapped ? QStringLiteral("$PLACE_HOLDER_LOCAL_MAIN$") : QStringLiteral("$PLACE_HOLDER_LOCAL_SUB$"));

        const auto log = m_case.log(QStringLiteral("TxSdkWrapper::SwitchBigSmallStream"));
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().text, QStringLiteral(" ret: 0 params: ") + QString::fromUtf8(request));
    }

    void switchResultIsTheMixingResult()
    {
        // No sub-room cloud: absent sets reset the main cloud's encoders (the text null
        // chooses no channel), the mixing finds no cloud and answers 0.
        QCOMPARE(m_engine->SwitchBigSmallStream(R"({"channelType":2})"), 0);
        // Two calls, one for each encoder. The count relies on the engine's setup leaving the
        // record empty.
        QCOMPARE(TrtcSimulator::instance()->calls().size(), 2);
        QVERIFY(calls("setMixTranscodingConfig").isEmpty());
        TrtcSimulator::instance()->clearCalls();
        // A mixing key of the wrong type fails only the mixing, after the encoders.
        QCOMPARE(m_engine->SwitchBigSmallStream(R"({"videoBitrate":"high"})"), -1);
        // The mixing call is still made with the values it could read, so three calls are recorded
        // although the result is -1.
        QCOMPARE(TrtcSimulator::instance()->calls().size(), 3);
    }

    void switchErrorsMakeNoCall_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("not JSON") << QByteArray("{\"layoutType\":");
        QTest::newRow("channelType not a number") << QByteArray(R"({"channelType":"main"})");
        QTest::newRow("layoutType not a number") << QByteArray(R"({"layoutType":[1]})");
        QTest::newRow("a set that is not an object") << QByteArray(R"({"smallStreamEncParam":5})");
        // The small set is valid and the big one is not, so this row fails if the first encoder is
        // called before both sets have been checked.
        QTest::newRow("the big set not an object")
            << QByteArray(R"({"smallStreamEncParam":{"videoFps":10},"bigStreamEncParam":"big"})");
    }
    void switchErrorsMakeNoCall()
    {
        QFETCH(QByteArray, request);
        QCOMPARE(m_engine->SwitchBigSmallStream(request.constData()), -1);
        QVERIFY(TrtcSimulator::instance()->calls().isEmpty());
        // The facade without an engine answers -1 as well, so the caller sees the same result
        // either way.
        QCOMPARE(Mediabridge::GetInstance()->SwitchBigSmallStream(request.constData()), -1); // no engine
    }

private:
    EngineCase m_case;
    TxSdkWrapper *m_engine = nullptr;
};

QTEST_MAIN(TestLocalFrame)
#include "tst_mediabridge_localframe.moc"
