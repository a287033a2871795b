#pragma once

#include "atrion_export.h"

#include "threesplitplaybackbarbase.h"

// The frame's three-split playback toolbar: the kit's on the three-split form,
// stating what the frame does differently. No mark list and no mark's play
// button; the volume button opens its pop-up by a click (no mute); a press on
// the slider closes the watched range through the window's host (the
// controller's reporter) and the slider's own release jumps and sets the next
// range's start; a pause leaves reporting running and a replay starts it again;
// the rate stays within what the player takes. Only the frame's three-split
// playback window makes it. GUI thread only.
class ATRION_EXPORT ThreeSplitScreenPlaybackToolBarWidget : public ThreeSplitPlaybackBarBase
{
    Q_OBJECT
public:
    explicit ThreeSplitScreenPlaybackToolBarWidget(PlaybackWindowCore *window);
    ~ThreeSplitScreenPlaybackToolBarWidget() override;

private:
    static Options frameOptions();
};
