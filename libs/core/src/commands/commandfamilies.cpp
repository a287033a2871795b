#include "commandfamilies.h"

#include "managerinvoke.h"

namespace CommandFamilies {

void registerAll(ManagerInvoke &invoke)
{
    registerDatabase(invoke);
    registerFile(invoke);
    registerApp(invoke);
    registerLogin(invoke);
    registerCache(invoke);
}

} // namespace CommandFamilies
