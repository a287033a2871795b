/*
 * Defines the log category that prints under the name tamso.dualpane.
 */
#include "dualpanelogging.h"

Q_LOGGING_CATEGORY(lcDualpane, "tamso.dualpane")
