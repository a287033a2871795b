/*
 * Defines the logging category by which this library's messages are filtered.
 */
#include "componentslogging.h"

Q_LOGGING_CATEGORY(lcComponents, "tamso.components")
