/*
 * Defines the logging category that Qt's logging rules filter by its dotted name.
 */
#include "broadviewlogging.h"

Q_LOGGING_CATEGORY(lcBroadview, "tamso.broadview")
