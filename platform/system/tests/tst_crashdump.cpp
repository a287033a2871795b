// The crash filter and the dump writer: a probe installs a filter that writes
// a dump and faults on purpose, on its main thread, on another thread, by an
// abort; the dump holds the crashing thread (its id, signal, registers and
// stack), is owner-only, replaces a file or a link of its name, and holds
// none of what the probe kept on its heap, in its arguments or environment.
// A fault inside the filter ends the process at once; a filter that returns
// hands the signal on.

#include "minidumpreader.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>

namespace {

const QByteArray kHeapSecret = "heap-secret-7c1f0e9a2d4b6e8f";
const QByteArray kEnvironmentSecret = "environment-secret-3b5d7f9a1c2e4f60";

struct Probe
{
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    long threadId = 0;
    qint64 processId = 0;
};

Probe runProbe(const QString &dumpPath, const QString &how)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAMSO_PROBE_SECRET"), QString::fromLatin1(kEnvironmentSecret));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(PROBE_PATH), {dumpPath, how, QString::fromLatin1(kHeapSecret)});
    Probe result;
    if (!probe.waitForStarted(10000))
        return result;
    result.processId = probe.processId();
    if (!probe.waitForFinished(30000))
        return result;
    result.exitCode = probe.exitCode();
    result.exitStatus = probe.exitStatus();
    const QByteArray out = probe.readAllStandardOutput();
    if (out.startsWith("thread "))
        result.threadId = out.mid(7).trimmed().toLong();
    return result;
}

mode_t modeOf(const QString &path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

class TestCrashDump : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_dump = m_dir->filePath(QStringLiteral("probe_1700000000.dmp"));
    }

    void dumpOfTheCrashingThread_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("a bad access on the main thread") << "main" << int(SIGSEGV);
        QTest::newRow("a bad access on another thread") << "thread" << int(SIGSEGV);
        QTest::newRow("an abort") << "abort" << int(SIGABRT);
    }
    void dumpOfTheCrashingThread()
    {
        QFETCH(QString, how);
        QFETCH(int, signalNumber);
        const Probe probe = runProbe(m_dump, how);
        QCOMPARE(probe.exitStatus, QProcess::NormalExit);
        QCOMPARE(probe.exitCode, 128 + signalNumber);
        QVERIFY(probe.threadId > 0);
        if (how == QLatin1String("thread"))
            QVERIFY(probe.threadId != probe.processId);

        QCOMPARE(modeOf(m_dump), mode_t(0600));
        QFile file(m_dump);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const MiniDumpContents dump = MiniDumpContents::read(bytes);
        QVERIFY(dump.valid);
        QCOMPARE(dump.streams, (QList<quint32>{MiniDump::FactsStream, MiniDump::RegistersStream,
                                                MiniDump::StackStream, MiniDump::SystemStream}));
        QCOMPARE(qint64(dump.facts.processId), probe.processId);
        QCOMPARE(long(dump.facts.threadId), probe.threadId);
        QCOMPARE(dump.facts.signalNumber, signalNumber);
        if (signalNumber == SIGSEGV)
            QVERIFY(dump.facts.faultAddress != 0);
        QVERIFY(qAbs(dump.facts.timeSeconds - QDateTime::currentSecsSinceEpoch()) < 60);
#if defined(__x86_64__)
        QCOMPARE(dump.facts.registerLayout, quint32(MiniDump::X86_64Registers));
        QCOMPARE(dump.registers.size(), 23 * 8);
#endif
        // The stack it was running on, from its stack pointer, bounded.
        QVERIFY(dump.facts.stackPointer != 0);
        QVERIFY(dump.facts.instructionPointer != 0);
        QCOMPARE(dump.stackStart, dump.facts.stackPointer);
        QVERIFY(dump.stack.size() > 0);
        QVERIFY(dump.stack.size() <= int(MiniDump::kStackBytes));
        QCOMPARE(dump.system.size(), 4);
        QCOMPARE(dump.system.at(0), QStringLiteral("Linux"));
        QCOMPARE(QFileInfo(dump.system.at(3)).fileName(), QStringLiteral("system_crashprobe"));
        // Nothing of its heap, arguments or environment.
        for (const QByteArray &secret : {kHeapSecret, kEnvironmentSecret})
            QVERIFY2(!bytes.contains(secret), secret.constData());
    }

    void aFileOrLinkOfItsNameIsReplaced()
    {
        const QString target = m_dir->filePath(QStringLiteral("elsewhere"));
        QFile other(target);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("someone else's file");
        other.close();
        QVERIFY(QFile::link(target, m_dump));
        Probe probe = runProbe(m_dump, QStringLiteral("main"));
        QCOMPARE(probe.exitCode, 128 + SIGSEGV);
        QVERIFY(!QFileInfo(m_dump).isSymLink());
        QVERIFY(MiniDumpContents::readFile(m_dump).valid);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("someone else's file"));
        other.close();

        // A later crash in the same second: the later dump, owner-only again.
        QVERIFY(QFile::setPermissions(m_dump, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        probe = runProbe(m_dump, QStringLiteral("thread"));
        QCOMPARE(probe.exitCode, 128 + SIGSEGV);
        QCOMPARE(modeOf(m_dump), mode_t(0600));
        QCOMPARE(long(MiniDumpContents::readFile(m_dump).facts.threadId), probe.threadId);
    }

    void aFaultInsideTheFilterEndsTheProcess()
    {
        const Probe probe = runProbe(m_dump, QStringLiteral("filter-faults"));
        QCOMPARE(probe.exitStatus, QProcess::NormalExit);
        QCOMPARE(probe.exitCode, 128 + SIGSEGV);
        // The dump it wrote first stays the only one.
        QCOMPARE(long(MiniDumpContents::readFile(m_dump).facts.threadId), probe.threadId);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 1);
    }

    void aFilterThatReturnsHandsTheSignalOn()
    {
        const Probe probe = runProbe(m_dump, QStringLiteral("filter-returns"));
        QCOMPARE(probe.exitStatus, QProcess::CrashExit);
        QVERIFY(MiniDumpContents::readFile(m_dump).valid);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_dump;
};

QTEST_GUILESS_MAIN(TestCrashDump)
#include "tst_crashdump.moc"
