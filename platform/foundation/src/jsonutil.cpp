/*
 * Reads service replies whose field names and value types vary, and turns them into plain Qt
 * values. A reply is parsed to an object first; status, message and payload are then looked up
 * under one of two names, and loosely typed values are converted with a fallback. Lists of maps
 * travel inside a QVariant as a bare pointer, so they must be given back through deleteMapList,
 * which also keeps the count of live lists right.
 */
#include "jsonutil.h"

#include <QAtomicInt>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace {

// Doubles hold integers exactly up to 2^53; ids beyond that must come as text.
constexpr double kMaxExactInteger = 9007199254740992.0;

// The finite test keeps infinity out, and the bound keeps out doubles that may already have been
// rounded from another integer.
bool integral(double value)
{
    return std::isfinite(value) && std::floor(value) == value && std::fabs(value) <= kMaxExactInteger;
}

QAtomicInt g_liveMapLists;

} // namespace

// The object is emptied first, so after a failure it holds nothing from an earlier reply. error
// may be null; on success it is cleared.
bool JsonUtil::parseObject(const QByteArray &reply, QJsonObject &object, QString *error)
{
    object = QJsonObject();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return false;
    }
    object = document.object();
    if (error)
        error->clear();
    return true;
}

// Merges into the map: members of the same name are replaced and other keys stay. On failure the
// map is untouched.
bool JsonUtil::toVariantMap(const QByteArray &reply, QMap<QString, QVariant> *out)
{
    QJsonObject object;
    if (!out || !parseObject(reply, object))
        return false;
    const QVariantMap map = object.toVariantMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        out->insert(it.key(), it.value());
    return true;
}

// "rpco" wins over "code" whenever it is present, even if it is unreadable. Number and text both
// count, so 200 and " 200 " give 200, while 200.5, "ok" or a missing code gives -1.
int JsonUtil::statusCode(const QJsonObject &reply)
{
    const QJsonValue value = reply.contains(QLatin1String("rpco")) ? reply.value(QLatin1String("rpco"))
                                                                    : reply.value(QLatin1String("code"));
    // A code beyond the int range is no code of the service's.
    if (value.isDouble() && integral(value.toDouble())) {
        const double code = value.toDouble();
        if (code >= std::numeric_limits<int>::min() && code <= std::numeric_limits<int>::max())
            return int(code);
    }
    if (value.isString()) {
        bool ok = false;
        const int code = value.toString().trimmed().toInt(&ok);
        if (ok)
            return code;
    }
    return -1;
}

// What counts as success depends on the name: {"code":0} succeeds, {"rpco":0} does not. A code
// that cannot be read is -1 and fails either way.
bool JsonUtil::isSuccess(const QJsonObject &reply)
{
    const int code = statusCode(reply);
    if (reply.contains(QLatin1String("rpco")))
        return code == 200;
    return code == 0 || code == 200;
}

QString JsonUtil::message(const QJsonObject &reply)
{
    if (reply.contains(QLatin1String("msg")))
        return toText(reply.value(QLatin1String("msg")));
    return toText(reply.value(QLatin1String("message")));
}

// Undefined when the reply has neither name.
QJsonValue JsonUtil::payload(const QJsonObject &reply)
{
    if (reply.contains(QLatin1String("rpbd")))
        return reply.value(QLatin1String("rpbd"));
    return reply.value(QLatin1String("data"));
}

// A payload given as an array yields its first element that is an object. Without one the result
// is an empty object, so callers can look up keys without a check.
QJsonObject JsonUtil::payloadObject(const QJsonObject &reply)
{
    const QJsonValue value = payload(reply);
    if (value.isObject())
        return value.toObject();
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            if (element.isObject())
                return element.toObject();
        }
    }
    return QJsonObject();
}

QString JsonUtil::toText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers go through qint64 so that ids print in full, without an exponent or a
        // fraction.
        if (integral(number))
            return QString::number(qint64(number));
        // 17 significant digits are enough to read the same double back.
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

int JsonUtil::toInt(const QJsonValue &value, int fallback)
{
    // Converted wide first, so that 3000000000 is seen to exceed int and gives the fallback
    // instead of a wrapped number.
    const qint64 wide = toInt64(value, fallback);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return fallback;
    return int(wide);
}

// A number loses its fraction toward zero, so 3.7 gives 3, but the text "3.7" is no integer and
// gives the fallback.
qint64 JsonUtil::toInt64(const QJsonValue &value, qint64 fallback)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Tested before the cast, because casting a double outside the target's range is
        // undefined.
        if (!std::isfinite(number) || std::fabs(number) > kMaxExactInteger)
            return fallback;
        return qint64(number);
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        return ok ? number : fallback;
    }
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return fallback;
}

// A number is true unless it is zero. Text is compared without case or outer spaces; empty text is
// false, and other words, such as "yes", give the fallback.
bool JsonUtil::toBool(const QJsonValue &value, bool fallback)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0.0;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0") || text.isEmpty())
            return false;
    }
    return fallback;
}

// Each key is inserted even when the source lacks it: as empty text with asText, otherwise as an
// invalid QVariant.
void JsonUtil::copyMembers(const QJsonObject &source, const QStringList &keys, QMap<QString, QVariant> *out,
                           bool asText)
{
    if (!out)
        return;
    for (const QString &key : keys) {
        const QJsonValue value = source.value(key);
        out->insert(key, asText ? QVariant(toText(value)) : value.toVariant());
    }
}

// Elements that are not objects are dropped. The QVariant holds only the pointer: copies of it
// share one list, and destroying them frees nothing.
QVariant JsonUtil::toMapList(const QJsonArray &array)
{
    registerMetaTypes();
    VariantMapPtrList *list = newMapList();
    for (const QJsonValue &element : array) {
        if (element.isObject())
            list->append(new QVariantMap(element.toObject().toVariantMap()));
    }
    return QVariant::fromValue(list);
}

VariantMapPtrList *JsonUtil::mapList(const QVariant &value)
{
    // An exact type match is required, so other values, an invalid QVariant among them, give null
    // and can be passed straight to deleteMapList.
    if (value.userType() != qMetaTypeId<VariantMapPtrList *>())
        return nullptr;
    return value.value<VariantMapPtrList *>();
}

// Frees the maps, then the list. Any QVariant still holding the pointer must not be read
// afterwards.
void JsonUtil::deleteMapList(VariantMapPtrList *list)
{
    if (!list)
        return;
    qDeleteAll(*list);
    delete list;
    g_liveMapLists.fetchAndAddRelaxed(-1);
}

// Lists meant for deleteMapList must be made here, or the count would drop without having risen.
VariantMapPtrList *JsonUtil::newMapList()
{
    g_liveMapLists.fetchAndAddRelaxed(1);
    return new VariantMapPtrList;
}

int JsonUtil::liveMapListCount()
{
    return g_liveMapLists.loadRelaxed();
}

void JsonUtil::registerMetaTypes()
{
    // The static makes the registration run once, however often this is called.
    static const int id = qRegisterMetaType<VariantMapPtrList *>("QList <QVariantMap *> *");
    Q_UNUSED(id)
}
