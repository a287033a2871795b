// Device tests (camera picture, microphone level, loudspeaker playback) and the
// network speed test. They only start and stop; the results come back as engine
// events (onTestMicVolume, onTestSpeakerVolume, onSpeedTest).

#include "txsdkwrapper.h"

#include "txoperation.h"

namespace mediabridge {

namespace {

constexpr int kDefaultMicTestIntervalMs = 300;

// A stop: its header-only entry first, then the device manager's answer.
template <typename Stop>
int stopTest(const char *function, Stop &&stop)
{
    MB_LOG(LogInfo, function);
    trtc::ITRTCDeviceManager *manager = DeviceManagerOrLog(function);
    return manager ? stop(manager) : -1;
}

} // namespace

int TxSdkWrapper::StartSpeedTest(const char *request)
{
    TxOperation op(request);
    unsigned int sdkAppId = 0;
    std::string userId, userSig;
    op.Read([&](const KeyReader &keys) {
        keys.Read("sdkAppId", sdkAppId);
        keys.Read("userId", userId);
        keys.Read("userSig", userSig);
    });
    // Started also after a failed read, with what was read and the defaults.
    MainCloud()->startSpeedTest(sdkAppId, userId.c_str(), userSig.c_str());
    // The user signature is a credential: the entry shows the request without it.
    return op.Finish("TxSdkWrapper::StartSpeedTest");
}

int TxSdkWrapper::StopSpeedTest()
{
    MB_LOG(LogInfo, "TxSdkWrapper::StopSpeedTest");
    MainCloud()->stopSpeedTest();
    return 0;
}

int TxSdkWrapper::StartCameraDeviceTest(const char *request)
{
    TxOperation op(request);
    intptr_t renderWnd = 0;
    op.Read([&](const KeyReader &keys) { keys.ReadHandle("renderWnd", renderWnd); });
    trtc::ITRTCDeviceManager *manager = DeviceManagerOrLog("TxSdkWrapper::StartCameraDeviceTest");
    if (!manager)
        return -1;
    // The device manager's answer decides, also after a failed read.
    op.result = manager->startCameraDeviceTest(renderWnd);
    return op.Finish("TxSdkWrapper::StartCameraDeviceTest");
}

int TxSdkWrapper::StopCameraDeviceTest()
{
    return stopTest("TxSdkWrapper::StopCameraDeviceTest",
                    [](trtc::ITRTCDeviceManager *manager) { return manager->stopCameraDeviceTest(); });
}

int TxSdkWrapper::StartMicDeviceTest(const char *request)
{
    TxOperation op(request);
    int intervalMs = kDefaultMicTestIntervalMs;
    op.Read([&](const KeyReader &keys) { keys.Read("interval", intervalMs); });
    trtc::ITRTCDeviceManager *manager = DeviceManagerOrLog("TxSdkWrapper::StartMicDeviceTest");
    if (!manager)
        return -1;
    op.result = manager->startMicDeviceTest(static_cast<uint32_t>(intervalMs));
    return op.Finish("TxSdkWrapper::StartMicDeviceTest");
}

int TxSdkWrapper::StopMicDeviceTest()
{
    return stopTest("TxSdkWrapper::StopMicDeviceTest",
                    [](trtc::ITRTCDeviceManager *manager) { return manager->stopMicDeviceTest(); });
}

int TxSdkWrapper::StartSpeakerDeviceTest(const char *request)
{
    TxOperation op(request);
    std::string testFileName;
    op.Read([&](const KeyReader &keys) { keys.Read("testFileName", testFileName); });
    trtc::ITRTCDeviceManager *manager = DeviceManagerOrLog("TxSdkWrapper::StartSpeakerDeviceTest");
    if (!manager)
        return -1;
    op.result = manager->startSpeakerDeviceTest(testFileName.c_str());
    MB_LOG(LogInfo, "TxSdkWrapper::StartSpeakerDeviceTest")
        << " ret: " << op.result << " params: " << ToSystemCodePage(op.Request().LogText());
    return op.result;
}

int TxSdkWrapper::StopSpeakerDeviceTest()
{
    return stopTest("TxSdkWrapper::StopSpeakerDeviceTest",
                    [](trtc::ITRTCDeviceManager *manager) { return manager->stopSpeakerDeviceTest(); });
}

} // namespace mediabridge
