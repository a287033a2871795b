/*
 * Defines the log category the analytics code writes to.
 */
#include "analyticslogging.h"

Q_LOGGING_CATEGORY(lcAnalytics, "tamso.analytics")
