/*
 * Defines the logging category that the reporting code writes to.
 */
#include "metricpostlogging.h"

Q_LOGGING_CATEGORY(lcMetricpost, "tamso.metricpost")
