/*
 * Defines the logging category that the updater's messages share.
 */
#include "updatelogging.h"

Q_LOGGING_CATEGORY(lcUpdate, "tamso.update")
