/*
 * Holds only the defaulted Clipdeck constructor, which runs no code of its own.
 */
#include "clipdeck.h"

Clipdeck::Clipdeck() = default;
