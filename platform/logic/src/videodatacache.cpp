/*
 * Fronts DataCacheStore for cached videos: listing and the takeover of the old table are bound to
 * the Video type, while the expiry update passes only a resource id and a time.
 */
#include "videodatacache.h"

#include "datacachestore.h"
#include "logiclogging.h"

#include <QDebug>

const char VideoDataCache::kOldTable[] = "videocache";

VideoDataCache &VideoDataCache::Instance()
{
    static VideoDataCache instance;
    return instance;
}

bool VideoDataCache::getVideoData(int productId, QJsonArray &list, QString &error)
{
    return DataCacheStore::list(DataCacheStore::Video, productId, list, error);
}

// The error text may be dropped here because the longer overload has already logged it.
bool VideoDataCache::updateCacheExpireTime(const QString &resourceId, int expireTime)
{
    QString error;
    return updateCacheExpireTime(resourceId, expireTime, error);
}

bool VideoDataCache::updateCacheExpireTime(const QString &resourceId, int expireTime, QString &error)
{
    const bool ok = DataCacheStore::updateExpireTime(resourceId, expireTime, error);
    if (!ok)
        qCWarning(lcLogic) << "VideoDataCache::updateCacheExpireTime:" << error;
    return ok;
}

bool VideoDataCache::importOldVideoData()
{
    QString error;
    return importOldVideoData(error);
}

// Fails with the store's error, which is both logged and handed to the caller.
bool VideoDataCache::importOldVideoData(QString &error)
{
    const bool ok = DataCacheStore::importOldTable(DataCacheStore::Video, QLatin1String(kOldTable), error);
    if (!ok)
        qCWarning(lcLogic) << "VideoDataCache::importOldVideoData:" << error;
    return ok;
}
