#pragma once

#include "threesplitplaybackbarbase.h"

class ThreeSplitScreenPlaybackWidget;

// The three-split recorded lesson's toolbar: the kit's, with the mark list.
class ThreeSplitScreenPlaybackToolBarWidget : public ThreeSplitPlaybackBarBase
{
    Q_OBJECT
public:
    explicit ThreeSplitScreenPlaybackToolBarWidget(ThreeSplitScreenPlaybackWidget *window);
    ~ThreeSplitScreenPlaybackToolBarWidget() override;
};
