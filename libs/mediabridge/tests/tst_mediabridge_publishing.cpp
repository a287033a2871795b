// Custom command messages with their defaults, publishing and CDN relay on the cloud
// each chooses, the retry records the starts file, and a failed start tried again
// until the room client reports success.

#include "asyncinvoke.h"
#include "mbenginecase.h"
#include "mbtestsupport.h"
#include "mediabridge.h"
#include "retryregistry.h"
#include "trtcsimulator.h"
#include "txsdkwrapper.h"

#include <QSemaphore>
#include <QtTest>

using namespace mediabridge;
using trtc::sim::TrtcSimulator;

namespace {

// Takes the list of recorded calls as it stands at that moment. The retry test therefore calls it
// anew inside its polling macros instead of keeping one result.
QList<trtc::sim::RecordedCall> calls(const char *method)
{
    return TrtcSimulator::instance()->calls(QString::fromLatin1(method));
}

// Gives an empty array both for a missing record and for a record whose text is null or empty, so
// a test that must tell these apart also asks Contains().
QByteArray recordText(const char *key)
{
    RetryRecord record;
    if (!RetryRegistry::instance().Get(key, &record))
        return QByteArray();
    return QByteArray(record.Text() ? record.Text() : "");
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so no row
// may count on what an earlier one left behind. m_engine is borrowed from m_case and is valid only
// between the two.
class TestPublishing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_case.init();
        m_engine = m_case.engine;
    }

    // The registry is one instance for the whole process, so records outlive the engine. Without
    // the two Remove() calls, the record filed by the "given" row would still be there when the
    // "not JSON" row expects none.
    void cleanup()
    {
        m_case.cleanup();
        m_engine = nullptr;
        Mediabridge::DestroyInstance();
        RetryRegistry::instance().Remove("StartPublishing");
        RetryRegistry::instance().Remove("StartPublishCDNStream");
    }

    void customCommand_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("parse");
        QTest::addColumn<QVariantMap>("sent"); // empty: nothing sent
        QTest::newRow("defaults: cmdId 1, reliable and ordered")
            << QByteArray("{}") << true << true << " true "
            << QVariantMap{{"cmdId", 1u}, {"data", QByteArray()}, {"dataSize", 0u}, {"reliable", true}, {"ordered", true}};
        QTest::newRow("every key")
            << QByteArray(R"({"cmdId":7,"msg":"hand up","msgSize":7,"reliable":false,"ordered":false})") << true << true
            << " true "
            << QVariantMap{{"cmdId", 7u}, {"data", QByteArray("hand up")}, {"dataSize", 7u}, {"reliable", false},
                           {"ordered", false}};
        // The size in the request cuts the text: 2 of the 5 bytes of "hello" go out, and dataSize
        // reports the 2.
        QTest::newRow("msgSize picks the first bytes")
            << QByteArray(R"({"msg":"hello","msgSize":2})") << true << true << " true "
            << QVariantMap{{"cmdId", 1u}, {"data", QByteArray("he")}, {"dataSize", 2u}, {"reliable", true}, {"ordered", true}};
        // The smaller of msgSize and the text length wins: 4096 against 3 gives 3, so nothing is
        // read past the end of the text.
        QTest::newRow("msgSize beyond the text sends the text only")
            << QByteArray(R"({"msg":"abc","msgSize":4096})") << true << true << " true "
            << QVariantMap{{"cmdId", 1u}, {"data", QByteArray("abc")}, {"dataSize", 3u}, {"reliable", true}, {"ordered", true}};
        // The number 1 is not accepted as a bool. cmdId 3 and the one-byte message stay, but
        // "ordered":false is no longer applied and keeps its default true. The return value
        // follows the room client, hence true beside a failed parse.
        QTest::newRow("a number for reliable: keys before kept, sent, answer returned")
            << QByteArray(R"({"cmdId":3,"msg":"m","msgSize":1,"reliable":1,"ordered":false})") << true << true << " false "
            << QVariantMap{{"cmdId", 3u}, {"data", QByteArray("m")}, {"dataSize", 1u}, {"reliable", true}, {"ordered", true}};
        // The mirror case of the row above: the parse succeeds and the call is made, yet the
        // result is false because the room client says so.
        QTest::newRow("the room client's answer")
            << QByteArray(R"({"msg":"x","msgSize":1})") << false << false << " true "
            << QVariantMap{{"cmdId", 1u}, {"data", QByteArray("x")}, {"dataSize", 1u}, {"reliable", true}, {"ordered", true}};
        // The simulator would answer true, but there is no cloud to ask, so the result is false
        // and no call is recorded.
        QTest::newRow("sub room without a sub-room cloud")
            << QByteArray(R"({"channelType":2,"msg":"x"})") << true << false << " true " << QVariantMap();
    }
    void customCommand()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, answer);
        QFETCH(bool, result);
        QFETCH(QString, parse);
        QFETCH(QVariantMap, sent);
        TrtcSimulator::instance()->setSendResult(answer);
        QCOMPARE(m_engine->SendCustomCmdMsg(request.constData()), result);
        const auto made = calls("sendCustomCmdMsg");
        QCOMPARE(made.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            QCOMPARE(made.first().cloud, QStringLiteral("main"));
            QCOMPARE(made.first().args, sent);
        }
        // One entry is logged per call, even when nothing was sent. The three-argument arg() fills
        // all places in a single pass, so a percent sign in the request could not be taken for a
        // placeholder.
        const auto log = m_case.log(QStringLiteral("TxSdkWrapper::SendCustomCmdMsg"));
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().text, QStringLiteral(" json parse: %1 send result: %2 params: %3")
                                       .arg(parse, result ? " true " : " false ", QString::fromUtf8(request)));
    }

    void startPublishingFilesARetry_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("filed"); // empty: nothing filed
        QTest::addColumn<QVariantMap>("args");
        QTest::newRow("{}: empty stream id, sub stream")
            << QByteArray("{}") << 0 << QByteArray("{}") << QVariantMap{{"streamId", ""}, {"streamType", 2}};
        // A null QByteArray stands for a null pointer here. The record then holds "{}", not an
        // empty text.
        QTest::newRow("null request files {}")
            << QByteArray() << 0 << QByteArray("{}") << QVariantMap{{"streamId", ""}, {"streamType", 2}};
        QTest::newRow("given")
            << QByteArray(R"({"streamId":"class-7","streamType":0})") << 0
            << QByteArray(R"({"streamId":"class-7","streamType":0})") << QVariantMap{{"streamId", "class-7"}, {"streamType", 0}};
        // The truncated text yields -1, yet the start still reaches the room client with the
        // defaults. Only the record is left out, so there is nothing to try again from.
        QTest::newRow("not JSON: nothing filed, still started")
            << QByteArray("{\"streamId\":") << -1 << QByteArray() << QVariantMap{{"streamId", ""}, {"streamType", 2}};
    }
    void startPublishingFilesARetry()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QByteArray, filed);
        QFETCH(QVariantMap, args);
        // constData() of a null QByteArray points to an empty string, never to null, so the null
        // request has to be passed explicitly.
        QCOMPARE(m_engine->StartPublishing(request.isNull() ? nullptr : request.constData()), result);
        QCOMPARE(recordText("StartPublishing"), filed);
        QCOMPARE(RetryRegistry::instance().Contains("StartPublishing"), !filed.isEmpty());
        const auto made = calls("startPublishing");
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first().cloud, QStringLiteral("main"));
        QCOMPARE(made.first().args, args);
    }

    void startCdnRelayFilesARetry()
    {
        const char *request = R"({"appId":1250000000,"bizId":8888,"url":"rtmp://relay.example/live/s1"})";
        QCOMPARE(m_engine->StartPublishCDNStream(request), 0);
        QCOMPARE(recordText("StartPublishCDNStream"), QByteArray(request));
        QCOMPARE(calls("startPublishCDNStream").first().args,
                 QVariantMap({{"appId", 1250000000u}, {"bizId", 8888u}, {"url", "rtmp://relay.example/live/s1"}}));
        // An appId given as text fails the parse. The call still goes out with zeros and an empty
        // url, while the record of the earlier good request stays as it was.
        QCOMPARE(m_engine->StartPublishCDNStream("{\"appId\":\"x\"}"), -1);
        QCOMPARE(recordText("StartPublishCDNStream"), QByteArray(request));
        QCOMPARE(calls("startPublishCDNStream").last().args, QVariantMap({{"appId", 0u}, {"bizId", 0u}, {"url", ""}}));
    }

    // The registry keeps one record per operation name, so after two starts only the request for
    // stream "b" can be tried again.
    void secondStartReplacesTheRecord()
    {
        QCOMPARE(m_engine->StartPublishing(R"({"streamId":"a"})"), 0);
        QCOMPARE(m_engine->StartPublishing(R"({"streamId":"b"})"), 0);
        QCOMPARE(recordText("StartPublishing"), QByteArray(R"({"streamId":"b"})"));
    }

    // A stop does not withdraw the record of its start. The null request of the second stop
    // appears in the log as "{}".
    void stopsLeaveTheRecords()
    {
        QCOMPARE(m_engine->StartPublishing("{}"), 0);
        QCOMPARE(m_engine->StartPublishCDNStream("{}"), 0);
        QCOMPARE(m_engine->StopPublishing("{}"), 0);
        QCOMPARE(m_engine->StopPublishCDNStream(nullptr), 0);
        QCOMPARE(calls("stopPublishing").size(), 1);
        QCOMPARE(calls("stopPublishCDNStream").size(), 1);
        QVERIFY(RetryRegistry::instance().Contains("StartPublishing"));
        QVERIFY(RetryRegistry::instance().Contains("StartPublishCDNStream"));
        const auto log = m_case.log(QStringLiteral("TxSdkWrapper::StopPublishCDNStream"));
        QCOMPARE(log.first().text, QStringLiteral(" ret: 0 params: {}"));
    }

    void subRoomCloud_data()
    {
        QTest::addColumn<bool>("withSubCloud");
        QTest::newRow("without a sub-room cloud: no call") << false;
        QTest::newRow("with one") << true;
    }
    void subRoomCloud()
    {
        QFETCH(bool, withSubCloud);
        if (withSubCloud)
            QCOMPARE(m_engine->CreateSubChannel("{}"), 0);
        // Drops whatever was recorded while the sub-room cloud was created, so that the count
        // below covers the five operations only.
        TrtcSimulator::instance()->clearCalls();
        const char *sub = R"({"channelType":2})";
        QCOMPARE(m_engine->StartPublishing(sub), 0);
        QCOMPARE(m_engine->StopPublishing(sub), 0);
        QCOMPARE(m_engine->StartPublishCDNStream(sub), 0);
        QCOMPARE(m_engine->StopPublishCDNStream(sub), 0);
        // The four publishing operations answer 0 with or without the cloud. Sending a message is
        // the one whose return value shows that the cloud is absent.
        QCOMPARE(m_engine->SendCustomCmdMsg(R"({"channelType":2,"msg":"x","msgSize":1})"), withSubCloud);
        const auto made = TrtcSimulator::instance()->calls();
        QCOMPARE(made.size(), withSubCloud ? 5 : 0);
        for (const auto &call : made)
            QVERIFY(call.cloud.startsWith(QStringLiteral("sub")));
    }

    // The room client reports the start as failed twice, then as done: the start
    // runs three times, 500 ms apart, and the record goes with the success.
    void failedStartIsTriedAgain()
    {
        RecordingAvCallback receiver;
        m_engine->SetAvCallback(&receiver);
        TrtcSimulator *sim = TrtcSimulator::instance();
        // The failure arrives through the callback, not the return value: StartPublishing still
        // answers 0 below.
        sim->setStartPublishingResult(-1301, QStringLiteral("busy"));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(m_engine->StartPublishing(R"({"streamId":"retry-me"})"), 0);
        // The macro keeps the event loop running and evaluates calls() afresh until the second
        // start shows up. The clock was started before the first one, so at least 500 ms must have
        // passed.
        QTRY_COMPARE_WITH_TIMEOUT(calls("startPublishing").size(), 2, 10000);
        QVERIFY(clock.elapsed() >= 500);
        sim->setStartPublishingResult(0);
        QTRY_COMPARE_WITH_TIMEOUT(calls("startPublishing").size(), 3, 10000);
        // The record goes when success is reported, which may be later than the third call itself,
        // so this needs its own wait.
        QTRY_VERIFY_WITH_TIMEOUT(!RetryRegistry::instance().Contains("StartPublishing"), 10000);
        for (const auto &call : calls("startPublishing"))
            QCOMPARE(call.args.value("streamId").toString(), QStringLiteral("retry-me"));
        // Every attempt is reported to the receiver, the two failures as well as the success.
        QTRY_COMPARE(receiver.events(QStringLiteral("StartPublishing")).size(), 3);

        // No further retry is pending.
        QSemaphore drained;
        // The delay of 600 outlasts the 500 ms between attempts, so a fourth start would be
        // recorded by then. tryAcquire() blocks this thread without running its event loop, so the
        // posted function has to run on another thread.
        AsyncInvoke::instance()->Post([&] { drained.release(); }, 600, 1, false);
        QVERIFY(drained.tryAcquire(1, 10000));
        QCOMPARE(calls("startPublishing").size(), 3);
        // The receiver lives on this function's stack and must be detached before it goes out of
        // scope.
        m_engine->SetAvCallback(nullptr);
    }

private:
    EngineCase m_case;
    TxSdkWrapper *m_engine = nullptr;
};

QTEST_MAIN(TestPublishing)
#include "tst_mediabridge_publishing.moc"
