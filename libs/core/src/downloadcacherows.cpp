/*
 * Writes the download-cache rows in the client database. A new download replaces its earlier row
 * and starts at progress 0; completion later sets that progress to 100. Both pass the page's
 * values as bound parameters, never as part of the SQL text.
 */
#include "downloadcacherows.h"

#include "jsonhandler.h"
#include "managerlibs.h"
#include "path.h"
#include "sqlitedb.h"

namespace DownloadCacheRows {

bool replace(const DownloadCacheRow &row, QString &error)
{
    const QJsonObject &data = row.taskData;
    const int lessonId = data.value(QStringLiteral("lessonId")).toInt();
    const QString resourceId = data.value(QStringLiteral("resourceId")).toString();

    // The delete must come before the insert, or it would remove the new row as well. If student 7
    // has lesson 12, resource "r1", type 1 at progress 40, that row goes and one at 0 takes its
    // place. The values are listed in the order of the question marks, with progress written as a
    // literal 0 and so absent from the list.
    const QList<SqlStatement> statements{
        SqlStatement(QStringLiteral("DELETE FROM datacache WHERE lessonId = ? AND resourceId = ? "
                                    "AND tmId = ? AND type = ?"),
                     {lessonId, resourceId, row.tmId, row.type}),
        SqlStatement(QStringLiteral("INSERT INTO datacache (tmId, type, productId, lessonId, classId, "
                                    "progress, filePath, data, goodsType, resourceId, resourceName, "
                                    "resourceType, fileSize, downloadUrl, expireTime) "
                                    "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {row.tmId, row.type, data.value(QStringLiteral("goodsId")).toInt(), lessonId,
                      data.value(QStringLiteral("classId")).toInt(), row.filePath,
                      JsonHandler::Instance()->objectToString(data),
                      data.value(QStringLiteral("goodsType")).toString(), resourceId,
                      data.value(QStringLiteral("resourceName")).toString(),
                      data.value(QStringLiteral("resourceType")).toInt(), row.fileSize, row.downloadUrl,
                      // A time in milliseconds does not fit an int; keep it whole.
                      static_cast<qint64>(data.value(QStringLiteral("expireTime")).toDouble())}),
    };
    return ManagerLibs::Instance().getSqliteDB()->tanscation(PATH::Instance().db(), statements, error);
}

bool markComplete(qint64 tmId, int lessonId, const QString &resourceId, QString &error)
{
    // The row is found by the student, lesson and resource that replace stored, so the caller must
    // pass the same three values.
    return ManagerLibs::Instance().getSqliteDB()->exec(
        PATH::Instance().db(),
        QStringLiteral("UPDATE datacache SET progress = 100 WHERE tmId = ? AND lessonId = ? "
                       "AND resourceId = ?"),
        {tmId, lessonId, resourceId}, error);
}

} // namespace DownloadCacheRows
