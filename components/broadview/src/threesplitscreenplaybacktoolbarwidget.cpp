#include "threesplitscreenplaybacktoolbarwidget.h"

#include "threesplitscreenplaybackwidget.h"

ThreeSplitScreenPlaybackToolBarWidget::ThreeSplitScreenPlaybackToolBarWidget(ThreeSplitScreenPlaybackWidget *window)
    : PlaybackToolBarBase(window, Options())
{
}

ThreeSplitScreenPlaybackToolBarWidget::~ThreeSplitScreenPlaybackToolBarWidget() = default;
