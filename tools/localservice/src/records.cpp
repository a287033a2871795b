/*
 * Stores rows and sessions through one SQLite connection. open() has to succeed first: until then
 * m_db is null and the other methods return their empty or failure value. Each public method takes
 * the mutex for its whole run, prepares a statement, binds, steps and lets the Statement wrapper
 * finalize it, so calls from several threads run one after another. Database::prepare() takes no
 * lock itself and relies on the caller holding it.
 */
#include "records.h"

#include "localservicelogging.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>

#include <sqlite3.h>

namespace localservice {

namespace {

// Runs when a Statement leaves its scope, on early returns too. A statement left open would keep
// sqlite3_close() from closing the connection.
struct StatementCloser {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

QByteArray tokenHash(const QString &token)
{
    // Hex text of 64 characters, the only form of the token that reaches the table. Lookup and
    // removal must hash the same way or they find nothing.
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

void bindText(sqlite3_stmt *statement, int index, const QByteArray &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; callers pass temporaries that are gone
    // before the statement is stepped.
    sqlite3_bind_text(statement, index, text.constData(), text.size(), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt *statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
}

// Run on each open: IF NOT EXISTS leaves the tables and rows of an earlier run in place.
const char kSchema[] =
    // A test service: a lost last row after a power cut is no loss, a sync per row is.
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS records("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, at_ms INTEGER NOT NULL, kind TEXT NOT NULL,"
    " tm_id INTEGER NOT NULL DEFAULT 0, live_room_id TEXT NOT NULL DEFAULT '', body TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS records_kind ON records(kind);"
    "CREATE TABLE IF NOT EXISTS sessions("
    " token_hash TEXT PRIMARY KEY, tm_id INTEGER NOT NULL, created_ms INTEGER NOT NULL);";

} // namespace

struct Records::Database {
    sqlite3 *handle = nullptr;
    ~Database()
    {
        if (handle)
            sqlite3_close(handle);
    }
    Statement prepare(const char *sql) const
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK)
            qCWarning(lcLocalservice, "records: cannot prepare a statement: %s", sqlite3_errmsg(handle));
        // On failure SQLite leaves the pointer null, so callers test the wrapper and needn't look
        // at an error code.
        return Statement(statement);
    }
};

Records::Records() = default;
Records::~Records() = default;

bool Records::open(const QString &path, QString *error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto db = std::make_unique<Database>();
    if (sqlite3_open_v2(path.toUtf8().constData(), &db->handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db->handle)));
        return false;
    }
    // Waits up to 5000 ms for a lock held by another connection, such as a shell on the same file,
    // before reporting busy.
    sqlite3_busy_timeout(db->handle, 5000);
    char *message = nullptr;
    if (sqlite3_exec(db->handle, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = QStringLiteral("cannot prepare %1: %2").arg(path, QString::fromUtf8(message));
        sqlite3_free(message);
        return false;
    }
    // Taken over only once the schema is in place, so a failed open leaves m_db as it was.
    m_db = std::move(db);
    return true;
}

qint64 Records::add(const QString &kind, qint64 tmId, const QString &liveRoomId, const QJsonObject &body)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db)
        return -1;
    Statement statement = m_db->prepare(
        "INSERT INTO records(at_ms, kind, tm_id, live_room_id, body) VALUES(?, ?, ?, ?, ?)");
    if (!statement)
        return -1;
    sqlite3_bind_int64(statement.get(), 1, QDateTime::currentMSecsSinceEpoch());
    bindText(statement.get(), 2, kind.toUtf8());
    sqlite3_bind_int64(statement.get(), 3, tmId);
    bindText(statement.get(), 4, liveRoomId.toUtf8());
    bindText(statement.get(), 5, QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        qCWarning(lcLocalservice, "records: a %s row was not written: %s", qPrintable(kind), sqlite3_errmsg(m_db->handle));
        return -1;
    }
    // Still under the mutex, so the id is this row's and not that of another thread's insert.
    return sqlite3_last_insert_rowid(m_db->handle);
}

QList<Records::Row> Records::rows(const QString &kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<Row> rows;
    if (!m_db)
        return rows;
    // ?1 stands twice but is bound once. With an empty kind the first test holds for each row;
    // with "answer" only the second can hold.
    Statement statement = m_db->prepare(
        "SELECT id, at_ms, kind, tm_id, live_room_id, body FROM records WHERE ?1 = '' OR kind = ?1 ORDER BY id");
    if (!statement)
        return rows;
    bindText(statement.get(), 1, kind.toUtf8());
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        Row row;
        row.id = sqlite3_column_int64(statement.get(), 0);
        row.atMs = sqlite3_column_int64(statement.get(), 1);
        row.kind = columnText(statement.get(), 2);
        row.tmId = sqlite3_column_int64(statement.get(), 3);
        row.liveRoomId = columnText(statement.get(), 4);
        row.body = QJsonDocument::fromJson(columnText(statement.get(), 5).toUtf8()).object();
        rows.append(row);
    }
    return rows;
}

// Unlike in rows(), an empty kind has no special meaning here and counts rows whose kind is empty.
int Records::count(const QString &kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db)
        return 0;
    Statement statement = m_db->prepare("SELECT COUNT(*) FROM records WHERE kind = ?");
    if (!statement)
        return 0;
    bindText(statement.get(), 1, kind.toUtf8());
    return sqlite3_step(statement.get()) == SQLITE_ROW ? sqlite3_column_int(statement.get(), 0) : 0;
}

void Records::addSession(const QString &token, qint64 tmId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db)
        return;
    // token_hash is the primary key, so adding a known token again replaces its row with the new
    // student and time.
    Statement statement = m_db->prepare(
        "INSERT OR REPLACE INTO sessions(token_hash, tm_id, created_ms) VALUES(?, ?, ?)");
    if (!statement)
        return;
    bindText(statement.get(), 1, tokenHash(token));
    sqlite3_bind_int64(statement.get(), 2, tmId);
    sqlite3_bind_int64(statement.get(), 3, QDateTime::currentMSecsSinceEpoch());
    if (sqlite3_step(statement.get()) != SQLITE_DONE)
        qCWarning(lcLocalservice, "records: a session was not written: %s", sqlite3_errmsg(m_db->handle));
}

qint64 Records::sessionStudent(const QString &token) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db || token.isEmpty())
        return 0;
    Statement statement = m_db->prepare("SELECT tm_id FROM sessions WHERE token_hash = ?");
    if (!statement)
        return 0;
    bindText(statement.get(), 1, tokenHash(token));
    return sqlite3_step(statement.get()) == SQLITE_ROW ? sqlite3_column_int64(statement.get(), 0) : 0;
}

void Records::removeSession(const QString &token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db)
        return;
    Statement statement = m_db->prepare("DELETE FROM sessions WHERE token_hash = ?");
    if (!statement)
        return;
    bindText(statement.get(), 1, tokenHash(token));
    sqlite3_step(statement.get());
}

} // namespace localservice
