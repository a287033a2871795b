/*
 * Serves the cached handouts by passing calls to DataCacheStore with the Handout type, including
 * the takeover of the old table.
 */
#include "pdfdatacache.h"

#include "datacachestore.h"
#include "logiclogging.h"

#include <QDebug>

const char PdfDataCache::kOldTable[] = "pdfcache";

PdfDataCache &PdfDataCache::Instance()
{
    static PdfDataCache instance;
    return instance;
}

bool PdfDataCache::getPdfData(int productId, QJsonArray &list, QString &error)
{
    return DataCacheStore::list(DataCacheStore::Handout, productId, list, error);
}

bool PdfDataCache::importOldPdfData()
{
    QString error;
    return importOldPdfData(error);
}

// Logs the error text here, which is why the overload without an error argument can discard it.
bool PdfDataCache::importOldPdfData(QString &error)
{
    const bool ok = DataCacheStore::importOldTable(DataCacheStore::Handout, QLatin1String(kOldTable), error);
    if (!ok)
        qCWarning(lcLogic) << "PdfDataCache::importOldPdfData:" << error;
    return ok;
}
