/*
 * Defines the logging category through which the foundation code's messages can be filtered.
 */
#include "foundationlogging.h"

Q_LOGGING_CATEGORY(lcFoundation, "tamso.foundation")
