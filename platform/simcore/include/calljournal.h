#pragma once
// The journal a simulated engine keeps of every call it received, in order, so
// tests can see what the client asked of it. Safe to use from any thread.

#include "simcore_export.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace simcore {

// Numbers every recorded call of every simulated engine of the process in the
// order they came, so a test can tell which of two engines was called first.
SIMCORE_EXPORT quint64 nextCallSequence();

struct RecordedCall {
    QString engine; // which engine object took the call
    QString method; // as named in the vendor's interface
    QVariantMap args;
    quint64 sequence = 0; // set when recorded
};

// Call is any struct with a QString `method` and a quint64 `sequence`.
template <class Call = RecordedCall>
class CallJournal
{
public:
    QList<Call> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

    QList<Call> calls(const QString &method) const
    {
        QList<Call> matching;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &call : m_calls) {
            if (call.method == method)
                matching.append(call);
        }
        return matching;
    }

    // Waits until a call of that method is in the journal, for threads that
    // have no event loop to wait in (an engine's callback thread); false when
    // none came within the timeout.
    bool waitForCall(const QString &method, std::chrono::milliseconds timeout) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_recorded.wait_for(lock, timeout, [&] {
            for (const auto &call : m_calls) {
                if (call.method == method)
                    return true;
            }
            return false;
        });
    }

    void clearCalls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

    // Internal: used by the simulated engine.
    void recordCall(const Call &call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.append(call);
        m_calls.last().sequence = nextCallSequence();
        m_recorded.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_recorded;
    QList<Call> m_calls;
};

} // namespace simcore
