/*
 * Supplies the default constructor of Metricpost, compiled in one place.
 */
#include "metricpost.h"

Metricpost::Metricpost() = default;
