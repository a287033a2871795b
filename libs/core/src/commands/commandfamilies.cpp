/*
 * Hands one dispatcher to each family's register function in turn; a new family needs its own call
 * here.
 */
#include "commandfamilies.h"

#include "querycommands.h"

namespace CommandFamilies {

void registerAll(QueryCommands &commands)
{
    registerDatabase(commands);
    registerFile(commands);
    registerApp(commands);
    registerLogin(commands);
    registerCache(commands);
    registerCourse(commands);
    registerClassroom(commands);
    registerGame(commands);
}

} // namespace CommandFamilies
