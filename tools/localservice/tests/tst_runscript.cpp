// scripts/run on a machine without a display: it starts the local service, points
// the installed client (the test variants of the programs, whose boxes are
// recorded) at it, runs the client on a virtual desktop (with a window manager
// and a compositor, served to a VNC viewer on loopback) and takes a picture once
// the service's login page shows; the picture shows that page, no box was shown,
// the service's earlier log stays and nothing of the run stays behind. A second
// run on a data folder in use says so and ends without touching it. With --frame the
// same run starts the frame's host (its test variant) in place of the client, and with
// --rewindo LESSON that host in its recorded-lesson player mode. It runs
// inside this build's own test run: it builds nothing (the build is the run's, finished
// before it) and lays the installed tree out in the test's own folder.

#include "pagepicture.h"
#include "tempappenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <sys/file.h>
#include <sys/types.h>

class TestRunScript : public QObject
{
    Q_OBJECT

private slots:
    void aSecondRunOnTheSameDataFolderEnds();
    void screenshotShowsTheServiceLoginPage_data();
    void screenshotShowsTheServiceLoginPage();

private:
    static QProcessEnvironment runEnvironment(const TempAppEnvironment &env);
};

QProcessEnvironment TestRunScript::runEnvironment(const TempAppEnvironment &env)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the client and the picture need the virtual display
    // The installed client keeps its own folder; its boxes are recorded, not waited on.
    environment.remove(QStringLiteral("TAMSO_APP_DIR"));
    environment.insert(QStringLiteral("TAMSO_TEST_MODALBOX_LOG"), env.filePath(QStringLiteral("boxes.jsonl")));
    environment.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(BUILD_DIR));
    environment.insert(QStringLiteral("TAMSO_RUN_TREE"), env.filePath(QStringLiteral("tree")));
    environment.insert(QStringLiteral("TAMSO_SERVICE_DATA"), env.filePath(QStringLiteral("service-data")));
    return environment;
}

// The first run holds the data folder's lock (here the test holds it as a run
// would); the second says so at once, starts no service and writes nothing.
void TestRunScript::aSecondRunOnTheSameDataFolderEnds()
{
    TempAppEnvironment env;
    QVERIFY(env.isValid());
    const QString data = env.filePath(QStringLiteral("service-data"));
    QVERIFY(QDir().mkpath(data));
    QFile lock(data + QStringLiteral("/run.lock"));
    QVERIFY(lock.open(QIODevice::Append));
    QVERIFY(::flock(lock.handle(), LOCK_EX | LOCK_NB) == 0);
    const QStringList before = QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QProcess run;
    run.setProcessEnvironment(runEnvironment(env));
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.setWorkingDirectory(QStringLiteral(SOURCE_DIR));
    // Nothing to build either way: a second run that went on would only lay out and start.
    run.start(QStringLiteral(SOURCE_DIR "/scripts/run"), {QStringLiteral("--no-build"), QStringLiteral("--test-variant")});
    QVERIFY(run.waitForFinished(30000));
    const QByteArray output = run.readAll();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("is running already"), output.constData());
    QVERIFY2(!output.contains("localservice"), output.constData());
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestRunScript::screenshotShowsTheServiceLoginPage_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("client") << QStringList{QStringLiteral("--test-variant")};
    QTest::newRow("frame") << QStringList{QStringLiteral("--frame"), QStringLiteral("--test-variant")};
    // A player mode starts the same host on the same login page, the lesson handed on.
    QTest::newRow("recorded-lesson player")
        << QStringList{QStringLiteral("--rewindo"), QStringLiteral("6105"), QStringLiteral("--test-variant")};
}

void TestRunScript::screenshotShowsTheServiceLoginPage()
{
    QFETCH(QStringList, options);
    TempAppEnvironment env;
    QVERIFY(env.isValid());
    const QByteArray keep = qgetenv("TAMSO_TEST_GRAB_DIR");
    const QString picture = keep.isEmpty() ? env.filePath(QStringLiteral("first-page.png"))
                                           : QFile::decodeName(keep) + QStringLiteral("/run-%1-first-page.png")
                                                                                   .arg(QLatin1String(QTest::currentDataTag()));

    // The log of a run before this one.
    const QString data = env.filePath(QStringLiteral("service-data"));
    QVERIFY(QDir().mkpath(data));
    QFile earlier(data + QStringLiteral("/service.log"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("localservice: the run before\n");
    earlier.close();

    QProcess run;
    run.setProcessEnvironment(runEnvironment(env));
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.setWorkingDirectory(QStringLiteral(SOURCE_DIR));
    // The test variants answer the boxes; the product would leave one waiting for a person.
    // The run's VNC password stays out of the test's messages.
    const auto masked = [&run] {
        return QString::fromLocal8Bit(run.readAll())
            .replace(QRegularExpression(QStringLiteral("password [0-9a-f]+")), QStringLiteral("password ***"))
            .toLocal8Bit();
    };
    // A session of its own: whatever the run started goes with it if it does not end.
    run.start(QStringLiteral("setsid"), QStringList{QStringLiteral(SOURCE_DIR "/scripts/run"), QStringLiteral("--no-build")}
                                            + options
                                            + QStringList{QStringLiteral("--vnc"), QStringLiteral("--screenshot"), picture});
    QVERIFY(run.waitForStarted());
    if (!run.waitForFinished(240000)) {
        ::kill(-pid_t(run.processId()), SIGKILL);
        run.waitForFinished();
        QFAIL(masked().right(2000).constData());
    }
    const QByteArray output = masked();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.right(2000).constData());
    QVERIFY(output.contains("console  http://127.0.0.1:"));
    if (options.contains(QStringLiteral("--rewindo")))
        QVERIFY2(output.contains("--rewindo 6105; logs in"), output.right(2000).constData());
    QVERIFY(output.contains("student  13800000001 / "));
    // A desktop as a person has one, to watch and drive from a viewer on this machine.
    QVERIFY2(output.contains("(Xvfb, with the openbox window manager and the xcompmgr compositor)"), output.constData());
    QVERIFY2(output.contains("VNC viewer at 127.0.0.1:"), output.constData());
    QCOMPARE(QFile(data + QStringLiteral("/vnc.pass")).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    // The earlier run's log stays beside this run's.
    QFile kept(data + QStringLiteral("/service.1.log"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("localservice: the run before\n"));
    QVERIFY(QFile::exists(data + QStringLiteral("/service.log")));
    // The client's data of the run (its course cache) lies in the data folder.
    QVERIFY(QFileInfo(data + QStringLiteral("/client/share")).isDir());

    const QImage image(picture);
    QVERIFY(!image.isNull());
    QVERIFY(localservice::PagePicture::shareOf(image, qRgb(0x2f, 0x6f, 0xde)) >= 0.15);
    QVERIFY(env.readFile(QStringLiteral("boxes.jsonl")).isEmpty());
    // The service ended with the client.
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), env.filePath(QStringLiteral("service-data"))});
    QVERIFY(pgrep.waitForFinished(10000));
    QCOMPARE(pgrep.exitCode(), 1);
    // Nor does the desktop of the run.
    QProcess desktop;
    desktop.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), QStringLiteral("rfbauth ") + data});
    QVERIFY(desktop.waitForFinished(10000));
    QCOMPARE(desktop.exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_runscript.moc"
