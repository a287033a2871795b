/*
 * Defines the logging category used for the log uploader's messages.
 */
#include "logsendlogging.h"

Q_LOGGING_CATEGORY(lcLogsend, "tamso.logsend")
