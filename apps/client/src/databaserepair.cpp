/*
 * Checks the client database and, when the check fails, rebuilds it by dumping it to a script with
 * the sqlite3 shell and replaying that script into a second file. The repair runs in a fixed
 * order: clear leftovers, back up, dump, rewrite the closing line, count, replay, verify, swap.
 * Each step depends on the one before, and the first failure leads straight to the clean-up.
 * Success is judged by the contents of the files, comparing the rows in the dump with those in the
 * rebuilt database.
 */
#include "databaserepair.h"

#include "path.h"
#include "tamsodesklogging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These deleters close handles on each early return. Statements are declared after their
// connection and so are finalized before it closes; sqlite3_close refuses to close a connection
// that still has open statements.
struct SqliteCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Opens read-write and creates a missing file, as the client itself does.
SqliteHandle openDatabase(const QString &path, bool create, QString *error)
{
    sqlite3 *raw = nullptr;
    const int flags = create ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // SQLite can hand back a handle even when opening fails, so it is owned before rc is tested.
    // It also has to live until its error message has been copied. A null handle leaves just the
    // text for rc.
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return nullptr;
    }
    return db;
}

// Doubles the quotes inside the name, so a table called a"b becomes "a""b" and cannot end the
// identifier early.
QString quotedIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The side files SQLite keeps next to a database; they belong to that file
// only and must never be applied to another one.
const char *const kSideSuffixes[] = {"-journal", "-wal", "-shm"};

bool removeIfExists(const QString &path)
{
    return !QFileInfo::exists(path) || QFile::remove(path);
}

// A dump the shell finished: it opens a transaction and closes it again, with
// COMMIT or, when it met unreadable pages, ROLLBACK.
bool isCompleteDump(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Both ends are needed: a dump cut short has the opening line but finishes on some other
    // statement, such as an INSERT. Blank lines are skipped so that they cannot hide the last
    // statement. Reading by line avoids holding the whole dump in memory.
    bool begun = false;
    QByteArray last;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        if (line == "BEGIN TRANSACTION;")
            begun = true;
        last = line;
    }
    return begun && (last == "COMMIT;" || last.startsWith("ROLLBACK;"));
}

// An empty file only its owner may read or write.
bool createPrivateFile(const QString &path)
{
    // O_EXCL makes this fail when the name is already taken, so a leftover that could not be
    // removed stops the repair. The mode set here lasts, because the shell's output is later
    // written into this existing file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

QString DatabaseRepair::defaultFolder()
{
    // The same folder the window registry opens the database in.
    return PATH::Instance().dataDir();
}

DatabaseRepair::DatabaseRepair(const QString &databaseFolder)
    : m_folder(databaseFolder)
{
}

QString DatabaseRepair::databasePath() const { return QDir(m_folder).filePath(databaseFileName()); }
QString DatabaseRepair::backupPath() const { return QDir(m_folder).filePath(backupFileName()); }
QString DatabaseRepair::rebuiltPath() const { return QDir(m_folder).filePath(rebuiltFileName()); }
QString DatabaseRepair::scriptPath() const { return QDir(m_folder).filePath(scriptFileName()); }

QString DatabaseRepair::shellProgram() const
{
    // A program set by the caller wins over the bundled one, and that over the one on PATH. If
    // none is found the bare name is returned, so the failure shows up when runShell() tries to
    // start it.
    if (!m_shellProgram.isEmpty())
        return m_shellProgram;
    const QString bundled = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sqlite3"));
    if (QFileInfo(bundled).isExecutable())
        return bundled;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    return onPath.isEmpty() ? QStringLiteral("sqlite3") : onPath;
}

bool DatabaseRepair::quickCheck(const QString &path, QString *error, bool createMissing)
{
    SqliteHandle db = openDatabase(path, createMissing, error);
    if (!db)
        return false;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA quick_check;", -1, &raw, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db.get()));
        return false;
    }
    StatementHandle statement(raw);
    QStringList answers;
    // A sound database answers with the single row "ok". Otherwise each row is a finding, and they
    // are joined with "; ". No row at all means the step itself failed, so the connection's own
    // message is used.
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0));
        const QString answer = QString::fromUtf8(text ? text : "");
        if (answer == QLatin1String("ok"))
            return true;
        answers << answer;
    }
    if (error)
        *error = answers.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db.get())) : answers.join(QLatin1String("; "));
    return false;
}

qint64 DatabaseRepair::countRows(const QString &path, QString *error)
{
    SqliteHandle db = openDatabase(path, false, error);
    if (!db)
        return -1;
    sqlite3_stmt *raw = nullptr;
    // The underscore is a wildcard in LIKE and has to be escaped: sqlite_sequence is left out,
    // while a user table named sqlitex is still counted.
    const char *tablesSql =
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\';";
    if (sqlite3_prepare_v2(db.get(), tablesSql, -1, &raw, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db.get()));
        return -1;
    }
    StatementHandle tables(raw);
    QStringList names;
    int rc;
    while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(tables.get(), 0)));
    // The loop also ends on an error. SQLITE_DONE is the proof that the list of tables is whole; a
    // partial list would give too low a count.
    if (rc != SQLITE_DONE) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db.get()));
        return -1;
    }

    qint64 total = 0;
    for (const QString &name : qAsConst(names)) {
        // A table name cannot be bound as a parameter, so it goes into the text as a quoted
        // identifier.
        const QByteArray sql = QStringLiteral("SELECT count(*) FROM %1;").arg(quotedIdentifier(name)).toUtf8();
        sqlite3_stmt *countRaw = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql.constData(), -1, &countRaw, nullptr) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db.get()));
            return -1;
        }
        StatementHandle count(countRaw);
        if (sqlite3_step(count.get()) != SQLITE_ROW) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db.get()));
            return -1;
        }
        total += sqlite3_column_int64(count.get(), 0);
    }
    return total;
}

qint64 DatabaseRepair::countDumpRows(const QString &scriptPath)
{
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The shell writes one INSERT per line and escapes line breaks inside text,
    // so a statement start is a line start.
    static const QByteArray insert("INSERT INTO ");
    qint64 rows = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.startsWith(insert))
            continue;
        // The name may be bare or quoted. For INSERT INTO "order" VALUES(1); dropping the opening
        // quote leaves order" VALUES(1); which is enough for the prefix test below.
        QByteArray target = line.mid(insert.size());
        if (target.startsWith('"') || target.startsWith('\'') || target.startsWith('['))
            target.remove(0, 1);
        // The same tables are left out as in countRows(); otherwise the two totals could not be
        // compared.
        if (target.startsWith("sqlite_"))
            continue;
        ++rows;
    }
    return rows;
}

bool DatabaseRepair::checkClientDatabase()
{
    m_lastError.clear();
    // SQLite creates a missing file but not a missing folder, so without this a first start would
    // look like a damaged database.
    QDir().mkpath(m_folder);

    QString error;
    if (quickCheck(databasePath(), &error)) {
        m_outcome = Outcome::Intact;
        return true;
    }
    qCWarning(lcTamsodesk) << "client database failed its quick check:" << error;
    m_outcome = repair() ? Outcome::Repaired : Outcome::RepairFailed;
    return false;
}

// Returns false so that a caller can record the reason and give up in one expression. The message
// replaces an earlier one.
bool DatabaseRepair::fail(const QString &error)
{
    m_lastError = error;
    qCWarning(lcTamsodesk) << "client database repair failed:" << error << "- the original file is kept";
    return false;
}

void DatabaseRepair::removeStaleFiles()
{
    // Leftovers of an earlier, interrupted repair would be replayed into or
    // mistaken for this one's.
    removeIfExists(scriptPath());
    removeIfExists(rebuiltPath());
    for (const char *suffix : kSideSuffixes)
        removeIfExists(rebuiltPath() + QLatin1String(suffix));
}

bool DatabaseRepair::repair()
{
    removeStaleFiles();

    // QFile::copy does not overwrite, so the old backup has to go first. The backup is therefore
    // from the latest repair, and without one nothing further is tried.
    removeIfExists(backupPath());
    if (!QFile::copy(databasePath(), backupPath()))
        return fail(QStringLiteral("cannot write the backup %1").arg(backupPath()));

    // Absolute paths do not depend on the shell's working directory and cannot be taken for
    // options, since they begin with a slash.
    const QString database = QFileInfo(databasePath()).absoluteFilePath();
    const QString rebuilt = QFileInfo(rebuiltPath()).absoluteFilePath();
    const QString script = QFileInfo(scriptPath()).absoluteFilePath();

    // Made empty and private before the shell fills it, so no other user ever reads it.
    bool ok = createPrivateFile(script);
    if (!ok)
        fail(QStringLiteral("cannot make the repair script %1").arg(script));
    // From here each step runs only while ok holds, so a failure skips the rest but still reaches
    // the clean-up at the end.
    ok = ok && runShell({database, QStringLiteral(".dump")}, QString(), script);
    if (ok && !isCompleteDump(script))
        ok = fail(QStringLiteral("the shell wrote no complete dump"));
    // Has to happen before the replay: a closing ROLLBACK would undo each insert and leave no rows
    // in the rebuilt file.
    if (ok && !rewriteRepairScript())
        ok = fail(QStringLiteral("cannot rewrite the repair script %1").arg(script));

    qint64 dumpRows = -1;
    if (ok) {
        dumpRows = countDumpRows(script);
        if (dumpRows < 0)
            ok = fail(QStringLiteral("cannot read the repair script"));
    }
    // The shell creates the rebuilt file itself and reads the script as its standard input.
    if (ok)
        ok = runShell({rebuilt}, script, QString());

    if (ok) {
        QString error;
        // createMissing is false because a missing file has to count as a failure. Created empty,
        // it would pass the check.
        if (!quickCheck(rebuilt, &error, false)) {
            ok = fail(QStringLiteral("the rebuilt database fails its check: %1").arg(error));
        } else {
            const qint64 rebuiltRows = countRows(rebuilt, &error);
            // With 120 INSERT lines in the dump, 120 rows pass and 119 fail. A count that could
            // not be made is -1, which is below even the 0 of an empty dump, so it fails as well.
            if (rebuiltRows < dumpRows)
                ok = fail(QStringLiteral("the rebuilt database holds %1 rows, the dump %2 %3")
                              .arg(rebuiltRows).arg(dumpRows).arg(error));
        }
    }

    if (ok) {
        // The damaged file's journal would otherwise be rolled back into the new file.
        for (const char *suffix : kSideSuffixes)
            removeIfExists(database + QLatin1String(suffix));
        // rename(2) replaces the target in one step: no moment without a database.
        if (std::rename(QFile::encodeName(rebuilt).constData(), QFile::encodeName(database).constData()) != 0)
            ok = fail(QStringLiteral("cannot put the rebuilt database in place"));
    }

    // The script holds the user's data in the clear; the backup keeps everything.
    removeIfExists(script);
    // After a success the rebuilt file has been renamed, so there is nothing to remove. After a
    // failure it must not stay beside the original.
    if (!ok) {
        removeIfExists(rebuilt);
        for (const char *suffix : kSideSuffixes)
            removeIfExists(rebuilt + QLatin1String(suffix));
        return false;
    }
    qCInfo(lcTamsodesk) << "client database rebuilt with" << dumpRows << "readable rows; backup at" << backupPath();
    return true;
}

bool DatabaseRepair::runShell(const QStringList &arguments, const QString &inputFile, const QString &outputFile)
{
    QProcess shell;
    shell.setProgram(shellProgram());
    // No start-up file of the user may change what the shell writes or reads.
    shell.setArguments(QStringList{QStringLiteral("-batch"), QStringLiteral("-init"), QProcess::nullDevice()} + arguments);
    // With the null device the shell meets the end of its input at once instead of waiting for
    // this process to send some.
    shell.setStandardInputFile(inputFile.isEmpty() ? QProcess::nullDevice() : inputFile);
    if (!outputFile.isEmpty())
        shell.setStandardOutputFile(outputFile);
    shell.start(QIODevice::ReadOnly);
    if (!shell.waitForStarted())
        return fail(QStringLiteral("cannot start %1: %2").arg(shell.program(), shell.errorString()));
    // Blocks the calling thread, by default for up to 30000 ms, and a repair runs the shell twice.
    // Output left by a killed shell is not used, as repair() then deletes it.
    if (!shell.waitForFinished(m_shellTimeoutMs)) {
        shell.kill();
        shell.waitForFinished(1000);
        return fail(QStringLiteral("%1 did not finish within %2 ms").arg(shell.program()).arg(m_shellTimeoutMs));
    }
    if (shell.exitStatus() != QProcess::NormalExit)
        return fail(QStringLiteral("%1 crashed").arg(shell.program()));
    // Messages do not fail the run, since a damaged file can cause them while its readable rows
    // still come out. repair() judges the files afterwards. At most 2000 bytes are logged.
    const QByteArray errors = shell.readAllStandardError().trimmed();
    if (!errors.isEmpty())
        qCWarning(lcTamsodesk) << "sqlite3:" << errors.left(2000);
    return true;
}

bool DatabaseRepair::rewriteRepairScript()
{
    QFile file(scriptPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray content = file.readAll();
    file.close();

    // The closing line is "ROLLBACK; -- due to errors" when the shell could not
    // read everything; the statements before it are what was readable.
    int end = content.size();
    while (end > 0 && (content.at(end - 1) == '\n' || content.at(end - 1) == '\r'))
        --end;
    // For "A;", a line break, "ROLLBACK; -- due to errors" and a final break, end is 29 and
    // lineStart is 3, so the replacement covers exactly the last line. With no earlier break
    // lastIndexOf gives -1 and lineStart becomes 0.
    const int lineStart = content.lastIndexOf('\n', end - 1) + 1;
    const QByteArray lastLine = content.mid(lineStart, end - lineStart);
    // A dump that closed with COMMIT needs no change, and leaving it alone counts as success.
    if (!lastLine.startsWith("ROLLBACK;"))
        return true;
    content.replace(lineStart, end - lineStart, "COMMIT;");

    // QSaveFile replaces the script at commit(). A failed write is remembered and makes commit()
    // return false, with the old script left in place.
    QSaveFile out(scriptPath());
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(content);
    return out.commit();
}
