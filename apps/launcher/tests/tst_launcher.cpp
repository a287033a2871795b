/*
 * Tests the launcher against real files and processes: each case gets a fresh temporary
 * environment, into which a small probe program is copied as the installed client, next to a
 * "config.ini" that names it. The probe writes its working folder and arguments to the file named
 * by PROBE_OUTPUT, so that file shows both whether the client ran and how. Failed starts are
 * judged by the start result, the recorded error box and the absence of the probe's file, since
 * launchClient() returns 0 either way.
 */
#include "launcher.h"
#include "modalboxrecorder.h"
#include "tempappenvironment.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QtTest>

// Stands in for the desktop's opener of files.
class DesktopOpener : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row too, so no row sees the config or the probe output of
    // an earlier one.
    void init()
    {
        m_env.reset(new TempAppEnvironment);
        QVERIFY(m_env->isValid());
        m_output = m_env->filePath(QStringLiteral("probe.txt"));
        // The probe is a separate process and learns its output path from the environment it
        // inherits.
        qputenv("PROBE_OUTPUT", QFile::encodeName(m_output));
        // Only the folder is made here. Tests that need a "config.ini" write it themselves, and
        // the others cover its absence.
        QVERIFY(QDir().mkpath(m_env->filePath(QStringLiteral("launcher"))));
    }
    void cleanup()
    {
        qunsetenv("PROBE_OUTPUT");
        m_env.reset();
    }

    void readsTheVersionSection_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QByteArray("[version]\npath=D:\\Product\\\nversion=1.2.3\nname=Tamsodesk.exe\n")
                               << "D:\\Product\\" << "1.2.3" << "Tamsodesk.exe";
        // The byte order mark comes first, the "path" of [other] must not leak in, and the second
        // "name" must lose to the first.
        QTest::newRow("blanks, quotes, case, comments, other sections")
            << QByteArray("\xef\xbb\xbf[other]\npath=wrong\n; a comment\n[ Version ]\r\nPATH = \"/opt/tamso/\" \r\n"
                          "Version=8.0.1\r\nname='Tamsodesk'\r\nname=second\r\n")
            << "/opt/tamso/" << "8.0.1" << "Tamsodesk";
        QTest::newRow("missing keys") << QByteArray("[version]\nversion=1.0\n") << "NULL" << "1.0" << "NULL";
        QTest::newRow("no section") << QByteArray("path=/x/\n") << "NULL" << "NULL" << "NULL";
        // One character of each buffer goes to the terminating zero: 200 characters of version
        // become 127, and 300 of name become 255.
        QTest::newRow("long values are cut")
            << (QByteArray("[version]\nversion=") + QByteArray(200, 'v') + "\nname=" + QByteArray(300, 'n') + "\n")
            << "NULL" << QString(127, QLatin1Char('v')) << QString(255, QLatin1Char('n'));
    }
    void readsTheVersionSection()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, path);
        QFETCH(QString, version);
        QFETCH(QString, name);
        QVERIFY(m_env->writeFile(QStringLiteral("launcher/config.ini"), ini));
        const LauncherConfig config = Launcher::readConfig(m_env->filePath(QStringLiteral("launcher/config.ini")));
        QCOMPARE(config.path, path);
        QCOMPARE(config.version, version);
        QCOMPARE(config.name, name);
    }

    void missingFileReadsAsNull()
    {
        const LauncherConfig config = Launcher::readConfig(m_env->filePath(QStringLiteral("launcher/config.ini")));
        // The missing path, version and name are joined like real values: "NULL" + "NULL" + "/" +
        // "NULL".
        QCOMPARE(Launcher::programPath(config), QStringLiteral("NULLNULL/NULL"));
        QCOMPARE(Launcher::workingFolder(config), QStringLiteral("NULLNULL"));
    }

    void startsTheInstalledVersionInItsFolder()
    {
        installClient(QStringLiteral("1.2.3"), QStringLiteral("Tamsodesk"));
        // The trailing separator matters, because the launcher joins path and version without
        // adding one.
        writeConfig(m_env->appDir() + QLatin1Char('/'), QStringLiteral("1.2.3"), QStringLiteral("Tamsodesk"));
        ModalBoxRecorder boxes;

        Launcher launcher(m_env->filePath(QStringLiteral("launcher")));
        QCOMPARE(launcher.launchClient(), 0);
        QVERIFY(launcher.lastStartResult() > 32);
        // The probe runs on its own after the launch returns, so its file is polled for, up to ten
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_output), 10000);
        // The probe reports its working folder and no arguments.
        QCOMPARE(QString::fromUtf8(m_env->readFile(QStringLiteral("probe.txt"))),
                 QDir(m_env->filePath(QStringLiteral("1.2.3"))).canonicalPath());
        QCOMPARE(boxes.count(), 0);
    }

    void handsItsArgumentsToTheClient()
    {
        // The updater restarts the product through the launcher with its choice.
        installClient(QStringLiteral("1.2.3"), QStringLiteral("Tamsodesk"));
        writeConfig(m_env->appDir() + QLatin1Char('/'), QStringLiteral("1.2.3"), QStringLiteral("Tamsodesk"));

        Launcher launcher(m_env->filePath(QStringLiteral("launcher")));
        QCOMPARE(launcher.launchClient({QStringLiteral("finishUpdate")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_output), 10000);
        // The probe writes the folder on the first line and each argument on a line of its own.
        QCOMPARE(QString::fromUtf8(m_env->readFile(QStringLiteral("probe.txt"))).split(QLatin1Char('\n')),
                 QStringList({QDir(m_env->filePath(QStringLiteral("1.2.3"))).canonicalPath(),
                              QStringLiteral("finishUpdate")}));
    }

    void failedStartShowsTheErrorBox_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("writeIni");
        // "%1" becomes the application folder once the test runs, as it is not known when the rows
        // are built.
        QTest::newRow("missing program") << "%1/" << "1.2.3" << "Gone" << true;
        QTest::newRow("missing version folder") << "%1/" << "9.9.9" << "Tamsodesk" << true;
        // The version runs into the folder name, as in "/tmp/app1.2.3/Tamsodesk", which does not
        // exist.
        QTest::newRow("path without separator") << "%1" << "1.2.3" << "Tamsodesk" << true;
        // The empty columns go unused, and the launcher ends up trying "NULLNULL/NULL".
        QTest::newRow("no config.ini") << "" << "" << "" << false;
    }
    void failedStartShowsTheErrorBox()
    {
        QFETCH(QString, path);
        QFETCH(QString, version);
        QFETCH(QString, name);
        QFETCH(bool, writeIni);
        // A working client is installed for every row, so only the configuration can make the
        // start fail.
        installClient(QStringLiteral("1.2.3"), QStringLiteral("Tamsodesk"));
        if (writeIni)
            writeConfig(path.arg(m_env->appDir()), version, name);
        // Made before the launch, so that it is there when the error box comes up.
        ModalBoxRecorder boxes;

        Launcher launcher(m_env->filePath(QStringLiteral("launcher")));
        QCOMPARE(launcher.launchClient(), 0);
        QVERIFY(launcher.lastStartResult() < 32);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("错误"));
        QCOMPARE(boxes.last().text, QStringLiteral("启动失败，去官网重新下载安装或联系客服！"));
        QCOMPARE(boxes.last().icon, QMessageBox::Critical);
        QVERIFY(!QFile::exists(m_output));
    }

    void programThatCannotRunIsAFailedStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("program without its execute bit") << "no execute bit";
        QTest::newRow("a document") << "document";
        QTest::newRow("a folder") << "folder";
    }
    void programThatCannotRunIsAFailedStart()
    {
        QFETCH(QString, kind);
        const QString program = m_env->filePath(QStringLiteral("1.2.3/Tamsodesk"));
        if (kind == QLatin1String("folder")) {
            // An existing folder passes the launcher's exists() check but not isFile().
            QVERIFY(QDir().mkpath(program));
        } else {
            installClient(QStringLiteral("1.2.3"), QStringLiteral("Tamsodesk"));
            if (kind == QLatin1String("document"))
                QVERIFY(m_env->writeFile(QStringLiteral("1.2.3/Tamsodesk"), "not a program\n"));
            // Sets the whole permission set, which drops the execute permission that QFile::copy
            // took over from the probe. A "document" therefore differs from the first row only in
            // its content.
            QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        }
        writeConfig(m_env->appDir() + QLatin1Char('/'), QStringLiteral("1.2.3"), QStringLiteral("Tamsodesk"));
        ModalBoxRecorder boxes;
        DesktopOpener opener;
        // Catches file addresses passed to QDesktopServices::openUrl(), so a wrong fallback to the
        // desktop is recorded here instead of opening a viewer.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");

        Launcher launcher(m_env->filePath(QStringLiteral("launcher")));
        QCOMPARE(launcher.launchClient(), 0);
        // The handler applies to the whole process, so it is taken out again for the tests that
        // follow.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(launcher.lastStartResult() < 32);
        // The launcher must settle on BadFormat itself, before anything reaches the desktop.
        QCOMPARE(opener.opened, QList<QUrl>());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("错误"));
        QCOMPARE(boxes.last().text, QStringLiteral("启动失败，去官网重新下载安装或联系客服！"));
        QCOMPARE(boxes.last().icon, QMessageBox::Critical);
        QVERIFY(!QFile::exists(m_output));
    }

private:
    // A failing QVERIFY returns from this helper only: the test is marked as failed, but its body
    // goes on. QFile::copy does not overwrite, so each name can be installed once per environment.
    void installClient(const QString &version, const QString &name)
    {
        QVERIFY(QDir().mkpath(m_env->filePath(version)));
        QVERIFY(QFile::copy(QStringLiteral(PROBE_PATH), m_env->filePath(version + QLatin1Char('/') + name)));
    }
    void writeConfig(const QString &path, const QString &version, const QString &name)
    {
        // The three-argument arg() fills all places in one pass, so a "%2" inside the path would
        // not be replaced by the version.
        QVERIFY(m_env->writeFile(QStringLiteral("launcher/config.ini"),
                                 QStringLiteral("[version]\npath=%1\nversion=%2\nname=%3\n").arg(path, version, name).toUtf8()));
    }

    // Owned per test: replaced in init() and released in cleanup().
    QScopedPointer<TempAppEnvironment> m_env;
    QString m_output;
};

// Supplies main() with an application object. The moc file below it is needed because the Q_OBJECT
// classes are declared in this source file, not in a header.
QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
