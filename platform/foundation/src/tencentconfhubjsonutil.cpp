/*
 * Reads the network quality from a JSON object into the caller's map, preferring the value inside
 * currentResult to the one at the top level.
 */
#include "tencentconfhubjsonutil.h"

#include "jsonutil.h"

#include <QJsonObject>

#include <limits>

bool TencentConfhubJsonUtil::getTencentnetworkQuality(const QByteArray *json, QMap<QString, QVariant> *out)
{
    QJsonObject object;
    if (!json || !out || !JsonUtil::parseObject(*json, object))
        return false;
    const QLatin1String key("quality");
    const QJsonObject current = object.value(QLatin1String("currentResult")).toObject();
    const QJsonValue value = current.contains(key) ? current.value(key) : object.value(key);
    constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    const qint64 quality = JsonUtil::toInt64(value, kNone);
    // A negative or too large value is left out of the map, yet the call still returns true.
    if (quality != kNone && quality >= 0 && quality <= std::numeric_limits<int>::max())
        out->insert(QStringLiteral("quality"), int(quality));
    return true;
}
