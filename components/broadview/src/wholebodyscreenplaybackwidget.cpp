/*
 * Assembles the whole-body playback window from its title bar and toolbar, and signals once its
 * events are mapped.
 */
#include "wholebodyscreenplaybackwidget.h"

#include "noninteractiveplayertitlewidget.h"
#include "wholebodyscreenplaybacktoolbarwidget.h"

WholeBodyScreenPlaybackWidget::WholeBodyScreenPlaybackWidget(QWidget *parent) : WholeBodyPlaybackBase(parent, Options())
{
    auto *titleBar = new NoninteractivePlayerTitleWidget(this);
    m_playbackToolBar = new WholeBodyScreenPlaybackToolbarWidget(this);
    buildWindow(titleBar, m_playbackToolBar);
}

WholeBodyScreenPlaybackWidget::~WholeBodyScreenPlaybackWidget() = default;

void WholeBodyScreenPlaybackWidget::setEventMap()
{
    WholeBodyPlaybackBase::setEventMap();
    // Emitted last, so a directly connected slot runs after the base class's mapping has returned.
    emit sigEventMapped();
}
