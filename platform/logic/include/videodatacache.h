#pragma once

#include "logic_export.h"

#include <QJsonArray>
#include <QString>

// The signed-in student's cached course videos: the download-cache rows of
// file type 1. Each entry holds the row's columns ("id", "tmId", "productId",
// "lessonId", "classId", "progress" (100 once complete), "filePath",
// "goodsType", "resourceId", "resourceName", "resourceType", "fileSize",
// "downloadUrl", "expireTime"), "data" (the page's task data as an object)
// and "fileExists". GUI thread only.
class LOGIC_EXPORT VideoDataCache
{
public:
    static VideoDataCache &Instance();

    // productId above 0 lists that product's videos only.
    bool getVideoData(int productId, QJsonArray &list, QString &error);
    // Sets the expiry of every cached file of the resource; false when the
    // student has none or the database refuses.
    bool updateCacheExpireTime(const QString &resourceId, int expireTime);
    bool updateCacheExpireTime(const QString &resourceId, int expireTime, QString &error);

    // Takes over the video table of earlier clients ("videocache").
    bool importOldVideoData();
    bool importOldVideoData(QString &error);

    static const char kOldTable[];

private:
    VideoDataCache() = default;
};
