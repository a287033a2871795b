/*
 * Defines the category under which Qt's logging rules address the test hooks.
 */
#include "testhooklogging.h"

Q_LOGGING_CATEGORY(lcTestHook, "tamso.testhook")
