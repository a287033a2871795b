/*
 * Lets a test watch which operations run: names given to reached go to one process-wide hook, if
 * installed.
 */
#include "classkittrace.h"

namespace {

ClassKitTrace::Hook &hook()
{
    static ClassKitTrace::Hook installed;
    return installed;
}

} // namespace

void ClassKitTrace::setHookForTest(Hook installed)
{
    hook() = std::move(installed);
}

void ClassKitTrace::reached(const char *operation)
{
    if (const Hook &current = hook())
        current(operation);
}
