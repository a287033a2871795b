/*
 * Fixes the options the whole-body playback toolbar starts with and hands them to the base class,
 * which supplies the rest of its behaviour.
 */
#include "wholebodyscreenplaybacktoolbarwidget.h"

#include "wholebodyscreenplaybackwidget.h"

PlaybackToolBarBase::Options WholeBodyScreenPlaybackToolbarWidget::clientOptions()
{
    Options options;
    options.studyType = StudyWholeBodyPlayback;
    options.markList = true;
    options.pauseEndsRange = false;
    options.releaseReopens = false;
    options.playButtonTips = false;
    options.fullScreenButton = false;
    options.rateFontFamily = QString();
    return options;
}

// clientOptions() runs before the base class is constructed, so it must stay static and use no
// member.
WholeBodyScreenPlaybackToolbarWidget::WholeBodyScreenPlaybackToolbarWidget(WholeBodyScreenPlaybackWidget *window)
    : WholeBodyPlaybackBarBase(window, clientOptions())
{
}

WholeBodyScreenPlaybackToolbarWidget::~WholeBodyScreenPlaybackToolbarWidget() = default;
