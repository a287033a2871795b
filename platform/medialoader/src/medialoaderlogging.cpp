/*
 * Defines the category under which the loader reports libraries it cannot use.
 */
#include "medialoaderlogging.h"

Q_LOGGING_CATEGORY(lcMedialoader, "tamso.medialoader")
