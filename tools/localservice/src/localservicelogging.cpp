/*
 * Defines the logging category, which filter rules address as tamso.localservice.
 */
#include "localservicelogging.h"

Q_LOGGING_CATEGORY(lcLocalservice, "tamso.localservice")
