#pragma once

#include <QJsonObject>
#include <QString>

// One file of the download cache as the table "datacache" keeps it.
struct DownloadCacheRow
{
    qint64 tmId = 0;
    int type = 0;              // 1 video, 2 handout
    QJsonObject taskData;      // the page's task data
    QString filePath;
    qint64 fileSize = 0;
    QString downloadUrl;
};

// The download-cache rows in the client database; values always bound.
namespace DownloadCacheRows {
// Drops the rows of the same lesson, resource, student and type and inserts
// this one, all in one transaction.
bool replace(const DownloadCacheRow &row, QString &error);
bool markComplete(qint64 tmId, int lessonId, const QString &resourceId, QString &error);
}
