/*
 * Launches a small probe program through ProcessLauncher and checks what reached it, along with
 * the numbers returned when a launch fails. The probe inherits PROBE_OUTPUT and PROBE_RUNS, so
 * both must be set before a launch. Since it runs detached, a test learns of its progress by
 * waiting for the output file and then reads both files. Each test has its own temporary
 * environment with a copy of the probe, a working folder and a plain text file.
 */
#include "processlauncher.h"
#include "tempappenvironment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestProcessLauncher : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env.reset(new TempAppEnvironment);
        QVERIFY(m_env->isValid());
        m_output = m_env->filePath(QStringLiteral("probe.txt"));
        qputenv("PROBE_OUTPUT", QFile::encodeName(m_output));
        qputenv("PROBE_RUNS", QFile::encodeName(m_env->filePath(QStringLiteral("runs.txt"))));
        QVERIFY(QDir().mkpath(m_env->filePath(QStringLiteral("work dir"))));
        // QFile::copy carries the permissions over, so the copy can be executed like the probe
        // itself.
        QVERIFY(QFile::copy(QStringLiteral(PROBE_PATH), m_env->filePath(QStringLiteral("program"))));
        QVERIFY(m_env->writeFile(QStringLiteral("notes.txt"), "text"));
    }
    void cleanup()
    {
        qunsetenv("PROBE_OUTPUT");
        qunsetenv("PROBE_RUNS");
        m_env.reset();
    }

    void startsProgramDetachedWithArgumentsAndFolder()
    {
        // An argument with a space would be split, and the $(...) one replaced, if the launcher
        // passed a command line through a shell.
        const QStringList arguments{QStringLiteral("3"), QStringLiteral("two words"), QStringLiteral("$(rm -rf x)"),
                                    QStringLiteral("学生端")};
        const int result = ProcessLauncher::shellExecute(QStringLiteral("open"), m_env->filePath(QStringLiteral("program")),
                                                         arguments, m_env->filePath(QStringLiteral("work dir")));
        QCOMPARE(result, int(ProcessLauncher::Started));
        QVERIFY(ProcessLauncher::succeeded(result));
        // The probe commits its output through QSaveFile, which puts the finished file in place
        // under its name, so once it exists it is complete. The runs file is written and closed
        // before that, so it can be read now too.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_output), 10000);
        const QStringList lines = QString::fromUtf8(m_env->readFile(QStringLiteral("probe.txt"))).split(QLatin1Char('\n'));
        // The probe reports the folder as the system resolves it, so links in the temporary path
        // have to be resolved on this side as well.
        QCOMPARE(lines.first(), QDir(m_env->filePath(QStringLiteral("work dir"))).canonicalPath());
        QCOMPARE(lines.mid(1), arguments); // each argument arrives whole, nothing is interpreted
        QCOMPARE(m_env->readFile(QStringLiteral("runs.txt")), QByteArray("unelevated\n"));
    }

    void runasStartsTheProgramToo()
    {
        QCOMPARE(ProcessLauncher::shellExecute(QStringLiteral("runas"), m_env->filePath(QStringLiteral("program"))),
                 int(ProcessLauncher::Started));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_output), 10000);
        // No folder was passed, and the probe ran in the application folder. Without arguments its
        // output is that one line, with no newline after it.
        QCOMPARE(m_env->readFile(QStringLiteral("probe.txt")), QDir(m_env->appDir()).canonicalPath().toUtf8());
        // The program can tell it was asked to run elevated.
        QCOMPARE(m_env->readFile(QStringLiteral("runs.txt")), QByteArray("elevated\n"));
    }

    void failuresHaveTheShellsNumbers_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<int>("result");
        // The first two rows differ in what is missing: the last part of the path gives
        // FileNotFound, a folder on the way to it gives PathNotFound.
        QTest::newRow("missing program") << "open" << "missing" << "" << int(ProcessLauncher::FileNotFound);
        QTest::newRow("missing folder") << "open" << "no/such/program" << "" << int(ProcessLauncher::PathNotFound);
        QTest::newRow("missing working folder") << "open" << "program" << "gone" << int(ProcessLauncher::PathNotFound);
        QTest::newRow("empty name") << "open" << "" << "" << int(ProcessLauncher::FileNotFound);
        // The file exists but is a text document, so the refusal comes from asking to elevate
        // something that isn't a program.
        QTest::newRow("document elevated") << "runas" << "notes.txt" << "" << int(ProcessLauncher::BadFormat);
        QTest::newRow("unknown verb") << "print" << "program" << "" << int(ProcessLauncher::NoAssociation);
    }
    void failuresHaveTheShellsNumbers()
    {
        QFETCH(QString, operation);
        QFETCH(QString, file);
        QFETCH(QString, directory);
        QFETCH(int, result);
        // Empty columns are passed on as empty strings; joined to the environment's path they
        // would name something else and the empty name row would test nothing.
        const QString path = file.isEmpty() ? QString() : m_env->filePath(file);
        const QString folder = directory.isEmpty() ? QString() : m_env->filePath(directory);
        const int actual = ProcessLauncher::shellExecute(operation, path, {}, folder);
        QCOMPARE(actual, result);
        QVERIFY(!ProcessLauncher::succeeded(actual));
    }

private:
    QScopedPointer<TempAppEnvironment> m_env;
    QString m_output;
};

QTEST_MAIN(TestProcessLauncher)
#include "tst_processlauncher.moc"
