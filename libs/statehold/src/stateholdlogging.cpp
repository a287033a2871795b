/*
 * Defines the logging category that filter rules address as tamso.statehold.
 */
#include "stateholdlogging.h"

Q_LOGGING_CATEGORY(lcStatehold, "tamso.statehold")
