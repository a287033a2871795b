/*
 * Lists and updates the signed-in student's rows in the datacache table, and moves the tables of
 * earlier clients into it. Listing and expiry updates ask ConfigureManager for the student on each
 * call and match nothing when nobody is signed in; the import does not look at the student and
 * moves the rows of everyone in the old table. Listed rows pass through toEntry, which turns
 * columns into JSON and adds what the page needs. Functions return false with error set by the
 * step that failed, and the caller's list is replaced only on success.
 */
#include "datacachestore.h"

#include "configuremanager.h"
#include "managerlibs.h"
#include "path.h"
#include "sqlitedb.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QVariantMap>

namespace DataCacheStore {

namespace {

// Columns of a row as the caches hand them out (and as earlier clients kept them).
const char *const kRowColumns[] = {
    "tmId", "productId", "lessonId", "classId", "progress", "filePath", "data", "goodsType",
    "resourceId", "resourceName", "resourceType", "fileSize", "downloadUrl", "expireTime",
};

// The pointer is dereferenced at once, so ManagerLibs must have its database ready before the
// first call.
SqliteDB &db()
{
    return *ManagerLibs::Instance().getSqliteDB();
}

// Integers go out as double, which holds whole numbers exactly up to 9007199254740992. A null
// column becomes JSON null, so the page can tell it from empty text; other types go out as text.
QJsonValue toJson(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return double(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.isNull() ? QJsonValue() : QJsonValue(value.toString());
    }
}

QJsonObject toEntry(const QVariantMap &row)
{
    QJsonObject entry;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        entry.insert(it.key(), toJson(it.value()));
    // The page reads the task data as an object (a cached video's "data" opens the player).
    const QJsonDocument data = QJsonDocument::fromJson(row.value(QStringLiteral("data")).toString().toUtf8());
    // This replaces the text that the loop put under "data", so it has to come after it. Missing
    // or unreadable task data becomes an empty object, never text or null.
    entry.insert(QStringLiteral("data"), data.isObject() ? data.object() : QJsonObject());
    const QString filePath = row.value(QStringLiteral("filePath")).toString();
    // Worked out at each listing and not stored, so a file deleted by hand shows up as false the
    // next time. A folder at that path does not count.
    entry.insert(QStringLiteral("fileExists"), !filePath.isEmpty() && QFileInfo(filePath).isFile());
    return entry;
}

// exists is set only when the query itself worked; look at it only after a true return.
bool tableExists(const QString &table, bool &exists, QString &error)
{
    QList<QVariantMap> rows;
    if (!db().queryRows(PATH::Instance().db(),
                        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                        {table}, rows, error))
        return false;
    exists = !rows.isEmpty();
    return true;
}

} // namespace

bool list(FileType type, int productId, QJsonArray &entries, QString &error)
{
    const qint64 tmId = ConfigureManager::Instance().getTmId();
    // Nobody signed in has no rows, whatever rows without a student hold.
    if (tmId <= 0) {
        entries = QJsonArray();
        return true;
    }
    QString sql = QStringLiteral("SELECT id, type, tmId, productId, lessonId, classId, progress, filePath, data, "
                                 "goodsType, resourceId, resourceName, resourceType, fileSize, downloadUrl, "
                                 "expireTime FROM datacache WHERE tmId = ? AND type = ?");
    // The values stand in the order of the question marks, so the optional product condition has
    // to add its text and its value together, both at the end.
    QVariantList values{tmId, int(type)};
    if (productId > 0) {
        sql += QStringLiteral(" AND productId = ?");
        values << productId;
    }
    sql += QStringLiteral(" ORDER BY id");

    QList<QVariantMap> rows;
    if (!db().queryRows(PATH::Instance().db(), sql, values, rows, error))
        return false;
    // Built apart from entries, so a failed query leaves the caller's list as it was.
    QJsonArray result;
    for (const QVariantMap &row : qAsConst(rows))
        result.append(toEntry(row));
    entries = result;
    return true;
}

bool updateExpireTime(const QString &resourceId, int expireTime, QString &error)
{
    const qint64 tmId = ConfigureManager::Instance().getTmId();
    if (tmId <= 0) {
        error = QStringLiteral("no cached file of this resource");
        return false;
    }
    QList<QVariantMap> rows;
    // An UPDATE that matches no row still succeeds in SQL, so the rows are counted first to report
    // a resource that the student has not cached.
    if (!db().queryRows(PATH::Instance().db(),
                        QStringLiteral("SELECT COUNT(*) AS n FROM datacache WHERE tmId = ? AND resourceId = ?"),
                        {tmId, resourceId}, rows, error))
        return false;
    if (rows.isEmpty() || rows.first().value(QStringLiteral("n")).toLongLong() == 0) {
        error = QStringLiteral("no cached file of this resource");
        return false;
    }
    // No file type in the condition: a video and a handout with the same resource id both get the
    // new expiry.
    return db().exec(PATH::Instance().db(),
                     QStringLiteral("UPDATE datacache SET expireTime = ? WHERE tmId = ? AND resourceId = ?"),
                     {expireTime, tmId, resourceId}, error);
}

// Safe to repeat: after a successful import the old table is gone, and the next call returns true
// at the existence check.
bool importOldTable(FileType type, const QString &oldTable, QString &error)
{
    bool exists = false;
    if (!tableExists(oldTable, exists, error))
        return false;
    if (!exists)
        return true;

    // Column names come from our own list, never from the old table's text.
    QList<QVariantMap> info;
    if (!db().queryRows(PATH::Instance().db(), QStringLiteral("SELECT name FROM pragma_table_info(?)"),
                        {oldTable}, info, error))
        return false;
    // SQLite ignores case in column names, so both sides are compared in lower case: an old
    // "FilePath" still matches "filePath".
    QSet<QString> present;
    for (const QVariantMap &column : qAsConst(info))
        present.insert(column.value(QStringLiteral("name")).toString().toLower());
    // The copy below recognises files already present by their path, so it cannot run without this
    // column. The old table is left untouched.
    if (!present.contains(QStringLiteral("filepath"))) {
        error = QStringLiteral("the old cache table %1 has no file paths").arg(oldTable);
        return false;
    }
    // Only columns that both sides know are copied, in the order of kRowColumns. An old table with
    // just data, filePath and tmId gives "tmId, filePath, data"; the other columns take
    // datacache's defaults.
    QStringList columns;
    for (const char *column : kRowColumns) {
        if (present.contains(QString::fromLatin1(column).toLower()))
            columns << QString::fromLatin1(column);
    }
    const QString columnList = columns.join(QStringLiteral(", "));
    // oldTable is one of our fixed names and was found in sqlite_master above.
    const QString quotedOld = QLatin1Char('"') + oldTable + QLatin1Char('"');
    // With those three columns the first statement reads INSERT INTO datacache (tmId, filePath,
    // data, type) SELECT tmId, filePath, data, ? and so on. The first bound type fills the new
    // column, the second limits the search for known paths to that type. The old id is not copied,
    // so rows get new ones.
    const QList<SqlStatement> statements{
        SqlStatement(QStringLiteral("INSERT INTO datacache (%1, type) SELECT %1, ? FROM %2 "
                                    "WHERE filePath NOT IN (SELECT filePath FROM datacache WHERE type = ?)")
                         .arg(columnList, quotedOld),
                     {int(type), int(type)}),
        SqlStatement(QStringLiteral("DROP TABLE %1").arg(quotedOld)),
    };
    // Copy and drop share one transaction: if either fails, the old table keeps its rows for
    // another try.
    return db().tanscation(PATH::Instance().db(), statements, error);
}

} // namespace DataCacheStore
