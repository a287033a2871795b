#pragma once

#include "classkit_export.h"

#include <QString>

class QWidget;
class VLCPlayer;

// Opening a recorded lesson's video into a window's video area: every
// playback road (the first start, a replay, a jump or a mark played after the
// end) goes through here, so each asks the one play check first.
namespace PlaybackVideo {

// Asks PlaybackSourceCheck about source; a playable one is opened (a file by
// its canonical path, an address as given) into the native window of
// videoArea and starts playing on the engine's one player. False when it was
// refused (the reason is logged, never the address) or the player could not
// open it.
CLASSKIT_EXPORT bool open(const QString &source, QWidget *videoArea);
// The same on a player of the window's own (a standalone player window).
CLASSKIT_EXPORT bool open(VLCPlayer *player, const QString &source, QWidget *videoArea);

} // namespace PlaybackVideo
