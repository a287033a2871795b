/*
 * Sets up the toolbar of a three-split playback window from its base class with default options,
 * adding nothing.
 */
#include "threesplitscreenplaybacktoolbarwidget.h"

#include "threesplitscreenplaybackwidget.h"

ThreeSplitScreenPlaybackToolBarWidget::ThreeSplitScreenPlaybackToolBarWidget(ThreeSplitScreenPlaybackWidget *window)
    : ThreeSplitPlaybackBarBase(window, Options())
{
}

ThreeSplitScreenPlaybackToolBarWidget::~ThreeSplitScreenPlaybackToolBarWidget() = default;
