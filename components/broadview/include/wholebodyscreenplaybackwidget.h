#pragma once

#include "broadview_export.h"

#include "wholebodyplaybackbase.h"

class WholeBodyScreenPlaybackToolbarWidget;

// The window in which the student watches a recorded whole-body lesson: the
// kit's whole-body recorded-lesson window with the client's title bar and
// toolbar. The video fills the window, the lesson's barrage runs over it, and
// the bars come when the pointer nears the top or bottom edge. The facade
// makes it once, over the main window, hands it the lesson, opens the video
// into its video area (getCameraWidget) and is its PlaybackHost.
class BROADVIEW_EXPORT WholeBodyScreenPlaybackWidget : public WholeBodyPlaybackBase
{
    Q_OBJECT
public:
    explicit WholeBodyScreenPlaybackWidget(QWidget *parent = nullptr);
    ~WholeBodyScreenPlaybackWidget() override;

    WholeBodyScreenPlaybackToolbarWidget *getToolBarWidget() const { return m_playbackToolBar; }
    // Replaces the stored pointer; the window keeps its own toolbar.
    void setToolBarWidget(WholeBodyScreenPlaybackToolbarWidget *toolBar) { m_playbackToolBar = toolBar; }

    // After the main window's state changed: the bars and the barrage layer
    // take input again.
    void setEventMap();

signals:
    void sigEventMapped();

private:
    WholeBodyScreenPlaybackToolbarWidget *m_playbackToolBar = nullptr;
};
