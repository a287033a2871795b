/*
 * Defines the logging category under which engine libraries that fail to load are reported.
 */
#include "engineloaderlogging.h"

Q_LOGGING_CATEGORY(lcEngineloader, "tamso.engineloader")
