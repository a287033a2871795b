#pragma once
// What a program that loads the engines on demand (platform/engineloader) hands
// to the layer they share before the first of them runs, under one C name.

#include "relaylink.h"

namespace simcore {

struct Entries
{
    decltype(&::simcore::RelayLink::configure) configureRelay;
};

} // namespace simcore

extern "C" SIMCORE_EXPORT const simcore::Entries *simcore_entries(void);
