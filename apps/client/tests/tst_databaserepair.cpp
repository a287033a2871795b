/*
 * Damages real SQLite files in a temporary folder and checks how DatabaseRepair detects, rebuilds
 * or keeps them. The helpers use the sqlite3 library directly, so fixtures and results do not
 * depend on the class under test. A typical test builds a database at databasePath(), overwrites
 * some pages, takes a digest, runs checkClientDatabase() and then compares the outcome, the
 * database, the backup and the leftover work files. The digest has to be taken after the damage
 * and before the check, because it is what the backup must match byte for byte.
 */
#include "databaserepair.h"
#include "path.h"
#include "tempappenvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

bool exec(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed all
        // the same.
        sqlite3_close(db);
        return false;
    }
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (error) {
        qWarning() << error;
        // The message is allocated by SQLite and must go back through its own free function.
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// Returns the first column of the first row, or -1 when the statement cannot be prepared or yields
// no row. A count is never negative, so -1 cannot pass for a result. The file is opened read-only,
// so that looking at it neither creates nor changes it.
qint64 scalar(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// Returns an empty array when the file cannot be read, which differs from any real 32-byte hash.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A login table and a download cache with enough rows to span many pages.
void createClientDatabase(const QString &path, int cacheRows)
{
    // The login table is created first and so lies in the first pages of the file, well before the
    // pages that the tests overwrite. One transaction around the cache rows spares a disk sync for
    // each insert.
    QString sql = QStringLiteral(
        "CREATE TABLE login(id INTEGER PRIMARY KEY, account TEXT, autoLogin INTEGER);"
        "INSERT INTO login(account, autoLogin) VALUES('13800000000', 1), ('13900000000', 0);"
        "CREATE TABLE download(id INTEGER PRIMARY KEY, url TEXT, path TEXT);"
        "BEGIN;");
    for (int i = 0; i < cacheRows; ++i)
        sql += QStringLiteral("INSERT INTO download(url, path) VALUES('http://h/%1', '%2');")
                   .arg(i).arg(QString(200, QLatin1Char('a' + i % 26)));
    sql += QStringLiteral("COMMIT;");
    QVERIFY(exec(path, sql));
}

// Overwrites whole pages in the middle of the file, as a torn write would.
void overwritePages(const QString &path, int firstPage, int pageCount)
{
    QFile file(path);
    // ReadWrite keeps the existing content; WriteOnly alone would truncate the file. The offset
    // assumes pages of 4096 bytes: first page 40 and count 20 overwrite bytes 163840 up to, but
    // not including, 245760.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(qint64(firstPage) * 4096));
    QByteArray junk(pageCount * 4096, '\0');
    // A fixed formula makes the damage the same on every run: byte 0 becomes 13, byte 1 becomes
    // 7932 & 0xff = 252.
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919 + 13) & 0xff);
    file.write(junk);
}

// True only when the whole content was accepted. Earlier content of the file is dropped.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

class TestDatabaseRepair : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env.reset(new TempAppEnvironment);
        QVERIFY(m_env->isValid());
        // The space and the Chinese characters put the quoting and encoding of paths to the test,
        // in the library calls as well as in the arguments and redirections of the sqlite3 shell.
        m_folder = m_env->filePath(QStringLiteral("data/用户 数据"));
        QVERIFY(QDir().mkpath(m_folder));
    }
    void cleanup() { m_env.reset(); }

    void healthyDatabaseIsLeftUntouched()
    {
        DatabaseRepair repair(m_folder);
        createClientDatabase(repair.databasePath(), 50);
        const QByteArray before = digest(repair.databasePath());

        QVERIFY(repair.checkClientDatabase());
        QCOMPARE(repair.lastOutcome(), DatabaseRepair::Outcome::Intact);
        // Equal digests show that the check wrote nothing to the file, not even a header field.
        QCOMPARE(digest(repair.databasePath()), before);
        QVERIFY(!QFile::exists(repair.backupPath()));
        QVERIFY(!QFile::exists(repair.scriptPath()));
        QVERIFY(!QFile::exists(repair.rebuiltPath()));
    }

    void missingDatabaseIsCreatedAndPasses()
    {
        DatabaseRepair repair(m_folder);
        // A first start has no database yet. That counts as a pass, and there is nothing to back
        // up.
        QVERIFY(repair.checkClientDatabase());
        QVERIFY(QFile::exists(repair.databasePath()));
        QVERIFY(!QFile::exists(repair.backupPath()));
    }

    void corruptedDatabaseIsRebuiltWithReadableRows()
    {
        DatabaseRepair repair(m_folder);
        createClientDatabase(repair.databasePath(), 3000);
        // With rows of a little over 200 bytes, about 18 fit on a page, so 3000 rows take some 160
        // pages and the 20 overwritten ones fall inside the download table.
        overwritePages(repair.databasePath(), 40, 20);
        const QByteArray damaged = digest(repair.databasePath());
        QVERIFY(!DatabaseRepair::quickCheck(repair.databasePath()));

        QVERIFY(!repair.checkClientDatabase()); // false also after a repair
        QCOMPARE(repair.lastOutcome(), DatabaseRepair::Outcome::Repaired);

        QVERIFY(DatabaseRepair::quickCheck(repair.databasePath()));
        // Both accounts must survive, as their pages were not touched.
        QCOMPARE(scalar(repair.databasePath(), QStringLiteral("SELECT count(*) FROM login")), 2);
        const qint64 cacheRows = scalar(repair.databasePath(), QStringLiteral("SELECT count(*) FROM download"));
        // About 20 pages of 18 rows, some 360 rows, are lost. The upper bound proves that damage
        // really took place, the lower one that rows behind the gap were read too and not just
        // those before it.
        QVERIFY2(cacheRows > 2000 && cacheRows < 3000, qPrintable(QString::number(cacheRows)));
        // The backup holds the damaged bytes, so it was taken before the rebuilt file replaced the
        // original.
        QCOMPARE(digest(repair.backupPath()), damaged);
        QVERIFY(!QFile::exists(repair.rebuiltPath()));
        QVERIFY(!QFile::exists(repair.scriptPath())); // it held the user's data in the clear
    }

    void unrepairableDatabaseIsKeptWithBackup()
    {
        // A row that broke its CHECK constraint can be dumped but not replayed:
        // the rebuilt file would lose it.
        DatabaseRepair repair(m_folder);
        QVERIFY(exec(repair.databasePath(),
                     QStringLiteral("CREATE TABLE score(v INTEGER CHECK(v < 100));"
                                    "INSERT INTO score VALUES(1);"
                                    "PRAGMA ignore_check_constraints=1;"
                                    "INSERT INTO score VALUES(500);")));
        const QByteArray before = digest(repair.databasePath());

        QVERIFY(!repair.checkClientDatabase());
        QCOMPARE(repair.lastOutcome(), DatabaseRepair::Outcome::RepairFailed);
        // Losing a row counts as a failed repair: the original stays in place byte for byte, and
        // the backup is a second copy of it.
        QCOMPARE(digest(repair.databasePath()), before);
        QCOMPARE(digest(repair.backupPath()), before);
        QVERIFY(!QFile::exists(repair.rebuiltPath()));
        QVERIFY(!QFile::exists(repair.scriptPath()));
    }

    void missingShellKeepsOriginal()
    {
        DatabaseRepair repair(m_folder);
        createClientDatabase(repair.databasePath(), 3000);
        overwritePages(repair.databasePath(), 40, 20);
        const QByteArray damaged = digest(repair.databasePath());
        // No file exists at this path, so the shell cannot be started and neither dump nor replay
        // can take place.
        repair.setShellProgram(m_env->filePath(QStringLiteral("no-such-sqlite3")));

        QVERIFY(!repair.checkClientDatabase());
        QCOMPARE(repair.lastOutcome(), DatabaseRepair::Outcome::RepairFailed);
        QCOMPARE(digest(repair.databasePath()), damaged);
        QCOMPARE(digest(repair.backupPath()), damaged);
    }

    void staleFilesOfAnEarlierRunAreIgnored()
    {
        DatabaseRepair repair(m_folder);
        createClientDatabase(repair.databasePath(), 3000);
        overwritePages(repair.databasePath(), 40, 20);
        // Leftovers are placed at all three work paths. Replaying into the old rebuilt file would
        // mix its table into the result, and an old script would bring in tables that the damaged
        // database never had.
        QVERIFY(exec(repair.rebuiltPath(), QStringLiteral("CREATE TABLE leftover(x); INSERT INTO leftover VALUES(1);")));
        QVERIFY(writeFile(repair.scriptPath(), "CREATE TABLE fromOldScript(x);\n"));
        QFile oldBackup(repair.backupPath());
        QVERIFY(oldBackup.open(QIODevice::WriteOnly));
        oldBackup.write("old backup");
        oldBackup.close();

        QVERIFY(!repair.checkClientDatabase());
        QCOMPARE(repair.lastOutcome(), DatabaseRepair::Outcome::Repaired);
        QCOMPARE(scalar(repair.databasePath(),
                        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('leftover', 'fromOldScript')")), 0);
        // The old backup had 10 bytes. The damaged database reaches at least to byte 245760, so a
        // size above 100000 means that the backup was replaced.
        QVERIFY(QFileInfo(repair.backupPath()).size() > 100000);
    }

    void rewriteTouchesOnlyTheClosingLine_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QByteArray>("expected");
        // The sqlite3 shell closes a dump that met errors with a ROLLBACK. Replayed as it is, the
        // script would throw away each row it had just inserted, so the closing line has to become
        // a COMMIT.
        QTest::newRow("closing rollback after errors")
            << QByteArray("PRAGMA foreign_keys=OFF;\nBEGIN TRANSACTION;\nINSERT INTO t VALUES(1);\nROLLBACK; -- due to errors\n")
            << QByteArray("PRAGMA foreign_keys=OFF;\nBEGIN TRANSACTION;\nINSERT INTO t VALUES(1);\nCOMMIT;\n");
        // A text value may hold the word, even at the start of a line when the value contains a
        // line feed. A plain search and replace, or one on line starts, would alter the user's
        // data here.
        QTest::newRow("the word inside data stays")
            << QByteArray("BEGIN TRANSACTION;\nINSERT INTO t VALUES('ROLLBACK;');\nINSERT INTO t VALUES('x\nROLLBACK');\nROLLBACK; -- due to errors\n")
            << QByteArray("BEGIN TRANSACTION;\nINSERT INTO t VALUES('ROLLBACK;');\nINSERT INTO t VALUES('x\nROLLBACK');\nCOMMIT;\n");
        QTest::newRow("complete dump unchanged")
            << QByteArray("BEGIN TRANSACTION;\nINSERT INTO t VALUES('ROLLBACK');\nCOMMIT;\n")
            << QByteArray("BEGIN TRANSACTION;\nINSERT INTO t VALUES('ROLLBACK');\nCOMMIT;\n");
        // The line feed is carried over only if there was one; none is added.
        QTest::newRow("no trailing line feed")
            << QByteArray("BEGIN TRANSACTION;\nROLLBACK; -- due to errors")
            << QByteArray("BEGIN TRANSACTION;\nCOMMIT;");
    }
    void rewriteTouchesOnlyTheClosingLine()
    {
        QFETCH(QByteArray, script);
        QFETCH(QByteArray, expected);
        DatabaseRepair repair(m_folder);
        // The rewrite works on the script file alone, so no database is needed in the folder.
        QVERIFY(writeFile(repair.scriptPath(), script));
        QVERIFY(repair.rewriteRepairScript());
        QFile rewritten(repair.scriptPath());
        QVERIFY(rewritten.open(QIODevice::ReadOnly));
        QCOMPARE(rewritten.readAll(), expected);
    }

    void dumpStaysPrivateInTheDataFolder()
    {
        // The shell stands behind a script that notes where its dump goes and
        // where the replay reads it from, with the file's mode, then runs it.
        const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        QVERIFY(!sqlite.isEmpty());
        const QString notes = m_env->filePath(QStringLiteral("shell-notes.txt"));
        const QString shell = m_env->filePath(QStringLiteral("noting-sqlite3"));
        // Descriptor 0 is what the replay reads and descriptor 1 what the dump writes. For each of
        // them that points to an .sql file, the script appends one line with mode and path, such
        // as "600 /folder/name.sql". The exec then hands the same descriptors and arguments to the
        // real shell. Passing both paths in one arg() call keeps a % inside the first from being
        // taken for a place marker.
        QVERIFY(writeFile(shell, QStringLiteral("#!/bin/sh\n"
                                                "for fd in 0 1; do\n"
                                                "  target=$(readlink /proc/$$/fd/$fd)\n"
                                                "  case \"$target\" in *.sql) echo \"$(stat -c %a \"$target\") $target\" >> '%1' ;; esac\n"
                                                "done\n"
                                                "exec '%2' \"$@\"\n")
                                     .arg(notes, sqlite).toUtf8()));
        // A newly written file is not executable, and without this the shell could not be started.
        QVERIFY(QFile::setPermissions(shell, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        DatabaseRepair repair(m_folder);
        repair.setShellProgram(shell);
        createClientDatabase(repair.databasePath(), 3000);
        overwritePages(repair.databasePath(), 40, 20);
        QVERIFY(!repair.checkClientDatabase());
        QCOMPARE(repair.lastOutcome(), DatabaseRepair::Outcome::Repaired);

        // Written by the dump, read by the replay: both the private file beside the database.
        const QString expected = QStringLiteral("600 ")
                                 + QDir(QFileInfo(m_folder).canonicalFilePath()).filePath(DatabaseRepair::scriptFileName());
        // Exactly two lines, one for the dump and one for the replay. The expected path is
        // canonical because the links under /proc show resolved paths, which would differ if the
        // temporary folder were reached through a symbolic link.
        QCOMPARE(QString::fromUtf8(m_env->readFile(QStringLiteral("shell-notes.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({expected, expected}));
        // A relative script name would have put the dump into the working directory.
        QVERIFY(!QFile::exists(QDir::current().filePath(DatabaseRepair::scriptFileName())));
        QVERIFY(!QFile::exists(repair.scriptPath()));
    }

    void defaultFolderIsTheClientDataFolder()
    {
        QCOMPARE(DatabaseRepair(DatabaseRepair::defaultFolder()).databasePath(), PATH::Instance().db());
        QVERIFY(DatabaseRepair::defaultFolder().contains(QStringLiteral("Tamsodesk")));
    }

    void rewriteFailsWithoutScript()
    {
        DatabaseRepair repair(m_folder);
        // init has just made the folder, so no script lies in it; the rewrite must report that
        // instead of creating an empty one.
        QVERIFY(!repair.rewriteRepairScript());
    }

private:
    QScopedPointer<TempAppEnvironment> m_env;
    QString m_folder;
};

QTEST_GUILESS_MAIN(TestDatabaseRepair)
#include "tst_databaserepair.moc"
