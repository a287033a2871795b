/*
 * Defines the logging category lcSkinpick, filtered under the name "tamso.skinpick".
 */
#include "skinpicklogging.h"

Q_LOGGING_CATEGORY(lcSkinpick, "tamso.skinpick")
