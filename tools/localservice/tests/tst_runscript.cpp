// scripts/run on a machine without a display: it starts the local service, points
// the installed client (the test variants of the programs, whose boxes are
// recorded) at it, runs the client on a virtual display and takes a picture once
// the service's login page shows; the picture shows that page, no box was shown
// and nothing of the run stays behind. It runs inside this build's own test run:
// it builds nothing (the build is the run's, finished before it) and lays the
// installed tree out in the test's own folder.

#include "pagepicture.h"
#include "tempappenvironment.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

class TestRunScript : public QObject
{
    Q_OBJECT

private slots:
    void screenshotShowsTheServiceLoginPage();
};

void TestRunScript::screenshotShowsTheServiceLoginPage()
{
    TempAppEnvironment env;
    QVERIFY(env.isValid());
    const QByteArray keep = qgetenv("TAMSO_TEST_GRAB_DIR");
    const QString picture = keep.isEmpty() ? env.filePath(QStringLiteral("first-page.png"))
                                           : QFile::decodeName(keep) + QStringLiteral("/run-first-page.png");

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
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.setWorkingDirectory(QStringLiteral(SOURCE_DIR));
    // The test variants answer the boxes; the product would leave one waiting for a person.
    // A session of its own: whatever the run started goes with it if it does not end.
    run.start(QStringLiteral("setsid"), {QStringLiteral(SOURCE_DIR "/scripts/run"), QStringLiteral("--no-build"),
                                         QStringLiteral("--test-variant"), QStringLiteral("--screenshot"), picture});
    QVERIFY(run.waitForStarted());
    if (!run.waitForFinished(240000)) {
        ::kill(-pid_t(run.processId()), SIGKILL);
        run.waitForFinished();
        QFAIL(run.readAll().right(2000).constData());
    }
    const QByteArray output = run.readAll();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.right(2000).constData());
    QVERIFY(output.contains("console  http://127.0.0.1:"));
    QVERIFY(output.contains("student  13800000001 / "));

    const QImage image(picture);
    QVERIFY(!image.isNull());
    QVERIFY(localservice::PagePicture::shareOf(image, qRgb(0x2f, 0x6f, 0xde)) >= 0.15);
    QVERIFY(env.readFile(QStringLiteral("boxes.jsonl")).isEmpty());
    // The service ended with the client.
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), env.filePath(QStringLiteral("service-data"))});
    QVERIFY(pgrep.waitForFinished(10000));
    QCOMPARE(pgrep.exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_runscript.moc"
