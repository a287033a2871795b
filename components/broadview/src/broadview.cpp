/*
 * Defines the class's constructors and assignment operators out of line, all with the language's
 * default behaviour.
 */
#include "broadview.h"

Broadview::Broadview() = default;
Broadview::Broadview(const Broadview &) = default;
Broadview::Broadview(Broadview &&) noexcept = default;
Broadview &Broadview::operator=(const Broadview &) = default;
Broadview &Broadview::operator=(Broadview &&) noexcept = default;
