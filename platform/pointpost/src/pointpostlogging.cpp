/*
 * Defines the logging category lcPointpost under its dotted name.
 */
#include "pointpostlogging.h"

Q_LOGGING_CATEGORY(lcPointpost, "tamso.pointpost")
