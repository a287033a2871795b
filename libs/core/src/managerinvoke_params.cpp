#include "managerinvoke.h"

#include <cmath>
#include <limits>

namespace {
// A JSON number without fraction inside the 32-bit signed range.
bool isWholeInt(const QJsonValue &value, int &result)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return false;
    result = static_cast<int>(number);
    return true;
}
} // namespace

bool ManagerInvoke::checkParamCount(const QJsonArray &params, const int &count, QJsonObject &reply)
{
    if (params.size() >= count)
        return true;
    reply.insert(QStringLiteral("return"), false);
    reply.insert(QStringLiteral("message"), QStringLiteral("Too few parameters"));
    return false;
}

bool ManagerInvoke::getParamByTypeInt(const QJsonValue &value, int &result)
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

bool ManagerInvoke::getParamByTypeString(const QJsonValue &value, QString &result)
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

bool ManagerInvoke::getParamByTypeStringList(const QJsonValue &value, QStringList &result)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array)
        result.append(element.toString());
    return true;
}
