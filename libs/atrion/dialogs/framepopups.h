#pragma once

#include "classroompopups.h"

namespace atrion {

// The frame's pop-ups as its windows make them: its own classes of the kit's
// and Quizpanel's names (cards, results, awards, envelopes, link-mic pop-ups)
// and how they behave (the coins of a right answer read from the card, the
// frame's link-mic state beside the class's). One list for every window of the
// frame that shows them.
namespace FramePopups {

ClassroomPopups::Parts parts();

} // namespace FramePopups

} // namespace atrion
