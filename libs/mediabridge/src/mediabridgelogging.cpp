/*
 * Defines the category object once; the header only declares it.
 */
#include "mediabridgelogging.h"

Q_LOGGING_CATEGORY(lcMediabridge, "tamso.mediabridge")
