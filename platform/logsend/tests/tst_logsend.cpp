/*
 * Runs the real Logsend executable as a separate process against an HTTP server living in the test
 * process. init() opens the server, writes a configuration that points to it and fills a log
 * folder; the tests then judge the run by its exit code and by the requests the server recorded.
 * The server object is shared by all tests, while the environment is made anew for each.
 */
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// Runs the Logsend program as the client starts it: mobile number and log folder.
class TestLogsend : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env.reset(new TempAppEnvironment);
        QVERIFY(m_env->isValid());
        // Listening comes before writeConfig(), which puts the server's base address into the
        // configuration file.
        QVERIFY(m_server.listen());
        // The server outlives the single test, so requests left from an earlier one would spoil
        // the counts.
        m_server.clearRequests();
        m_server.setReply(QStringLiteral("/log/upload"), ScriptedReply{});
        writeConfig(QStringLiteral("log/upload"));
        QVERIFY(m_env->writeFile(QStringLiteral("log/Tamsodesk_1700000000.log"), "line one\nline two\n"));
        QVERIFY(m_env->writeFile(QStringLiteral("log/cef.log"), "cef"));
        // The texts "not sent" and "outside" are markers: finding either in a request body shows
        // that a subfolder or a link was followed.
        QVERIFY(m_env->writeFile(QStringLiteral("log/old/archived.log"), "not sent"));
        QVERIFY(m_env->writeFile(QStringLiteral("secret.txt"), "outside"));
        QVERIFY(QFile::link(m_env->filePath(QStringLiteral("secret.txt")), m_env->filePath(QStringLiteral("log/link.log"))));
    }
    void cleanup()
    {
        m_server.close();
        m_env.reset();
    }

    void uploadsEachLogFileWithTheMobileNumber()
    {
        QCOMPARE(runLogsend({QStringLiteral("13800138000"), m_env->filePath(QStringLiteral("log"))}), 0);
        const QList<RecordedRequest> requests = m_server.requests(QStringLiteral("/log/upload"));
        QCOMPARE(requests.size(), 2); // no subfolder, no link to elsewhere
        // The bodies are joined so that the checks below do not depend on which file was sent
        // first.
        QByteArray all;
        for (const RecordedRequest &request : requests) {
            QCOMPARE(request.method, QByteArray("POST"));
            QVERIFY(request.header("content-type").startsWith("multipart/form-data; boundary="));
            QVERIFY(request.body.contains("name=\"mobile\"\r\n\r\n13800138000\r\n"));
            all += request.body;
        }
        QVERIFY(all.contains("filename=\"Tamsodesk_1700000000.log\""));
        QVERIFY(all.contains("line one\nline two\n"));
        QVERIFY(all.contains("filename=\"cef.log\""));
        QVERIFY(!all.contains("outside"));
        QVERIFY(!all.contains("not sent"));
    }

    void serverFailureEndsWithCode2()
    {
        ScriptedReply failure;
        // Both uploads get this reply, so each counts as failed and the program ends with 2.
        failure.status = 500;
        m_server.setReply(QStringLiteral("/log/upload"), failure);
        QCOMPARE(runLogsend({QStringLiteral("13800138000"), m_env->filePath(QStringLiteral("log"))}), 2);
    }

    void badArgumentsSendNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("no folder") << QStringList{QStringLiteral("13800138000")};
        QTest::newRow("missing folder") << QStringList{QStringLiteral("13800138000"), QStringLiteral("/no/such/folder")};
        // The empty number is refused before the folder is looked at, so it does not matter
        // whether "log" exists in the working directory.
        QTest::newRow("empty mobile") << QStringList{QString(), QStringLiteral("log")};
    }
    void badArgumentsSendNothing()
    {
        QFETCH(QStringList, arguments);
        QCOMPARE(runLogsend(arguments), 1);
        QCOMPARE(m_server.requests().size(), 0);
    }

private:
    // Writes the upload address as given; init() passes a relative one, so the runs also cover
    // joining it to the server domain.
    void writeConfig(const QString &logUploadUrl)
    {
        const QJsonObject config{{QStringLiteral("Config"),
                                  QJsonObject{{QStringLiteral("serverDomain"), m_server.baseUrl()},
                                              {QStringLiteral("environment"), 0},
                                              {QStringLiteral("logUploadUrl"), logUploadUrl}}}};
        QVERIFY(m_env->writeFile(QStringLiteral("config/configure.json"), QJsonDocument(config).toJson()));
    }

    // Returns the program's exit code, -1 if it did not finish within 30 seconds, or -2 if it
    // crashed. The negative values match none of the program's own codes, so a comparison with an
    // expected code fails.
    int runLogsend(const QStringList &arguments)
    {
        QProcess logsend;
        logsend.setProcessChannelMode(QProcess::ForwardedChannels);
        // The spy is connected before the start so that a quick exit is not missed. A program that
        // cannot be started never emits finished and ends up as -1.
        QSignalSpy finished(&logsend, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        logsend.start(QStringLiteral(LOGSEND_PATH), arguments);
        // The server answers from this thread's event loop while Logsend runs.
        if (!finished.wait(30000))
            return -1;
        // The exit code is only meaningful after a normal exit.
        return logsend.exitStatus() == QProcess::NormalExit ? logsend.exitCode() : -2;
    }

    QScopedPointer<TempAppEnvironment> m_env;
    TestHttpServer m_server;
};

QTEST_GUILESS_MAIN(TestLogsend)
#include "tst_logsend.moc"
