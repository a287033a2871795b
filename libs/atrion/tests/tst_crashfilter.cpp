// The frame's crash filter in a host: a child installs it and faults on a
// thread of its own. The dump lies in the application folder under the
// application's name and the crash's second, owner-only, holds the crashing
// thread and none of the secrets the child registered; the log names it after
// every line queued before; the child ends with a status that is no normal end.

#include "minidumpreader.h"
#include "tempappenvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>

namespace {
const QString kSecret = QStringLiteral("lgtk-crash-5e8a1f3c9b7d2e6a4c0f");
} // namespace

class TestCrashFilter : public QObject
{
    Q_OBJECT

private slots:
    void crashWritesTheDumpAndEnds()
    {
        TempAppEnvironment env;
        QVERIFY(env.isValid());
        QProcess host;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAMSO_APP_DIR"), env.appDir());
        environment.insert(QStringLiteral("TAMSO_CRASH_SECRET"), kSecret);
        host.setProcessEnvironment(environment);
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        host.start(QStringLiteral(CRASHING_HOST_PATH), QStringList());
        QVERIFY(host.waitForFinished(60000));
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        const QByteArray out = host.readAllStandardOutput();
        QVERIFY2(out.startsWith("thread "), out.constData());
        const long threadId = out.mid(7).trimmed().toLong();

        // Ended, never as a normal end.
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 128 + SIGSEGV);

        const QStringList dumps = QDir(env.appDir()).entryList({QStringLiteral("*.dmp")}, QDir::Files);
        QCOMPARE(dumps.size(), 1);
        const QRegularExpressionMatch name =
            QRegularExpression(QStringLiteral("^TamsoFrameHost_(\\d+)\\.dmp$")).match(dumps.first());
        QVERIFY2(name.hasMatch(), qPrintable(dumps.first()));
        const qint64 second = name.captured(1).toLongLong();
        QVERIFY(second >= before && second <= after);
        const QString path = env.appDir() + QLatin1Char('/') + dumps.first();
        struct stat info{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0600));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const MiniDumpContents dump = MiniDumpContents::read(bytes);
        QVERIFY(dump.valid);
        QCOMPARE(long(dump.facts.threadId), threadId);
        QCOMPARE(dump.facts.signalNumber, SIGSEGV);
        QCOMPARE(dump.stackStart, dump.facts.stackPointer);
        QVERIFY(!dump.stack.isEmpty());
        QVERIFY(!bytes.contains(kSecret.toUtf8()));
        QVERIFY(!bytes.contains(QByteArray(reinterpret_cast<const char *>(kSecret.utf16()), kSecret.size() * 2)));

        // The log: the line before the fault, then the dump's path.
        const QStringList logs = QDir(env.filePath(QStringLiteral("log"))).entryList({QStringLiteral("*.log")}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        const QStringList lines = QString::fromUtf8(env.readFile(QStringLiteral("log/") + logs.first()))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join('\n')));
        QVERIFY2(lines.at(lines.size() - 2).contains(QStringLiteral("the last line before the fault")),
                 qPrintable(lines.join('\n')));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[debug\\] "
                                                   "unhandledExceptionFunction: (.*)$"))
                     .match(lines.last())
                     .captured(1)
                     == path,
                 qPrintable(lines.last()));
        QVERIFY(!lines.join('\n').contains(kSecret));
    }
};

QTEST_GUILESS_MAIN(TestCrashFilter)
#include "tst_crashfilter.moc"
