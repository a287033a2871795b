#pragma once

#include "classkit_export.h"

#include "playbacktoolbarbase.h"
#include "ui_threesplitscreenplaybacktoolbarwidget.h"

// The three-split recorded lesson's toolbar (the client's and the frame's):
// the shared strip on its form, with the mark list and the bars-hidden button.
class CLASSKIT_EXPORT ThreeSplitPlaybackBarBase : public PlaybackToolBarBase,
                                                  public Ui::ThreeSplitScreenPlaybackToolBarWidget
{
    Q_OBJECT
public:
    ~ThreeSplitPlaybackBarBase() override;

protected:
    ThreeSplitPlaybackBarBase(PlaybackWindowCore *window, const Options &options);
};
