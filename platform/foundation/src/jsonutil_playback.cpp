// Parsers of the recorded lessons' replies: the marks, the mark list, the
// recorded barrage and the login status. Each reads only the bytes it is given.
#include "jsonutil.h"

#include <QJsonArray>

#include <limits>

namespace {

// Picks the conversion that read() applies to a key's value, and with it the type that ends up in
// the record's map.
enum class Reading { Text, Time, Flag, AnswerResult };

struct Key
{
    const char *name;
    Reading reading;
};

const Key kMarkKeys[] = {
    {"shotTime", Reading::Time},      {"markUser", Reading::Text},     {"annotation", Reading::Text},
    {"imageUrl", Reading::Text},      {"thumbnailUrl", Reading::Text},
};
const Key kCardKeys[] = {
    {"shotTime", Reading::Time},
    {"thirdId", Reading::Text},
    {"answerResult", Reading::AnswerResult},
};
const Key kEnvelopeKeys[] = {
    {"shotTime", Reading::Time},
    {"redEnvelopeId", Reading::Text},
    {"liveRoomId", Reading::Text},
    {"status", Reading::Flag},
};

// Has no failure result: a value that can't be read becomes a default of its kind, so record() can
// insert what it gets without a check.
QVariant read(const QJsonValue &value, Reading reading)
{
    switch (reading) {
    case Reading::Text:
        // An object or list where a text belongs is no text of the record.
        return value.isObject() || value.isArray() ? QString() : JsonUtil::toText(value);
    case Reading::Time:
        return JsonUtil::toInt64(value, 0);
    case Reading::Flag:
        return JsonUtil::toBool(value, false);
    case Reading::AnswerResult: {
        // A missing or null result is 0, which keeps it apart from one that is present but
        // unreadable. The suffix keeps the variant a uint, as for a readable result.
        if (value.isUndefined() || value.isNull())
            return 0u;
        // The lowest qint64 as fallback puts unreadable values among the negative ones, so the
        // range check below catches both.
        constexpr qint64 kUnreadable = std::numeric_limits<qint64>::min();
        const qint64 result = JsonUtil::toInt64(value, kUnreadable);
        // 4294967295 still fits and is kept; 4294967296 and -1 become kAnswerResultUnknown.
        // Without the check the cast would wrap 4294967296 to 0, the same as a missing result.
        if (result < 0 || result > qint64(std::numeric_limits<uint>::max()))
            return JsonUtil::kAnswerResultUnknown;
        return uint(result);
    }
    }
    return QVariant();
}

// The new map holds every key of the table, since a key missing from the object is read as an
// undefined value. The caller takes ownership of the map.
template <size_t N>
QVariantMap *record(const QJsonObject &object, const Key (&keys)[N])
{
    auto *map = new QVariantMap;
    for (const Key &key : keys)
        map->insert(QLatin1String(key.name), read(object.value(QLatin1String(key.name)), key.reading));
    return map;
}

// Adds behind whatever the list already holds and skips elements that are not objects. The maps
// are allocated one by one and belong to the list's holder afterwards; out must not be null.
template <size_t N>
void appendRecords(const QJsonArray &array, const Key (&keys)[N], VariantMapPtrList *out)
{
    for (const QJsonValue &element : array) {
        if (element.isObject())
            out->append(record(element.toObject(), keys));
    }
}

// A successful reply's list under name: in the payload object, else at the top level.
bool listOf(const QJsonObject &reply, const char *name, QJsonArray &list)
{
    const QLatin1String key(name);
    const QJsonObject payload = JsonUtil::payload(reply).toObject();
    // Presence decides, not type: a null under this key in the payload hides a proper list at the
    // top level, and the result is false.
    const QJsonValue value = payload.contains(key) ? payload.value(key) : reply.value(key);
    // On false the caller's list stays as it was.
    if (!value.isArray())
        return false;
    list = value.toArray();
    return true;
}

bool successfulReply(const QByteArray &bytes, QJsonObject &reply)
{
    return JsonUtil::parseObject(bytes, reply) && JsonUtil::isSuccess(reply);
}

} // namespace

bool JsonUtil::getPlaybackMarks(const QByteArray &reply, QMap<QString, QVariant> *out)
{
    QJsonObject object;
    QJsonArray marks;
    // Everything that can fail comes before the list is allocated, so a false return leaves out
    // untouched and no list behind.
    if (!out || !successfulReply(reply, object) || !listOf(object, "vmList", marks))
        return false;
    registerMetaTypes();
    VariantMapPtrList *list = newMapList();
    appendRecords(marks, kMarkKeys, list);
    // The variant carries only the pointer: destroying the map does not free the list. An empty
    // array still gives an empty list and true.
    out->insert(QStringLiteral("vmList"), QVariant::fromValue(list));
    return true;
}

// Both lists are optional here: a successful reply with neither returns true and appends nothing,
// unlike getPlaybackMarks, which needs its list.
bool JsonUtil::getPlaybackMarkList(const QByteArray &reply, VariantMapPtrList *cards, VariantMapPtrList *envelopes)
{
    QJsonObject object;
    if (!cards || !envelopes || !successfulReply(reply, object))
        return false;
    QJsonArray list;
    if (listOf(object, "questionCards", list))
        appendRecords(list, kCardKeys, cards);
    if (listOf(object, "redEnvelopes", list))
        appendRecords(list, kEnvelopeKeys, envelopes);
    return true;
}

bool JsonUtil::getPlaybackBarrage(const QByteArray &reply, QList<QVariantMap> *messages)
{
    QJsonObject object;
    QJsonArray list;
    if (!messages || !successfulReply(reply, object) || !listOf(object, "list", list))
        return false;
    constexpr qint64 kUnreadable = -1;
    for (const QJsonValue &element : qAsConst(list)) {
        // The size includes messages present before the call, so repeated calls on one list share
        // the limit. Skipped elements do not count.
        if (messages->size() >= kMaxBarrageMessages)
            break;
        if (!element.isObject())
            continue;
        const QJsonObject message = element.toObject();
        // A message without its second, or whose text is no text, has no place.
        const QJsonValue secondValue = message.value(QLatin1String("second"));
        // A JSON boolean is ruled out before the conversion, so that true or false can't pass for
        // a second.
        const qint64 second = secondValue.isBool() ? kUnreadable : toInt64(secondValue, kUnreadable);
        const QJsonValue contentValue = message.value(QLatin1String("content"));
        // The upper bound protects the cast to int below: 2147483647 is kept, 2147483648 drops the
        // message.
        if (second < 0 || second > std::numeric_limits<int>::max() || !(contentValue.isString() || contentValue.isDouble()))
            continue;
        QString content = toText(contentValue);
        if (content.size() > kMaxBarrageChars)
            content.truncate(kMaxBarrageChars);
        const QJsonValue typeValue = message.value(QLatin1String("messageType"));
        // Only 1 survives as a type of its own; the insert below turns any other number into 0.
        const int type = typeValue.isBool() ? 0 : toInt(typeValue, 0);
        messages->append(QVariantMap{{QStringLiteral("second"), int(second)},
                                     {QStringLiteral("content"), content},
                                     {QStringLiteral("messageType"), type == 1 ? 1 : 0},
                                     {QStringLiteral("nick"), toText(message.value(QLatin1String("nick"))).left(kMaxBarrageChars)}});
    }
    return true;
}

// True means that the reply parsed, not that a value was found: isSuccess is not asked, and
// without a usable number out gets no entry.
bool JsonUtil::getLoginStatus(const QByteArray *reply, QMap<QString, QVariant> *out)
{
    QJsonObject object;
    if (!reply || !out || !parseObject(*reply, object))
        return false;
    const QJsonObject payload = payloadObject(object);
    // The payload goes first, but an unusable value there does not end the search. With 3000000000
    // in the payload, too large for an int, and 1 at the top level, the result is 1.
    for (const QJsonObject &source : {payload, object}) {
        const QJsonValue value = source.value(QLatin1String("value"));
        constexpr qint64 kUnreadable = std::numeric_limits<qint64>::min();
        const qint64 number = toInt64(value, kUnreadable);
        if (value.isBool() || number == kUnreadable || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            continue;
        out->insert(QStringLiteral("value"), int(number));
        break;
    }
    return true;
}
