#pragma once
// The preset mixing layout for a teacher who shares the screen: the captured window
// fitted into the main area on the left, the other local stream at the top of a
// 320-pixel column on the right, and up to four remote users as small tiles at the
// bottom left. Placeholders stand for the streams; the room client replaces them.

#include "trtctypes.h"

#include <vector>

namespace mediabridge {

constexpr const char *kPlaceholderLocalMain = "$PLACE_HOLDER_LOCAL_MAIN$";
constexpr const char *kPlaceholderLocalSub = "$PLACE_HOLDER_LOCAL_SUB$";
constexpr const char *kPlaceholderRemote = "$PLACE_HOLDER_REMOTE$";

struct MixSize {
    int width = 0;
    int height = 0;
};

struct PresetMixLayoutInput {
    int layoutType = 0;        // 0: the screen share takes the large area; else the camera
    int count = 6;             // entries handed to the room client
    MixSize capture{1600, 960}; // the captured window, for the aspect ratio
    MixSize output{1280, 720};  // the mixed picture
};

// More mix users than the room client can mix are refused.
constexpr int kMaxMixUsers = 16;

// Fills `users` with `count` entries: the two local streams and four remote tiles
// (fewer when the count is smaller; empty entries beyond the sixth). False, with no
// users, for a negative or too large count or sizes that leave no area to fit into.
bool PresetMixLayout(const PresetMixLayoutInput &input, std::vector<trtc::TRTCMixUser> &users);

} // namespace mediabridge
