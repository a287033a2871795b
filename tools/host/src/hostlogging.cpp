/*
 * Defines the logging category that the host's sources write to.
 */
#include "hostlogging.h"

Q_LOGGING_CATEGORY(lcTamsohost, "tamso.tamsohost")
