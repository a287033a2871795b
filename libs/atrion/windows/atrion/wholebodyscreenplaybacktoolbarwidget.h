#pragma once

#include "wholebodyplaybackbarbase.h"

// The frame's whole-body playback toolbar: the kit's on the whole-body form,
// stating what the frame does differently. Its commands to the window are the
// kit's change maps ("PlayStatus", "danmu" with the switch kept under
// "playbackBarrageState", "messageType", "type"); the bars-hidden button
// shows, there is no mark list, mark's play button or barrage settings button,
// the volume button opens its pop-up by a click, the slider's own release
// jumps, a pause leaves reporting running, a replay opens the lesson again into
// the window's video area (getCameraWidget) and the rate stays within what the
// player takes. Only the frame's whole-body playback window makes it; not
// exported. GUI thread only.
class WholeBodyScreenPlaybackToolbarWidget : public WholeBodyPlaybackBarBase
{
    Q_OBJECT
public:
    explicit WholeBodyScreenPlaybackToolbarWidget(PlaybackWindowCore *window);
    ~WholeBodyScreenPlaybackToolbarWidget() override;

private:
    static Options frameOptions();
};
