#pragma once
// The student's link as the frame's classroom windows leave a class with it.

#include "rtctypes.h"

namespace atrion {
namespace FrameLinkMic {

// The frame's flags ("handsUp", "communication"), or the class's status where
// they missed a turn: a raised hand or a link the teacher holds is ended
// either way. VideoInteractiveNone, ...HandUp or ...OnMic.
VideoInteractiveStatus state();

// Whichever way out: "handsUp", "communication" and "waitCommunication"
// cleared and the class's status none (leaving the room then ends nothing
// more), then the frame's withdrawal (a raised hand) or hang-up (a link) to
// the teacher.
void windDown(VideoInteractiveStatus state);

} // namespace FrameLinkMic
} // namespace atrion
