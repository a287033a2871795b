/*
 * Defines the logging category that this library's messages are filtered by.
 */
#include "crashrptlogging.h"

Q_LOGGING_CATEGORY(lcCrashrpt, "tamso.crashrpt")
