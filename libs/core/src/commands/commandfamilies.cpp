#include "commandfamilies.h"

#include "managerinvoke.h"

namespace CommandFamilies {

void registerAll(ManagerInvoke &invoke)
{
    // No family is built in yet: the stages answer every name as unknown
    // until their families register here.
    Q_UNUSED(invoke)
}

} // namespace CommandFamilies
