// Watermark placement and its defaults, the beauty filter's defaults, and the capture
// of the computer's sound output with its path and volume, on the cloud each chooses.

#include "mbenginecase.h"
#include "mbtestsupport.h"
#include "mediabridge.h"
#include "trtcsimulator.h"
#include "txsdkwrapper.h"

#include <QtTest>

using namespace mediabridge;
using trtc::sim::TrtcSimulator;

namespace {

// Returns the recorded calls of one simulator method from all clouds; the cloud field of a record
// tells which one received it.
QList<trtc::sim::RecordedCall> calls(const char *method)
{
    return TrtcSimulator::instance()->calls(QString::fromLatin1(method));
}

} // namespace

// Requests go in as JSON text and the tests read back what the simulator recorded: the arguments,
// the cloud that was chosen and whether there was a call at all. Most tests use the engine
// directly; loopbackVolume() replaces it with the one the facade creates.
class TestEffects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_case.init();
        // A second pointer to the engine in m_case, not a second owner; it has to be refreshed for
        // each test.
        m_engine = m_case.engine;
    }

    // The alias is cleared once the engine case has been cleaned up, and the facade goes last. The
    // facade is removed after every test, although only loopbackVolume() asks for one.
    void cleanup()
    {
        m_case.cleanup();
        m_engine = nullptr;
        Mediabridge::DestroyInstance();
    }

    // The expected placement follows from the sizes with a margin of 10: x = (videoWidth -
    // pictureWidth - 10) / videoWidth, y = 10 / videoHeight, ratio = pictureWidth / videoWidth.
    // For the defaults that is 260 / 320 = 0.8125, 10 / 240 and 50 / 320 = 0.15625.
    void waterMark_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("path");
        QTest::addColumn<uint>("width");
        QTest::addColumn<uint>("height");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<float>("ratio");
        QTest::newRow("defaults: top right of 320 x 240")
            << QByteArray("{}") << 0 << QString("") << 50u << 50u << 0.8125f << float(10.0 / 240) << 0.15625f;
        QTest::newRow("null request counts as {}")
            << QByteArray() << 0 << QString("") << 50u << 50u << 0.8125f << float(10.0 / 240) << 0.15625f;
        // Here x = (640 - 100 - 10) / 640 = 530 / 640. The ratio is again 0.15625, since 100 / 640
        // equals 50 / 320.
        QTest::newRow("a picture on 640 x 360")
            << QByteArray(R"({"path":"D:/logo.png","videoWidth":640,"videoHeight":360,"pictureWidth":100,"pictureHeight":80})")
            << 0 << QString("D:/logo.png") << 100u << 80u << float(530.0 / 640) << float(10.0 / 360) << 0.15625f;
        // A height of 200 is passed on as the picture's height, while y remains 10 / 240.
        QTest::newRow("the picture height does not enter the placement")
            << QByteArray(R"({"pictureHeight":200})") << 0 << QString("") << 50u << 200u << 0.8125f
            << float(10.0 / 240) << 0.15625f;
        // 40 - 50 - 10 is -20, and a negative offset is raised to 0. The ratio is not limited in
        // the same way: 50 / 40 = 1.25.
        QTest::newRow("a picture wider than the video starts at the left edge")
            << QByteArray(R"({"videoWidth":40,"pictureWidth":50})") << 0 << QString("") << 50u << 50u << 0.0f
            << float(10.0 / 240) << 1.25f;
        QTest::newRow("not JSON: defaults, -1")
            << QByteArray("{\"path\"") << -1 << QString("") << 50u << 50u << 0.8125f << float(10.0 / 240) << 0.15625f;
        // The path was read before the bad width and is kept; the width stays at 320, so the
        // placement is that of the defaults. The mark is still set, although the result is -1.
        QTest::newRow("wrong type: keys before it kept")
            << QByteArray(R"({"path":"a.png","videoWidth":"wide"})") << -1 << QString("a.png") << 50u << 50u
            << 0.8125f << float(10.0 / 240) << 0.15625f;
    }
    void waterMark()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QString, path);
        QFETCH(uint, width);
        QFETCH(uint, height);
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(float, ratio);
        // constData() of a null QByteArray points to an empty text and is not null, so the null
        // request has to be passed explicitly.
        QCOMPARE(m_engine->SetWaterMark(request.isNull() ? nullptr : request.constData()), result);
        const auto made = calls("setWaterMark");
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first().cloud, QStringLiteral("main"));
        const QVariantMap a = made.first().args;
        QCOMPARE(a.value("streamType").toInt(), 0);
        QCOMPARE(a.value("srcType").toInt(), 0);
        QCOMPARE(a.value("srcData").toString(), path);
        QCOMPARE(a.value("width").toUInt(), width);
        QCOMPARE(a.value("height").toUInt(), height);
        // QCOMPARE allows a small relative difference between floats, which covers the rounding of
        // 10 / 240. For an expected 0 that tolerance vanishes, so the left-edge row needs an exact
        // zero.
        QCOMPARE(a.value("xOffset").toFloat(), x);
        QCOMPARE(a.value("yOffset").toFloat(), y);
        QCOMPARE(a.value("widthRatio").toFloat(), ratio);

        const auto log = m_case.log(QStringLiteral("TxSdkWrapper::SetWaterMark"));
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().text, QStringLiteral(" ret: %1 params: %2")
                                       .arg(result)
                                       .arg(request.isNull() ? QStringLiteral("{}") : QString::fromUtf8(request)));
    }

    // Two reasons for making no call, with different results: a missing sub-room cloud is not an
    // error and gives 0, while a video width or height of 0, by which the placement would have to
    // be divided, gives -1.
    void waterMarkWithoutAFrameOrCloud_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::newRow("sub room without a sub-room cloud") << QByteArray(R"({"channelType":2})") << 0;
        QTest::newRow("video width 0") << QByteArray(R"({"videoWidth":0})") << -1;
        QTest::newRow("video height 0") << QByteArray(R"({"videoHeight":0})") << -1;
    }
    void waterMarkWithoutAFrameOrCloud()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QCOMPARE(m_engine->SetWaterMark(request.constData()), result);
        QVERIFY(calls("setWaterMark").isEmpty());
    }

    void beautyStyle_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        // An empty map stands for "no call", so a row that expects a call has to list its
        // arguments.
        QTest::addColumn<QVariantMap>("expected"); // empty: no call
        QTest::newRow("defaults: style 0, levels 9")
            << QByteArray("{}") << 0 << QVariantMap{{"style", 0}, {"beauty", 9u}, {"white", 9u}, {"ruddiness", 9u}};
        QTest::newRow("every key")
            << QByteArray(R"({"style":1,"beauty":5,"white":3,"ruddiness":2,"channelType":1})") << 0
            << QVariantMap{{"style", 1}, {"beauty", 5u}, {"white", 3u}, {"ruddiness", 2u}};
        // true is accepted as a number and becomes 1. The text "x" is not, so reading ends there
        // with -1, and white and ruddiness keep their 9.
        QTest::newRow("wrong type still sets what was read")
            << QByteArray(R"({"style":2,"beauty":true,"white":"x"})") << -1
            << QVariantMap{{"style", 2}, {"beauty", 1u}, {"white", 9u}, {"ruddiness", 9u}};
        QTest::newRow("sub room without a sub-room cloud") << QByteArray(R"({"channelType":2})") << 0 << QVariantMap();
    }
    void beautyStyle()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QVariantMap, expected);
        QCOMPARE(m_engine->SetBeautyStyle(request.constData()), result);
        const auto made = calls("setBeautyStyle");
        QCOMPARE(made.size(), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty()) {
            QCOMPARE(made.first().cloud, QStringLiteral("main"));
            // Compares the complete argument map, so an argument too many is noticed too.
            QCOMPARE(made.first().args, expected);
        }
    }

    // The same channelType 2 that leads to no call in the tables above reaches a cloud once a sub
    // channel exists, so CreateSubChannel() has to come first.
    void effectsOnTheSubRoomCloud()
    {
        QCOMPARE(m_engine->CreateSubChannel("{}"), 0);
        QCOMPARE(m_engine->SetWaterMark(R"({"channelType":2})"), 0);
        QCOMPARE(m_engine->SetBeautyStyle(R"({"channelType":2})"), 0);
        QVERIFY(calls("setWaterMark").first().cloud.startsWith(QStringLiteral("sub")));
        QVERIFY(calls("setBeautyStyle").first().cloud.startsWith(QStringLiteral("sub")));
    }

    // Unlike in beautyStyle_data(), an empty map here still expects a call, one recorded without a
    // path. A missing path and an empty one are treated alike.
    void systemAudioLoopback_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<QVariantMap>("args");
        QTest::newRow("no path: none at all") << QByteArray("{}") << 0 << QVariantMap();
        QTest::newRow("empty path: none at all") << QByteArray(R"({"path":""})") << 0 << QVariantMap();
        QTest::newRow("a path") << QByteArray(R"({"path":"speaker-1"})") << 0 << QVariantMap{{"path", "speaker-1"}};
        // channelType has no effect on this operation: no sub-room cloud exists, yet the call is
        // made.
        QTest::newRow("always the main cloud") << QByteArray(R"({"path":"p","channelType":2})") << 0
                                               << QVariantMap{{"path", "p"}};
        QTest::newRow("not JSON still starts") << QByteArray("{") << -1 << QVariantMap();
    }
    void systemAudioLoopback()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QVariantMap, args);
        QCOMPARE(m_engine->StartSystemAudioLoopback(request.constData()), result);
        const auto made = calls("startSystemAudioLoopback");
        // One call is expected for every row, including the one that returns -1.
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first().cloud, QStringLiteral("main"));
        QCOMPARE(made.first().args, args);

        QCOMPARE(m_engine->StopSystemAudioLoopback(), 0);
        QCOMPARE(calls("stopSystemAudioLoopback").size(), 1);
        const auto log = m_case.log(QStringLiteral("TxSdkWrapper::StopSystemAudioLoopback"));
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().text, QString());
    }

    // The volume falls back to 80 when it is missing or cannot be read; only the unreadable one
    // also changes the result to -1.
    void loopbackVolume_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<uint>("volume");
        QTest::newRow("default 80") << QByteArray("{}") << 0 << 80u;
        QTest::newRow("null request: 80") << QByteArray() << 0 << 80u;
        QTest::newRow("given") << QByteArray(R"({"volume":35})") << 0 << 35u;
        QTest::newRow("wrong type: default, -1") << QByteArray(R"({"volume":"loud"})") << -1 << 80u;
    }
    void loopbackVolume()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(uint, volume);
        // The way the system calls it: through the facade.
        delete m_case.engine;
        // Both pointers named the engine just deleted, so both are cleared before cleanup() runs.
        m_case.engine = m_engine = nullptr;
        Mediabridge *bridge = Mediabridge::GetInstance();
        QCOMPARE(bridge->SetSystemAudioLoopbackVolume("{}"), -1); // no engine yet
        QCOMPARE(bridge->Initialize("{}"), 0);
        // Forgets what was recorded up to here, so the count below covers just the one volume
        // request.
        TrtcSimulator::instance()->clearCalls();
        QCOMPARE(bridge->SetSystemAudioLoopbackVolume(request.isNull() ? nullptr : request.constData()), result);
        const auto made = calls("setSystemAudioLoopbackVolume");
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first().args.value("volume").toUInt(), volume);
        // Ends the engine that Initialize() created; cleanup() then removes the facade itself.
        bridge->Uninitialize(nullptr);
    }

private:
    EngineCase m_case;
    TxSdkWrapper *m_engine = nullptr;
};

QTEST_MAIN(TestEffects)
#include "tst_mediabridge_effects.moc"
