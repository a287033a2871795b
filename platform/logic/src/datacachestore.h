#pragma once

#include <QJsonArray>
#include <QString>

// The rows of the download cache ("datacache") that the video and handout
// caches share; every value is bound, every statement runs on the shared
// SqliteDB against the client database.
namespace DataCacheStore {

enum FileType { Video = 1, Handout = 2 };

// The signed-in student's rows of that file type, oldest first (none when
// nobody is signed in); productId above 0 keeps that product's rows only.
bool list(FileType type, int productId, QJsonArray &entries, QString &error);

// Sets expireTime of the student's rows of that resource; false when the
// student has no such row.
bool updateExpireTime(const QString &resourceId, int expireTime, QString &error);

// Moves the rows of an earlier client's table (the datacache columns without
// "type") into datacache as that file type, skipping files that are already
// there, and drops the old table; all or nothing. No old table: nothing to do.
bool importOldTable(FileType type, const QString &oldTable, QString &error);

} // namespace DataCacheStore
