/*
 * Numbers calls across all journals from one atomic counter, starting at 1.
 */
#include "calljournal.h"

#include <atomic>

namespace simcore {

quint64 nextCallSequence()
{
    static std::atomic<quint64> next{0};
    return ++next;
}

} // namespace simcore
