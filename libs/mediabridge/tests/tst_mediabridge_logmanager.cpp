// The log writer: what passes the threshold, the file name and entry format, rotation
// at 10 MiB, and callers that never wait for the disk.

#include "logmanager.h"
#include "mbtestsupport.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/syscall.h>
#include <unistd.h>

using namespace mediabridge;

namespace {

// Drives the one shared LogManager through Start, Write and Flush and compares the files it leaves
// in a temporary folder. Since the instance is shared, init() resets it and empties the folder
// before each test. Time comes from a replaceable clock, which makes file names and stamps
// predictable, and a hook run before each write lets a test hold the writer still. Entries reach
// the disk on the writer's side, so tests that look at the files directly call Flush first.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so July 2021 becomes 121 and 6.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies, so the expected stamps hold in any
    // time zone.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that can't be opened reads as empty, which then fails the comparison in the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLogManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        LogManager::instance().ResetForTesting();
        QVERIFY(m_dir.isValid());
        // The same temporary folder serves all tests. removeRecursively deletes the folder itself
        // too, so it has to be made again.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }
    // Runs while m_dir still exists; its folder is removed later, with the test object.
    void cleanupTestCase() { LogManager::instance().ResetForTesting(); }

    void nothingIsWrittenBeforeStart()
    {
        // Fatal is the highest level, so the threshold can't be what drops these entries. The
        // Flush after Start shows that they were discarded and not kept for later.
        LogManager::instance().Write(LogFatal, "before start", false, false);
        LogManager::instance().Printf(LogFatal, "%s", "formatted before start");
        LogManager::instance().Start(m_dir.path().toUtf8().constData(), LogVerbose);
        LogManager::instance().Flush();
        QVERIFY(logFiles(m_dir.path()).isEmpty());

        LogManager::instance().Write(LogFatal, "after start", false, false);
        const auto records = readLog(m_dir.path());
        QCOMPARE(records.size(), 1);
        // With both flags false an entry is just the level's name and the text, without time or
        // thread.
        QCOMPARE(records.first().text, QStringLiteral("Fatal: after start"));
    }

    void threshold_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("info") << 2 << QStringList{"Info", "Warning", "Error", "Fatal"};
        QTest::newRow("errors only") << 4 << QStringList{"Error", "Fatal"};
        QTest::newRow("verbose") << 0 << QStringList{"Verbose", "Debug", "Info", "Warning", "Error", "Fatal"};
    }
    void threshold()
    {
        QFETCH(int, threshold);
        QFETCH(QStringList, written);
        LogManager::instance().Start(m_dir.path().toUtf8().constData(), threshold);
        // Level 6 lies past Fatal, the last level at 5, and must be refused under every threshold.
        for (int level = 0; level <= 6; ++level) {
            QCOMPARE(LogManager::Enabled(level), level >= threshold && level <= 5);
            LogManager::instance().Write(level, "level " + std::to_string(level), false, false);
        }
        QStringList levels;
        // An entry reads like "Info: level 2", so the part before the first colon is the level's
        // name.
        for (const auto &r : readLog(m_dir.path()))
            levels << r.text.section(QLatin1Char(':'), 0, 0);
        QCOMPARE(levels, written);
    }

    void fileNameAndEntryFormat()
    {
        // Set before Start, so the file name and the entries carry the same second.
        LogManager::instance().SetClockForTesting([] { return localTime(2021, 7, 1, 12, 0, 5); });
        LogManager::instance().Start(m_dir.path().toUtf8().constData(), LogInfo);
        {
            // The entry is written when it goes out of scope. The inner block ends it before the
            // next one begins, which fixes their order in the file.
            LogEntry entry(nullptr, "TxSdkWrapper::StartLocalPreview", 257, LogInfo, true);
            entry.stream() << " ret: " << 0 << " params: " << "{}";
        }
        // The logging macro records its own line number, so it has to stay on the line right after
        // this one; anything put between them breaks the comparison below.
        const int line = __LINE__ + 1;
        MB_LOG_NO_THREAD(LogError, "TxSdkWrapper::GetDevicesList") << " length: " << -1;
        LogManager::instance().Printf(LogInfo, " ret: %d params: %s", -1, "{}");
        LogManager::instance().Printf(LogInfo, "%s", ""); // empty: not written
        LogManager::instance().Flush();

        const QString expectedName = m_dir.path() + QStringLiteral("/tmsdk_20210701120005.log");
        QCOMPARE(QString::fromStdString(LogManager::instance().CurrentFileNameForTesting()), expectedName);
        QCOMPARE(logFiles(m_dir.path()), QStringList{expectedName});

        // The kernel's id of the calling thread. Entries name the thread that logged, not the one
        // that writes the file.
        const long tid = syscall(SYS_gettid);
        // The three styles differ: the first has "thread" and a source position, the second has no
        // thread, and Printf has "tid" and no position. Each entry ends in two line breaks.
        const QByteArray expected =
            "Info: 2021-07-01 12:00:05(thread: " + QByteArray::number(qlonglong(tid)) + "): "
            "TxSdkWrapper::StartLocalPreview:257:\n ret: 0 params: {}\n\n"
            "Error: 2021-07-01 12:00:05: TxSdkWrapper::GetDevicesList:" + QByteArray::number(line) + ":\n"
            " length: -1\n\n"
            "Info: 2021-07-01 12:00:05(tid: " + QByteArray::number(qlonglong(tid)) + ")\n ret: -1 params: {}\n\n";
        QCOMPARE(readAll(expectedName), expected);
    }

    void emptyFolderWritesNextToTheProgram()
    {
        const QString previous = QDir::currentPath();
        // An empty folder means the current directory, so that is moved into the temporary folder
        // for this test.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        LogManager::instance().SetClockForTesting([] { return localTime(2022, 1, 2, 3, 4, 5); });
        LogManager::instance().Start("", LogInfo);
        LogManager::instance().Write(LogInfo, "here", false, false);
        LogManager::instance().Flush();
        // The folder falls back to "./" and the name is joined with another slash, hence the
        // double one.
        QCOMPARE(QString::fromStdString(LogManager::instance().CurrentFileNameForTesting()),
                 QStringLiteral(".//tmsdk_20220102030405.log"));
        QVERIFY(QFile::exists(m_dir.path() + QStringLiteral("/tmsdk_20220102030405.log")));
        // The log's path is relative, so the log is reset before the current directory changes
        // back.
        LogManager::instance().ResetForTesting();
        QVERIFY(QDir::setCurrent(previous));
    }

    void rotatesAtTenMebibytes_data()
    {
        QTest::addColumn<bool>("clockMoves");
        QTest::addColumn<int>("files");
        QTest::newRow("next second: new file") << true << 2;
        QTest::newRow("same second: same name, appended") << false << 1;
    }
    void rotatesAtTenMebibytes()
    {
        QFETCH(bool, clockMoves);
        QFETCH(int, files);
        // Atomic, because the clock may be read on the writer's thread while the test moves it.
        std::atomic<std::time_t> now{localTime(2021, 7, 1, 12, 0, 5)};
        LogManager::instance().SetClockForTesting([&] { return now.load(); });
        LogManager::instance().Start(m_dir.path().toUtf8().constData(), LogInfo);

        // "Info: " + text + "\n" is 1024 bytes: 10240 lines reach the limit exactly.
        const std::string text(1024 - 7, 'x');
        // 6 + 1017 + 1 is 1024 bytes, and 10240 times that is 10485760, which is 10 MiB.
        for (int i = 0; i < 10240; ++i)
            LogManager::instance().Write(LogInfo, text, false, false);
        LogManager::instance().Flush();
        // Reaching the limit doesn't open a new file by itself; that waits for the next entry.
        QCOMPARE(logFiles(m_dir.path()).size(), 1);
        if (clockMoves)
            now = localTime(2021, 7, 1, 12, 0, 6);
        LogManager::instance().Write(LogInfo, "next", false, false);
        LogManager::instance().Flush();

        const QStringList names = logFiles(m_dir.path());
        QCOMPARE(names.size(), files);
        // Each line carries the writer's extra line break on disk.
        const qint64 fullFile = 10240LL * 1025;
        // The limit counts 1024 bytes a line while the disk holds 1025, so a full file has
        // 10496000 bytes and not 10485760.
        if (clockMoves) {
            QCOMPARE(QFileInfo(names.at(0)).size(), fullFile);
            QCOMPARE(readAll(names.at(1)), QByteArray("Info: next\n\n"));
            QVERIFY(names.at(1).endsWith(QStringLiteral("tmsdk_20210701120006.log")));
        } else {
            // "Info: next" is 10 bytes and its two line breaks make 12. A new name in the same
            // second equals the old one, so the entry lands in the same file.
            QCOMPARE(QFileInfo(names.at(0)).size(), fullFile + 12);
        }
        // The clock refers to the local variable now, so it is removed before that goes away.
        LogManager::instance().SetClockForTesting(nullptr);
    }

    void secondStartKeepsTheFileUntilRotation()
    {
        QTemporaryDir other;
        std::atomic<std::time_t> now{localTime(2021, 7, 1, 12, 0, 5)};
        LogManager::instance().SetClockForTesting([&] { return now.load(); });
        LogManager::instance().Start(m_dir.path().toUtf8().constData(), LogInfo);
        LogManager::instance().Write(LogInfo, "first", false, false);
        LogManager::instance().Flush();
        // The new threshold applies at once, but the new folder waits for the next rotation.
        LogManager::instance().Start(other.path().toUtf8().constData(), LogError);
        LogManager::instance().Write(LogInfo, "below the new threshold", false, false);
        LogManager::instance().Write(LogError, "second", false, false);
        LogManager::instance().Flush();
        QCOMPARE(logFiles(other.path()).size(), 0);
        QCOMPARE(readLog(m_dir.path()).size(), 2);

        // "Error: " is one byte longer than "Info: ", so the text is one shorter to keep 1024
        // bytes. The two entries before add 26, so the limit is passed by the last of the 10240
        // lines and not earlier.
        const std::string text(1024 - 8, 'x');
        for (int i = 0; i < 10240; ++i)
            LogManager::instance().Write(LogError, text, false, false);
        now = localTime(2021, 7, 1, 12, 0, 7);
        LogManager::instance().Write(LogError, "rotated", false, false);
        LogManager::instance().Flush();
        QCOMPARE(logFiles(other.path()).size(), 1);
        QCOMPARE(readAll(logFiles(other.path()).first()), QByteArray("Error: rotated\n\n"));
        LogManager::instance().SetClockForTesting(nullptr);
    }

    void callersNeverWaitForTheDisk()
    {
        QSemaphore writerEntered;
        QSemaphore releaseWriter;
        // Installed before Start so that the very first write is caught. Each run of the hook
        // signals its arrival and then needs one permit to go on.
        LogManager::instance().SetBeforeWriteHookForTesting([&] {
            writerEntered.release();
            releaseWriter.acquire();
        });
        LogManager::instance().Start(m_dir.path().toUtf8().constData(), LogInfo);
        LogManager::instance().Write(LogInfo, "line 0", false, false);
        // Waits until the writer is really inside the hook; the ten seconds keep a broken writer
        // from hanging the test.
        QVERIFY(writerEntered.tryAcquire(1, 10000));

        // The writer now holds its batch and is stuck "on the disk"; an engine
        // thread logging meanwhile must get through.
        std::thread engineThread([] {
            for (int i = 1; i <= 1000; ++i)
                LogManager::instance().Write(LogInfo, "line " + std::to_string(i), false, false);
        });
        // If Write waited for the writer, this join would not return, as the writer is released
        // further down.
        engineThread.join();

        // Removed before the release, so later batches don't stop. One permit frees the waiting
        // writer, and the second covers one more run of the hook.
        LogManager::instance().SetBeforeWriteHookForTesting(nullptr);
        releaseWriter.release(2);
        const auto records = readLog(m_dir.path());
        QCOMPARE(records.size(), 1001);
        for (int i = 0; i < records.size(); ++i)
            QCOMPARE(records.at(i).text, QStringLiteral("Info: line %1").arg(i));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestLogManager)
#include "tst_mediabridge_logmanager.moc"
