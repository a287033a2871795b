#pragma once

#include "foundation_export.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

// Parsers of the Tencent engine's JSON texts that the live class reads. Pure
// functions of the bytes given; absent keys stay absent.
class FOUNDATION_EXPORT TencentConfhubJsonUtil
{
public:
    // The speed-test result {"currentResult": {"quality", ...}, "finishedCount", "totalCount"}
    // (a bare {"quality"} too): "quality" (int, the engine's level 0 unknown,
    // 1 excellent to 6 down). True when the text is a JSON object.
    static bool getTencentnetworkQuality(const QByteArray *json, QMap<QString, QVariant> *out);
};
