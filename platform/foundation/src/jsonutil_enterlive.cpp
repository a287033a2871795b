/*
 * Flattens the reply to entering a live room into a map, led by a table of fields. Each field is
 * looked up in "rpbd" first and then at the top level, converted in the way its table row says and
 * inserted under the same name. Lists of maps go in as bare pointers, so whoever holds the map
 * must release them with deleteMapList; the insertion step does this for a list it replaces.
 */
#include "jsonutil.h"

#include <QJsonDocument>

namespace {

// Names the form in which a value is stored, whatever JSON type the reply used for it.
enum class Reading { Text, Int, Bool, UInt64, StringList, MapList };

// The key serves both as the name in the reply and as the name in the map.
struct Field
{
    const char *key;
    Reading reading;
};

// Exactly the room fields the opener reads; nothing else of the reply is kept.
const Field kRoomFields[] = {
    {"interactionType", Reading::Text},
    {"havePublishGame", Reading::Bool},
    {"publishGameId", Reading::Text},
    {"gameUrl", Reading::Text},
    {"gameTheme", Reading::Text},
    {"linkVideoUsers", Reading::MapList},
    {"liveMode", Reading::Int},
    {"rtmToken", Reading::Text},
    {"rtmTokenSec", Reading::Text},
    {"rtcToken", Reading::Text},
    {"rtcTokenSec", Reading::Text},
    {"rtcChannel", Reading::Text},
    {"rtcChannelSec", Reading::Text},
    {"rtmUserId", Reading::Text},
    {"rtmUserIdSec", Reading::Text},
    {"hostUserId", Reading::Text},
    {"hostUserIdSec", Reading::Text},
    {"windowUserId", Reading::Text},
    {"windowUserIdSec", Reading::Text},
    {"videoUserId", Reading::Text},
    {"videoUserIdSec", Reading::Text},
    {"lessonCategory", Reading::Text},
    {"pushStreamStatus", Reading::Text},
    {"subClassId", Reading::Text},
    {"subClassName", Reading::Text},
    {"liveRoomId", Reading::Text},
    {"rtmChannel", Reading::Text},
    {"rtmChannelSec", Reading::Text},
    {"rtcUserId", Reading::Int},
    {"rtcUserIdSec", Reading::Int},
    {"defaultTheme", Reading::Int},
    {"userJoinLiveRoomId", Reading::Text},
    {"tmId", Reading::Text},  // 64-bit ids come as text; the reader converts
    {"name", Reading::Text},
    {"portrait", Reading::Text},
    {"teacherRtmUserId", Reading::Int},
    {"assistantRtmUserId", Reading::Int},
    {"liveCameraSwitch", Reading::Text},
    {"subclassLiveCameraSwitch", Reading::Text},
    {"tolvikLecturerId", Reading::Int},
    {"tolvikTutorId", Reading::Int},
    {"extTolvikLecturerUrl", Reading::Text},
    {"extTolvikTutorUrl", Reading::Text},
    {"userList", Reading::MapList},
    {"wholeBodySize", Reading::Text},
    {"rtcManufacturer", Reading::Text},
    {"tencentSdkAppId", Reading::Int},
    {"tencentUserId", Reading::Text},
    {"tencentTeacherUserid", Reading::StringList},
    {"tencentSign", Reading::Text},
    {"tencentChannel", Reading::Text},
    {"tencentIMAppId", Reading::UInt64},
    {"tencentIMUserid", Reading::Text},
    {"tencentIMSig", Reading::Text},
    {"tencentIMGroupId", Reading::Text},
};

// Integral numbers as 64-bit integers, so they read back as "123", not "123.0"
// or "1.23e+08", whatever the reader converts them to.
QVariant elementValue(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        const qint64 whole = JsonUtil::toInt64(value, 0);
        // Equality shows that nothing was lost: 2.5 is cut to 2 and stays a double. A number
        // beyond the exact range comes back as the fallback 0, differs too and also stays a
        // double.
        if (double(whole) == number)
            return QVariant(whole);
    }
    return value.toVariant();
}

// Differs from JsonUtil::toMapList in keeping whole numbers as integers. The list comes from
// newMapList, so that deleteMapList can free and count it.
QVariant mapList(const QJsonArray &array)
{
    JsonUtil::registerMetaTypes();
    VariantMapPtrList *list = JsonUtil::newMapList();
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        auto *map = new QVariantMap;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            map->insert(it.key(), elementValue(it.value()));
        list->append(map);
    }
    return QVariant::fromValue(list);
}

// Empty when the value has no usable form for the reading: the key then stays
// absent, which the reader takes as empty text, 0, false or no list.
QVariant readField(const QJsonValue &value, Reading reading)
{
    switch (reading) {
    case Reading::Text:
        // An object or array is stored as its compact JSON text.
        return JsonUtil::toText(value);
    case Reading::Int:
        return JsonUtil::toInt(value);
    case Reading::Bool:
        return JsonUtil::toBool(value);
    case Reading::UInt64: {
        // The fallback -1 sends unreadable values down the same path as negative ones, where the
        // text is tried as unsigned. "18446744073709551615" overflows the signed reading and
        // succeeds there; "abc" ends as 0.
        const qint64 number = JsonUtil::toInt64(value, -1);
        if (number < 0) {
            // Beyond the signed range only as text.
            bool ok = false;
            const quint64 big = JsonUtil::toText(value).trimmed().toULongLong(&ok);
            return ok ? QVariant(big) : QVariant(quint64(0));
        }
        return QVariant(quint64(number));
    }
    // A single text becomes a list of one. Other types give an empty list, which is still a valid
    // value, so the key is inserted.
    case Reading::StringList: {
        QStringList texts;
        if (value.isArray()) {
            for (const QJsonValue &element : value.toArray())
                texts.append(JsonUtil::toText(element));
        } else if (value.isString()) {
            texts.append(value.toString());
        }
        return texts;
    }
    case Reading::MapList:
        if (value.isArray())
            return mapList(value.toArray());
        // An invalid QVariant makes the caller skip the field.
        return QVariant();
    }
    return QVariant();
}

// For a missing key, or a value that is no map list, the lookup gives null and the delete does
// nothing. When a list is replaced, other copies of its pointer become invalid.
void insertField(QMap<QString, QVariant> *out, const QString &key, const QVariant &value)
{
    // A list already there would be lost when replaced.
    JsonUtil::deleteMapList(JsonUtil::mapList(out->value(key)));
    out->insert(key, value);
}

} // namespace

bool JsonUtil::enterLive(const QByteArray &reply, QMap<QString, QVariant> *out)
{
    QJsonObject object;
    if (!out || !parseObject(reply, object))
        return false;

    // Inserted only when present, so the absence of the key in the map stays distinct from an
    // unreadable code, which is stored as -1.
    if (object.contains(QLatin1String("rpco")))
        insertField(out, QStringLiteral("rpco"), statusCode(object));

    const QJsonValue rpbd = object.value(QLatin1String("rpbd"));
    // The whole payload is also kept as one text; an object becomes compact JSON.
    if (!rpbd.isUndefined() && !rpbd.isNull())
        insertField(out, QStringLiteral("rpbd"), toText(rpbd));

    // When "rpbd" is missing or is no object this is empty, and each field is then sought at the
    // top level.
    const QJsonObject room = rpbd.toObject();
    for (const Field &field : kRoomFields) {
        const QString key = QLatin1String(field.key);
        QJsonValue value = room.value(key);
        // Only a missing member falls back to the top level. A null inside "rpbd" hides a
        // top-level value of the same name, and the field is skipped.
        if (value.isUndefined())
            value = object.value(key);
        // Skipping leaves the map as it was, so a value from an earlier reply survives when the
        // same map is used again.
        if (value.isUndefined() || value.isNull())
            continue;
        const QVariant reading = readField(value, field.reading);
        if (reading.isValid())
            insertField(out, key, reading);
    }
    return true;
}
