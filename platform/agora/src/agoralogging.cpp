/*
 * Defines the lcAgora logging category, which is filtered at run time as tamso.agora.
 */
#include "agoralogging.h"

Q_LOGGING_CATEGORY(lcAgora, "tamso.agora")
