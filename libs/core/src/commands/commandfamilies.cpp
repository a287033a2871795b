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
    registerCourse(invoke);
    registerClassroom(invoke);
    registerGame(invoke);
}

} // namespace CommandFamilies
