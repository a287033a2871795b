#pragma once

#include "reelmotor_export.h"

// Marker class of the library; it carries no data and no behaviour.
class REELMOTOR_EXPORT Reelmotor
{
public:
    Reelmotor();
    Reelmotor(const Reelmotor &) = default;
    Reelmotor(Reelmotor &&) = default;
    Reelmotor &operator=(const Reelmotor &) = default;
    Reelmotor &operator=(Reelmotor &&) = default;
};
