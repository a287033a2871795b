/*
 * Hands out one process-wide entry table, built on the first call.
 */
#include "simcoreentries.h"

const simcore::Entries *simcore_entries(void)
{
    static const simcore::Entries entries{&simcore::RelayLink::configure};
    return &entries;
}
