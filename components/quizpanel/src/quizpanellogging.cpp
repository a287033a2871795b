/*
 * Defines the logging category lcQuizpanel used for debug output.
 */
#include "quizpanellogging.h"

Q_LOGGING_CATEGORY(lcQuizpanel, "tamso.quizpanel")
