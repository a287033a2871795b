/*
 * Reads the positional arguments of a page query leniently and writes refusals into the JSON
 * reply. Conversion to a number or text refuses only null and undefined; other unusable values
 * become 0 or "0".
 */
#include "webqueryparams.h"

#include <cmath>
#include <limits>

namespace WebQueryParams {

namespace {

// A JSON number without fraction inside the 32-bit signed range.
bool isWholeInt(const QJsonValue &value, int &result)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // The range is checked before the cast, since casting an out-of-range double is undefined; 3.0
    // passes, 3.5 does not.
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return false;
    result = static_cast<int>(number);
    return true;
}

} // namespace

// "12" gives 12; "abc", true, 2.5 and 3000000000 all give 0 and still return true.
bool toInt(const QJsonValue &value, int &result)
{
    if (value.isNull() || value.isUndefined())
        return false;
    if (value.isString()) {
        bool ok = false;
        const int number = value.toString().toInt(&ok, 10);
        result = ok ? number : 0;
        return true;
    }
    if (!isWholeInt(value, result))
        result = 0;
    return true;
}

bool toText(const QJsonValue &value, QString &result)
{
    if (value.isNull() || value.isUndefined())
        return false;
    if (value.isString()) {
        result = value.toString();
        return true;
    }
    int number = 0;
    result = isWholeInt(value, number) ? QString::number(number) : QStringLiteral("0");
    return true;
}

// Appends without clearing result; an element that is no string becomes an empty one, so positions
// are kept.
bool toTextList(const QJsonValue &value, QStringList &result)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array)
        result.append(element.toString());
    return true;
}

void fail(QJsonObject &reply, const QString &message)
{
    reply.insert(QStringLiteral("return"), false);
    reply.insert(QStringLiteral("message"), message);
}

bool checkCount(const QJsonArray &params, int count, QJsonObject &reply)
{
    if (params.size() >= count)
        return true;
    fail(reply, QStringLiteral("Too few parameters"));
    return false;
}

bool requireCount(const QJsonArray &params, int count, QJsonObject &reply)
{
    if (checkCount(params, count, reply))
        return true;
    // Replaces the message checkCount() has just set; "return" stays false.
    reply.insert(QStringLiteral("message"), QStringLiteral("The number of arguments does not match"));
    return false;
}

// The index counts from 0 but the message from 1. An index past the end reads as undefined and is
// refused too.
bool readText(const QJsonArray &params, int index, QString &value, QJsonObject &reply, const QString &refusal)
{
    if (toText(params.at(index), value))
        return true;
    fail(reply, refusal.isEmpty() ? QStringLiteral("param%1 is not string").arg(index + 1) : refusal);
    return false;
}

bool readInt(const QJsonArray &params, int index, int &value, QJsonObject &reply, const QString &refusal)
{
    if (toInt(params.at(index), value))
        return true;
    fail(reply, refusal.isEmpty() ? QStringLiteral("param%1 is not int").arg(index + 1) : refusal);
    return false;
}

} // namespace WebQueryParams
