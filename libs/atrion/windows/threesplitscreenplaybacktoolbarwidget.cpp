/*
 * Builds the three-split replay's control bar by handing a fixed set of options to the shared
 * playback bar.
 */
#include "atrion/threesplitscreenplaybacktoolbarwidget.h"

// Called in the constructor's initializer list, before the base class exists, so it must depend on
// nothing but its own local Options.
PlaybackToolBarBase::Options ThreeSplitScreenPlaybackToolBarWidget::frameOptions()
{
    Options options;
    options.studyType = StudyThreeSplitPlayback;
    options.markList = false;
    options.markPlay = false;
    options.pauseEndsRange = false;
    options.releaseReopens = false;
    options.volumeButton = Options::VolumeButton::PopUpOnClick;
    options.jumpOnSliderReleased = true;
    options.rateWithinPlayer = true;
    return options;
}

ThreeSplitScreenPlaybackToolBarWidget::ThreeSplitScreenPlaybackToolBarWidget(PlaybackWindowCore *window)
    : ThreeSplitPlaybackBarBase(window, frameOptions())
{
}

ThreeSplitScreenPlaybackToolBarWidget::~ThreeSplitScreenPlaybackToolBarWidget() = default;
