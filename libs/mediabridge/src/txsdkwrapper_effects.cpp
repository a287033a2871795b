// Picture and sound effects of the TRTC engine: a watermark in the top right corner
// of the camera's big stream, the beauty filter, and the capture of the computer's
// own sound output (system audio loopback).

#include "txsdkwrapper.h"

#include "trtcmaincloud.h"
#include "txoperation.h"

#include <algorithm>

namespace mediabridge {

namespace {
constexpr double kWaterMarkMarginPx = 10.0;
constexpr int kWaterMarkSourceFile = 0;
constexpr unsigned int kDefaultBeautyLevel = 9;
constexpr unsigned int kDefaultLoopbackVolume = 80;
} // namespace

int TxSdkWrapper::SetWaterMark(const char *request)
{
    TxOperation op(request);
    std::string path;
    unsigned int videoWidth = 320;
    unsigned int videoHeight = 240;
    unsigned int pictureWidth = 50;
    unsigned int pictureHeight = 50;
    unsigned int channelType = 1;
    op.Read([&](const KeyReader &keys) {
        keys.Read("path", path);
        keys.Read("videoWidth", videoWidth);
        keys.Read("videoHeight", videoHeight);
        keys.Read("pictureWidth", pictureWidth);
        keys.Read("pictureHeight", pictureHeight);
        keys.Read("channelType", channelType);
    });
    op.channelType = static_cast<int>(channelType);

    if (videoWidth == 0 || videoHeight == 0) {
        // No frame to place the picture in: a clear failure instead of a division by zero.
        op.result = -1;
    } else if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType)) {
        // Fractions of the frame: the picture's left edge (never left of the frame when
        // the picture and its margin are wider than the video), its top edge, its width.
        const double xOffset =
            std::max(0.0, (static_cast<double>(videoWidth) - pictureWidth - kWaterMarkMarginPx) / videoWidth);
        const double yOffset = kWaterMarkMarginPx / videoHeight;
        const double widthRatio = static_cast<double>(pictureWidth) / videoWidth;
        cloud->setWaterMark(trtc::StreamType::Big, path.c_str(), kWaterMarkSourceFile, pictureWidth, pictureHeight,
                            static_cast<float>(xOffset), static_cast<float>(yOffset), static_cast<float>(widthRatio));
    }
    MB_LOG(LogInfo, "TxSdkWrapper::SetWaterMark")
        << " ret: " << op.result << " params: " << ToSystemCodePage(op.Request().LogText());
    return op.result;
}

int TxSdkWrapper::SetBeautyStyle(const char *request)
{
    TxOperation op(request);
    unsigned int style = 0;
    unsigned int beauty = kDefaultBeautyLevel;
    unsigned int white = kDefaultBeautyLevel;
    unsigned int ruddiness = kDefaultBeautyLevel;
    unsigned int channelType = 1;
    op.Read([&](const KeyReader &keys) {
        keys.Read("style", style);
        keys.Read("beauty", beauty);
        keys.Read("white", white);
        keys.Read("ruddiness", ruddiness);
        keys.Read("channelType", channelType);
    });
    op.channelType = static_cast<int>(channelType);
    if (trtc::ITRTCCloud *cloud = chosenCloud(op.channelType))
        cloud->setBeautyStyle(static_cast<int>(style), beauty, white, ruddiness);
    return op.Finish("TxSdkWrapper::SetBeautyStyle");
}

int TxSdkWrapper::StartSystemAudioLoopback(const char *request)
{
    TxOperation op(request);
    std::string path;
    op.Read([&](const KeyReader &keys) { keys.Read("path", path); });
    // An empty path captures the default output: no path at all.
    MainCloud()->startSystemAudioLoopback(path.empty() ? nullptr : path.c_str());
    MB_LOG(LogInfo, "TxSdkWrapper::StartSystemAudioLoopback")
        << " ret: " << op.result << " params: " << ToSystemCodePage(op.Request().LogText());
    return op.result;
}

int TxSdkWrapper::StopSystemAudioLoopback()
{
    MB_LOG(LogInfo, "TxSdkWrapper::StopSystemAudioLoopback");
    MainCloud()->stopSystemAudioLoopback();
    return 0;
}

int TxSdkWrapper::SetSystemAudioLoopbackVolume(const char *request)
{
    TxOperation op(request);
    unsigned int volume = kDefaultLoopbackVolume;
    op.Read([&](const KeyReader &keys) { keys.Read("volume", volume); });
    MainCloud()->setSystemAudioLoopbackVolume(volume);
    return op.Finish("TxSdkWrapper::SetSystemAudioLoopbackVolume");
}

} // namespace mediabridge
