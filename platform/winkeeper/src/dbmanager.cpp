/*
 * Prepares the client database and reads and writes the single stored login. initDB creates the
 * folder, then both tables, then any download-cache columns still missing, and last the index,
 * stopping at the first failure. One column list drives both the creation and the upgrade of the
 * cache table. The login calls expect the table to exist already, so initDB has to succeed before
 * them. Errors come back as text through the caller's string.
 */
#include "dbmanager.h"

#include "managerlibs.h"
#include "path.h"
#include "sqlitedb.h"
#include "winkeeperlogging.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

const char DBManager::kLoginTable[] = "login";
const char DBManager::kDataCacheTable[] = "datacache";

namespace {

// Column name and type of a download-cache row, in the order rows are written.
struct Column
{
    const char *name;
    const char *type;
};

// A column added here reaches new databases through createDataCacheSql and existing ones through
// addMissingDataCacheColumns. Keep a non-null default on each entry: SQLite refuses to add a NOT
// NULL column to an existing table without one.
const Column kDataCacheColumns[] = {
    {"tmId", "INTEGER NOT NULL DEFAULT 0"},
    {"type", "INTEGER NOT NULL DEFAULT 0"},          // 1 video, 2 handout
    {"productId", "INTEGER NOT NULL DEFAULT 0"},
    {"lessonId", "INTEGER NOT NULL DEFAULT 0"},
    {"classId", "INTEGER NOT NULL DEFAULT 0"},
    {"progress", "INTEGER NOT NULL DEFAULT 0"},      // 100 once the file is complete
    {"filePath", "TEXT NOT NULL DEFAULT ''"},
    {"data", "TEXT NOT NULL DEFAULT ''"},            // the page's task data as JSON text
    {"goodsType", "TEXT NOT NULL DEFAULT ''"},
    {"resourceId", "TEXT NOT NULL DEFAULT ''"},
    {"resourceName", "TEXT NOT NULL DEFAULT ''"},
    {"resourceType", "INTEGER NOT NULL DEFAULT 0"},
    {"fileSize", "INTEGER NOT NULL DEFAULT 0"},
    {"downloadUrl", "TEXT NOT NULL DEFAULT ''"},
    {"expireTime", "INTEGER NOT NULL DEFAULT 0"},
};

// The id column is put in front of the list, giving "CREATE TABLE IF NOT EXISTS datacache (id
// INTEGER PRIMARY KEY AUTOINCREMENT, tmId INTEGER NOT NULL DEFAULT 0, ...)".
QString createDataCacheSql()
{
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const Column &column : kDataCacheColumns)
        columns << QStringLiteral("%1 %2").arg(QLatin1String(column.name), QLatin1String(column.type));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(QLatin1String(DBManager::kDataCacheTable), columns.join(QStringLiteral(", ")));
}

// An older client may have made the table with fewer columns.
bool addMissingDataCacheColumns(SqliteDB &db, const QString &path, QString &error)
{
    QList<QVariantMap> rows;
    if (!db.queryRows(path, QStringLiteral("PRAGMA table_info(datacache)"), {}, rows, error))
        return false;
    QSet<QString> present;
    // SQLite compares column names without regard to case, so both sides are lowered. Otherwise a
    // table holding "tmid" would seem to lack "tmId", and the ALTER would fail on a duplicate
    // column.
    for (const QVariantMap &row : qAsConst(rows))
        present.insert(row.value(QStringLiteral("name")).toString().toLower());

    QList<SqlStatement> additions;
    for (const Column &column : kDataCacheColumns) {
        if (!present.contains(QString::fromLatin1(column.name).toLower()))
            additions << SqlStatement(QStringLiteral("ALTER TABLE datacache ADD COLUMN %1 %2")
                                          .arg(QLatin1String(column.name), QLatin1String(column.type)));
    }
    // With nothing to add, this succeeds without touching the database again, the usual case once
    // a table is up to date.
    return additions.isEmpty() || db.tanscation(path, additions, error);
}

} // namespace

bool DBManager::initDB()
{
    QString error;
    return initDB(error);
}

bool DBManager::initDB(QString &error)
{
    const QString path = PATH::Instance().db();
    const QString folder = QFileInfo(path).absolutePath();
    // SQLite creates a missing database file but not its folder. mkpath also returns true when the
    // folder already exists.
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot create the database folder %1").arg(folder);
        qCCritical(lcWinkeeper) << "DBManager::initDB" << error;
        return false;
    }

    SqliteDB &db = *ManagerLibs::Instance().getSqliteDB();
    // The CHECK on id limits the login table to one row.
    const QList<SqlStatement> statements{
        SqlStatement(QStringLiteral("CREATE TABLE IF NOT EXISTS login ("
                                    "id INTEGER PRIMARY KEY CHECK (id = 1), "
                                    "data TEXT NOT NULL)")),
        SqlStatement(createDataCacheSql()),
    };
    // The order matters: table_info returns no rows for a missing table, so the tables must exist
    // before the columns are compared. The index below names columns that an older table may lack,
    // so it comes after both.
    if (!db.tanscation(path, statements, error) || !addMissingDataCacheColumns(db, path, error)) {
        qCCritical(lcWinkeeper) << "DBManager::initDB failed:" << error;
        return false;
    }
    // The cache pages look rows up by lesson and resource for one student.
    if (!db.exec(path, QStringLiteral("CREATE INDEX IF NOT EXISTS datacache_lesson "
                                      "ON datacache (tmId, lessonId, resourceId, type)"), error)) {
        qCCritical(lcWinkeeper) << "DBManager::initDB index failed:" << error;
        return false;
    }
    return true;
}

bool DBManager::queryLoginTable(QString &data, QString &error)
{
    QList<QVariantMap> rows;
    if (!ManagerLibs::Instance().getSqliteDB()->queryRows(
            PATH::Instance().db(), QStringLiteral("SELECT data FROM login WHERE id = 1"), {}, rows, error))
        return false;
    // An empty result is not a database error, so queryRows succeeds and the missing login gets
    // its own message. data is left untouched on either failure.
    if (rows.isEmpty()) {
        error = QStringLiteral("no stored login");
        return false;
    }
    data = rows.first().value(QStringLiteral("data")).toString();
    return true;
}

bool DBManager::updataLoginTable(const QString &data, QString &error)
{
    // With id fixed at 1, the first call inserts the row and later ones replace it.
    return ManagerLibs::Instance().getSqliteDB()->exec(
        PATH::Instance().db(),
        QStringLiteral("INSERT OR REPLACE INTO login (id, data) VALUES (1, ?)"),
        {data}, error);
}
