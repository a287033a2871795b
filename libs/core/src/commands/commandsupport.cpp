#include "commandsupport.h"

#include "deviceinfo.h"

namespace CommandSupport {

void fail(Call &call, const QString &message)
{
    call.reply.insert(returnKey(), false);
    call.reply.insert(messageKey(), message);
}

bool requireCount(Call &call, int count)
{
    if (ManagerInvoke::checkParamCount(call.params, count, call.reply))
        return true;
    call.reply.insert(messageKey(), QStringLiteral("The number of arguments does not match"));
    return false;
}

bool readText(Call &call, int index, QString &value)
{
    return readText(call, index, value, QStringLiteral("param%1 is not string").arg(index + 1));
}

bool readText(Call &call, int index, QString &value, const QString &refusal)
{
    if (ManagerInvoke::getParamByTypeString(call.params.at(index), value))
        return true;
    fail(call, refusal);
    return false;
}

bool readInt(Call &call, int index, int &value)
{
    return readInt(call, index, value, QStringLiteral("param%1 is not int").arg(index + 1));
}

bool readInt(Call &call, int index, int &value, const QString &refusal)
{
    if (ManagerInvoke::getParamByTypeInt(call.params.at(index), value))
        return true;
    fail(call, refusal);
    return false;
}

QString applicationVersion()
{
    return DeviceInfo::Instance().getAppValue(QStringLiteral("version"));
}

} // namespace CommandSupport
