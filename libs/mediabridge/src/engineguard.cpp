/*
 * Builds retry records whose action holds a weak reference to the engine's guard, so a waiting
 * retry does not keep the guard alive and does nothing once it is gone.
 */
#include "engineguard.h"

#include "tmavbase.h"

namespace mediabridge {

RetryRecord MakeRetryRecord(const std::shared_ptr<EngineGuard> &guard, EngineOperation operation,
                            const std::string &requestText)
{
    RetryRecord record;
    record.SetText(requestText);
    record.SetOwner(guard.get());
    std::weak_ptr<EngineGuard> weak = guard;
    record.SetAction([weak, operation, requestText] {
        if (auto alive = weak.lock())
            alive->Run([&](TmAvBase &engine) { (engine.*operation)(requestText.c_str()); });
    });
    return record;
}

} // namespace mediabridge
