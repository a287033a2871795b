/*
 * Gives lcLogic the name by which logging rules switch its messages.
 */
#include "logiclogging.h"

Q_LOGGING_CATEGORY(lcLogic, "tamso.logic")
