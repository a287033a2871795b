// Screen sharing and the sub stream: the shareable sources (with thumbnails and
// icons), the capture target, capture start, pause, resume and stop, the sub
// stream's encoder and mix volume, and the views of remote sub streams.

#include "txsdkwrapper.h"

#include "trtcmaincloud.h"
#include "txoperation.h"

#include <cstring>

namespace mediabridge {

namespace {

// Stands when the request gives no "type". The value goes to the SDK unchanged, and
// GetScreenCaptureSources lists the same field as "type", so a caller can send a listed source's
// type back.
constexpr int kDefaultSourceType = 1;
// Without a "type" in the start request the screen goes out on the sub stream, the one
// SetSubStreamEncoderParam and the remote sub-stream views deal with.
constexpr int kDefaultCaptureStreamType = trtc::StreamType::Sub;
constexpr int kDefaultSubStreamMixVolume = 100;

// The sub stream carries a shared screen: a large picture at a high rate.
const trtc::TRTCVideoEncParam kSubStreamDefaults = EncoderParams(64, 0, 15, 1800, 1000, false);

// Indexed by a 6-bit value, so the order of the characters is the encoding itself and must not
// change.
const char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Raw BGRA pixels hold zero bytes and bytes that are not UTF-8: a JSON text carries
// them as base64.
std::string toBase64(const char *data, uint32_t length)
{
    // Read as unsigned: where char is signed, a byte such as 0xFF would widen to 0xFFFFFFFF and
    // overwrite the neighbouring bits of its group.
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    std::string out;
    // Four characters for each started group of three bytes: 5 bytes give (5 + 2) / 3 * 4 = 8, so
    // the string need not grow in the loop.
    out.reserve((size_t(length) + 2) / 3 * 4);
    uint32_t i = 0;
    // Written with i + 2 because length is unsigned: length - 2 would wrap to a huge bound for an
    // image of 0 or 1 byte.
    for (; i + 2 < length; i += 3) {
        // Three bytes form one 24-bit number, cut from the top into four 6-bit digits. The bytes
        // 0x4D 0x61 0x6E give 19, 22, 5 and 46, hence "TWFu".
        const uint32_t n = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kBase64Digits[(n >> 18) & 63];
        out += kBase64Digits[(n >> 12) & 63];
        out += kBase64Digits[(n >> 6) & 63];
        out += kBase64Digits[n & 63];
    }
    // One or two bytes are left over. Absent bytes count as zero bits, and '=' fills the group up
    // to four characters: 0x4D alone gives "TQ==", 0x4D 0x61 gives "TWE=".
    if (i < length) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        if (i + 1 < length)
            n |= uint32_t(bytes[i + 1]) << 8;
        out += kBase64Digits[(n >> 18) & 63];
        out += kBase64Digits[(n >> 12) & 63];
        out += i + 1 < length ? kBase64Digits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// "length" counts the raw pixel bytes, not the longer base64 text in "buffer". The pixels are read
// without a null check, so GetScreenCaptureSources asks hasImage first.
Json imageObject(const trtc::TRTCImageBuffer &image)
{
    Json object = Json::object();
    object["length"] = image.length;
    object["buffer"] = toBase64(image.buffer, image.length);
    object["width"] = image.width;
    object["height"] = image.height;
    return object;
}

bool hasImage(const trtc::TRTCImageBuffer &image)
{
    return image.buffer && image.length > 0;
}

// The caller's size keeps its values for keys that are absent. A value that is no object, as in
// "thumbSize": 5, is read as an object without keys.
void readSize(const Json &size, trtc::TRTCSize &into)
{
    // Static, so the empty object outlives the reader. Both sides of the choice below are const
    // Json objects, so it yields a reference and copies nothing.
    static const Json noKeys = Json::object();
    const KeyReader keys(size.is_object() ? size : noKeys);
    keys.Read("cx", into.cx);
    keys.Read("cy", into.cy);
}

} // namespace

// Fills in defaults, lets the request replace them key by key, then hands source, rectangle and
// properties to the chosen cloud in one call. Without a cloud for the channel nothing is selected,
// but op.Finish still ends the operation.
int TxSdkWrapper::SelectScreenCaptureTarget(const char *request)
{
    TxOperation op(request);
    trtc::TRTCScreenCaptureSourceInfo source;
    source.type = kDefaultSourceType;
    // Owns the characters: source.sourceName is a bare pointer, so this string has to live until
    // the SDK call is done.
    std::string sourceName;
    trtc::TRTCRect captureRect;
    trtc::TRTCScreenCaptureProperty property;
    // Of these properties the request can change just the mouse and highlight switches; the others
    // go to the SDK as set here.
    property.enableCaptureMouse = false;
    property.enableHighlightBorder = false;
    property.enableHighPerformance = true;
    property.highlightBorderColor = 0;
    property.highlightBorderSize = 0;
    property.enableCaptureChildWindow = false;
    op.Read([&](const KeyReader &keys) {
        keys.Read("type", source.type);
        keys.Read("channelType", op.channelType);
        keys.ReadHandle("sourceId", source.sourceId);
        keys.Read("sourceName", sourceName);
        // Numbers, so both true and 1 turn these on.
        int64_t flag = 0;
        if (keys.Read("captureMouse", flag))
            property.enableCaptureMouse = flag != 0;
        // flag is shared by both switches, so a switch is assigned only when its own key was read.
        // Otherwise a request with captureMouse alone would turn the highlight on as well.
        if (keys.Read("highlightWindow", flag))
            property.enableHighlightBorder = flag != 0;
        // Edges missing from the rectangle keep the value captureRect was constructed with, as
        // does the whole rectangle when the key is absent.
        if (const Json *rect = keys.Value("captureRect")) {
            static const Json noKeys = Json::object();
            const KeyReader edges(rect->is_object() ? *rect : noKeys);
            edges.Read("left", captureRect.left);
            edges.Read("top", captureRect.top);
            edges.Read("right", captureRect.right);
            edges.Read("bottom", captureRect.bottom);
        }
    });
    // Taken after the read, since assigning to sourceName may move its characters and leave an
    // earlier pointer dangling.
    source.sourceName = sourceName.c_str();
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->selectScreenCaptureTarget(source, captureRect, property);
    return op.Finish("TxSdkWrapper::SelectScreenCaptureTarget");
}

int TxSdkWrapper::StartScreenCapture(const char *request)
{
    TxOperation op(request);
    intptr_t renderWnd = 0;
    int streamType = kDefaultCaptureStreamType;
    bool startLocalAudio = false;
    op.Read([&](const KeyReader &keys) {
        keys.ReadHandle("renderWnd", renderWnd);
        keys.Read("type", streamType);
        keys.Read("channelType", op.channelType);
        keys.Read("startLocalAudio", startLocalAudio);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType)) {
        // The microphone starts on the same cloud as the capture, so sound and screen go to the
        // same channel.
        if (startLocalAudio)
            cloud->startLocalAudio(kDefaultAudioQuality);
        // No encoder parameters go along with the start; SetSubStreamEncoderParam sets those of
        // the sub stream in a call of its own.
        cloud->startScreenCapture(renderWnd, streamType, nullptr);
    }
    return op.Finish("TxSdkWrapper::StartScreenCapture");
}

// PlainOperation receives the SDK method as a member pointer and does the rest. Pause and resume
// are built the same way, so a change to that helper reaches all three.
int TxSdkWrapper::StopScreenCapture(const char *request)
{
    return PlainOperation("TxSdkWrapper::StopScreenCapture", request, m_pSubCloud.get(),
                          &trtc::ITRTCCloud::stopScreenCapture);
}

int TxSdkWrapper::PauseScreenCapture(const char *request)
{
    return PlainOperation("TxSdkWrapper::PauseScreenCapture", request, m_pSubCloud.get(),
                          &trtc::ITRTCCloud::pauseScreenCapture);
}

int TxSdkWrapper::ResumeScreenCapture(const char *request)
{
    return PlainOperation("TxSdkWrapper::ResumeScreenCapture", request, m_pSubCloud.get(),
                          &trtc::ITRTCCloud::resumeScreenCapture);
}

// The counterpart of StartRemoteView with the stream fixed: a "streamType" in the request is not
// read.
int TxSdkWrapper::StartRemoteSubStreamView(const char *request)
{
    TxOperation op(request);
    std::string userId;
    VideoRequest video;
    op.Read([&](const KeyReader &keys) {
        keys.ReadHandle("renderWnd", video.renderWnd);
        keys.Read("userId", userId);
        keys.Read("channelType", op.channelType);
    });
    // video borrows the characters of userId, so the pointer is set once the read is over and the
    // string must outlive startRemoteView.
    video.userId = userId.c_str();
    video.channelType = op.channelType;
    video.streamType = trtc::StreamType::Sub;
    startRemoteView(video);
    return op.Finish("TxSdkWrapper::StartRemoteSubStreamView");
}

int TxSdkWrapper::StartRemoteSubStreamViewWith(const VideoRequest &request)
{
    // The caller's request is const, so the stream is set on a copy. Whatever streamType the
    // caller gave has no effect on the view.
    VideoRequest sub = request;
    sub.streamType = trtc::StreamType::Sub;
    startRemoteView(sub);
    // Finishes with the caller's own request, under the name of the text operation, so that both
    // entries report as one operation.
    return FinishTyped("TxSdkWrapper::StartRemoteSubStreamView", request, VideoKeys::UserWindow);
}

int TxSdkWrapper::StopRemoteSubStreamView(const char *request)
{
    TxOperation op(request);
    std::string userId;
    VideoRequest video;
    op.Read([&](const KeyReader &keys) {
        keys.Read("userId", userId);
        keys.Read("channelType", op.channelType);
    });
    // No window is read here, as stopRemoteView passes just the user and the stream to the SDK.
    video.userId = userId.c_str();
    video.channelType = op.channelType;
    video.streamType = trtc::StreamType::Sub;
    stopRemoteView(video);
    return op.Finish("TxSdkWrapper::StopRemoteSubStreamView");
}

int TxSdkWrapper::StopRemoteSubStreamViewWith(const VideoRequest &request)
{
    // As for the start, Sub replaces the caller's stream, so this entry cannot stop a big or small
    // view by mistake.
    VideoRequest sub = request;
    sub.streamType = trtc::StreamType::Sub;
    stopRemoteView(sub);
    return FinishTyped("TxSdkWrapper::StopRemoteSubStreamView", request, VideoKeys::User);
}

int TxSdkWrapper::SetSubStreamEncoderParam(const char *request)
{
    TxOperation op(request);
    // Each request starts again from the defaults, so it is a full setting and not a change to the
    // last one: a key left out returns to its default.
    trtc::TRTCVideoEncParam params = kSubStreamDefaults;
    op.Read([&](const KeyReader &keys) {
        keys.Read("channelType", op.channelType);
        ReadEncoderParams(keys, params);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->setSubStreamEncoderParam(params);
    return op.Finish("TxSdkWrapper::SetSubStreamEncoderParam");
}

int TxSdkWrapper::SetSubStreamMixVolume(const char *request)
{
    TxOperation op(request);
    // A request without "volume" therefore puts the mix volume at 100.
    int volume = kDefaultSubStreamMixVolume;
    op.Read([&](const KeyReader &keys) {
        keys.Read("volume", volume);
        keys.Read("channelType", op.channelType);
    });
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->setSubStreamMixVolume(static_cast<uint32_t>(volume));
    return op.Finish("TxSdkWrapper::SetSubStreamMixVolume");
}

// buffer brings the request in and takes the listing out; *length is the room given, then the
// bytes needed. Returns 0 when the listing was written, otherwise -1. If 300 bytes are needed and
// 0 were given, the call returns -1 with *length 300, and a second call with 300 bytes succeeds if
// the sources still fit. The request must be put in the buffer again for each call.
int TxSdkWrapper::GetScreenCaptureSources(char *buffer, int *length)
{
    int result = -1;
    // Kept because *length is replaced by the needed size before the method ends.
    const int givenLength = length ? *length : -1;
    // The request stands zero-terminated in the caller's buffer, which may be larger
    // than the length given (a first call learns the listing's length that way);
    // it is copied before the buffer is overwritten.
    const std::string request = buffer ? std::string(buffer) : std::string();
    MB_LOG_NO_THREAD(LogInfo, "TxSdkWrapper::GetScreenCaptureSources")
        << " length: " << givenLength << " params: " << request;

    std::string listing;
    // Tells a listing that was made, even one that did not fit, from none at all: the closing log
    // entry shows the listing in the first case and the request in the second.
    bool listed = false;
    if (length) {
        trtc::TRTCSize thumbSize, iconSize;
        bool wantThumbs = false, wantIcons = false;
        if (!request.empty()) {
            // A request that fails to read lists what it can: without the images
            // that were not asked for before the failure.
            JsonRequest req(request.c_str());
            req.Read([&](const KeyReader &keys) {
                if (const Json *size = keys.Value("thumbSize")) {
                    readSize(*size, thumbSize);
                    wantThumbs = true;
                }
                if (const Json *size = keys.Value("iconSize")) {
                    readSize(*size, iconSize);
                    wantIcons = true;
                }
            });
        }

        // The listing takes no channel: always the main cloud.
        if (trtc::ITRTCScreenCaptureSourceList *sources = MainCloud()->getScreenCaptureSources(thumbSize, iconSize)) {
            Json array; // null until the first source: nothing named lists as "null"
            const uint32_t count = sources->getCount();
            for (uint32_t i = 0; i < count; ++i) {
                const trtc::TRTCScreenCaptureSourceInfo info = sources->getSourceInfo(i);
                // Sources without a name are left out, so the listing can hold fewer entries than
                // count.
                if (!info.sourceName || !*info.sourceName)
                    continue;
                Json entry = Json::object();
                entry["sourceName"] = info.sourceName;
                // The handle travels as a number; SelectScreenCaptureTarget reads it back under
                // the same key with ReadHandle.
                entry["sourceId"] = static_cast<int64_t>(info.sourceId);
                entry["type"] = static_cast<uint32_t>(info.type);
                // In the request this key holds a size, in the listing the image itself. It is
                // left out when it was not asked for or the source has no pixels.
                if (wantThumbs && hasImage(info.thumbBGRA))
                    entry["thumbSize"] = imageObject(info.thumbBGRA);
                if (wantIcons && hasImage(info.iconBGRA))
                    entry["iconSize"] = imageObject(info.iconBGRA);
                array.push_back(std::move(entry));
            }
            // Released after the loop, when the names and pixels reached through info's pointers
            // have been copied into the Json.
            sources->release();

            listing = DumpJson(array);
            listed = true;
            const int needed = static_cast<int>(listing.size());
            // needed counts no terminating zero: a listing of 300 bytes fits exactly 300, and the
            // caller goes by *length. A larger buffer is zero-filled behind the text.
            if (buffer && givenLength >= needed) {
                // givenLength is at least needed here and so not negative; without that check the
                // cast would turn -1 into a huge count.
                std::memset(buffer, 0, size_t(givenLength));
                std::memcpy(buffer, listing.data(), listing.size());
                result = 0;
            }
            *length = needed;
        }
    }

    MB_LOG(LogInfo, "TxSdkWrapper::GetScreenCaptureSources")
        << " ret: " << result << " length: " << (length ? *length : -1)
        << " params: " << ToSystemCodePage(listed ? listing : request);
    return result;
}

} // namespace mediabridge
