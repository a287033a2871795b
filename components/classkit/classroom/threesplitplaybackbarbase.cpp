/*
 * Lays out the recorded lesson's form, then hands its widgets, which exist only after setupUi, to
 * the shared toolbar base.
 */
#include "threesplitplaybackbarbase.h"

ThreeSplitPlaybackBarBase::ThreeSplitPlaybackBarBase(PlaybackWindowCore *window, const Options &options)
    : PlaybackToolBarBase(window, options)
{
    setupUi(this);
    attachControls(controlsOf<Ui::ThreeSplitScreenPlaybackToolBarWidget>(*this));
}

ThreeSplitPlaybackBarBase::~ThreeSplitPlaybackBarBase() = default;
