/*
 * Defines the category whose messages filter rules can select as "tamso.trtc".
 */
#include "trtclogging.h"

Q_LOGGING_CATEGORY(lcTrtc, "tamso.trtc")
