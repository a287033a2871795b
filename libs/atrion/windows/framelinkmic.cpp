/*
 * Works out how the student is linked to the teacher and ends that link when a class is left.
 * state() merges two stored flags with the interaction manager's status; windDown() clears both
 * and then sends the teacher the matching command. Call state() before windDown(), because the
 * clearing wipes what it reads.
 */
#include "framelinkmic.h"

#include "appproperties.h"
#include "classprogram.h"
#include "interactionmanager.h"
#include "rtcmanager.h"
#include "signalcommand.h"
#include "studentprofile.h"

namespace atrion {
namespace FrameLinkMic {

VideoInteractiveStatus state()
{
    InteractionManager *interaction = RtcManager::getInstance()->getInteractionManager();
    const VideoInteractiveStatus status =
        interaction ? interaction->getVideoInteractiveStatus() : VideoInteractiveNone;
    // The raised hand is tested first: handsUp set while the status is VideoInteractiveOnMic still
    // gives VideoInteractiveHandUp.
    if (AppProperties::handsUp.get() || status == VideoInteractiveHandUp)
        return VideoInteractiveHandUp;
    if (AppProperties::communication.get() || status == VideoInteractiveOnMic)
        return VideoInteractiveOnMic;
    return VideoInteractiveNone;
}

void windDown(VideoInteractiveStatus state)
{
    // The next class starts with no hand raised and no link.
    AppProperties::handsUp.set(false);
    AppProperties::communication.set(false);
    AppProperties::waitCommunication.set(false);
    RtcManager *rtc = RtcManager::getInstance();
    if (InteractionManager *interaction = rtc->getInteractionManager())
        interaction->setVideoInteractiveStatus(VideoInteractiveNone);
    if (state == VideoInteractiveHandUp)
        rtc->cancleHandsUp(SignalCommand::cancelHandUp(StudentProfile::frame()));
    else if (state == VideoInteractiveOnMic)
        rtc->hangUp(ClassProgram::frame().hangUpCommand());
}

} // namespace FrameLinkMic
} // namespace atrion
