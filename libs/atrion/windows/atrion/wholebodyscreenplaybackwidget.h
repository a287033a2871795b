#pragma once

#include "atrion_export.h"

#include "wholebodyplaybackbase.h"

namespace atrion {

// The frame's window for a recorded whole-body lesson: the kit's whole-body
// recorded-lesson window, made for the frame, stating what it does
// differently. It shows at the video's first length; its bars come and go
// with the window (no edge zone follows the pointer) and the bars-hidden mode
// offers the exit button; the lesson's barrage flies over the band (0, 90,
// width, 200) of the video, fed each whole second the player reaches; no mark
// list, no pending mark seek, no player status; the stream's SEI texts never
// reach it. Its close (the title bar's button or a close from outside, such as
// Alt+F4, once the control lock allows) posts the watched range before the
// controller's hide ends reporting. The controller makes it once, over the
// host's main window, and is its PlaybackHost. GUI thread only.
class ATRION_EXPORT WholeBodyScreenPlaybackWidget : public WholeBodyPlaybackBase
{
    Q_OBJECT
public:
    // The barrage's band over the video.
    static constexpr int kBarrageTop = 90;
    static constexpr int kBarrageHeight = 200;

    explicit WholeBodyScreenPlaybackWidget(QWidget *parent);
    ~WholeBodyScreenPlaybackWidget() override;

private:
    static Options frameOptions();
};

} // namespace atrion
