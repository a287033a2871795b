#pragma once

#include "logic_export.h"

#include <QJsonArray>
#include <QString>

// The signed-in student's cached handouts: the download-cache rows of file
// type 2, in the entry form of VideoDataCache. GUI thread only.
class LOGIC_EXPORT PdfDataCache
{
public:
    static PdfDataCache &Instance();

    // productId above 0 lists that product's handouts only.
    bool getPdfData(int productId, QJsonArray &list, QString &error);

    // Takes over the handout table of earlier clients ("pdfcache").
    bool importOldPdfData();
    bool importOldPdfData(QString &error);

    static const char kOldTable[];

private:
    PdfDataCache() = default;
};
