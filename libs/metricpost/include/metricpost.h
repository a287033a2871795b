#pragma once

#include "metricpost_export.h"

// Marker class of the library; it carries no data and no behaviour.
class METRICPOST_EXPORT Metricpost
{
public:
    Metricpost();
    Metricpost(const Metricpost &) = default;
    Metricpost(Metricpost &&) = default;
    Metricpost &operator=(const Metricpost &) = default;
    Metricpost &operator=(Metricpost &&) = default;
};
