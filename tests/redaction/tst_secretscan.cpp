// The secret scan that ends the suite: every log file any test wrote, kept under the
// build tree, searched for every secret any test seeded or handled. It runs after every
// other test (the fixture "KeptLogs"); alone it scans what is there.

#include "keptlogscan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <QtTest>

namespace {

// What a whole suite run must give the scan at the least (one wrote 2147 files of
// 143195 lines and 114 values): a scan of next to nothing would pass whatever the
// product logs.
constexpr int kMinFiles = 500;
constexpr qint64 kMinLines = 20000;
constexpr int kMinValues = 40;
// The client as a process of its own (signed in, in a live class), its start-up, and
// the real-time manager with its engines and signalling must be among what was scanned...
const char *const kTestsThatMustKeepLogs[] = {"tst_endtoend", "tst_installedclient", "tst_clientstartup",
                                              "tst_rtcmanager", "tst_linkmic"};
// ...and the secrets of its roads among what was searched for: the login token, the
// student's password, the application secret, the engines' tokens and signatures.
const char *const kKindsThatMustBeSeeded[] = {"lgtk", "password", "appSecret", "rtcToken", "rtmToken",
                                              "tencentSign"};

constexpr int kMaxFindingsShown = 200;

bool writeFile(const QString &path, const QByteArray &content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString keptRoot()
{
    return qEnvironmentVariable("TAMSO_KEPT_LOGS");
}

} // namespace

class TestSecretScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsWhatWasPlanted();
    void noSeededSecretInAnyKeptLog();
    void wholeSuiteRunGaveTheScanEnough();
};

// The scan itself, on a folder laid out as the suite lays it out.
void TestSecretScan::findsWhatWasPlanted()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(writeFile(root.filePath(QStringLiteral("tst_a/started")), "started\n"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("tst_a/seeded-11.tsv")),
                      "seeded\tpassword\tPl4nted-passw0rd\n"
                      "seeded\tregistered secret\tObs3rved/rtc+token\n"
                      "observed\trtcToken\tObs3rved/rtc+token\n"
                      "observed\tlessonName\tNot-a-secret-name\n"
                      "observed\tuserSig\tshort\n"
                      "broken line\n"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("tst_b/seeded-12.tsv")), "seeded\tlgtk\tSeeded-login-token-b\n"));
    // The values in the record files themselves are no finding; the logs below are.
    QVERIFY(writeFile(root.filePath(QStringLiteral("tst_a/11-1/log/run.log")),
                      "line one\n"
                      "login with Pl4nted-passw0rd twice Pl4nted-passw0rd\n"
                      "{\"password\":\"***\"} Not-a-secret-name\n"
                      "GET /x?t=Obs3rved%2Frtc%2Btoken\n"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("tst_b/12-1/engine/deep/engine.txt")),
                      "no end of line: Obs3rved/rtc+token then Seeded-login-token-b"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("tst_c/started")), "started\n"));

    KeptLogScan scan(root.path());
    scan.run();
    QCOMPARE(scan.report(), QStringList({
                                 QStringLiteral("tst_a/11-1/log/run.log:2: password (seeded by tst_a)"),
                                 QStringLiteral("tst_a/11-1/log/run.log:4: rtcToken (seeded by tst_a)"),
                                 QStringLiteral("tst_b/12-1/engine/deep/engine.txt:1: rtcToken (seeded by tst_a)"),
                                 QStringLiteral("tst_b/12-1/engine/deep/engine.txt:1: lgtk (seeded by tst_b)"),
                             }));
    QCOMPARE(scan.fileCount(), 2);
    QCOMPARE(scan.lineCount(), qint64(5));
    // The password, the rtc token and its encoded form, the login token.
    QCOMPARE(scan.valueCount(), 4);
    QCOMPARE(scan.testsStarted(), (QSet<QString>{QStringLiteral("tst_a"), QStringLiteral("tst_c")}));
    QCOMPARE(scan.testsWithLogs(), (QSet<QString>{QStringLiteral("tst_a"), QStringLiteral("tst_b")}));
}

void TestSecretScan::noSeededSecretInAnyKeptLog()
{
    const QString root = keptRoot();
    if (root.isEmpty())
        QSKIP("no kept logs outside CTest");

    // A secret planted in the real folder: the scan must find it where it is, so a
    // scan that reads nothing cannot pass.
    const QString planted = QStringLiteral("Planted-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString folder = root + QStringLiteral("/tst_secretscan");
    const QString seeds = folder + QStringLiteral("/seeded-planted.tsv");
    const QString plantedLog = folder + QStringLiteral("/planted/log/planted.log");
    QVERIFY(writeFile(seeds, "seeded\tplanted\t" + planted.toUtf8() + '\n'));
    QVERIFY(writeFile(plantedLog, "a first line\na line with " + planted.toUtf8() + " in it\n"));

    KeptLogScan scan(root);
    scan.run();
    QFile::remove(seeds);
    QDir(folder + QStringLiteral("/planted")).removeRecursively();

    QStringList leaks = scan.report();
    const QString plantedFinding = QStringLiteral("tst_secretscan/planted/log/planted.log:2: planted (seeded by tst_secretscan)");
    QVERIFY2(leaks.removeAll(plantedFinding) == 1, qPrintable(leaks.join(QLatin1Char('\n'))));
    qInfo("scanned %d files, %lld lines of %d tests for %d values", scan.fileCount(), scan.lineCount(),
          scan.testsWithLogs().size(), scan.valueCount());
    // One line a finding: a failure message would be cut short.
    for (const QString &leak : leaks.mid(0, kMaxFindingsShown))
        qWarning().noquote() << "secret in a log:" << leak;
    QVERIFY2(leaks.isEmpty(), qPrintable(QStringLiteral("%1 secret(s) in the kept logs of %2, listed above")
                                             .arg(leaks.size())
                                             .arg(root)));
}

void TestSecretScan::wholeSuiteRunGaveTheScanEnough()
{
    const QString root = keptRoot();
    if (root.isEmpty())
        QSKIP("no kept logs outside CTest");
    KeptLogScan scan(root);
    scan.run();

    QStringList missing;
    for (const QString &test : linesOf(QStringLiteral(TAMSO_KEPT_LOG_TESTS_FILE))) {
        if (!scan.testsStarted().contains(test))
            missing << test;
    }
    if (!missing.isEmpty()) {
        QSKIP(qPrintable(QStringLiteral("not a whole suite run (%1 tests did not run, as %2): no minimum applies")
                             .arg(missing.size())
                             .arg(missing.first())));
    }
    const QString figures = QStringLiteral("%1 files, %2 lines, %3 values")
                                .arg(scan.fileCount())
                                .arg(scan.lineCount())
                                .arg(scan.valueCount());
    QVERIFY2(scan.fileCount() >= kMinFiles, qPrintable(figures));
    QVERIFY2(scan.lineCount() >= kMinLines, qPrintable(figures));
    QVERIFY2(scan.valueCount() >= kMinValues, qPrintable(figures));
    for (const char *test : kTestsThatMustKeepLogs)
        QVERIFY2(scan.testsWithLogs().contains(QLatin1String(test)), test);
    for (const char *kind : kKindsThatMustBeSeeded)
        QVERIFY2(scan.kinds().contains(QLatin1String(kind)), kind);
}

QTEST_GUILESS_MAIN(TestSecretScan)
#include "tst_secretscan.moc"
