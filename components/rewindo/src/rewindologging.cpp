/*
 * Defines the log category the window's sources write to.
 */
#include "rewindologging.h"

// The window's test captures its log by this name.
Q_LOGGING_CATEGORY(lcRewindo, "tamso.rewindo")
