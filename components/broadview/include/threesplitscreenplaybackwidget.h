#pragma once

#include "broadview_export.h"

#include "playbackwindowbase.h"

class ThreeSplitScreenPlaybackToolBarWidget;

// The window in which the student watches a recorded three-split lesson: the
// kit's recorded-lesson window with the client's title bar and toolbar. The
// facade makes it once, over the main window, hands it the chat page and the
// lesson, opens the video into its video area and is its PlaybackHost.
class BROADVIEW_EXPORT ThreeSplitScreenPlaybackWidget : public PlaybackWindowBase
{
    Q_OBJECT
public:
    explicit ThreeSplitScreenPlaybackWidget(QWidget *parent = nullptr, const QString &chatUrl = QString());
    ~ThreeSplitScreenPlaybackWidget() override;

    ThreeSplitScreenPlaybackToolBarWidget *getToolBar() const { return m_playbackToolBar; }
    ThreeSplitScreenPlaybackToolBarWidget *getToolBarWidget() const { return m_playbackToolBar; }

    // After the main window's state changed: the title bar and toolbar are
    // marked as mapped so they take input again.
    void setEventMap();

signals:
    void sigEventMapped();

private:
    ThreeSplitScreenPlaybackToolBarWidget *m_playbackToolBar = nullptr;
};
