#pragma once

#include "atrion_export.h"

// The frame's marker: it has no members and does nothing.
class ATRION_EXPORT Atrion
{
public:
    Atrion();
};
