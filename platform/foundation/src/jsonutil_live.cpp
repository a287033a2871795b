// Parsers of the live class's replies and question texts. Each reads only the
// bytes it is given (a fuzz target can call it alone) and adds only the keys
// it finds.
#include "jsonutil.h"

#include <QJsonDocument>

#include <limits>

namespace {

// Chooses how read converts a value and which JSON types it refuses.
enum class Reading { Text, Int, TextList };

// The two names are held apart so that the map's key can differ from the reply's.
struct Field
{
    const char *name;    // in the map
    const char *source;  // in the reply
    Reading reading;
};

const Field kQuestionFields[] = {
    {"problemType", "problemType", Reading::Text},
    {"problemId", "problemId", Reading::Text},
    {"options", "options", Reading::TextList},
    {"correct", "correct", Reading::TextList},
};
const Field kClassStatusFields[] = {
    {"pushStreamStatus", "pushStreamStatus", Reading::Text},
    {"lessonTimeStatus", "lessonTimeStatus", Reading::Text},
    {"subClassStatus", "subClassStatus", Reading::Text},
};
const Field kHandUpFields[] = {
    {"userResponderId", "userResponderId", Reading::Text},
    {"rewardCreditPoint", "rewardCreditPoint", Reading::Int},
    {"rewardPromptTitle", "rewardPromptTitle", Reading::Text},
};
const Field kUploadFields[] = {
    {"url", "url", Reading::Text},
    {"thumbnailUrl", "thumbnailUrl", Reading::Text},
};

// Lies below the int range, so it cannot be mistaken for a number that the Int reading would
// accept.
constexpr qint64 kNotANumber = std::numeric_limits<qint64>::min();

// A list given as an array of texts or numbers, or as one text "A,B".
QStringList textList(const QJsonValue &value)
{
    // "A, B,,C" gives A, B and C: empty parts are skipped and each remaining part is trimmed.
    // Nested arrays, objects and nulls inside an array are dropped.
    QStringList list;
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            if (element.isString() || element.isDouble() || element.isBool())
                list.append(JsonUtil::toText(element));
        }
    } else if (value.isString()) {
        for (const QString &part : value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            list.append(part.trimmed());
    } else if (value.isDouble()) {
        list.append(JsonUtil::toText(value));
    }
    return list;
}

// False when the value cannot be read so: the key then stays absent.
bool read(const QJsonValue &value, Reading reading, QVariant &out)
{
    // out is written only on success, so after a refusal the caller's value is unchanged.
    switch (reading) {
    case Reading::Text:
        // toText would turn an object or array into JSON text and a null into empty text, so these
        // are refused before it is called.
        if (value.isObject() || value.isArray() || value.isNull() || value.isUndefined())
            return false;
        out = JsonUtil::toText(value);
        return true;
    case Reading::Int: {
        const qint64 number = JsonUtil::toInt64(value, kNotANumber);
        // Refuses what is unreadable and what does not fit an int, so a large number is left out
        // and not cut down.
        if (number == kNotANumber || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return false;
        out = int(number);
        return true;
    }
    case Reading::TextList:
        // An empty array passes and stores an empty list, which keeps "no entries" distinct from
        // an absent key.
        if (!value.isArray() && !value.isString() && !value.isDouble())
            return false;
        out = textList(value);
        return true;
    }
    return false;
}

// Each field from the first source object that holds it in a readable form.
template <size_t N>
void putFields(const Field (&fields)[N], const QList<QJsonObject> &sources, QMap<QString, QVariant> *out)
{
    for (const Field &field : fields) {
        // The order of the sources is their priority, so callers list the most specific object
        // first.
        for (const QJsonObject &source : sources) {
            QVariant value;
            const QLatin1String name(field.source);
            // Being present is not enough: if the first source holds null for a Text field, the
            // search goes on to the next source.
            if (source.contains(name) && read(source.value(name), field.reading, value)) {
                out->insert(QLatin1String(field.name), value);
                break;
            }
        }
    }
}

// An absent or unreadable number leaves the map as it was.
void putNumber(const QJsonObject &object, const char *key, QMap<QString, QVariant> *out)
{
    QVariant value;
    if (object.contains(QLatin1String(key)) && read(object.value(QLatin1String(key)), Reading::Int, value))
        out->insert(QLatin1String(key), value);
}

// Both pointers are tested before the reply is read, so the parsers that start here return false
// on null and leave the map untouched.
bool parse(const QByteArray *reply, QMap<QString, QVariant> *out, QJsonObject &object)
{
    return reply && out && JsonUtil::parseObject(*reply, object);
}


// Success hangs on "problemType" alone; the id, the options and the correct answers may be missing
// without failing the parse.
bool readQuestion(const QJsonObject &question, QMap<QString, QVariant> *out)
{
    putFields(kQuestionFields, {question}, out);
    return out->contains(QStringLiteral("problemType"));
}

} // namespace

bool JsonUtil::begainAnswer(const QByteArray *reply, QMap<QString, QVariant> *out)
{
    QJsonObject question;
    if (!parse(reply, out, question))
        return false;
    return readQuestion(question, out);
}

// The question may sit under "data" as an object, under "data" as JSON text, or in the message
// itself. All three forms end in readQuestion, so they fill the same keys.
bool JsonUtil::begainAnswerTencent(const QByteArray *reply, QMap<QString, QVariant> *out)
{
    QJsonObject message;
    if (!parse(reply, out, message))
        return false;
    const QJsonValue data = message.value(QLatin1String("data"));
    QJsonObject question;
    if (data.isObject()) {
        question = data.toObject();
    } else if (data.isString()) {
        // The IM body may carry the question as text; it must be an object too.
        if (!parseObject(data.toString().toUtf8(), question))
            return false;
    } else {
        // Taken when "data" is missing or is neither object nor text.
        question = message;
    }
    return readQuestion(question, out);
}

// True means only that the reply was a JSON object. The caller must look in the map for the
// numbers, since either may be absent.
bool JsonUtil::getRoomStatus(const QByteArray *reply, QMap<QString, QVariant> *out)
{
    QJsonObject object;
    if (!parse(reply, out, object))
        return false;
    putNumber(object, "rpco", out);
    // "rpbd" is read as a plain number here; if it is an object or array the key is not added.
    putNumber(object, "rpbd", out);
    return true;
}

bool JsonUtil::getClassStatus(const QByteArray *reply, QMap<QString, QVariant> *out)
{
    QJsonObject object;
    if (!parse(reply, out, object))
        return false;
    putNumber(object, "rpco", out);
    // The payload is asked first and the top level second, so a field is found whether or not the
    // reply wraps it.
    putFields(kClassStatusFields, {JsonUtil::payloadObject(object), object}, out);
    return true;
}

bool JsonUtil::getUserInfo(const QByteArray *reply, QMap<QString, QVariant> *out)
{
    // The null test must come first, since the overload taking bytes needs a real array.
    return reply && getUserInfo(*reply, out);
}

bool JsonUtil::hangUp(const QByteArray *reply, QMap<QString, QVariant> *out)
{
    QJsonObject object;
    if (!parse(reply, out, object))
        return false;
    putNumber(object, "code", out);
    const QJsonObject data = JsonUtil::payloadObject(object);
    // A missing reward gives an empty object, which matches no field and lets the search pass on.
    const QJsonObject reward = data.value(QLatin1String("creditReward")).toObject();
    // Goes from the innermost object outward: a "rewardCreditPoint" inside "creditReward" wins
    // over one in the payload, and that one over the top level.
    putFields(kHandUpFields, {reward, data, object}, out);
    return true;
}

// The empty array that uploadTo delivers for a failed upload does not parse, so it gives false
// here and leaves the map alone.
bool JsonUtil::uploadFile(const QByteArray *reply, QMap<QString, QVariant> *out)
{
    QJsonObject object;
    if (!parse(reply, out, object))
        return false;
    // The code is only stored. A refusal that is valid JSON still returns true, so the caller has
    // to check the code or the presence of "url".
    putNumber(object, "code", out);
    putFields(kUploadFields, {JsonUtil::payloadObject(object), object}, out);
    return true;
}
