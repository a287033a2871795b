// The engine's life, its channel and its video.

#include "cagoraaudience.h"

#include "agoradevices.h"
#include "agorametadata.h"
#include "agorartc.h"
#include "cagengineeventhandler.h"
#include "crtmcallback.h"
#include "cmetadataobserver.h"
#include "engineloader.h"
#include "nativewindow.h"
#include "path.h"
#include "systeminformation.h"

#include "textbuffer.h"

#include <glog/logging.h>

#include <ctime>
#include <filesystem>

namespace {

using namespace agora::rtc;

// JSON texts that configureEngine hands whole to setParameters, so the inner quotes must stay
// escaped.
const char kInvalidDeviceCheckOff[] = "{\"che.audio.current.invalidDeviceCheck\" : false}";
const char kHdmiDeviceCheckOff[] = "{\"che.audio.current.noUsingHDMIDevice\" : false}";
const char kRendererTypeKey[] = "che.video.renderer.type";
constexpr int kRendererType = 9;
constexpr int kCapturerPreferencePerformance = 1;

// Made for file names: digits and hyphens only. With a four-digit year it takes 19 characters and
// a terminator, which fits the 32-byte buffer.
std::string localTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    // Fills the caller's own struct, so another thread converting a time cannot overwrite the
    // result.
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d-%H-%M-%S", &local);
    return text;
}

// Only the size varies. The engine takes the configuration as a whole, so a resize has to repeat
// the other settings, and building them here keeps them equal.
VideoEncoderConfiguration encoderConfiguration(int width, int height)
{
    VideoEncoderConfiguration config;
    config.dimensions.width = width;
    config.dimensions.height = height;
    config.frameRate = CAgoraAudience::kVideoFrameRate;
    config.bitrate = CAgoraAudience::kVideoBitrateKbps;
    config.minFrameRate = -1;
    config.minBitrate = -1;
    config.orientationMode = 0;
    config.degradationPreference = 0;
    config.mirrorMode = 0;
    return config;
}

// The window handle is passed on as the engine's view type; uid 0 stands for the local user.
VideoCanvas fitCanvas(HWND window, uid_t uid)
{
    VideoCanvas canvas;
    canvas.view = reinterpret_cast<view_t>(window);
    canvas.renderMode = RenderModeFit;
    canvas.uid = uid;
    return canvas;
}

// Device managers are handles of the engine: released when the last holder drops them.
template <class Manager>
std::shared_ptr<Manager> adopt(Manager *manager)
{
    // A shared_ptr built from a null pointer with a deleter would still run that deleter, and so
    // call release through null; an empty pointer has none.
    if (!manager)
        return {};
    return std::shared_ptr<Manager>(manager, [](Manager *m) { m->release(); });
}

} // namespace

// Prepares the names, log folder and handlers but creates no engine; that waits for rtcInit.
CAgoraAudience::CAgoraAudience(const char *appId, const char *rtcChannel, int rtcUserId, int rtmUserId,
                               int hostUserId, int windowUserId, int videoUserId, int hostUserIdSec,
                               int windowUserIdSec, int videoUserIdSec, const char *rtcToken, const char *rtmToken,
                               rtcSdkCallback *rtcCallback, rtmSdkCallback *rtmCallback, const char *logDir)
{
    // The room ids of the assistant's room and the signalling user id are the owner's.
    (void)rtmUserId;
    (void)hostUserIdSec;
    (void)windowUserIdSec;
    (void)videoUserIdSec;
    // Tokens come with each join and login; the facade keeps the log folder.
    (void)rtcToken;
    (void)rtmToken;
    (void)logDir;

    for (const std::string &line : SystemInformation::ofThisMachine().lines())
        LOG(INFO) << line;
    LOG(INFO) << " Channel：" << orEmpty(rtcChannel) << " AudienceId：" << rtcUserId << " HostUserId：" << hostUserId
              << " WindowUserId：" << windowUserId << " VideoUserId：" << videoUserId;

    // Kept as a copy, because configureEngine needs the id on each later rtcInit.
    m_appId = orEmpty(appId);
    m_rtcCallback = rtcCallback;

    const std::string programFolder = PATH::Instance().appDir().toStdString();
    LOG(INFO) << " 日志目录：" << programFolder;
    // Ends in a slash because configureEngine appends the bare file name to it.
    m_vendorLogDir = programFolder + "/log/";
    std::error_code ignored;
    // The error_code overload reports trouble without throwing. An existing folder is no error,
    // and a failure does not stop construction.
    std::filesystem::create_directories(m_vendorLogDir, ignored);

    // Taken once per object, so an engine created again after rtcRelease is given the same log
    // file name.
    m_startStamp = localTimeStamp();
    // Must exist before rtcInit, which hands the engine a bare pointer to it.
    m_engineHandler.reset(new CAGEngineEventHandler(rtcCallback));
    m_rtmHandler.reset(new CRTMCallBack(rtmCallback, rtcChannel, rtcUserId));
}

CAgoraAudience::~CAgoraAudience()
{
    // Nothing may call the handlers once they are gone.
    releaseSignalling();
    // The managers are handles of the engine, so they go before the engine itself is released.
    dropDeviceManagers();
    if (m_engine)
        m_engine->release(false);
}

// Answers 0 on success, 1 if no engine could be created, 2 if one already exists, and otherwise
// the code of the configuration step that failed.
int CAgoraAudience::rtcInit()
{
    if (m_engine) {
        LOG(ERROR) << " RTC 实例化重复";
        return 2;
    }
    m_engine = engineloader::agoraEntries().createAgoraRtcEngine();
    if (!m_engine) {
        LOG(ERROR) << " RTC 实例化失败";
        return 1;
    }
    // A failing step keeps the engine: the next rtcInit answers 2 until rtcRelease.
    return configureEngine();
}

// Runs the setup in order and stops at the first required step that fails, returning its code. Web
// interoperability, camera preference, encoder settings and the first role are not required: their
// results are logged or ignored.
int CAgoraAudience::configureEngine()
{
    RtcEngineContext context;
    context.eventHandler = m_engineHandler.get();
    context.appId = m_appId.c_str();
    int result = m_engine->initialize(context);
    if (result != 0) {
        LOG(ERROR) << " RTC 初始化失败，错误代码：" << result;
        return result;
    }

    const std::string logFile = m_vendorLogDir + "rtc-" + m_startStamp + ".log";
    result = m_engine->setLogFile(logFile.c_str());
    if (result != 0) {
        LOG(ERROR) << " RTC 设置日志路径失败，错误代码：" << result << " 路径：" << logFile;
        return result;
    }
    LOG(ERROR) << " RTC 设置日志路径成功，路径：" << logFile;
    result = m_engine->setLogFileSize(kVendorLogFileSizeKb);
    if (result != 0) {
        LOG(ERROR) << " RTC 设置日志文件大小失败，错误代码：" << result;
        return result;
    }
    result = m_engine->setLogFilter(kVendorLogFilter);
    if (result != 0) {
        LOG(ERROR) << " RTC 设置日志输出等级失败，错误代码：" << result;
        return result;
    }

    // A null parameter object is skipped here but not forgiven: the renderer step below then
    // yields kNoEngine and ends the setup.
    IRtcEngineParameter *parameter = m_engine->parameter();
    if (parameter) {
        parameter->setParameters(kInvalidDeviceCheckOff);
        parameter->setParameters(kHdmiDeviceCheckOff);
    }
    result = m_engine->setChannelProfile(ChannelProfileLiveBroadcasting);
    if (result != 0) {
        LOG(ERROR) << " RTC 设置直播模式失败，错误代码：" << result;
        return result;
    }
    result = m_engine->enableWebSdkInteroperability(true);
    LOG(INFO) << "RTC 打通与web端互通，代码：" << result;
    CameraCapturerConfiguration capturer;
    capturer.preference = kCapturerPreferencePerformance;
    m_engine->setCameraCapturerConfiguration(capturer);
    // Starting size only; setVideoSize replaces it later.
    m_engine->setVideoEncoderConfiguration(encoderConfiguration(kInitialVideoWidth, kInitialVideoHeight));
    result = parameter ? parameter->setInt(kRendererTypeKey, kRendererType) : kNoEngine;
    if (result != 0) {
        LOG(ERROR) << " RTC 设置视频渲染方式失败，错误代码：" << result;
        return result;
    }
    result = m_engine->enableVideo();
    if (result != 0) {
        LOG(ERROR) << " RTC 引用视频模块失败，错误代码：" << result;
        return result;
    }
    // Begins as audience; rtcSetClientRole makes the student a broadcaster when needed.
    result = m_engine->setClientRole(ClientRoleAudience);
    LOG(INFO) << " RTC 设置角色：" << int(ClientRoleAudience) << "，代码：" << result;

    // Recording and playback each query a handle of their own, so each is released separately.
    // These lines are reached only after the required steps succeed; after a failure the three
    // pointers are not filled.
    m_recordingDevices = adopt(m_engine->queryAudioDeviceManager());
    m_playbackDevices = adopt(m_engine->queryAudioDeviceManager());
    m_videoDevices = adopt(m_engine->queryVideoDeviceManager());
    LOG(INFO) << " RTC 初始化成功";
    return 0;
}

// Gives up this object's share only. A copy held elsewhere keeps its manager alive, so such
// holders should let go before the engine is released.
void CAgoraAudience::dropDeviceManagers()
{
    m_recordingDevices.reset();
    m_playbackDevices.reset();
    m_videoDevices.reset();
}

int CAgoraAudience::rtcRelease()
{
    // Releasing without an engine counts as success, so repeated calls are harmless.
    if (!m_engine) {
        LOG(INFO) << " RTC 未实例化时释放";
        return 0;
    }
    dropDeviceManagers();
    m_engine->release(false);
    // The null pointer is what lets rtcInit create a new engine and makes the other calls answer
    // kNoEngine.
    m_engine = nullptr;
    // The tests end with their engine; a new engine starts without any.
    m_networkTestRunning = false;
    m_echoTestRunning = false;
    m_videoTestOn = false;
    LOG(INFO) << " RTC 实例化释放";
    return 0;
}

int CAgoraAudience::rtcJoinChannel(const char *token, const char *channelId, unsigned uid)
{
    if (!m_engine)
        return kNoEngine;
    CMetadataObserver &observer = CMetadataObserver::instance();
    // The observer is one shared instance, so its callback is set anew before registration;
    // metadata arriving after the join then finds this owner.
    observer.setCallback(m_rtcCallback);
    m_engine->registerMediaMetadataObserver(&observer, VideoMetadata);
    // A result of 0 means only that the request was accepted. The actual join is reported later
    // through the handler's onJoinChannelSuccess.
    const int result = m_engine->joinChannel(token, channelId, nullptr, uid);
    LOG(INFO) << " RTC 加入频道，代码：" << result;
    return result;
}

// Leaves the metadata observer as rtcJoinChannel registered it, so a join should come first.
int CAgoraAudience::rtcSwitchChannel(const char *token, const char *channelId)
{
    if (!m_engine)
        return kNoEngine;
    return m_engine->switchChannel(token, channelId);
}

int CAgoraAudience::rtcLeaveChannel()
{
    if (!m_engine)
        return kNoEngine;
    // As with joining, 0 means the request was taken; the handler's onLeaveChannel marks the real
    // end.
    const int result = m_engine->leaveChannel();
    if (result != 0)
        LOG(ERROR) << " RTC 离开频道接口调用失败，错误代码：" << result;
    else
        LOG(INFO) << " RTC 离开频道接口调用成功";
    return result;
}

// Capture and role are set independently: (false, true) turns the camera on and makes a
// broadcaster, (true, false) does the reverse. Only the role's result is returned.
int CAgoraAudience::rtcSetClientRole(bool audience, bool enableVideo)
{
    if (!m_engine)
        return kNoEngine;
    m_engine->enableLocalVideo(enableVideo);
    const int role = audience ? ClientRoleAudience : ClientRoleBroadcaster;
    const int result = m_engine->setClientRole(role);
    LOG(INFO) << " RTC 设置角色：" << role << "，代码：" << result;
    return result;
}

int CAgoraAudience::setupLocalVideo(HWND window)
{
    // The window is tested before the engine, so a bad window answers -1 even when no engine
    // exists.
    if (!window || !NativeWindow::isWindow(reinterpret_cast<quintptr>(window)))
        return -1;
    if (!m_engine)
        return kNoEngine;
    return m_engine->setupLocalVideo(fitCanvas(window, 0));
}

int CAgoraAudience::rtcSetupLocalVideo(HWND window)
{
    return setupLocalVideo(window);
}

int CAgoraAudience::rtcSetupRemoteVideo(int uid, HWND window)
{
    if (!m_engine)
        return kNoEngine;
    // The window is not checked as it is for local video; a null one reaches the engine as a null
    // view. The cast restores large uids that arrive as negative ints: -1 becomes 4294967295.
    const int result = m_engine->setupRemoteVideo(fitCanvas(window, static_cast<uid_t>(uid)));
    if (result != 0)
        LOG(ERROR) << " RTC 远端主播 " << uid << " 视频布局设置失败，错误代码：" << result;
    else
        LOG(ERROR) << " RTC 远端主播 " << uid << " 视频设置成功";
    return result;
}

int CAgoraAudience::rtcAdjustPlaybackSignalVolume(int volume)
{
    if (!m_engine)
        return kNoEngine;
    // The volume goes through unclamped, so its range is for the engine to judge.
    const int result = m_engine->adjustPlaybackSignalVolume(volume);
    if (result != 0)
        LOG(ERROR) << " RTC 音量设置失败，错误代码：" << result;
    else
        LOG(INFO) << " RTC 音量设置成功:" << volume;
    return result;
}

int CAgoraAudience::muteVideo(bool mute)
{
    if (!m_engine)
        return kNoEngine;
    // Stops or resumes sending only; the camera itself is switched by enableLocalVideo in
    // rtcSetClientRole.
    const int result = m_engine->muteLocalVideoStream(mute);
    if (result != 0)
        LOG(ERROR) << " RTC 设置开关本地视频发送失败，错误代码：" << result;
    else
        LOG(INFO) << " RTC 设置开关本地视频发送成功";
    return result;
}

// Without an engine the wish is dropped and, with no return value, the caller cannot tell.
void CAgoraAudience::muteRemoteAudioStream(int uid, bool mute)
{
    if (m_engine)
        m_engine->muteRemoteAudioStream(static_cast<uid_t>(uid), mute);
}

void CAgoraAudience::setVideoSize(int width, int height)
{
    // The size is not stored: set without an engine it is lost, and a new engine starts from the
    // initial size again.
    if (m_engine)
        m_engine->setVideoEncoderConfiguration(encoderConfiguration(width, height));
}
