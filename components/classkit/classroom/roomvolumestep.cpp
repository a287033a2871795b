/*
 * Computes one clamped volume and gives that same number to the pop-up, the engine and the stored
 * settings.
 */
#include "roomvolumestep.h"

#include "rtcmanager.h"
#include "userdatautil.h"
#include "volumwidget.h"

void stepRoomVolume(VolumWidget *volumeWidget, int step)
{
    // 95 with step 1 gives 105, hence 99; 5 with step -1 gives 0.
    int volume = volumeWidget->getVolumValue() + step * 10;
    if (volume < 0)
        volume = 0;
    else if (volume > 100)
        volume = 99;
    volumeWidget->setVolumValue(volume);
    RtcManager::getInstance()->setRoomVolume(volume);
    UserDataUtil::Instance().setAgoraVolum(volume);
}
