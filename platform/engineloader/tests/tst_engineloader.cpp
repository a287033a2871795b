// The engines come in with the first class that makes one, not with the program: the
// program links the loader alone, and each table loads its library by its first use,
// with the layer the engines share and its relay's WebSocket library.

#include "engineloader.h"

#include <QFile>
#include <QtTest>

namespace {

bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

void ignoreOutcome(int32_t, const char *, const char *, const void *) {}

} // namespace

class TestEngineLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingIsMappedAtStart_data();
    void nothingIsMappedAtStart();
    void trtcComesWithTheFirstCloud();
    void agoraComesWithTheFirstEngine();
    void timComesWithTheFirstCall();
};

void TestEngineLoader::nothingIsMappedAtStart_data()
{
    QTest::addColumn<QByteArray>("library");
    QTest::newRow("trtc") << QByteArray("/libtrtc.so");
    QTest::newRow("agora") << QByteArray("/libagora.so");
    QTest::newRow("tim") << QByteArray("/libtim.so");
    QTest::newRow("simcore") << QByteArray("/libsimcore.so");
    QTest::newRow("web sockets") << QByteArray("/libQt5WebSockets.so");
}

void TestEngineLoader::nothingIsMappedAtStart()
{
    QFETCH(QByteArray, library);
    QVERIFY(!mapped(library.constData()));
}

// The relay address given before the engines load reaches their shared layer with the
// first of them: an address that is not ws:// is refused there, out loud.
void TestEngineLoader::trtcComesWithTheFirstCloud()
{
    engineloader::configureRelay(QStringLiteral("http://127.0.0.1:9/relay"), QStringLiteral("key"));
    QVERIFY(!mapped("/libsimcore.so"));
    QVERIFY(!engineloader::trtcLoaded());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("relay address is not a ws:// address")));
    const trtc::Entries &entries = engineloader::trtcEntries();
    QVERIFY(engineloader::trtcLoaded());
    QVERIFY(mapped("/libtrtc.so"));
    QVERIFY(mapped("/libsimcore.so"));
    QVERIFY(mapped("/libQt5WebSockets.so"));
    QVERIFY(!mapped("/libagora.so"));
    trtc::ITRTCCloud *cloud = entries.sharedCloud();
    QVERIFY(cloud);
    QCOMPARE(entries.sharedCloud(), cloud);
    entries.destroySharedCloud();
}

void TestEngineLoader::agoraComesWithTheFirstEngine()
{
    QVERIFY(!mapped("/libagora.so"));
    const agora::Entries &entries = engineloader::agoraEntries();
    QVERIFY(engineloader::agoraLoaded());
    QVERIFY(mapped("/libagora.so"));
    agora::rtc::IRtcEngine *engine = entries.createAgoraRtcEngine();
    QVERIFY(engine);
    engine->release(true);
    agora::rtm::IRtmService *service = entries.createRtmService();
    QVERIFY(service);
    service->release(true);
}

void TestEngineLoader::timComesWithTheFirstCall()
{
    QVERIFY(!mapped("/libtim.so"));
    const engineloader::TimFunctions &tim = engineloader::timFunctions();
    QVERIFY(engineloader::timLoaded());
    QVERIFY(mapped("/libtim.so"));
    const QByteArray config = "{\"sdk_config_log_file_path\":\"" + QDir::tempPath().toUtf8() + "\"}";
    QCOMPARE(tim.TIMInit(1400000000, config.constData()), int(TIM_OK));
    // The SDK's own answer: a failing table would answer that it is not initialised.
    QCOMPARE(tim.TIMGroupJoin("group", "", &ignoreOutcome, nullptr), int(TIM_ERR_NOT_LOGGED_IN));
    QCOMPARE(tim.TIMUninit(), int(TIM_OK));
}

QTEST_GUILESS_MAIN(TestEngineLoader)
#include "tst_engineloader.moc"
