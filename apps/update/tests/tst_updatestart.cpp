// The updater's start: its command line as a table (run as the real program
// in a product's "temp" folder), a second instance, the properties read from
// the arguments, and the log file with its rotation.

#include "messagehandler.h"
#include "producttree.h"
#include "producttreefixture.h"
#include "scriptedpresses.h"
#include "startarguments.h"
#include "updatetestfiles.h"
#include "versionupdatingwidget.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

using namespace updater;

namespace {

const int kRunTimeoutMs = 30000;

QStringList arguments(const QString &mode)
{
    return {QStringLiteral("3"), QStringLiteral("https://cdn.tamso.example/pkg/Tamso_8.1.0.zip"), mode,
            QStringLiteral("8.0.0"), QStringLiteral("8.1.0"), QStringLiteral("vureZiruroDedozoz"),
            QStringLiteral("Tamso学生端"), QStringLiteral("修复了已知问题")};
}

} // namespace

class TestUpdateStart : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_tree = std::make_unique<ProductTreeFixture>();
        ProductTreeFixture::Programs programs;
        // A launcher that only records how it was started.
        programs.launcherFiles = QStringList{QStringLiteral(PROBE_PATH)};
        programs.product = QStringLiteral(PROBE_PATH);
        QVERIFY(m_tree->create(QStringLiteral("8.0.0"), programs, QString()));
        m_updater = m_tree->updaterDir() + QStringLiteral("/update");
        QVERIFY(QFile::copy(QStringLiteral(UPDATE_PATH), m_updater));
        // The single-instance mark and socket live in the temporary folder:
        // a private one keeps this test apart from any other updater.
        m_private = m_tree->scratch(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_private));
        m_probeOutput = m_tree->scratch(QStringLiteral("probe.txt"));
    }
    void cleanup()
    {
        // What a killed updater left behind (its mark, its socket) goes with the tree.
        m_tree.reset();
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("firstState");
        QTest::addColumn<QString>("restartArgument");
        QTest::newRow("check") << arguments("check") << "pushButtonClose" << 0 << 0 << "";
        QTest::newRow("update: forced, close starts nothing") << arguments("update") << "pushButtonClose" << 0 << 4 << "";
        QTest::newRow("reminder: close restarts the product declined")
            << arguments("reminder") << "pushButtonClose" << 0 << 1 << "abandonUpdate";
        QTest::newRow("reminder: 暂不升级") << arguments("reminder") << "pushButtonAbandonUpgrade" << 0 << 1
                                        << "abandonUpdate";
        QTest::newRow("extra arguments are ignored") << arguments("check") + QStringList{"more", "and more"}
                                                     << "pushButtonClose" << 0 << 0 << "";
        QTest::newRow("mode words are case-sensitive") << arguments("Update") << "" << 2 << -1 << "";
        QTest::newRow("unknown mode") << arguments("install") << "" << 2 << -1 << "";
        QTest::newRow("empty mode") << arguments("") << "" << 2 << -1 << "";
        QTest::newRow("seven arguments") << QStringList(arguments("check").mid(0, 7)) << "" << 1 << -1 << "";
        QTest::newRow("none") << QStringList() << "" << 1 << -1 << "";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, press);
        QFETCH(int, exitCode);
        QFETCH(int, firstState);
        QFETCH(QString, restartArgument);

        QProcess updater;
        run(updater, args, press);
        QVERIFY(updater.waitForFinished(kRunTimeoutMs));
        QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
        QCOMPARE(updater.exitCode(), exitCode);

        const QString log = logText();
        if (exitCode == StartArguments::TooFewArguments) {
            // Before any window or log file.
            QVERIFY(!QDir(m_tree->updaterDir() + QStringLiteral("/log")).exists());
            QVERIFY(updater.readAllStandardError().contains("参数不足"));
        } else {
            QVERIFY(log.contains(QStringLiteral("主程序传递的参数")));
        }
        if (firstState >= 0) {
            QVERIFY(log.contains(QStringLiteral("界面状态 %1").arg(firstState)));
            QVERIFY(log.contains(QStringLiteral("主程序传递的参数列表：")));
        } else {
            QVERIFY(!log.contains(QStringLiteral("界面状态")));
        }
        if (exitCode == StartArguments::UnknownMode)
            QVERIFY(log.contains(QStringLiteral("未知的模式")));

        if (restartArgument.isEmpty()) {
            QVERIFY(!QFile::exists(m_probeOutput));
        } else {
            // Through the launcher, in the product folder, as the updater's own user.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_probeOutput), 10000);
            QCOMPARE(UpdateTestFiles::probeLines(m_probeOutput), QStringList({QDir(m_tree->root()).canonicalPath(), restartArgument}));
        }
    }

    void logLinesReadLevelSourceTimeAndMessage()
    {
        QProcess updater;
        run(updater, arguments("check"), QStringLiteral("pushButtonClose"));
        QVERIFY(updater.waitForFinished(kRunTimeoutMs));
        const QStringList logs = QDir(m_tree->updaterDir() + QStringLiteral("/log")).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^update_\\d+\\.log$")).match(logs.first()).hasMatch());
        const QStringList lines = logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 3);
        const QRegularExpression form(
            QStringLiteral("^debug: File:\\([^)]*\\) Line:\\(\\d+\\) \\(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\) "));
        for (const QString &line : lines)
            QVERIFY2(form.match(line).hasMatch() || line.startsWith(QLatin1String("warning:")), qPrintable(line));
        QVERIFY(lines.first().contains(QStringLiteral("主程序传递的参数")));
    }

    void secondInstanceHandsItsMessageToTheFirst()
    {
        QProcess first;
        run(first, arguments("check"), QString());
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("界面状态 0")), kRunTimeoutMs);

        QProcess second;
        run(second, arguments("update"), QString());
        QVERIFY(second.waitForFinished(kRunTimeoutMs));
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("来自其他实例的消息: message from other instance.")),
                                 kRunTimeoutMs);
        QVERIFY(logText().contains(QStringLiteral("程序已经在运行中!")));
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(!logText().contains(QStringLiteral("界面状态 4")));

        first.kill();
        QVERIFY(first.waitForFinished(kRunTimeoutMs));
        // A start after a killed updater is a first instance again.
        QProcess third;
        run(third, arguments("update"), QStringLiteral("pushButtonClose"));
        QVERIFY(third.waitForFinished(kRunTimeoutMs));
        QCOMPARE(third.exitCode(), 0);
        QVERIFY(logText().contains(QStringLiteral("界面状态 4")));
    }

    void olderVersionFoldersGoAtTheNextRun()
    {
        for (const char *version : {"7.0.0", "7.5.0", "7.9.2"})
            QVERIFY(m_tree->addVersion(QString::fromLatin1(version)));
        QVERIFY(QDir().mkpath(m_tree->root() + QStringLiteral("/.update-staging-8.1.0/lib")));
        // A config.ini switch that was stopped where no unnamed file could be written.
        QVERIFY(UpdateTestFiles::writeFile(m_tree->root() + QStringLiteral("/config.ini.a1B2c3"), "[version]\n"));
        QProcess updater;
        run(updater, arguments("check"), QStringLiteral("pushButtonClose"));
        QVERIFY(updater.waitForFinished(kRunTimeoutMs));
        QCOMPARE(updater.exitCode(), 0);
        // The current version and the one before it stay.
        QCOMPARE(QDir(m_tree->root()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("7.9.2"), QStringLiteral("8.0.0")}));
        QVERIFY(!QFile::exists(m_tree->root() + QStringLiteral("/config.ini.a1B2c3")));
        QCOMPARE(m_tree->launcherVersion(), QStringLiteral("8.0.0"));
    }

    void propertiesFromTheArguments()
    {
        StartArguments::setDefaults();
        QCOMPARE(qApp->property("nativeVersion").toString(), QStringLiteral("1.0.0.0"));
        QCOMPARE(qApp->property("versionCode").toString(), QStringLiteral("1.0.0.12"));
        QVERIFY(qApp->property("packetUrl").toString().startsWith(QLatin1String("https://")));

        StartArguments::store(QStringList{QStringLiteral("update")}
                              + QStringList{"2", "https://cdn.example/a/setup.run?t=1", "reminder", "7.2", "7.3",
                                            "tamsoServer", "Korrin", "<b>notes</b>"});
        QCOMPARE(qApp->property("productId").toString(), QStringLiteral("2"));
        QCOMPARE(qApp->property("packetUrl").toString(), QStringLiteral("https://cdn.example/a/setup.run?t=1"));
        QCOMPARE(qApp->property("packetName").toString(), QStringLiteral("setup.run"));
        QCOMPARE(qApp->property("nativeVersion").toString(), QStringLiteral("7.2"));
        QCOMPARE(qApp->property("versionCode").toString(), QStringLiteral("7.3"));
        QCOMPARE(qApp->property("serverName").toString(), QStringLiteral("tamsoServer"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Korrin"));
        QCOMPARE(qApp->property("updateLog").toString(), QStringLiteral("<b>notes</b>"));

        StartArguments::store(QStringList{QStringLiteral("update")}
                              + QStringList{"3", "https://cdn.example/pkg/", "check", "", "", "", "", ""});
        QCOMPARE(qApp->property("packetName").toString(), QString());
    }

    void modes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("state");
        QTest::newRow("check") << "check" << int(VersionUpdatingWidget::StateCheck);
        QTest::newRow("update") << "update" << int(VersionUpdatingWidget::StateForced);
        QTest::newRow("reminder") << "reminder" << int(VersionUpdatingWidget::StateOffered);
        QTest::newRow("Update") << "Update" << -1;
        QTest::newRow("update with a blank") << "update " << -1;
    }
    void modes()
    {
        QFETCH(QString, mode);
        QFETCH(int, state);
        QCOMPARE(StartArguments::firstState(mode), state);
    }

    void logFileRotation_data()
    {
        QTest::addColumn<qint64>("existingBytes");
        QTest::addColumn<bool>("kept");
        QTest::newRow("one byte over the limit starts anew") << MessageHandler::kMaxLogBytes + 1 << false;
        QTest::newRow("at the limit is appended to") << MessageHandler::kMaxLogBytes << true;
    }
    void logFileRotation()
    {
        QFETCH(qint64, existingBytes);
        QFETCH(bool, kept);
        const QString path = m_tree->scratch(QStringLiteral("update_1.log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(existingBytes));
        file.close();
        qApp->setProperty("logFileNamePath", path);

        const QtMessageHandler previous = qInstallMessageHandler(MessageHandler::outputMessage);
        qDebug() << "a line";
        qInstallMessageHandler(previous);
        qApp->setProperty("logFileNamePath", QVariant());

        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(kept ? file.size() > existingBytes : file.size() < 1000);
        file.seek(kept ? existingBytes : 0);
        const QByteArray line = file.readAll();
        QVERIFY(line.startsWith("debug: File:("));
        QVERIFY(line.endsWith(" a line\n"));
    }

    void logFileIsChosenOncePerRun()
    {
        ProductTree::setUpdaterDir(m_tree->updaterDir());
        qApp->setProperty("logFileNamePath", QVariant());
        const QtMessageHandler previous = qInstallMessageHandler(MessageHandler::outputMessage);
        qDebug() << "first";
        qWarning() << "second";
        qInstallMessageHandler(previous);
        ProductTree::setUpdaterDir(QString());

        const QString path = qApp->property("logFileNamePath").toString();
        qApp->setProperty("logFileNamePath", QVariant());
        QCOMPARE(QFileInfo(path).absolutePath(), m_tree->updaterDir() + QStringLiteral("/log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).startsWith(QLatin1String("debug: ")));
        QVERIFY(lines.at(1).startsWith(QLatin1String("warning: ")));
    }

    void everyThreadsLinesReachTheFile()
    {
        // The network's and the system bus's threads log beside the GUI thread: a line
        // of one must never send the others' lines past the file.
        const QString path = m_tree->scratch(QStringLiteral("threads.log"));
        qApp->setProperty("logFileNamePath", path);
        const QtMessageHandler previous = qInstallMessageHandler(MessageHandler::outputMessage);
        constexpr int kThreads = 4;
        constexpr int kLines = 300;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back(QThread::create([t] {
                for (int i = 0; i < kLines; ++i)
                    qDebug("thread %d line %d", t, i);
            }));
            threads.back()->start();
        }
        for (int i = 0; i < kLines; ++i)
            qDebug("gui line %d", i);
        for (auto &thread : threads)
            QVERIFY(thread->wait(kRunTimeoutMs));
        qInstallMessageHandler(previous);
        qApp->setProperty("logFileNamePath", QVariant());

        const QStringList lines = QString::fromUtf8(UpdateTestFiles::fileBytes(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), (kThreads + 1) * kLines);
        for (const QString &line : lines)
            QVERIFY2(line.startsWith(QLatin1String("debug: File:(")), qPrintable(line));
    }

    void theLogShowsNoQueryOfTheAddress()
    {
        // The package address's query can carry a token; the log shows the address
        // without it, and masks what looks like a secret anywhere else.
        QStringList args = arguments(QStringLiteral("install"));
        args[1] = QStringLiteral("https://user:Pa55@cdn.tamso.example/pkg/Tamso_8.1.0.zip"
                                 "?auth_key=QueryT0ken&expires=1700000000#Fr4gment");
        args[7] = QStringLiteral("notes sign=N0tesSign");
        QProcess updater;
        run(updater, args, QString());
        QVERIFY(updater.waitForFinished(kRunTimeoutMs));
        QCOMPARE(updater.exitCode(), int(StartArguments::UnknownMode));
        const QString log = logText();
        QVERIFY2(log.contains(QStringLiteral("\"https://cdn.tamso.example/pkg/Tamso_8.1.0.zip\"")), qPrintable(log));
        for (const char *hidden : {"QueryT0ken", "1700000000", "Fr4gment", "Pa55", "N0tesSign"})
            QVERIFY2(!log.contains(QLatin1String(hidden)), qPrintable(log));
        QVERIFY(!updater.readAllStandardError().contains("QueryT0ken"));
    }

    void loggableArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("address with query") << QStringList{"3", "https://h.example/a/p.zip?t=x&s=y", "check"}
                                            << QStringList{"3", "https://h.example/a/p.zip", "check"};
        QTest::newRow("user and fragment") << QStringList{"http://u:p@h.example/p.zip#f"}
                                           << QStringList{"http://h.example/p.zip"};
        QTest::newRow("not addresses") << QStringList{"/opt/tamso/temp/update", "8.1.0", "Tamso学生端", "a=b?c"}
                                       << QStringList{"/opt/tamso/temp/update", "8.1.0", "Tamso学生端", "a=b?c"};
    }
    void loggableArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, shown);
        QCOMPARE(MessageHandler::loggableArguments(args), shown);
    }

private:
    void run(QProcess &process, const QStringList &args, const QString &press)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_private);
        environment.insert(QStringLiteral("PROBE_OUTPUT"), m_probeOutput);
        environment.insert(QString::fromLatin1(ScriptedPresses::kEnvironmentVariable), press);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_tree->updaterDir());
        process.start(m_updater, args);
        QVERIFY(process.waitForStarted());
    }

    QString logText() const
    {
        QString text;
        const QDir folder(m_tree->updaterDir() + QStringLiteral("/log"));
        for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
            text += QString::fromUtf8(UpdateTestFiles::fileBytes(folder.filePath(name)));
        return text;
    }

    std::unique_ptr<ProductTreeFixture> m_tree;
    QString m_updater;
    QString m_private;
    QString m_probeOutput;
};

QTEST_MAIN(TestUpdateStart)
#include "tst_updatestart.moc"
