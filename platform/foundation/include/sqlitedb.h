#pragma once

#include "foundation_export.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <map>
#include <memory>

struct sqlite3;

// One SQL statement with its values. Values are always bound to the statement's
// parameters ("?", "?NNN", ":name", "@name", "$name" in order of appearance); they are
// never pasted into the text.
struct FOUNDATION_EXPORT SqlStatement
{
    SqlStatement() = default;
    SqlStatement(const QString &statement, const QVariantList &values = {})
        : sql(statement), params(values) {}
    SqlStatement(const char *statement, const QVariantList &values = {})
        : sql(QString::fromUtf8(statement)), params(values) {}

    QString sql;
    QVariantList params;
};

// A small database layer over SQLite 3.
//
// open() hands out a handle (an int from 1 up, 0 on failure) for a connection that lives
// until close(); every operation also exists on a database file path, which opens a
// connection for that one call. Each call runs exactly one statement: text after the first
// statement (other than blanks and comments) is refused, so a value that slipped into a
// statement's text cannot start another one. A statement's parameter count must match the
// values given. tanscation() applies all its statements or none.
//
// Results: query() writes a JSON array with one object per row (column name → value;
// integers and reals as numbers, text as strings, NULL as null, blobs as Base64 strings);
// queryRows() gives the same rows as maps. insert() gives the last inserted row id.
// Errors carry SQLite's message; statements and values are never logged.
class FOUNDATION_EXPORT SqliteDB
{
public:
    SqliteDB();
    ~SqliteDB();
    SqliteDB(const SqliteDB &) = delete;
    SqliteDB &operator=(const SqliteDB &) = delete;

    // What a connection may reach besides its own file.
    enum class Reach {
        AnyFile,
        // ATTACH DATABASE and VACUUM INTO (which attaches its target) are refused:
        // statements that come from elsewhere stay in the file they were given. A plain
        // VACUUM works. So are the settings under which a process killed in a write
        // leaves half a transaction or a broken file (journal_mode OFF or MEMORY,
        // synchronous OFF, writable_schema).
        OwnFileOnly,
    };

    // Opens (creating when missing) the database file; 0 and error on failure, also when
    // the file is not a database.
    int open(const QString &path, QString &error, Reach reach = Reach::AnyFile);
    // Closes the handle; false when no such handle is open.
    bool close(int handle);
    // Closes every handle open on that file; false when there was none.
    bool close(const QString &path);
    bool isOpen(int handle) const;

    bool exec(int handle, const QString &sql, QString &error);
    bool exec(int handle, const QString &sql, const QVariantList &params, QString &error);
    bool exec(const QString &path, const QString &sql, QString &error);
    bool exec(const QString &path, const QString &sql, const QVariantList &params, QString &error);

    bool insert(int handle, const QString &sql, int &result, QString &error);
    bool insert(int handle, const QString &sql, const QVariantList &params, int &result, QString &error);
    bool insert(const QString &path, const QString &sql, int &result, QString &error);
    bool insert(const QString &path, const QString &sql, const QVariantList &params, int &result,
                QString &error);

    bool query(int handle, const QString &sql, QString &result, QString &error);
    bool query(int handle, const QString &sql, const QVariantList &params, QString &result,
               QString &error);
    bool query(const QString &path, const QString &sql, QString &result, QString &error);
    bool query(const QString &path, const QString &sql, const QVariantList &params, QString &result,
               QString &error);

    bool queryRows(int handle, const QString &sql, const QVariantList &params,
                   QList<QVariantMap> &rows, QString &error);
    bool queryRows(const QString &path, const QString &sql, const QVariantList &params,
                   QList<QVariantMap> &rows, QString &error);

    // All statements or none (the name keeps the spelling its callers use).
    bool tanscation(int handle, const QStringList &statements, QString &error);
    bool tanscation(int handle, const QList<SqlStatement> &statements, QString &error);
    bool tanscation(const QString &path, const QStringList &statements, QString &error);
    bool tanscation(const QString &path, const QList<SqlStatement> &statements, QString &error);

private:
    struct Connection;
    enum class Mode { Exec, Insert, Query };
    bool run(int handle, const SqlStatement &statement, Mode mode, qint64 *rowId,
             QList<QVariantMap> *rows, QString &error);
    bool run(const QString &path, const SqlStatement &statement, Mode mode, qint64 *rowId,
             QList<QVariantMap> *rows, QString &error);
    bool runTransaction(sqlite3 *db, const QList<SqlStatement> &statements, QString &error);

    mutable QMutex m_mutex;
    std::map<int, std::unique_ptr<Connection>> m_connections;
    int m_nextHandle = 1;
};
