#include "atrion/wholebodyscreenplaybacktoolbarwidget.h"

PlaybackToolBarBase::Options WholeBodyScreenPlaybackToolbarWidget::frameOptions()
{
    Options options;
    // A replay reports in the frame's mode 1 whatever the layout; both
    // playback modes post the watched ranges alike, every 30 seconds.
    options.studyType = StudyThreeSplitPlayback;
    options.markList = false;
    options.markPlay = false;
    options.pauseEndsRange = false;
    options.releaseReopens = false;
    options.playButtonTips = false;
    options.rateFontFamily = QString();
    options.volumeButton = Options::VolumeButton::PopUpOnClick;
    options.jumpOnSliderReleased = true;
    options.rateWithinPlayer = true;
    return options;
}

WholeBodyScreenPlaybackToolbarWidget::WholeBodyScreenPlaybackToolbarWidget(PlaybackWindowCore *window)
    : WholeBodyPlaybackBarBase(window, frameOptions())
{
    // The frame's barrage has no settings to offer.
    pushButtonDanmuPlayBackSetting->hide();
}

WholeBodyScreenPlaybackToolbarWidget::~WholeBodyScreenPlaybackToolbarWidget() = default;
