/*
 * Defines the logging category by whose name Qt's logging rules can filter output.
 */
#include "reelmotorlogging.h"

Q_LOGGING_CATEGORY(lcReelmotor, "tamso.reelmotor")
