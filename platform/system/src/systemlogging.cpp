/*
 * Defines the logging category that the system sources share.
 */
#include "systemlogging.h"

Q_LOGGING_CATEGORY(lcSystem, "tamso.system")
