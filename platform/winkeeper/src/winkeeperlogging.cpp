/*
 * Defines the logging category used by the window code's warnings.
 */
#include "winkeeperlogging.h"

Q_LOGGING_CATEGORY(lcWinkeeper, "tamso.winkeeper")
