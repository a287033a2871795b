/*
 * Checks that the crash reporter and the local dump settings are set up from the client's
 * configuration. A test runs between init and cleanup, which give it a fresh temporary environment
 * and undo the process-wide state it may leave behind: the installed reporter and the
 * application's logFile property. loadConfig feeds a small JSON document to the ConfigureManager
 * singleton, so a test calls it before it asks for the upload address or installs the reporter.
 * The dump tests do without it and compare the values that setupLocalDumps leaves in the registry.
 */
#include "crashreporting.h"

#include "appdatamanager.h"
#include "configuremanager.h"
#include "crashrpt.h"
#include "localdumps.h"
#include "localdumpsetup.h"
#include "path.h"
#include "systemregistry.h"
#include "tempappenvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestCrashReporting : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env.reset(new TempAppEnvironment);
        QVERIFY(m_env->isValid());
    }
    void cleanup()
    {
        // Runs after every test, also after those that never installed the reporter or removed it
        // themselves, so a call with nothing installed has to be harmless. It comes before the
        // environment is dropped, because the log file given to the reporter lies in there.
        uninstallCrashReporter();
        qApp->setProperty("logFile", QVariant());
        m_env.reset();
    }

    void uploadAddressFromConfiguration_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("url");
        QTest::newRow("shipped form") << "https://crash.tamso.example:8080"
                                      << "https://crash.tamso.example:8080/crashfix/index.php/crashReport/uploadExternal";
        // The configured slash must not be doubled: one slash stands between the port and
        // "crashfix" in the result.
        QTest::newRow("trailing slash") << "http://127.0.0.1:8080/"
                                        << "http://127.0.0.1:8080/crashfix/index.php/crashReport/uploadExternal";
        // loadConfig leaves the key out for an empty server, so this row covers an absent setting,
        // not an empty string.
        QTest::newRow("missing") << "" << "";
        QTest::newRow("not a web address") << "file:///tmp" << "";
    }
    void uploadAddressFromConfiguration()
    {
        QFETCH(QString, server);
        QFETCH(QString, url);
        loadConfig(server);
        QCOMPARE(crashReportUploadUrl().toString(), url);
    }

    void installsWithLogFileAndMobile()
    {
        loadConfig(QStringLiteral("https://crash.tamso.example:8080"));
        QVERIFY(m_env->writeFile(QStringLiteral("log/Tamsodesk_1.log"), "log"));
        // installCrashReporter takes no arguments; the log path has to be in place as a property
        // before the call.
        qApp->setProperty("logFile", m_env->filePath(QStringLiteral("log/Tamsodesk_1.log")));
        UserInfo user = AppDataManager::getInstance()->getUserInfo();
        user.mobile = QStringLiteral("13800138000");
        AppDataManager::getInstance()->setUserInfo(user);

        installCrashReporter();
        QVERIFY(crashrpt::isInstalled());
        // Both were accepted: adding them again works the same way.
        QCOMPARE(crashrpt::addFile(m_env->filePath(QStringLiteral("log/Tamsodesk_1.log")), QString(),
                                   QStringLiteral("Log File"), crashrpt::CopyAtCrash), int(crashrpt::Ok));
        uninstallCrashReporter();
        QVERIFY(!crashrpt::isInstalled());
    }

    void missingLogFileDoesNotStopInstallation()
    {
        // Neither a crash server nor a logFile property is present here, since cleanup resets the
        // property after each test.
        loadConfig(QString());
        installCrashReporter();
        QVERIFY(crashrpt::isInstalled());
    }

    void localDumpValuesNameThisExecutable()
    {
        setupLocalDumps();
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QCOMPARE(LocalDumps::dumpCount(exe), 10);
        // Minimal dumps, in the user's own data folder: never the process's
        // memory, never beside the installed program.
        QCOMPARE(LocalDumps::dumpType(exe), 1);
        QCOMPARE(LocalDumps::dumpFolder(exe), QDir::toNativeSeparators(PATH::Instance().dataDir() + "/CrashDumps"));
        QVERIFY(QFileInfo(PATH::Instance().dataDir() + "/CrashDumps").isDir());
    }

    // A later start finds the values in place and leaves the settings file alone (a
    // rewrite would drop the comment put at its end); a value changed meanwhile is put
    // right in both views.
    void localDumpValuesWrittenOnlyWhenMissingOrChanged()
    {
        setupLocalDumps();
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QFile file(SystemRegistry::settingsFile(SystemRegistry::Hive::LocalMachine));
        QVERIFY(file.open(QIODevice::Append));
        file.write("; untouched\n");
        file.close();

        setupLocalDumps();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith("; untouched\n"));
        file.close();

        // Spoils the 64-bit view alone; the loop below then reads both views.
        QVERIFY(SystemRegistry::setValue(SystemRegistry::Hive::LocalMachine, SystemRegistry::View::Registry64,
                                         LocalDumps::keyPath(exe), QStringLiteral("DumpType"), 2));
        setupLocalDumps();
        for (SystemRegistry::View view : {SystemRegistry::View::Registry64, SystemRegistry::View::Native})
            QCOMPARE(SystemRegistry::value(SystemRegistry::Hive::LocalMachine, view, LocalDumps::keyPath(exe),
                                           QStringLiteral("DumpType")).toInt(), LocalDumps::kDumpTypeMini);
    }

private:
    void loadConfig(const QString &crashServer)
    {
        QJsonObject config{{QStringLiteral("serverDomain"), QStringLiteral("http://127.0.0.1:9/")}};
        if (!crashServer.isEmpty())
            config.insert(QStringLiteral("crashReportServer"), crashServer);
        // A failing QVERIFY returns from this helper only. The calling test is marked as failed
        // but runs on.
        QVERIFY(ConfigureManager::Instance().loadFromJson(
            QJsonDocument(QJsonObject{{QStringLiteral("Config"), config}}).toJson()));
    }

    QScopedPointer<TempAppEnvironment> m_env;
};

QTEST_MAIN(TestCrashReporting)
#include "tst_crashreporting.moc"
