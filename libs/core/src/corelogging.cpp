/*
 * Defines the logging category "tamso.core" that the core sources write to.
 */
#include "corelogging.h"

Q_LOGGING_CATEGORY(lcCore, "tamso.core")
