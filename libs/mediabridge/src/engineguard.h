#pragma once
// Lets work that runs later on another thread (a publishing retry) reach an engine
// only while it exists: the engine invalidates its guard first thing when it is
// destroyed, and that waits for a call in progress.

#include "retryregistry.h"

#include <memory>
#include <mutex>
#include <string>

namespace mediabridge {

class TmAvBase;

class EngineGuard
{
public:
    explicit EngineGuard(TmAvBase *engine)
        : m_engine(engine)
    {
    }

    // Runs fn with the engine; false once the engine is gone.
    template <typename Fn>
    bool Run(Fn &&fn)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_engine)
            return false;
        fn(*m_engine);
        return true;
    }

    void Invalidate()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_engine = nullptr;
    }

private:
    std::mutex m_mutex;
    TmAvBase *m_engine;
};

using EngineOperation = int (TmAvBase::*)(const char *request);

// A record that owns a copy of `requestText` and whose action calls `operation` of
// the guarded engine with its own copy of that text (so a copy of the action stays
// valid after the record is replaced), and does nothing once the engine is gone.
RetryRecord MakeRetryRecord(const std::shared_ptr<EngineGuard> &guard, EngineOperation operation,
                            const std::string &requestText);

} // namespace mediabridge
