/*
 * Plain records with default values that carry settings into the room client and reports back out
 * through its callbacks. Texts and arrays are borrowed: they are raw pointers, an array has its
 * element count in a separate field, and nothing here copies or frees what it points to. Whoever
 * fills a record keeps the texts and arrays alive while the receiver reads them, and a receiver
 * that wants them later makes its own copy.
 */
#pragma once
// Records and numbers of the real-time engine's room client. Enumerations travel
// as plain ints: callers pass the engine's numbers through unchanged, so nothing
// here may reject a value it does not know.

#include <cstdint>

namespace trtc {

// A native window handle (0 passes no window).
using TXView = intptr_t;

namespace StreamType {
constexpr int Big = 0;
constexpr int Small = 1;
constexpr int Sub = 2;
}

namespace Role {
constexpr int Anchor = 20;
constexpr int Audience = 21;
}

namespace DeviceType {
constexpr int Mic = 0;
constexpr int Speaker = 1;
constexpr int Camera = 2;
}

// The room has a numeric and a text field, and both are passed on as given. A text left null means
// not given, which the simulated cloud's journal keeps apart from an empty one.
struct TRTCParams {
    uint32_t sdkAppId = 0;
    const char *userId = nullptr;
    const char *userSig = nullptr;
    uint32_t roomId = 0;
    const char *strRoomId = nullptr;
    int role = Role::Anchor;
    const char *streamId = nullptr;
    const char *userDefineRecordId = nullptr;
    const char *privateMapKey = nullptr;
    const char *businessInfo = nullptr;
};

// Used alike for the main, the small and the sub stream, and optionally for a screen capture.
struct TRTCVideoEncParam {
    int videoResolution = 108;
    int resMode = 0;
    uint32_t videoFps = 15;
    uint32_t videoBitrate = 550;
    uint32_t minVideoBitrate = 0;
    bool enableAdjustRes = false;
};

struct TRTCNetworkQosParam {
    int preference = 2;
    int controlMode = 1;
};

struct TRTCRenderParams {
    int rotation = 0;
    int fillMode = 1;
    int mirrorType = 2;
};

struct TRTCQualityInfo {
    const char *userId = nullptr;
    int quality = 0;
};

struct TRTCVolumeInfo {
    const char *userId = nullptr;
    uint32_t volume = 0;
};

struct TRTCSpeedTestResult {
    const char *ip = nullptr;
    int quality = 0;
    float upLostRate = 0.0f;
    float downLostRate = 0.0f;
    int rtt = 0;
};

struct TRTCLocalStatistics {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameRate = 0;
    uint32_t videoBitrate = 0;
    uint32_t audioSampleRate = 0;
    uint32_t audioBitrate = 0;
    int streamType = StreamType::Big;
};

struct TRTCRemoteStatistics {
    const char *userId = nullptr;
    uint32_t finalLoss = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameRate = 0;
    uint32_t videoBitrate = 0;
    uint32_t audioSampleRate = 0;
    uint32_t audioBitrate = 0;
    uint32_t jitterBufferDelay = 0;
    int streamType = StreamType::Big;
    // Reported by the engine, not read by every client.
    uint32_t endToEndDelay = 0;
    uint32_t audioTotalBlockTime = 0;
};

// In a callback the two arrays belong to the sender and may vanish when the callback returns, so
// copy the entries to keep them. An empty array may come as null with a size of 0.
struct TRTCStatistics {
    uint32_t upLoss = 0;
    uint32_t downLoss = 0;
    uint32_t appCpu = 0;
    uint32_t systemCpu = 0;
    uint32_t rtt = 0;
    uint32_t receivedBytes = 0;
    uint32_t sentBytes = 0;
    const TRTCLocalStatistics *localStatisticsArray = nullptr;
    uint32_t localStatisticsArraySize = 0;
    const TRTCRemoteStatistics *remoteStatisticsArray = nullptr;
    uint32_t remoteStatisticsArraySize = 0;
};

// Holds four edges rather than a position and a size: left 100 and right 740 make a width of 640.
struct TRTCRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct TRTCSize {
    int cx = 0;
    int cy = 0;
};

struct TRTCMixUser {
    const char *userId = nullptr;
    const char *roomId = nullptr;
    TRTCRect rect;
    int zOrder = 0;
    bool pureAudio = false;
    int streamType = StreamType::Big;
    int inputType = 0;
};

// mixUsersArray must point to mixUsersArraySize entries. The simulated cloud reads a null array as
// no users, whatever the size says.
struct TRTCTranscodingConfig {
    int mode = 0;
    uint32_t appId = 0;
    uint32_t bizId = 0;
    uint32_t videoWidth = 0;
    uint32_t videoHeight = 0;
    uint32_t videoBitrate = 0;
    uint32_t videoFramerate = 15;
    uint32_t videoGOP = 2;
    uint32_t backgroundColor = 0;
    const char *backgroundImage = nullptr;
    uint32_t audioSampleRate = 48000;
    uint32_t audioBitrate = 64;
    uint32_t audioChannels = 1;
    const TRTCMixUser *mixUsersArray = nullptr;
    uint32_t mixUsersArraySize = 0;
    const char *streamId = nullptr;
};

struct TRTCPublishCDNParam {
    uint32_t appId = 0;
    uint32_t bizId = 0;
    const char *url = nullptr;
};

struct TRTCAudioRecordingParams {
    const char *filePath = nullptr;
};

struct TRTCLocalRecordingParams {
    const char *filePath = nullptr;
    int recordType = 2;
    int interval = -1;
};

// Raw BGRA pixels of a thumbnail or an icon.
struct TRTCImageBuffer {
    // BGRA takes four bytes a pixel, so a picture of 4 x 4 pixels needs 64 bytes.
    const char *buffer = nullptr;
    uint32_t length = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct TRTCScreenCaptureSourceInfo {
    int type = 0;
    // Has the integer type of a window handle, so a handle fits without loss.
    TXView sourceId = 0;
    const char *sourceName = nullptr;
    TRTCImageBuffer thumbBGRA;
    TRTCImageBuffer iconBGRA;
};

struct TRTCScreenCaptureProperty {
    bool enableCaptureMouse = true;
    bool enableHighlightBorder = true;
    bool enableHighPerformance = true;
    int highlightBorderColor = 0;
    int highlightBorderSize = 0;
    bool enableCaptureChildWindow = false;
};

struct TRTCVideoFrame {
    int videoFormat = 0;
    int bufferType = 0;
    // Writable, so a receiver can change the pixels in place; it must stay within length bytes.
    char *data = nullptr;
    uint32_t length = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t timestamp = 0;
    int rotation = 0;
};

} // namespace trtc
