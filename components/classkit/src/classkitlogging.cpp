/*
 * Defines the logging category that this component's debug and warning messages share.
 */
#include "classkitlogging.h"

Q_LOGGING_CATEGORY(lcClasskit, "tamso.classkit")
