/*
 * Binds the command handlers to the shared parameter rules: each helper splits the call into its
 * parameters and its reply, so a failed check has already written its refusal and the handler only
 * has to stop.
 */
#include "commandsupport.h"

#include "deviceinfo.h"
#include "webqueryparams.h"

namespace CommandSupport {

// The rules every program's dispatcher reads its parameters by.
void fail(Call &call, const QString &message)
{
    WebQueryParams::fail(call.reply, message);
}

// Handlers call this before they read by position.
bool requireCount(Call &call, int count)
{
    return WebQueryParams::requireCount(call.params, count, call.reply);
}

bool readText(Call &call, int index, QString &value)
{
    return WebQueryParams::readText(call.params, index, value, call.reply);
}

bool readText(Call &call, int index, QString &value, const QString &refusal)
{
    return WebQueryParams::readText(call.params, index, value, call.reply, refusal);
}

bool readInt(Call &call, int index, int &value)
{
    return WebQueryParams::readInt(call.params, index, value, call.reply);
}

bool readInt(Call &call, int index, int &value, const QString &refusal)
{
    return WebQueryParams::readInt(call.params, index, value, call.reply, refusal);
}

// Asked of DeviceInfo on each call; nothing is kept here.
QString applicationVersion()
{
    return DeviceInfo::Instance().getAppValue(QStringLiteral("version"));
}

} // namespace CommandSupport
