/*
 * Runs SQL on SQLite databases, either on a connection kept open under an integer handle or on one
 * opened from a path for a single call and closed when it returns. Both ways open through
 * openDatabase and execute through runStatement, which binds the values, steps the statement and
 * collects rows that can then be turned into JSON. m_mutex guards the table of connections and is
 * held while a handle's statements run, so calls by handle take turns even on different databases.
 * Calls by path don't take it and meet other connections only through SQLite's own file locks.
 */
#include "sqlitedb.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

namespace {

// Waits for another connection's lock before giving up with "database is locked".
constexpr int kBusyTimeoutMs = 5000;

// sqlite3_close_v2 accepts a connection that still has unfinalized statements and frees it when
// the last of them is gone, so a statement that outlives its DbPtr doesn't make the close fail.
struct DbCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer
{
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// A setting that lets a killed process leave its file with half a transaction or
// a broken schema: a journal kept in memory or none (the file then holds what an
// uncommitted transaction had written when the process died), no syncing, and
// writing the schema table by hand.
bool losesDataWhenKilled(const char *pragma, const char *value)
{
    if (!pragma || !value)
        return false; // reading a setting changes nothing
    // Case and outer spaces must not matter: Journal_Mode with " OFF " is compared as journal_mode
    // with "off", and is refused.
    const QByteArray name = QByteArray(pragma).toLower();
    const QByteArray setting = QByteArray(value).trimmed().toLower();
    if (name == "journal_mode")
        return setting == "off" || setting == "memory";
    if (name == "synchronous")
        return setting == "off" || setting == "0";
    // Tested the other way round: whatever is not a listed spelling of off counts as switching it
    // on, so "1", "on" and "reset" are all refused.
    if (name == "writable_schema")
        return setting != "off" && setting != "0" && setting != "false" && setting != "no";
    return false;
}

// Refuses every ATTACH but the private temporary database that a plain
// VACUUM attaches (an empty file name). VACUUM INTO attaches its target by
// name and is refused with it; a name that is no plain text is refused too.
// Also refuses the settings that would lose committed data when the process is
// killed in a write.
int ownFileOnly(void *, int action, const char *first, const char *second, const char *, const char *)
{
    if (action == SQLITE_PRAGMA)
        return losesDataWhenKilled(first, second) ? SQLITE_DENY : SQLITE_OK;
    if (action != SQLITE_ATTACH)
        return SQLITE_OK;
    return first && first[0] == '\0' ? SQLITE_OK : SQLITE_DENY;
}

QString lastError(sqlite3 *db)
{
    // Copied at once, because SQLite may overwrite the message on the next call on this
    // connection.
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QString canonicalPath(const QString &path)
{
    // ":memory:" and "file:" names are not plain paths; made absolute, they would no longer be
    // recognisable. Other names are made comparable for close(path): with /srv as the working
    // directory, "data/../a.db" becomes "/srv/a.db". Symbolic links are not resolved.
    if (path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("file:")))
        return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

DbPtr openDatabase(const QString &path, QString &error)
{
    // SQLite would take an empty name as a request for a temporary database that vanishes on
    // close, so it is refused here.
    if (path.isEmpty()) {
        error = QStringLiteral("no database file given");
        return nullptr;
    }
    sqlite3 *raw = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                   nullptr);
    // Owned before rc is looked at: a failed open usually still returns a handle that has to be
    // closed. raw is null only when SQLite could not allocate one, and then the text has to come
    // from the code alone.
    DbPtr db(raw);
    if (rc != SQLITE_OK) {
        error = raw ? lastError(raw) : QString::fromUtf8(sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // SQLite opens lazily: read the header now so a file that is no database fails here.
    sqlite3_stmt *probe = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA schema_version;", -1, &probe, nullptr) != SQLITE_OK) {
        error = lastError(db.get());
        return nullptr;
    }
    StmtPtr probeHolder(probe);
    const int step = sqlite3_step(probe);
    // A newly created, empty file passes as well: its schema version is reported as 0.
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        error = lastError(db.get());
        return nullptr;
    }
    return db;
}

bool bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    // A null QString or QByteArray is stored as NULL too, while an empty one that is not null is
    // stored as an empty text or blob.
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(stmt, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // The bits are kept, so a value above the signed range turns negative:
        // 18446744073709551615 is stored as -1 and columnValue reads it as -1.
        return sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(value.toULongLong()))
            == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy. It is needed because bytes is gone when
        // this block ends, before the statement is stepped; the same holds for text below.
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT)
            == SQLITE_OK;
    }
    default: {
        // Whatever else QVariant can turn into a string is stored as text, a date for example; a
        // type it can't convert ends up as an empty text.
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8)
            == SQLITE_OK;
    }
    }
}

QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    // The type belongs to the stored value, not to the column's declaration, so one column can
    // give different types from row to row.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
            sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB:
        // For a zero-length blob SQLite returns a null pointer, which makes a null but valid
        // value: rowsToJson writes it as an empty string, not as null.
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                                   sqlite3_column_bytes(stmt, column)));
    default:
        // NULL becomes an invalid QVariant, which is what rowsToJson tests for.
        return QVariant();
    }
}

// Prepares, binds and steps one statement. Refuses a text with a second statement after
// the first and a parameter count that does not match the values.
bool runStatement(sqlite3 *db, const SqlStatement &statement, QList<QVariantMap> *rows,
                  QString &error)
{
    const QByteArray sql = statement.sql.toUtf8();
    const char *tail = nullptr;
    sqlite3_stmt *raw = nullptr;
    // The length counts the terminating zero that QByteArray keeps, which spares SQLite a copy of
    // the text.
    if (sqlite3_prepare_v2(db, sql.constData(), sql.size() + 1, &raw, &tail) != SQLITE_OK) {
        error = lastError(db);
        return false;
    }
    StmtPtr stmt(raw);
    // A text of nothing but spaces or comments compiles without an error but gives no statement.
    if (!stmt) {
        error = QStringLiteral("empty statement");
        return false;
    }
    // Compiling the rest shows whether it holds anything to run, and it is never stepped. "SELECT
    // 1; -- note" passes, because its rest compiles to no statement; "SELECT 1; SELECT 2" is
    // refused, and so is a rest that doesn't compile.
    if (tail && *tail) {
        sqlite3_stmt *rest = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, -1, &rest, nullptr);
        StmtPtr restHolder(rest);
        if (rc != SQLITE_OK || rest) {
            error = QStringLiteral("only one statement is allowed per call");
            return false;
        }
    }

    // This is the highest parameter number, not the count of places: "?1 + ?1" takes one value,
    // and a lone "?3" takes three.
    const int expected = sqlite3_bind_parameter_count(stmt.get());
    if (expected != statement.params.size()) {
        error = QStringLiteral("the statement takes %1 values, %2 given")
                    .arg(expected)
                    .arg(statement.params.size());
        return false;
    }
    for (int i = 0; i < expected; ++i) {
        // SQLite numbers parameters from 1, the list from 0.
        if (!bindValue(stmt.get(), i + 1, statement.params.at(i))) {
            error = lastError(db);
            return false;
        }
    }

    const int columns = sqlite3_column_count(stmt.get());
    for (;;) {
        // Stepped to the end even when no rows are wanted, so a SELECT run under Exec is carried
        // through and its rows are dropped.
        const int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW) {
            error = lastError(db);
            return false;
        }
        if (rows) {
            QVariantMap row;
            // The map is keyed by column name: of two columns with the same name the later one
            // stays, so "SELECT a.id, b.id" needs aliases to give both. The order of the columns
            // is lost.
            for (int c = 0; c < columns; ++c)
                row.insert(QString::fromUtf8(sqlite3_column_name(stmt.get(), c)),
                           columnValue(stmt.get(), c));
            rows->append(row);
        }
    }
}

bool execPlain(sqlite3 *db, const char *sql, QString &error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite allocated the message, so it is copied here and then given back with
        // sqlite3_free, which accepts null.
        error = message ? QString::fromUtf8(message) : lastError(db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

QString rowsToJson(const QList<QVariantMap> &rows)
{
    // No rows give "[]", not an empty string.
    QJsonArray array;
    for (const QVariantMap &row : rows) {
        QJsonObject object;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            const QVariant &v = it.value();
            if (!v.isValid())
                object.insert(it.key(), QJsonValue::Null);
            else if (v.userType() == QMetaType::QByteArray)
                object.insert(it.key(), QString::fromLatin1(v.toByteArray().toBase64()));
            else if (v.userType() == QMetaType::LongLong)
                object.insert(it.key(), QJsonValue(v.toLongLong()));
            else if (v.userType() == QMetaType::Double)
                object.insert(it.key(), v.toDouble());
            else
                object.insert(it.key(), v.toString());
        }
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<SqlStatement> toStatements(const QStringList &texts)
{
    QList<SqlStatement> statements;
    statements.reserve(texts.size());
    for (const QString &text : texts)
        statements.append(SqlStatement(text));
    return statements;
}

} // namespace

struct SqliteDB::Connection
{
    DbPtr db;
    // Kept in canonicalPath's form, the one close(path) compares with.
    QString path;
};

SqliteDB::SqliteDB() = default;
// Defined here because destroying the stored connections needs the complete Connection type.
// Connections still open are closed with the object.
SqliteDB::~SqliteDB() = default;

int SqliteDB::open(const QString &path, QString &error, Reach reach)
{
    // Opened before the lock is taken, so waiting on a busy file doesn't hold up calls on other
    // handles. On failure the result is 0, with error set.
    DbPtr db = openDatabase(path, error);
    if (!db)
        return 0;
    if (reach == Reach::OwnFileOnly) {
        sqlite3_set_authorizer(db.get(), ownFileOnly, nullptr);
        // The one that VACUUM needs.
        sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, 1);
    }
    QMutexLocker lock(&m_mutex);
    // Numbers go up and are not given out again after a close, so an old handle finds nothing
    // instead of someone else's connection.
    const int handle = m_nextHandle++;
    auto connection = std::make_unique<Connection>();
    connection->db = std::move(db);
    connection->path = canonicalPath(path);
    m_connections.emplace(handle, std::move(connection));
    return handle;
}

bool SqliteDB::close(int handle)
{
    QMutexLocker lock(&m_mutex);
    // Erasing the entry destroys its DbPtr, which closes the database. An unknown handle gives
    // false.
    return m_connections.erase(handle) > 0;
}

bool SqliteDB::close(const QString &path)
{
    const QString wanted = canonicalPath(path);
    QMutexLocker lock(&m_mutex);
    bool closed = false;
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        // The same file may be open under several handles; all of them are closed. erase() already
        // returns the next entry, so only the other branch moves on.
        if (it->second->path == wanted) {
            it = m_connections.erase(it);
            closed = true;
        } else {
            ++it;
        }
    }
    return closed;
}

bool SqliteDB::isOpen(int handle) const
{
    QMutexLocker lock(&m_mutex);
    return m_connections.count(handle) > 0;
}

bool SqliteDB::run(int handle, const SqlStatement &statement, Mode mode, qint64 *rowId,
                   QList<QVariantMap> *rows, QString &error)
{
    // Held until the statement is done: otherwise close() on another thread could destroy the
    // connection while it is being stepped.
    QMutexLocker lock(&m_mutex);
    const auto it = m_connections.find(handle);
    if (it == m_connections.end()) {
        error = QStringLiteral("no open database for handle %1").arg(handle);
        return false;
    }
    sqlite3 *db = it->second->db.get();
    if (!runStatement(db, statement, mode == Mode::Query ? rows : nullptr, error))
        return false;
    // Read under the same lock, so no other call by handle can insert in between. SQLite keeps
    // this number per connection: a statement that inserts nothing leaves the previous one, or 0
    // if there was none.
    if (mode == Mode::Insert && rowId)
        *rowId = sqlite3_last_insert_rowid(db);
    return true;
}

bool SqliteDB::run(const QString &path, const SqlStatement &statement, Mode mode, qint64 *rowId,
                   QList<QVariantMap> *rows, QString &error)
{
    // The connection lasts for this call only, so temporary tables, a transaction begun here or
    // the content of ":memory:" are gone when it returns.
    DbPtr db = openDatabase(path, error);
    if (!db)
        return false;
    if (!runStatement(db.get(), statement, mode == Mode::Query ? rows : nullptr, error))
        return false;
    if (mode == Mode::Insert && rowId)
        *rowId = sqlite3_last_insert_rowid(db.get());
    return true;
}

bool SqliteDB::exec(int handle, const QString &sql, QString &error)
{
    return run(handle, SqlStatement(sql), Mode::Exec, nullptr, nullptr, error);
}
bool SqliteDB::exec(int handle, const QString &sql, const QVariantList &params, QString &error)
{
    return run(handle, SqlStatement(sql, params), Mode::Exec, nullptr, nullptr, error);
}
bool SqliteDB::exec(const QString &path, const QString &sql, QString &error)
{
    return run(path, SqlStatement(sql), Mode::Exec, nullptr, nullptr, error);
}
bool SqliteDB::exec(const QString &path, const QString &sql, const QVariantList &params,
                    QString &error)
{
    return run(path, SqlStatement(sql, params), Mode::Exec, nullptr, nullptr, error);
}

bool SqliteDB::insert(int handle, const QString &sql, int &result, QString &error)
{
    return insert(handle, sql, QVariantList(), result, error);
}
bool SqliteDB::insert(int handle, const QString &sql, const QVariantList &params, int &result,
                      QString &error)
{
    qint64 rowId = 0;
    // result is written only on success; after a failure it still holds what the caller put there.
    if (!run(handle, SqlStatement(sql, params), Mode::Insert, &rowId, nullptr, error))
        return false;
    result = static_cast<int>(rowId);
    return true;
}
bool SqliteDB::insert(const QString &path, const QString &sql, int &result, QString &error)
{
    return insert(path, sql, QVariantList(), result, error);
}
bool SqliteDB::insert(const QString &path, const QString &sql, const QVariantList &params,
                      int &result, QString &error)
{
    qint64 rowId = 0;
    if (!run(path, SqlStatement(sql, params), Mode::Insert, &rowId, nullptr, error))
        return false;
    result = static_cast<int>(rowId);
    return true;
}

bool SqliteDB::query(int handle, const QString &sql, QString &result, QString &error)
{
    return query(handle, sql, QVariantList(), result, error);
}
bool SqliteDB::query(int handle, const QString &sql, const QVariantList &params, QString &result,
                     QString &error)
{
    QList<QVariantMap> rows;
    if (!queryRows(handle, sql, params, rows, error))
        return false;
    result = rowsToJson(rows);
    return true;
}
bool SqliteDB::query(const QString &path, const QString &sql, QString &result, QString &error)
{
    return query(path, sql, QVariantList(), result, error);
}
bool SqliteDB::query(const QString &path, const QString &sql, const QVariantList &params,
                     QString &result, QString &error)
{
    QList<QVariantMap> rows;
    if (!queryRows(path, sql, params, rows, error))
        return false;
    result = rowsToJson(rows);
    return true;
}

bool SqliteDB::queryRows(int handle, const QString &sql, const QVariantList &params,
                         QList<QVariantMap> &rows, QString &error)
{
    // Collected apart from the caller's list, because a statement can fail after some rows were
    // read. On failure rows stays as it was; on success it is replaced, not appended to.
    QList<QVariantMap> collected;
    if (!run(handle, SqlStatement(sql, params), Mode::Query, nullptr, &collected, error))
        return false;
    rows = collected;
    return true;
}
bool SqliteDB::queryRows(const QString &path, const QString &sql, const QVariantList &params,
                         QList<QVariantMap> &rows, QString &error)
{
    QList<QVariantMap> collected;
    if (!run(path, SqlStatement(sql, params), Mode::Query, nullptr, &collected, error))
        return false;
    rows = collected;
    return true;
}

// A savepoint works both outside and inside a transaction the caller opened itself.
bool SqliteDB::runTransaction(sqlite3 *db, const QList<SqlStatement> &statements, QString &error)
{
    // With no transaction open this begins one and the RELEASE below commits it. Inside the
    // caller's transaction the RELEASE only merges the changes into it, and they become lasting
    // when the caller commits.
    if (!execPlain(db, "SAVEPOINT tamso_tanscation;", error))
        return false;
    for (int i = 0; i < statements.size(); ++i) {
        QString statementError;
        if (!runStatement(db, statements.at(i), nullptr, statementError)) {
            // Counted from 1 for the reader: a failure at index 2 is reported as "statement 3:
            // ...".
            error = QStringLiteral("statement %1: %2").arg(i + 1).arg(statementError);
            QString ignored;
            // ROLLBACK TO undoes the changes but leaves the savepoint in place; without the
            // RELEASE after it the transaction would stay open. Errors of both go to ignored, so
            // the caller sees the first cause.
            execPlain(db, "ROLLBACK TO tamso_tanscation;", ignored);
            execPlain(db, "RELEASE tamso_tanscation;", ignored);
            return false;
        }
    }
    // When this RELEASE is the commit it can still fail, on a lock held by another connection for
    // instance, and the savepoint then stays open. So it is rolled back and released as above.
    if (!execPlain(db, "RELEASE tamso_tanscation;", error)) {
        QString ignored;
        execPlain(db, "ROLLBACK TO tamso_tanscation;", ignored);
        execPlain(db, "RELEASE tamso_tanscation;", ignored);
        return false;
    }
    return true;
}

bool SqliteDB::tanscation(int handle, const QStringList &statements, QString &error)
{
    return tanscation(handle, toStatements(statements), error);
}
bool SqliteDB::tanscation(int handle, const QList<SqlStatement> &statements, QString &error)
{
    // Held for the whole batch, so no other call by handle can slip a statement into the open
    // savepoint.
    QMutexLocker lock(&m_mutex);
    const auto it = m_connections.find(handle);
    if (it == m_connections.end()) {
        error = QStringLiteral("no open database for handle %1").arg(handle);
        return false;
    }
    return runTransaction(it->second->db.get(), statements, error);
}
bool SqliteDB::tanscation(const QString &path, const QStringList &statements, QString &error)
{
    return tanscation(path, toStatements(statements), error);
}
bool SqliteDB::tanscation(const QString &path, const QList<SqlStatement> &statements,
                          QString &error)
{
    DbPtr db = openDatabase(path, error);
    if (!db)
        return false;
    // An empty list succeeds and changes nothing.
    return runTransaction(db.get(), statements, error);
}
