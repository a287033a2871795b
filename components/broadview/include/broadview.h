#pragma once

#include "broadview_export.h"

// The library's marker class: it holds nothing and does nothing.
class BROADVIEW_EXPORT Broadview
{
public:
    Broadview();
    Broadview(const Broadview &other);
    Broadview(Broadview &&other) noexcept;
    Broadview &operator=(const Broadview &other);
    Broadview &operator=(Broadview &&other) noexcept;
};
