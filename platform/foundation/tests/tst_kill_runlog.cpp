// The run's log killed under load: this program, started again as a child, logs
// through the run's log (SystemLog into the pipeline) from several threads as fast
// as it can and prints the pipeline's count of lines written; the test kills it
// with SIGKILL at a count it read, starts it again on the same folder and reads
// the killed run's file: every line counted before the kill is there, every line
// is whole, the last one too.

#include "killedchild.h"
#include "logfilesink.h"
#include "logpipeline.h"
#include "systemlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr char kChildSwitch[] = "--run-log-child";
constexpr int kThreads = 4;
// Lines counted before the kill: several batches, so the writer is busy when it comes.
constexpr quint64 kLinesBeforeKill = 20000;
constexpr int kRounds = 8;
constexpr int kChildMs = 120000;

Q_LOGGING_CATEGORY(lcLoad, "tamso.killload")

// "load <thread> <n> <filler> end": a torn line lacks its end.
QByteArray payload(int thread, quint64 n)
{
    // Lengths vary, so lines end anywhere in the file's pages.
    return "load " + QByteArray::number(thread) + ' ' + QByteArray::number(n) + ' '
        + QByteArray(int(40 + (n * 7919 + quint64(thread) * 104729) % 400), 'x') + " end";
}

int runChild(const QString &folder, bool restart)
{
    QCoreApplication::setApplicationName(QStringLiteral("Tamsodesk"));
    if (!SystemLog::Instance().InitLog(folder))
        return 2;
    if (restart) {
        std::printf("restarted\n");
        std::fflush(stdout);
        SystemLog::Instance().shutdown();
        return 0;
    }
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([t] {
            for (quint64 n = 0;; ++n)
                qCInfo(lcLoad).noquote() << payload(t, n);
        }));
        threads.back()->start();
    }
    for (;;) {
        std::printf("written %llu\n", static_cast<unsigned long long>(LogPipeline::instance().linesWritten()));
        std::fflush(stdout);
        QThread::msleep(1);
    }
}

} // namespace

class TestKillRunLog : public QObject
{
    Q_OBJECT
private slots:
    void linesCountedBeforeTheKillAreWholeInTheFile();
    void tornTailGoesUnlessAWriterHoldsTheFile();
};

void TestKillRunLog::linesCountedBeforeTheKillAreWholeInTheFile()
{
    const QRegularExpression whole(QStringLiteral(" load (\\d) (\\d+) x+ end( \\S.*)?$"));
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        KilledChild child;
        QVERIFY(child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kChildSwitch), folder.path()}));
        QString line;
        QVERIFY2(child.waitForLine([](const QString &text) {
                     return text.startsWith(QLatin1String("written ")) && text.mid(8).toULongLong() >= kLinesBeforeKill;
                 }, kChildMs, &line),
                 child.tail().constData());
        // The last count read before the kill.
        QVERIFY(child.waitForLine(QStringLiteral("written "), kChildMs, &line));
        const quint64 counted = line.mid(8).toULongLong();
        QVERIFY(child.kill());

        const QStringList before = QDir(folder.path()).entryList({QStringLiteral("Tamsodesk_*.log")}, QDir::Files);
        QCOMPARE(before.size(), 1);
        KilledChild restart;
        QVERIFY(restart.start(QCoreApplication::applicationFilePath(),
                              {QLatin1String(kChildSwitch), folder.path(), QStringLiteral("--restart")}));
        QVERIFY2(restart.finish(kChildMs), restart.tail().constData());

        QFile file(QDir(folder.path()).filePath(before.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.isEmpty());
        QVERIFY2(bytes.endsWith('\n'), qPrintable(QStringLiteral("round %1: the last line is torn: %2")
                                                      .arg(round).arg(QString::fromUtf8(bytes.right(120)))));
        const QList<QByteArray> lines = bytes.split('\n');
        quint64 count = 0;
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QString text = QString::fromUtf8(lines.at(i));
            if (!text.contains(QLatin1String(" load ")))
                continue;
            QVERIFY2(whole.match(text).hasMatch(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(text)));
            ++count;
        }
        QVERIFY2(count >= counted, qPrintable(QStringLiteral("round %1: %2 lines in the file, %3 counted written")
                                                  .arg(round).arg(count).arg(counted)));
    }
}

void TestKillRunLog::tornTailGoesUnlessAWriterHoldsTheFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString torn = folder.filePath(QStringLiteral("Tamsodesk_1.log"));
    const QString whole = folder.filePath(QStringLiteral("Tamsodesk_2.log"));
    const QString other = folder.filePath(QStringLiteral("other.log"));
    for (const QString &path : {torn, other}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("first line\nsecond line\nthird li");
    }
    {
        QFile file(whole);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("first line\n");
    }
    {
        // A live writer's file ends inside a line only while it writes: left alone.
        std::unique_ptr<LogFileSink> live(LogFileSink::open(whole));
        QVERIFY(live);
        QFile file(whole);
        QVERIFY(file.open(QIODevice::Append));
        file.write("being writ");
        file.close();
        QCOMPARE(LogFileSink::repairTornFiles(folder.path(), QStringLiteral("Tamsodesk_*.log")), 1);
        QCOMPARE(QFileInfo(whole).size(), qint64(21));
    }
    QCOMPARE(LogFileSink::repairTornFiles(folder.path(), QStringLiteral("Tamsodesk_*.log")), 1);
    QCOMPARE(QFileInfo(whole).size(), qint64(11));
    QFile file(torn);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("first line\nsecond line\n"));
    QCOMPARE(QFileInfo(other).size(), qint64(31)); // not a file of the filter

    // A sink opening a torn file appends after its last whole line.
    {
        std::unique_ptr<LogFileSink> sink(LogFileSink::open(other));
        QVERIFY(sink);
        sink->append("next\n", 5);
        sink->commit();
    }
    QFile appended(other);
    QVERIFY(appended.open(QIODevice::ReadOnly));
    QCOMPARE(appended.readAll(), QByteArray("first line\nsecond line\nnext\n"));
}

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], kChildSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), argc >= 4 && qstrcmp(argv[3], "--restart") == 0);
    }
    QCoreApplication app(argc, argv);
    TestKillRunLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kill_runlog.moc"
