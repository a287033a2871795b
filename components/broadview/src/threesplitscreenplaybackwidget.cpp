/*
 * Assembles the three-split playback window from its own title bar and toolbar on the shared
 * playback base.
 */
#include "threesplitscreenplaybackwidget.h"

#include "noninteractiveplayertitlewidget.h"
#include "threesplitscreenplaybacktoolbarwidget.h"

ThreeSplitScreenPlaybackWidget::ThreeSplitScreenPlaybackWidget(QWidget *parent, const QString &chatUrl)
    : PlaybackWindowBase(parent, Options())
{
    auto *titleBar = new NoninteractivePlayerTitleWidget(this);
    m_playbackToolBar = new ThreeSplitScreenPlaybackToolBarWidget(this);
    buildWindow(titleBar, m_playbackToolBar, chatUrl);
}

ThreeSplitScreenPlaybackWidget::~ThreeSplitScreenPlaybackWidget() = default;

void ThreeSplitScreenPlaybackWidget::setEventMap()
{
    // The base mapping runs first, so receivers of the signal find it already done.
    PlaybackWindowBase::setEventMap();
    emit sigEventMapped();
}
