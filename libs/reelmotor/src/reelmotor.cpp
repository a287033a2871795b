/*
 * Defines the marker class's default constructor out of line, in the library.
 */
#include "reelmotor.h"

Reelmotor::Reelmotor() = default;
