/*
 * Forwards the parameter checks and conversions to WebQueryParams; the bool is its verdict, and
 * converted values come back through the reference arguments, so callers should test the result
 * before using them.
 */
#include "managerinvoke.h"

#include "webqueryparams.h"

bool ManagerInvoke::checkParamCount(const QJsonArray &params, const int &count, QJsonObject &reply)
{
    return WebQueryParams::checkCount(params, count, reply);
}

bool ManagerInvoke::getParamByTypeInt(const QJsonValue &value, int &result)
{
    return WebQueryParams::toInt(value, result);
}

bool ManagerInvoke::getParamByTypeString(const QJsonValue &value, QString &result)
{
    return WebQueryParams::toText(value, result);
}

bool ManagerInvoke::getParamByTypeStringList(const QJsonValue &value, QStringList &result)
{
    return WebQueryParams::toTextList(value, result);
}
