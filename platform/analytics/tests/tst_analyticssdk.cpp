/*
 * Drives the analytics Sdk against a local HTTP server and checks what it posts and what it keeps
 * staged when posting fails. Qt Test calls init before and cleanup after each test slot, so a test
 * begins with a new environment, a cleared request log and the default reply on /sa. The Sdk is
 * reached through static calls, so a test that needs a second run of it calls Shutdown and Init
 * again itself.
 */
#include "analyticssdk.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using sensors_analytics::PropertiesNode;
using sensors_analytics::Sdk;

class TestAnalyticsSdk : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env.reset(new TempAppEnvironment);
        QVERIFY(m_env->isValid());
        QVERIFY(m_server.listen());
        // The server object is shared by the tests, so this replaces a 503 or 500 that an earlier
        // one scripted.
        m_server.setReply(QStringLiteral("/sa"), ScriptedReply{});
        m_server.clearRequests();
    }
    void cleanup()
    {
        // The Sdk goes down first, while its server and the temporary environment still exist.
        Sdk::Shutdown();
        Sdk::SetFlushTimeoutMs(0);
        m_server.close();
        m_env.reset();
    }

    void eventsCarrySuperPropertiesAndOwnOnes()
    {
        QVERIFY(Sdk::Init("./staging_file", url(), "device-1", false, 100));
        PropertiesNode super;
        super.SetString("app_name", "Tamso");
        super.SetString("platform", "PC");
        Sdk::RegisterSuperProperties(super);

        Sdk::Track("AppStart", PropertiesNode());
        PropertiesNode own;
        own.SetNumber("event_duration", int64_t(75));
        // Same key as the super property set to "PC" above; the event's own value has to win in
        // the AppEnd record.
        own.SetString("platform", "override");
        Sdk::Track("AppEnd", own);
        QCOMPARE(Sdk::StagedCount(), 2);
        QVERIFY(Sdk::Flush());

        const RecordedRequest request = m_server.lastRequest(QStringLiteral("/sa"));
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("project")), QStringLiteral("default"));
        // One request carries both events as a JSON array in the order they were tracked: AppStart
        // at 0, AppEnd at 1.
        const QJsonArray records = QJsonDocument::fromJson(request.body).array();
        QCOMPARE(records.size(), 2);
        const QJsonObject start = records.at(0).toObject();
        QCOMPARE(start.value(QStringLiteral("event")).toString(), QStringLiteral("AppStart"));
        QCOMPARE(start.value(QStringLiteral("distinct_id")).toString(), QStringLiteral("device-1"));
        QCOMPARE(start.value(QStringLiteral("properties")).toObject().value(QStringLiteral("app_name")).toString(),
                 QStringLiteral("Tamso"));
        const QJsonObject end = records.at(1).toObject().value(QStringLiteral("properties")).toObject();
        QCOMPARE(end.value(QStringLiteral("event_duration")).toInt(), 75);
        QCOMPARE(end.value(QStringLiteral("platform")).toString(), QStringLiteral("override"));

        QCOMPARE(Sdk::StagedCount(), 0);
        QVERIFY(m_env->readFile(QStringLiteral("staging_file")).isEmpty());
    }

    void failedFlushKeepsRecordsForTheNextRun()
    {
        ScriptedReply failure;
        failure.status = 503;
        m_server.setReply(QStringLiteral("/sa"), failure);
        QVERIFY(Sdk::Init("./staging_file", url(), "device-1", false, 100));
        Sdk::Track("AppStart", PropertiesNode());
        QVERIFY(!Sdk::Flush());
        QCOMPARE(Sdk::StagedCount(), 1);
        Sdk::Shutdown();

        m_server.setReply(QStringLiteral("/sa"), ScriptedReply{});
        QVERIFY(Sdk::Init("./staging_file", url(), "device-1", false, 100));
        // Nothing was tracked since this second Init, so the one record counted here must have
        // come from the staging file.
        QCOMPARE(Sdk::StagedCount(), 1);
        QVERIFY(Sdk::Flush());
        QCOMPARE(QJsonDocument::fromJson(m_server.lastRequest(QStringLiteral("/sa")).body).array().size(), 1);
    }

    void stagingKeepsOnlyTheNewestRecords()
    {
        ScriptedReply failure;
        failure.status = 500;
        m_server.setReply(QStringLiteral("/sa"), failure);
        // The last argument caps the staged records at 3. The failing reply is set beforehand, so
        // a flush during the loop could not empty the staging.
        QVERIFY(Sdk::Init("./staging_file", url(), "device-1", false, 3));
        for (int i = 0; i < 5; ++i) {
            PropertiesNode properties;
            properties.SetNumber("n", i);
            Sdk::Track("Tick", properties);
        }
        QCOMPARE(Sdk::StagedCount(), 3);
        m_server.setReply(QStringLiteral("/sa"), ScriptedReply{});
        QVERIFY(Sdk::Flush());
        const QJsonArray records = QJsonDocument::fromJson(m_server.lastRequest(QStringLiteral("/sa")).body).array();
        // Five events carry n = 0 to 4; with room for three, 0 and 1 are dropped and the oldest
        // one left has n = 2.
        QCOMPARE(records.first().toObject().value(QStringLiteral("properties")).toObject().value(QStringLiteral("n")).toInt(), 2);
    }

    void unusableAddressKeepsEventsStaged()
    {
        // Init reports failure for an address that is not http, yet Track still stages the event;
        // without any Init, as in the next test, it is dropped.
        QVERIFY(!Sdk::Init("./staging_file", "file:///etc/passwd", "device-1", false, 100));
        Sdk::Track("AppStart", PropertiesNode());
        QVERIFY(!Sdk::Flush());
        QCOMPARE(Sdk::StagedCount(), 1);
    }

    void trackBeforeInitIsIgnored()
    {
        Sdk::Track("AppStart", PropertiesNode());
        QCOMPARE(Sdk::StagedCount(), 0);
        QVERIFY(!Sdk::Flush());
    }

private:
    // The path is appended without a separator, so baseUrl must end with a slash for requests to
    // match the "/sa" reply.
    std::string url() const { return (m_server.baseUrl() + QStringLiteral("sa?project=default")).toStdString(); }

    QScopedPointer<TempAppEnvironment> m_env;
    TestHttpServer m_server;
};

QTEST_GUILESS_MAIN(TestAnalyticsSdk)
#include "tst_analyticssdk.moc"
