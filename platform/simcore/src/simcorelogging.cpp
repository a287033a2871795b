/*
 * Defines the logging category that filter rules address as tamso.simcore.
 */
#include "simcorelogging.h"

Q_LOGGING_CATEGORY(lcSimcore, "tamso.simcore")
