// Parsers of the study-reporting and in-class widget replies.
#include "jsonutil.h"

namespace {

enum class Reading { Text, Int };

struct Key
{
    const char *name;    // in the map
    const char *source;  // in the reply
    Reading reading;
};

// The tables drive both steps of a parse: putDefaults writes the map names with empty values, then
// putKeys looks up the source names in the reply.
const Key kAnswerKeys[] = {{"acquireCoin", "acquireCoin", Reading::Int}};
const Key kProgressTokenKeys[] = {{"token", "token", Reading::Text}};
const Key kProgressRewardKeys[] = {
    {"rewardCreditPoint", "rewardCreditPoint", Reading::Int},
    {"rewardPromptTitle", "rewardPromptTitle", Reading::Text},
};
const Key kUserKeys[] = {{"name", "name", Reading::Text}, {"avatar", "avatar", Reading::Text}};
// The reply's names differ from those in kUserKeys but the map's do not, so callers of getUserInfo
// and getUserInfo2 read the same keys.
const Key kUserKeys2[] = {{"name", "userName", Reading::Text}, {"avatar", "userPortrait", Reading::Text}};
const Key kLoginKeys[] = {{"lgtk", "lgtk", Reading::Text},
                          {"tmid", "tmid", Reading::Text},
                          {"stage", "stage", Reading::Text},
                          {"grad", "grad", Reading::Int},
                          {"mobile", "mobile", Reading::Text}};

// Has the same variant type as read() gives for this kind, so a default and a parsed value are
// used alike.
QVariant emptyValue(Reading reading)
{
    return reading == Reading::Int ? QVariant(0) : QVariant(QString());
}

QVariant read(const QJsonValue &value, Reading reading)
{
    return reading == Reading::Int ? QVariant(JsonUtil::toInt(value)) : QVariant(JsonUtil::toText(value));
}

// Overwrites what the map held under these keys, so no value of an earlier reply survives a failed
// parse.
template <size_t N>
void putDefaults(const Key (&keys)[N], QMap<QString, QVariant> *out)
{
    for (const Key &key : keys)
        out->insert(QLatin1String(key.name), emptyValue(key.reading));
}

// Each key from the first object that holds it.
template <size_t N>
void putKeys(const Key (&keys)[N], const QList<QJsonObject> &sources, QMap<QString, QVariant> *out)
{
    for (const Key &key : keys) {
        for (const QJsonObject &source : sources) {
            const QLatin1String name(key.source);
            // Holding the key is enough: a null in an earlier source wins over a real value in a
            // later one. A key that no source holds keeps its default.
            if (source.contains(name)) {
                out->insert(QLatin1String(key.name), read(source.value(name), key.reading));
                break;
            }
        }
    }
}

// The reply object of a successful reply; false for anything else.
bool successfulReply(const QByteArray &reply, QJsonObject &object)
{
    return JsonUtil::parseObject(reply, object) && JsonUtil::isSuccess(object);
}


template <size_t N>
bool parseFlat(const QByteArray &reply, const Key (&keys)[N], QMap<QString, QVariant> *out)
{
    if (!out)
        return false;
    // Defaults come before the parse, so that a refused or broken reply still leaves every key in
    // the map.
    putDefaults(keys, out);
    QJsonObject object;
    if (!successfulReply(reply, object))
        return false;
    putKeys(keys, {JsonUtil::payloadObject(object), object}, out);
    return true;
}

bool parseProgress(const QByteArray &reply, QMap<QString, QVariant> *out)
{
    if (!out)
        return false;
    putDefaults(kProgressTokenKeys, out);
    putDefaults(kProgressRewardKeys, out);
    QJsonObject object;
    if (!successfulReply(reply, object))
        return false;
    const QJsonObject payload = JsonUtil::payloadObject(object);
    // A missing reward, or one that is no object, becomes an empty object; the lookups then fall
    // through to the payload.
    const QJsonObject reward = payload.value(QLatin1String("creditRewardVO")).toObject();
    putKeys(kProgressTokenKeys, {payload, object}, out);
    // The sources are tried for each key separately. With 5 points in the reward and the title
    // only in the payload, the map gets both.
    putKeys(kProgressRewardKeys, {reward, payload, object}, out);
    return true;
}

} // namespace

bool JsonUtil::answer(const QByteArray *reply, QMap<QString, QVariant> *out)
{
    // A null reply is parsed as empty bytes rather than turned away here, so out still receives
    // its defaults.
    return parseFlat(reply ? *reply : QByteArray(), kAnswerKeys, out);
}

bool JsonUtil::liveProgress(const QByteArray &reply, QMap<QString, QVariant> *out)
{
    return parseProgress(reply, out);
}

bool JsonUtil::playbackProgress(const QByteArray &reply, QMap<QString, QVariant> *out)
{
    return parseProgress(reply, out);
}

bool JsonUtil::getUserInfo(const QByteArray &reply, QMap<QString, QVariant> *out)
{
    return parseFlat(reply, kUserKeys, out);
}

bool JsonUtil::getUserInfo2(const QByteArray &reply, QMap<QString, QVariant> *out)
{
    return parseFlat(reply, kUserKeys2, out);
}

// Success is not asked for, as a bare record has no status to check. A null or unreadable record
// returns false with the defaults in place.
bool JsonUtil::getLoginData(const QByteArray *record, QMap<QString, QVariant> *out)
{
    if (!out)
        return false;
    putDefaults(kLoginKeys, out);
    // The record itself, in no envelope.
    QJsonObject object;
    if (!record || !parseObject(*record, object))
        return false;
    putKeys(kLoginKeys, {object}, out);
    return true;
}
