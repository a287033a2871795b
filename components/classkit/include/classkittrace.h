#pragma once

#include "classkit_export.h"

#include <functional>

// Test hook: the kit's controller operations as they are reached, each by its
// function's name, so a test can tell that both programs run the same code for
// one event. Nothing is recorded while no hook is set. GUI thread only.
class CLASSKIT_EXPORT ClassKitTrace
{
public:
    using Hook = std::function<void(const char *operation)>;
    static void setHookForTest(Hook hook);
    static void reached(const char *operation);
};

// At the top of a controller operation.
#define CLASSKIT_REACHED() ClassKitTrace::reached(Q_FUNC_INFO)
