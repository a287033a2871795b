/*
 * Defines the logging category that lets this component's messages be filtered.
 */
#include "stagecastlogging.h"

Q_LOGGING_CATEGORY(lcStagecast, "tamso.stagecast")
