/*
 * Defines the logging category that the poster's debug lines go to.
 */
#include "pacelogging.h"

Q_LOGGING_CATEGORY(lcPacelog, "tamso.pacelog")
