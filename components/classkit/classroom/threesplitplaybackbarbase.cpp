#include "threesplitplaybackbarbase.h"

ThreeSplitPlaybackBarBase::ThreeSplitPlaybackBarBase(PlaybackWindowCore *window, const Options &options)
    : PlaybackToolBarBase(window, options)
{
    setupUi(this);
    Controls controls;
    controls.slider = horizontalSliderPlayProgress;
    controls.play = pushButtonPlay;
    controls.currentTime = labelCurrentTime;
    controls.totalTime = labelTotalTime;
    controls.markList = pushButtonMarkList;
    controls.rate = pushButton;
    controls.volume = pushButtonVolum;
    controls.fullScreen = pushButtonFullscreen;
    attachControls(controls);
}

ThreeSplitPlaybackBarBase::~ThreeSplitPlaybackBarBase() = default;
