#pragma once

#include "clipdeck_export.h"

// Marker class of the library; it carries no data and no behaviour.
class CLIPDECK_EXPORT Clipdeck
{
public:
    Clipdeck();
    Clipdeck(const Clipdeck &) = default;
    Clipdeck(Clipdeck &&) = default;
    Clipdeck &operator=(const Clipdeck &) = default;
    Clipdeck &operator=(Clipdeck &&) = default;
};
