/*
 * Defines lcClipdeck, the logging category shared by this library's debug messages.
 */
#include "clipdecklogging.h"

Q_LOGGING_CATEGORY(lcClipdeck, "tamso.clipdeck")
