/*
 * Sets up the kit's three-split toolbar with the frame's volume button options, and adds reInit(),
 * which applies the stored volume to the room again. Both three-split windows call reInit() at the
 * start of showThreeSplitWidget(), before the class is shown.
 */
#include "atrion/threesplitscreentoolbarwidget.h"

#include "atrionlogging.h"
#include "rtcmanager.h"

namespace atrion {

namespace {

::ThreeSplitScreenToolBarWidget::Options frameOptions()
{
    ::ThreeSplitScreenToolBarWidget::Options options;
    options.volumeButton = ::ThreeSplitScreenToolBarWidget::VolumeButton::PopUpOnClick;
    options.popUpGap = 35;
    return options;
}

} // namespace

ThreeSplitScreenToolBarWidget::ThreeSplitScreenToolBarWidget(QWidget *parent)
    : ::ThreeSplitScreenToolBarWidget(parent, frameOptions())
{
}

ThreeSplitScreenToolBarWidget::~ThreeSplitScreenToolBarWidget() = default;

// Reads the stored volume rather than any slider position and writes it to the log before passing
// it to RtcManager.
void ThreeSplitScreenToolBarWidget::reInit()
{
    const int volume = storedVolume();
    qCDebug(lcAtrion).noquote() << "ThreeSplitScreenToolBarWidget::reInit " << "设置音量大小，值： " << volume;
    // On the class's vendor, as the steps and the slider set it.
    RtcManager::getInstance()->setRoomVolume(volume);
}

} // namespace atrion
