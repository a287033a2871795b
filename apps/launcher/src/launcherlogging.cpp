/*
 * Defines the category under which the launcher logs its client starts.
 */
#include "launcherlogging.h"

Q_LOGGING_CATEGORY(lcLauncher, "tamso.launcher")
