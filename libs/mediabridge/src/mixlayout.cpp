/*
 * Computes the rectangles and stacking order of a mixed picture and writes them as a list of mix
 * users. PresetMixLayout checks the sizes, fits the captured window into the space left of the
 * column, builds a full preset of six entries and copies as many as were asked for. It keeps no
 * state, so equal input gives equal output.
 */
#include "mixlayout.h"

#include <algorithm>

namespace mediabridge {

namespace {

constexpr int kColumnWidth = 320;
constexpr int kSmallAreaHeight = 240;
constexpr int kTileWidth = 88;
constexpr int kTileHeight = 66;
constexpr int kTileMargin = 6;
// Four more than the tile height, which leaves a 4-pixel gap between stacked tiles.
constexpr int kTileStep = 70;
constexpr int kRemoteTiles = 4;
constexpr int kAudioAndVideo = 1;

trtc::TRTCRect rect(int left, int top, int right, int bottom)
{
    trtc::TRTCRect r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

trtc::TRTCMixUser user(const char *placeholder, int streamType, int zOrder, const trtc::TRTCRect &area)
{
    trtc::TRTCMixUser u;
    u.userId = placeholder;
    u.streamType = streamType;
    u.zOrder = zOrder;
    u.rect = area;
    u.inputType = kAudioAndVideo;
    u.pureAudio = false;
    return u;
}

} // namespace

bool PresetMixLayout(const PresetMixLayoutInput &input, std::vector<trtc::TRTCMixUser> &users)
{
    users.clear();
    // An output 320 wide or narrower leaves nothing here and is refused below.
    const int areaWidth = input.output.width - kColumnWidth;
    const int areaHeight = input.output.height;
    // A ratio of a zero or negative size has no meaning (and no integer fit).
    if (input.count < 0 || input.count > kMaxMixUsers || input.capture.width <= 0 || input.capture.height <= 0
        || areaWidth <= 0 || areaHeight <= 0)
        return false;

    // Single precision, as the layout has always been computed: 960 / (16:9) is 540.
    const auto captureRatio = static_cast<float>(static_cast<double>(input.capture.width) / input.capture.height);
    // Rounded like captureRatio, so equal shapes compare equal: a 4:3 window in 960x720 fills it
    // completely.
    const auto areaRatio = static_cast<float>(static_cast<double>(areaWidth) / areaHeight);
    int fittedWidth = areaWidth;
    int fittedHeight = areaHeight;
    if (captureRatio >= areaRatio)
        fittedHeight = static_cast<int>(static_cast<float>(areaWidth) / captureRatio);
    else
        fittedWidth = static_cast<int>(static_cast<float>(areaHeight) * captureRatio);
    // Centres the fitted picture. With the defaults, 1600x960 in 960x720 becomes 960x576, so top
    // is 72 and left 0.
    const int top = fittedHeight < areaHeight ? (areaHeight - fittedHeight) / 2 : 0;
    const int left = fittedWidth < areaWidth ? (areaWidth - fittedWidth) / 2 : 0;
    const trtc::TRTCRect largeArea = rect(left, top, left + fittedWidth, top + fittedHeight);
    const trtc::TRTCRect smallArea = rect(fittedWidth, 0, fittedWidth + kColumnWidth, kSmallAreaHeight);

    const bool cameraSmall = input.layoutType == 0;
    std::vector<trtc::TRTCMixUser> preset;
    preset.reserve(2 + kRemoteTiles);
    preset.push_back(cameraSmall ? user(kPlaceholderLocalMain, trtc::StreamType::Big, 1, smallArea)
                                 : user(kPlaceholderLocalSub, trtc::StreamType::Sub, 1, smallArea));
    preset.push_back(cameraSmall ? user(kPlaceholderLocalSub, trtc::StreamType::Sub, 2, largeArea)
                                 : user(kPlaceholderLocalMain, trtc::StreamType::Big, 2, largeArea));
    // Stacks upwards from the bottom edge: at height 720 the tiles end at 714, 644, 574 and 504.
    // Their zOrder of 3 to 6 puts them above both local streams.
    for (int i = 0; i < kRemoteTiles; ++i) {
        const int bottom = (input.output.height - kTileMargin) - kTileStep * i;
        preset.push_back(user(kPlaceholderRemote, trtc::StreamType::Big, 3 + i,
                              rect(kTileMargin, bottom - kTileHeight, kTileMargin + kTileWidth, bottom)));
    }

    // A count of 1 keeps just the small-area stream, 0 succeeds with an empty list, and 16 leaves
    // ten default entries.
    users.resize(static_cast<size_t>(input.count));
    std::copy_n(preset.begin(), std::min(users.size(), preset.size()), users.begin());
    return true;
}

} // namespace mediabridge
