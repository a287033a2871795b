#pragma once
// What students send, kept in an SQLite file of the data folder so a test (or a
// person with the sqlite3 shell) can read it back: one row per answer, progress
// range, data point, credit, red-envelope draw, upload... with its kind, the
// student, the live room and the request body. Also the sign-in sessions, kept
// by the hash of their token only. Any thread.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

struct sqlite3;

namespace localservice {

class Records
{
public:
    Records();
    ~Records();
    Records(const Records &) = delete;
    Records &operator=(const Records &) = delete;

    bool open(const QString &path, QString *error);

    // Returns the row id, -1 when the row could not be written (logged).
    qint64 add(const QString &kind, qint64 tmId, const QString &liveRoomId, const QJsonObject &body);

    struct Row {
        qint64 id = 0;
        qint64 atMs = 0;
        QString kind;
        qint64 tmId = 0;
        QString liveRoomId;
        QJsonObject body;
    };
    // Rows of one kind (all kinds when empty), oldest first.
    QList<Row> rows(const QString &kind = QString()) const;
    int count(const QString &kind) const;

    void addSession(const QString &token, qint64 tmId);
    // The student of a token, 0 for an unknown one.
    qint64 sessionStudent(const QString &token) const;
    void removeSession(const QString &token);

private:
    struct Database;
    mutable std::mutex m_mutex;
    std::unique_ptr<Database> m_db;
};

} // namespace localservice
