/*
 * Defines the logging category through which the frame's code writes its lines.
 */
#include "atrionlogging.h"

Q_LOGGING_CATEGORY(lcAtrion, "tamso.atrion")
