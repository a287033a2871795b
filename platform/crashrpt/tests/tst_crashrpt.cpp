/*
 * Tests the crash reporter on both sides of a crash. A separate crasher process installs it, dies
 * of a signal and leaves a report folder. The test process then reads that folder, or installs the
 * reporter on it so that the pending report goes to a local HTTP server. The two processes share
 * only files under a temporary environment that is new for each test. The reporter is
 * process-wide, so one left installed would make the next test's install() answer
 * AlreadyInstalled.
 */
#include "crashrpt.h"
#include "minidumpreader.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

namespace {
const QString kUploadPath = QStringLiteral("/crashfix/index.php/crashReport/uploadExternal");
// The tail holds a NUL and two bytes that never occur in UTF-8, so handling the log as text would
// change it. The length 4 is needed: without it the array would end at the leading NUL and the
// tail would be empty.
const QByteArray kLogContent = QByteArray("first line\nsecond line\n") + QByteArray("\x00\x01\xfe\xff", 4);
} // namespace

class TestCrashRpt : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row too, so every signal row starts with no report from
    // the row before and can expect exactly one.
    void init()
    {
        m_env.reset(new TempAppEnvironment);
        QVERIFY(m_env->isValid());
        m_reports = m_env->filePath(QStringLiteral("CrashReports"));
        QVERIFY(m_env->writeFile(QStringLiteral("log/Tamsodesk_1700000000.log"), kLogContent));
    }
    void cleanup()
    {
        // Done here because a failed check returns from the test at once and would skip an
        // uninstall at its end. It comes before the environment is dropped, since the reporter's
        // folder lies inside it.
        if (crashrpt::isInstalled())
            crashrpt::uninstall();
        m_env.reset();
    }

    void fatalSignalWritesReport_data()
    {
        QTest::addColumn<int>("signalNumber");
        // The crasher makes a real bad write for this row; the other two signals are raised.
        QTest::newRow("segmentation fault") << int(SIGSEGV);
        QTest::newRow("abort") << int(SIGABRT);
        QTest::newRow("floating point") << int(SIGFPE);
    }
    void fatalSignalWritesReport()
    {
        QFETCH(int, signalNumber);
        crash(signalNumber);

        const QStringList reports = crashrpt::pendingReports(m_reports);
        // Also guards the first() calls below, which need a non-empty list.
        QCOMPARE(reports.size(), 1);
        QFile reportFile(reports.first() + QStringLiteral("/report.json"));
        QVERIFY(reportFile.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonObject report = QJsonDocument::fromJson(reportFile.readAll(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(report.value(QStringLiteral("application")).toString(), QStringLiteral("Tamsodesk"));
        QCOMPARE(report.value(QStringLiteral("version")).toString(), QStringLiteral("1.2.3"));
        QCOMPARE(report.value(QStringLiteral("signal")).toInt(), signalNumber);
        QCOMPARE(report.value(QStringLiteral("properties")).toObject().value(QStringLiteral("mobile")).toString(),
                 QStringLiteral("13800138000"));
        // Order matters: the log added with addFile comes first in the array and the dump last.
        const QJsonObject file = report.value(QStringLiteral("files")).toArray().first().toObject();
        QCOMPARE(file.value(QStringLiteral("description")).toString(), QStringLiteral("Log File"));

        QFile copy(reports.first() + QStringLiteral("/files/") + file.value(QStringLiteral("name")).toString());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), kLogContent);

        // The crashing thread's dump, by the process's one dump writer, owner-only.
        const QJsonArray files = report.value(QStringLiteral("files")).toArray();
        QCOMPARE(files.last().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("crash.dmp"));
        const QString dumpPath = reports.first() + QStringLiteral("/files/crash.dmp");
        // Only group and other bits are compared: mode 0600 leaves nothing, while 0640 would leave
        // ReadGroup and fail.
        QCOMPARE(QFileInfo(dumpPath).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        const MiniDumpContents dump = MiniDumpContents::readFile(dumpPath);
        QVERIFY(dump.valid);
        QCOMPARE(dump.facts.signalNumber, signalNumber);
        QCOMPARE(qint64(dump.facts.processId), report.value(QStringLiteral("pid")).toVariant().toLongLong());
        QVERIFY(!dump.stack.isEmpty());
    }

    void theReportHoldsTheLastLinesLogged()
    {
        // The run's log queues its lines for its writer thread: 2,000 lines logged just
        // before the fault are still queued when the reporter copies the file.
        constexpr int kLines = 2000;
        // A folder this time, not a file: with a line count above zero the crasher starts its own
        // log in it.
        const QString logFolder = m_env->filePath(QStringLiteral("runlog"));
        QProcess crasher;
        crasher.start(QStringLiteral(CRASHER_PATH), {m_reports, logFolder, QStringLiteral("13800138000"),
                                                     QString::number(SIGSEGV), QString::number(kLines)});
        QVERIFY(crasher.waitForFinished(30000));
        QCOMPARE(crasher.exitStatus(), QProcess::CrashExit);

        const QStringList reports = crashrpt::pendingReports(m_reports);
        QCOMPARE(reports.size(), 1);
        const QDir files(reports.first() + QStringLiteral("/files"));
        QStringList copies = files.entryList(QDir::Files);
        // The log's file name is chosen by the crasher's run, so the copy is found by elimination
        // once the dump is taken out.
        QVERIFY(copies.removeOne(QStringLiteral("crash.dmp")));
        QCOMPARE(copies.size(), 1);
        QFile copy(files.filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(copy.readAll())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .filter(QStringLiteral("] line "));
        QCOMPARE(lines.size(), kLines);
        for (int i = 0; i < kLines; ++i)
            QVERIFY2(lines.at(i).contains(QStringLiteral("] line %1 of %2").arg(i + 1).arg(kLines)), qPrintable(lines.at(i)));
    }

    void pendingReportIsUploadedAtNextStart()
    {
        crash(SIGSEGV);
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setReply(kUploadPath, ScriptedReply{});

        QCOMPARE(crashrpt::install(installInfo(server.url(kUploadPath), crashrpt::HandleAllSignals | crashrpt::RawUpload)),
                 int(crashrpt::Ok));
        QVERIFY(crashrpt::currentUploader());
        // The spy can be attached only once install() has made the uploader. The signal therefore
        // has to come from the event loop that wait() runs; one emitted inside install() would be
        // missed.
        QSignalSpy finished(crashrpt::currentUploader(), &crashrpt::ReportUploader::finished);
        QVERIFY(finished.wait(10000));
        // The first argument counts the reports sent and the second those that failed.
        QCOMPARE(finished.first().at(0).toInt(), 1);
        QCOMPARE(finished.first().at(1).toInt(), 0);

        QCOMPARE(server.requestCount(kUploadPath), 1);
        const RecordedRequest request = server.lastRequest(kUploadPath);
        QCOMPARE(request.method, QByteArray("POST"));
        QVERIFY(request.header("content-type").startsWith("multipart/form-data"));
        QVERIFY(request.body.contains("name=\"property_mobile\"\r\n\r\n13800138000"));
        QVERIFY(request.body.contains("name=\"appname\"\r\n\r\nTamsodesk"));
        QVERIFY(request.body.contains(kLogContent)); // raw bytes, no Base64
        QVERIFY(crashrpt::pendingReports(m_reports).isEmpty());
    }

    void base64UploadWithoutRawFlag()
    {
        crash(SIGABRT);
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setReply(kUploadPath, ScriptedReply{});
        QCOMPARE(crashrpt::install(installInfo(server.url(kUploadPath), crashrpt::HandleAllSignals)), int(crashrpt::Ok));
        QSignalSpy finished(crashrpt::currentUploader(), &crashrpt::ReportUploader::finished);
        QVERIFY(finished.wait(10000));
        const QByteArray body = server.lastRequest(kUploadPath).body;
        // Both checks are needed: the raw bytes must be gone, and the Base64 text must appear in
        // one piece, without line breaks.
        QVERIFY(!body.contains(kLogContent));
        QVERIFY(body.contains(kLogContent.toBase64()));
    }

    void failedUploadKeepsReportForNextStart()
    {
        crash(SIGSEGV);
        TestHttpServer server;
        QVERIFY(server.listen());
        ScriptedReply failure;
        failure.status = 500;
        server.setReply(kUploadPath, failure);

        QCOMPARE(crashrpt::install(installInfo(server.url(kUploadPath), crashrpt::HandleAllSignals | crashrpt::RawUpload)),
                 int(crashrpt::Ok));
        QSignalSpy finished(crashrpt::currentUploader(), &crashrpt::ReportUploader::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(1).toInt(), 1);
        // A refused report stays on disk, so a later install can find it again.
        QCOMPARE(crashrpt::pendingReports(m_reports).size(), 1);
    }

    void nothingPendingStartsNoUpload()
    {
        // The address is filled in so that the missing uploader can only come from having no
        // reports.
        QCOMPARE(crashrpt::install(installInfo(QUrl(QStringLiteral("http://127.0.0.1:9/x")), crashrpt::HandleAllSignals)),
                 int(crashrpt::Ok));
        QVERIFY(!crashrpt::currentUploader());
    }

    void callsFailQuietlyWhenNotInstalledOrFileMissing()
    {
        const QString log = m_env->filePath(QStringLiteral("log/Tamsodesk_1700000000.log"));
        QCOMPARE(crashrpt::addFile(log, QString(), QStringLiteral("Log File"), crashrpt::CopyAtCrash),
                 int(crashrpt::NotInstalled));
        QCOMPARE(crashrpt::addProperty(QStringLiteral("mobile"), QStringLiteral("1")), int(crashrpt::NotInstalled));
        QCOMPARE(crashrpt::uninstall(), int(crashrpt::NotInstalled));

        // An empty upload address is no error. The second install is refused while the first stays
        // in force.
        QCOMPARE(crashrpt::install(installInfo(QUrl(), crashrpt::HandleAllSignals)), int(crashrpt::Ok));
        QCOMPARE(crashrpt::install(installInfo(QUrl(), crashrpt::HandleAllSignals)), int(crashrpt::AlreadyInstalled));
        QCOMPARE(crashrpt::addFile(QString(), QString(), QStringLiteral("Log File"), crashrpt::CopyAtCrash),
                 int(crashrpt::FileMissing));
        QCOMPARE(crashrpt::addFile(log + QStringLiteral(".gone"), QString(), QStringLiteral("Log File"), crashrpt::CopyAtCrash),
                 int(crashrpt::FileMissing));
        QCOMPARE(crashrpt::addFile(log, QString(), QStringLiteral("Log File"), crashrpt::CopyAtCrash), int(crashrpt::Ok));
        QCOMPARE(crashrpt::uninstall(), int(crashrpt::Ok));
        QVERIFY(!crashrpt::isInstalled());
    }

private:
    // The report folder must be the one given to the crasher, or its reports would not be found.
    crashrpt::InstallInfo installInfo(const QUrl &url, quint32 flags) const
    {
        crashrpt::InstallInfo info;
        info.appName = QStringLiteral("Tamsodesk");
        info.appVersion = QStringLiteral("1.2.3");
        info.uploadUrl = url;
        info.flags = flags;
        info.reportFolder = m_reports;
        return info;
    }

    // A failed check in here returns only from this helper; the calling test runs on and meets its
    // own checks.
    void crash(int signalNumber)
    {
        QProcess crasher;
        crasher.start(QStringLiteral(CRASHER_PATH),
                      {m_reports, m_env->filePath(QStringLiteral("log/Tamsodesk_1700000000.log")),
                       QStringLiteral("13800138000"), QString::number(signalNumber)});
        QVERIFY(crasher.waitForFinished(30000));
        // The crasher's own error codes, 2 to 5, are normal exits and fail here, so a setup error
        // is not taken for a crash.
        QCOMPARE(crasher.exitStatus(), QProcess::CrashExit);
    }

    QScopedPointer<TempAppEnvironment> m_env;
    QString m_reports;
};

QTEST_GUILESS_MAIN(TestCrashRpt)
#include "tst_crashrpt.moc"
