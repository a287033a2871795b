/*
 * Drives the analytics, id and text helpers of Utils, with a local HTTP server in the place of the
 * analytics service. Before a test runs, the configuration is pointed at that server and the
 * application's properties are set; the helpers read such properties, and the tests then examine
 * the JSON the server recorded. The analytics SDK and the application object outlive a single
 * test, so both are put back to a known state around it.
 */
#include "utils.h"

#include "analyticssdk.h"
#include "configuremanager.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <cstdlib>

class TestUtils : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows share
    // no requests or properties.
    void init()
    {
        m_env.reset(new TempAppEnvironment);
        QVERIFY(m_env->isValid());
        QVERIFY(m_server.listen());
        m_server.setReply(QStringLiteral("/sa"), ScriptedReply{});
        // The server object serves all the tests; without this, requests recorded for an earlier
        // one would count towards the exact number checked below.
        m_server.clearRequests();
        const QJsonObject config{{QStringLiteral("Config"),
                                  QJsonObject{{QStringLiteral("serverDomain"), m_server.baseUrl()},
                                              {QStringLiteral("environment"), 0},
                                              {QStringLiteral("analyticsServer"), m_server.baseUrl()}}}};
        QVERIFY(ConfigureManager::Instance().loadFromJson(QJsonDocument(config).toJson()));
        QCoreApplication::setApplicationVersion(QStringLiteral("8.1.0"));
        qApp->setProperty("environment", 0);
        qApp->setProperty("deviceId", QStringLiteral("device-42"));
        qApp->setProperty("userId", QStringLiteral("1001"));
        // Setting an invalid QVariant removes a dynamic property, so a start time left by an
        // earlier test cannot give endWithoutStartHasZeroDuration a duration.
        qApp->setProperty("startTime", QVariant());
    }
    void cleanup()
    {
        // Tests that send no AppEnd leave the process-wide SDK initialised. After one that did,
        // this is a second shutdown.
        sensors_analytics::Sdk::Shutdown();
        m_server.close();
        m_env.reset();
    }

    void startPostsAppStartWithSuperProperties()
    {
        const QDateTime before = QDateTime::currentDateTime();
        Utils::SensorsEvent(Utils::AppStart);

        // Read without waiting: the post must have reached the server by the time SensorsEvent
        // returns.
        QCOMPARE(m_server.requestCount(QStringLiteral("/sa")), 1);
        const RecordedRequest request = m_server.lastRequest(QStringLiteral("/sa"));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("project")), QStringLiteral("default"));
        const QJsonObject record = QJsonDocument::fromJson(request.body).array().first().toObject();
        QCOMPARE(record.value(QStringLiteral("event")).toString(), QStringLiteral("AppStart"));
        // The record is identified by the device, not by a login; the user's id travels only as a
        // property.
        QCOMPARE(record.value(QStringLiteral("distinct_id")).toString(), QStringLiteral("device-42"));
        QCOMPARE(record.value(QStringLiteral("is_login_id")).toBool(), false);
        const QJsonObject properties = record.value(QStringLiteral("properties")).toObject();
        QCOMPARE(properties.value(QStringLiteral("app_name")).toString(), QStringLiteral("Tamso"));
        QCOMPARE(properties.value(QStringLiteral("platform")).toString(), QStringLiteral("PC"));
        QCOMPARE(properties.value(QStringLiteral("userId")).toString(), QStringLiteral("1001"));
        // A third party never learns the student's mobile number.
        QVERIFY(!properties.contains(QStringLiteral("mobile")));
        QCOMPARE(properties.value(QStringLiteral("version")).toString(), QStringLiteral("8.1.0"));

        const QDateTime startTime = qApp->property("startTime").toDateTime();
        QVERIFY(startTime.isValid());
        // The second of slack admits a start time kept in whole seconds: 10:00:05.000 passes when
        // the test began at 10:00:05.700.
        QVERIFY(startTime >= before.addSecs(-1));
    }

    void endPostsAppEndWithDurationAndShutsDown_data()
    {
        QTest::addColumn<int>("secondsAgo");
        QTest::newRow("75 seconds") << 75;
        QTest::newRow("under a second") << 0;
    }
    void endPostsAppEndWithDurationAndShutsDown()
    {
        QFETCH(int, secondsAgo);
        Utils::SensorsEvent(Utils::AppStart);
        // Must follow AppStart, which writes the current time here itself. Moving it back gives a
        // 75 second session without waiting.
        qApp->setProperty("startTime", QDateTime::currentDateTime().addSecs(-secondsAgo));

        Utils::SensorsEvent(Utils::AppEnd);
        const RecordedRequest request = m_server.lastRequest(QStringLiteral("/sa"));
        // The newest record is the last of the array, so this holds even if AppStart were sent in
        // the same batch.
        const QJsonObject record = QJsonDocument::fromJson(request.body).array().last().toObject();
        QCOMPARE(record.value(QStringLiteral("event")).toString(), QStringLiteral("AppEnd"));
        const QJsonObject properties = record.value(QStringLiteral("properties")).toObject();
        // The few milliseconds since the property was set must not add a second: 75.02 seconds
        // still counts as 75.
        QCOMPARE(properties.value(QStringLiteral("event_duration")).toInt(), secondsAgo);
        QCOMPARE(properties.value(QStringLiteral("app_name")).toString(), QStringLiteral("Tamso"));
        QVERIFY(!sensors_analytics::Sdk::IsInitialized());
    }

    void endWithoutStartHasZeroDuration()
    {
        Utils::SensorsInit(); // analytics up, but no start event ran
        Utils::SensorsEvent(Utils::AppEnd);
        const QJsonObject record =
            QJsonDocument::fromJson(m_server.lastRequest(QStringLiteral("/sa")).body).array().last().toObject();
        QCOMPARE(record.value(QStringLiteral("properties")).toObject().value(QStringLiteral("event_duration")).toInt(), 0);
    }

    void environmentSelectsProject_data()
    {
        QTest::addColumn<QVariant>("environment");
        QTest::addColumn<QString>("project");
        QTest::newRow("0") << QVariant(0) << QStringLiteral("default");
        // The invalid value removes the property, and an absent environment must select the same
        // project as 0.
        QTest::newRow("missing") << QVariant() << QStringLiteral("default");
        QTest::newRow("1") << QVariant(1) << QStringLiteral("vorlin");
        QTest::newRow("2") << QVariant(2) << QStringLiteral("vorlin");
    }
    void environmentSelectsProject()
    {
        QFETCH(QVariant, environment);
        QFETCH(QString, project);
        qApp->setProperty("environment", environment);
        // The base address already ends in a slash, so the path is appended without one.
        QCOMPARE(QString::fromStdString(Utils::serverUrl()), m_server.baseUrl() + QStringLiteral("sa?project=") + project);
    }

    void generateIdGivesDistinctIdsOfOneForm()
    {
        // Ids made within the same second, as a burst of events makes them.
        const QRegularExpression form(
            QStringLiteral("^[0-9a-f]+-[0-9a-f]+-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]+$"));
        // A set drops duplicates, so a single repeated id would leave 999 entries.
        QSet<QString> ids;
        for (int i = 0; i < 1000; ++i) {
            const QString id = QString::fromStdString(Utils::GenerateId());
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            ids.insert(id);
        }
        QCOMPARE(ids.size(), 1000);
    }

    void generateIdLeavesTheProcessRandomSequenceAlone()
    {
        // The same seed gives the same sequence. Had GenerateId drawn from rand or reseeded it,
        // the next number would differ from the expected one.
        std::srand(7);
        const int expected = std::rand();
        std::srand(7);
        Utils::GenerateId();
        QCOMPARE(std::rand(), expected);
    }

    void toUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("ascii") << QStringLiteral("Tamso") << QByteArray("Tamso");
        // Three characters of three bytes each, nine in all, spelled as escapes so the expected
        // bytes do not depend on the source file's encoding.
        QTest::newRow("chinese") << QStringLiteral("学生端") << QByteArray("\xe5\xad\xa6\xe7\x94\x9f\xe7\xab\xaf");
    }
    void toUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, utf8);
        QCOMPARE(QByteArray::fromStdString(Utils::toUtf8(text.toStdWString())), utf8);
    }

private:
    QScopedPointer<TempAppEnvironment> m_env;
    TestHttpServer m_server;
};

QTEST_MAIN(TestUtils)
#include "tst_utils.moc"
