/*
 * Defines the logging category lcConfhub, under the name "tamso.confhub".
 */
#include "confhublogging.h"

Q_LOGGING_CATEGORY(lcConfhub, "tamso.confhub")
