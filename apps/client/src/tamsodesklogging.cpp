/*
 * Defines the logging category used by the main window's messages.
 */
#include "tamsodesklogging.h"

Q_LOGGING_CATEGORY(lcTamsodesk, "tamso.tamsodesk")
