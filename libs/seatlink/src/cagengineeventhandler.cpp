/*
 * Translates the RTC engine's numeric event codes into log lines and relays events to an
 * rtcSdkCallback. A handler looks its code up in a table, logs the text, then calls the callback
 * if there is one; a code missing from a table affects the log but not the forwarding. Warnings,
 * errors, rejoins, video sizes and network types end in the log. The state shared between handlers
 * is m_joined: join and rejoin set it, leave clears it, and onUserJoined reads it to decide
 * whether the owner hears of a remote user.
 */
#include "cagengineeventhandler.h"

#include "enginenotice.h"
#include "rtcsdkcallback.h"

#include "codetext.h"
#include "textbuffer.h"

#include <glog/logging.h>

#include <map>

namespace {

// Callers take a null result as "no text for this code" and test for it before streaming.
const auto textOf = textOfCode;

const std::map<int, const char *> kLastmileQuality = {
    {0, "RTC 当前网络状况：未知"},
    {1, "RTC 当前网络状况：极好"},
    {2, "RTC RTC 当前网络状况：良好"},
    {3, "RTC 当前网络状况：一般"},
    {4, "RTC 当前网络状况：略差"},
    {5, "RTC 当前网络状况：非常差"},
    {6, "RTC 当前网络状况：极差"},
    {7, "RTC 当前网络状况：无法检测"},
    {8, "RTC 当前网络状况：检测未完成"},
};
// Stands in for a quality code outside the table, so a line is logged for those too.
const char kLastmileQualityOther[] = "RTC 当前网络状况：错误";

// The texts start with a space because they are appended directly to the uid.
const std::map<int, const char *> kOfflineReason = {
    {0, " 主动离开"},
    {1, " 超时掉线"},
    {2, " 由主播切换为观众"},
};

// Local device states: 0 to 2 are plain states, 3 failed, and then the error decides.
constexpr int kLocalStateFailed = 3;

const std::map<int, const char *> kLocalAudioState = {
    {0, "RTC  本地音频默认初始状态"},
    {1, "RTC  本地音频录制设备启动成功"},
    {2, "RTC  本地音频首帧编码成功"},
};

// One row per error code of a failed local device: how severe the log line is, what it says, and
// what the student is shown, if anything.
struct FailureText {
    google::LogSeverity severity;
    const char *line;
    const char *notice; // null: no notice
};

// Codes 0 and 1 stay in the log; 2 to 5 also raise a notice. All rows log at INFO, unlike the
// video table.
const std::map<int, FailureText> kLocalAudioFailure = {
    {0, {google::GLOG_INFO, "RTC  本地音频状态正常", nullptr}},
    {1, {google::GLOG_INFO, "RTC  本地音频设备出错原因不明确", nullptr}},
    {2, {google::GLOG_INFO, "RTC  没有权限启动本地音频录制设备", "没有权限启动本地音频录制设备！"}},
    {3, {google::GLOG_INFO, "RTC  本地音频录制设备已经在使用中", "本地音频录制设备已经在使用中！"}},
    {4, {google::GLOG_INFO, "RTC  本地音频录制失败，建议你检查录制设备是否正常工作",
         "RTC 本地音频录制失败，建议你检查设备是否正常工作！"}},
    {5, {google::GLOG_INFO, "RTC  本地音频编码失败", "本地音频编码失败！"}},
};

const std::map<int, const char *> kLocalVideoState = {
    {0, "RTC  本地视频默认初始状态"},
    {1, "RTC  本地视频采集设备启动成功"},
    {2, "RTC  本地视频首帧编码成功"},
};

// Here code 1, the unexplained failure, does raise a notice, so only code 0 stays silent towards
// the student.
const std::map<int, FailureText> kLocalVideoFailure = {
    {0, {google::GLOG_INFO, "RTC  本地视频状态正常", nullptr}},
    {1, {google::GLOG_ERROR, "RTC  本地视频启动失败：出错原因不明确", "本地视频启动失败！"}},
    {2, {google::GLOG_ERROR, "RTC  本地视频启动失败：没有权限启动本地视频采集设备", "没有权限启动本地视频采集设备！"}},
    {3, {google::GLOG_ERROR, "RTC  本地视频启动失败：正在使用", "本地视频设备正在使用！"}},
    {4, {google::GLOG_ERROR, "RTC  本地视频启动失败：采集失败，建议检查采集设备是否正常工作",
         "本地视频启动失败，建议检查采集设备是否正常工作！"}},
    {5, {google::GLOG_ERROR, "RTC  本地视频启动失败：编码失败", "本地视频启动编码失败！"}},
};

// Predicates without a subject: logRemoteState puts the user and uid in front, hence the leading
// space.
const std::map<int, const char *> kRemoteAudioState = {
    {0, " 的音频状态：默认初始状态"},
    {1, " 的音频状态：已接收远端音频首包"},
    {2, " 的音频状态：正在解码，正常播放"},
    {3, " 的音频状态：播放卡顿"},
    {4, " 的音频状态：播放失败"},
};

const std::map<int, const char *> kRemoteAudioReason = {
    {0, " 的音频状态改变原因：内部原因"},
    {1, " 的音频状态改变原因：网络阻塞"},
    {2, " 的音频状态改变原因：网络恢复正常"},
    {3, " 的音频状态改变原因：本地用户停止接收远端音频流或本地用户禁用音频模块"},
    {4, " 的音频状态改变原因：本地用户恢复接收远端音频流或本地用户启用音频模块"},
    {5, " 的音频状态改变原因：远端用户停止发送音频流或远端用户禁用音频模块"},
    {6, " 的音频状态改变原因：远端用户恢复发送音频流或远端用户启用音频模块"},
    {7, " 的音频状态改变原因：远端用户离开频道"},
};

const std::map<int, const char *> kRemoteVideoState = {
    {0, " 的视频状态：初始状态"},
    {1, " 的视频状态：已接收远端视频首包"},
    {2, " 的视频状态：正常播放"},
    {3, " 的视频状态：卡顿"},
    {4, " 的视频状态：播放失败"},
};

const std::map<int, const char *> kRemoteVideoReason = {
    {0, " 的视频状态改变原因： 内部原因"},
    {1, " 的视频状态改变原因： 网络阻塞"},
    {2, " 的视频状态改变原因：网络恢复正常"},
    {3, " 的视频状态改变原因：本地用户停止接收远端视频流或本地用户禁用视频模块"},
    {4, " 的视频状态改变原因：本地用户恢复接收远端视频流或本地用户启动视频模块"},
    {5, " 的视频状态改变原因：远端用户停止发送视频流或远端用户禁用视频模块"},
    {6, " 的视频状态改变原因：远端用户恢复发送视频流或远端用户启用视频模块"},
    {7, " 的视频状态改变原因：远端用户离开频道"},
    {8, " 的视频状态改变原因：远端视频流已回退为视频流"},
    {9, " 的视频状态改变原因：回退的远端视频流恢复为视频流"},
};

// States count from 1, so a 0 finds no text and logs nothing.
const std::map<int, const char *> kConnectionState = {
    {1, "RTC  网络连接状态：网络连接断开"},
    {2, "RTC  网络连接状态：建立网络连接中"},
    {3, "RTC  网络连接状态：网络已连接"},
    {4, "RTC  网络连接状态：重新建立网络连接中"},
    {5, "RTC  网络连接状态：网络连接失败"},
};

const std::map<int, const char *> kConnectionReason = {
    {0, "RTC  网络连接状态变化原因：建立网络连接中"},
    {1, "RTC  网络连接状态变化原因：成功加入频道"},
    {2, "RTC  网络连接状态变化原因：网络连接中断"},
    {3, "RTC  网络连接状态变化原因：网络连接被服务器禁止"},
    {4, "RTC  网络连接状态变化原因：加入频道失败"},
    {5, "RTC  网络连接状态变化原因：离开频道"},
    {6, "RTC  网络连接状态变化原因：不是有效的 app id"},
    {7, "RTC  网络连接状态变化原因：不是有效的频道名"},
    {8, "RTC  网络连接状态变化原因：Token 无效"},
    {9, "RTC  网络连接状态变化原因：Token 过期"},
    {10, "RTC  网络连接状态变化原因：此用户被服务器禁止"},
    {11, "RTC  网络连接状态变化原因：SDK 尝试重连"},
    {12, "RTC  网络连接状态：更新 Token 引起网络连接状态改变"},
    {13, "RTC  网络连接状态：客户端 IP 地址变更"},
    {14, "RTC  网络连接状态：SDK 和服务器连接保活超时，进入自动重连状态"},
};

// The unknown type is -1 and 0 means disconnected, so neither value can serve as a "not found"
// marker; a null text does that.
const std::map<int, const char *> kNetworkType = {
    {-1, "RTC  网络连接类型：未知"},
    {0, "RTC  网络连接类型：网络连接已断开"},
    {1, "RTC  网络连接类型：LAN"},
    {2, "RTC  网络连接类型：Wi-Fi（包含热点）"},
    {3, "RTC  网络连接类型：2G"},
    {4, "RTC  网络连接类型：3G"},
    {5, "RTC  网络连接类型：4G"},
};

const std::map<int, const char *> kDeviceType = {
    {0, "音频播放设备"},
    {1, "音频录制设备"},
    {2, "视频渲染设备"},
    {3, "视频采集设备"},
    {4, "音频应用播放设备"},
};

// The keys are 1, 2, 4 and 8 but are matched as whole values: a combined value such as 3 finds no
// row and is logged as unknown.
const std::map<int, const char *> kDeviceState = {
    {1, "设备正在使用"},
    {2, "设备被禁用"},
    {4, "没有此设备"},
    {8, "设备被拔出"},
};

const char kUnknown[] = "未知";

// Shared by the audio and video device events, since one type table covers both kinds.
void logDevice(const char *deviceId, int deviceType, int deviceState)
{
    // A null char pointer must not be streamed, so both lookups are replaced by the unknown text
    // when they fail.
    const char *type = textOf(kDeviceType, deviceType);
    const char *state = textOf(kDeviceState, deviceState);
    LOG(INFO) << "设备类型：" << (type ? type : kUnknown) << " 设备状态：" << (state ? state : kUnknown)
              << " 设备ID：" << orEmpty(deviceId);
}

// One line per known text: "RTC 远端用户 " uid and the text.
void logRemoteState(agora::rtc::uid_t uid, const char *stateText, const char *reasonText)
{
    // State and reason are tested separately: state 2 with an unlisted reason 99 still logs the
    // playing line and leaves the reason out.
    if (stateText)
        LOG(INFO) << "RTC 远端用户 " << uid << stateText;
    if (reasonText)
        LOG(INFO) << "RTC 远端用户 " << uid << reasonText;
}

// Picks the log line for a local device event and may raise a notice. State 1 with any error logs
// the plain state text. State 3 with video error 2 logs the permission line at ERROR and posts its
// notice. State 3 with an unlisted error 9 does nothing here, yet the calling handler still
// forwards both numbers to the owner.
void logLocalState(const std::map<int, const char *> &states, const std::map<int, FailureText> &failures, int state,
                   int error)
{
    // Outside the failed state the error number is not looked at, and an unlisted state is passed
    // over silently.
    if (state != kLocalStateFailed) {
        if (const char *text = textOf(states, state))
            LOG(INFO) << text;
        return;
    }
    const auto failure = failures.find(error);
    if (failure == failures.end())
        return;
    // The severity comes from the table at run time, which plain LOG cannot take because it needs
    // a literal severity name.
    LOG_AT_LEVEL(failure->second.severity) << failure->second.line;
    if (failure->second.notice)
        postEngineNotice(failure->second.notice);
}

} // namespace

// The callback is kept as a bare pointer and not deleted here, so it has to outlive the handler
// and the engine that calls it.
CAGEngineEventHandler::CAGEngineEventHandler(rtcSdkCallback *callback)
    : m_callback(callback)
{
}

CAGEngineEventHandler::~CAGEngineEventHandler() = default;

// Ends in the log: the owner's onWarning is not called from here. The text may be null, so it gets
// its own guarded line.
void CAGEngineEventHandler::onWarning(int warn, const char *msg)
{
    LOG(WARNING) << "RTC 警告代码：" << warn;
    if (msg)
        LOG(WARNING) << "RTC 错误内容：" << msg;
}

// Like onWarning, log only; the owner learns of failures through the state events instead.
void CAGEngineEventHandler::onError(int err, const char *msg)
{
    LOG(ERROR) << "RTC  错误代码：" << err;
    if (msg)
        LOG(ERROR) << "RTC 错误内容：" << msg;
}

void CAGEngineEventHandler::onJoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int elapsed)
{
    (void)elapsed;
    // Leaves before the flag is set, so a join reported with this uid neither opens the gate for
    // remote users nor reaches the owner.
    if (uid == kIgnoredUid)
        return;
    // Set before the callback runs, so joined() already answers true if the owner asks from inside
    // it.
    m_joined.store(true);
    LOG(INFO) << "RTC  本地用户 " << uid << " 加入 RTC 频道成功";
    if (m_callback)
        m_callback->onJoinChannelSuccess(orEmpty(channel), uid);
}

// Reopens the gate for remote users after a reconnect, but the owner is not told. The ignored uid
// is not filtered here.
void CAGEngineEventHandler::onRejoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int elapsed)
{
    (void)channel;
    (void)elapsed;
    m_joined.store(true);
    LOG(INFO) << "RTC  本地用户 " << uid << " 重新加入 RTC 频道成功";
}

void CAGEngineEventHandler::onLeaveChannel(const agora::rtc::RtcStats &stats)
{
    // Cleared before the callback, so remote joins arriving from now on are logged but no longer
    // forwarded. Of the statistics, only the duration is passed on.
    m_joined.store(false);
    if (m_callback)
        m_callback->onLeaveChannel(stats.duration);
}

void CAGEngineEventHandler::onClientRoleChanged(int oldRole, int newRole)
{
    LOG(INFO) << "RTC  设置角色：" << oldRole << " 转换为 " << newRole;
    if (m_callback)
        m_callback->onClientRoleChanged(oldRole, newRole);
}

// The log line is written either way; forwarding needs the local join first. If uid 7 arrives
// before it, the owner is not called, and nothing is stored to repeat the event later.
void CAGEngineEventHandler::onUserJoined(agora::rtc::uid_t uid, int elapsed)
{
    (void)elapsed;
    LOG(INFO) << "RTC  远端用户 " << uid << " 加入 RTC 频道";
    if (m_callback && m_joined.load())
        m_callback->onUserJoined(uid);
}

void CAGEngineEventHandler::onUserOffline(agora::rtc::uid_t uid, int reason)
{
    if (const char *text = textOf(kOfflineReason, reason))
        LOG(INFO) << "RTC  远端用户 " << uid << text;
    // Not gated by m_joined, so the owner can be told that a user left whose arrival was never
    // reported; it has to accept unknown uids.
    if (m_callback)
        m_callback->onUserOffline(uid, reason);
}

void CAGEngineEventHandler::onLastmileQuality(int quality)
{
    // A code of 9, for example, logs the fallback line while the owner still receives the 9.
    const char *text = textOf(kLastmileQuality, quality);
    LOG(INFO) << (text ? text : kLastmileQualityOther);
    if (m_callback)
        m_callback->onLastmileQuality(quality);
}

void CAGEngineEventHandler::onConnectionLost()
{
    LOG(INFO) << "RTC  网络连接断开";
    if (m_callback)
        m_callback->onConnectionLost();
}

void CAGEngineEventHandler::onRequestToken()
{
    LOG(ERROR) << " RTC Token 过期";
    if (m_callback)
        m_callback->onRequestToken();
}

void CAGEngineEventHandler::onTokenPrivilegeWillExpire(const char *token)
{
    // The token itself stays out of the log.
    LOG(WARNING) << " RTC Token 即将失效";
    if (m_callback)
        m_callback->onTokenPrivilegeWillExpire(orEmpty(token));
}

// Not logged: the engine repeats these statistics while in a channel, and a line for each would
// swamp the log. The three values passed on are copies, so the owner keeps no reference to stats.
void CAGEngineEventHandler::onRtcStats(const agora::rtc::RtcStats &stats)
{
    if (m_callback)
        m_callback->onRtcStats(stats.duration, stats.cpuAppUsage, stats.cpuTotalUsage);
}

// Also repeated by the engine and therefore unlogged; both quality numbers go on unchanged.
void CAGEngineEventHandler::onNetworkQuality(agora::rtc::uid_t uid, int txQuality, int rxQuality)
{
    if (m_callback)
        m_callback->onNetworkQuality(uid, txQuality, rxQuality);
}

void CAGEngineEventHandler::onLocalAudioStateChanged(int state, int error)
{
    // A listed failure posts its notice before the owner is called, so an owner that shows a
    // message of its own would tell the student twice.
    logLocalState(kLocalAudioState, kLocalAudioFailure, state, error);
    if (m_callback)
        m_callback->onLocalAudioStateChanged(state, error);
}

void CAGEngineEventHandler::onRemoteAudioStateChanged(agora::rtc::uid_t uid, int state, int reason, int elapsed)
{
    (void)elapsed;
    // Either lookup may come back null; logRemoteState accepts that, and the raw codes are
    // forwarded regardless.
    logRemoteState(uid, textOf(kRemoteAudioState, state), textOf(kRemoteAudioReason, reason));
    if (m_callback)
        m_callback->onRemoteAudioStateChanged(uid, state, reason);
}

void CAGEngineEventHandler::onFirstLocalVideoFrame(int width, int height, int elapsed)
{
    (void)elapsed;
    LOG(INFO) << "RTC 本地用户视频宽高：" << width << "*" << height;
    if (m_callback)
        m_callback->onFirstLocalVideoFrame(width, height);
}

// Log only: neither the size nor the rotation reaches the owner.
void CAGEngineEventHandler::onVideoSizeChanged(agora::rtc::uid_t uid, int width, int height, int rotation)
{
    (void)rotation;
    LOG(INFO) << "主播 " << uid << " 视频宽高：" << width << "*" << height;
}

void CAGEngineEventHandler::onUserMuteAudio(agora::rtc::uid_t uid, bool muted)
{
    LOG(INFO) << "RTC 主播 " << uid << (muted ? " 暂停发送音频" : " 恢复发送音频");
    if (m_callback)
        m_callback->onUserMuteAudio(uid, muted);
}

void CAGEngineEventHandler::onUserMuteVideo(agora::rtc::uid_t uid, bool muted)
{
    LOG(INFO) << "RTC 主播 " << uid << (muted ? " 暂停发送视频" : " 恢复发送视频");
    if (m_callback)
        m_callback->onUserMuteVideo(uid, muted);
}

void CAGEngineEventHandler::onAudioDeviceStateChanged(const char *deviceId, int deviceType, int deviceState)
{
    logDevice(deviceId, deviceType, deviceState);
    // The owner gets the raw type and state numbers, including those the log could only call
    // unknown.
    if (m_callback)
        m_callback->onAudioDeviceStateChanged(orEmpty(deviceId), deviceType, deviceState);
}

void CAGEngineEventHandler::onVideoDeviceStateChanged(const char *deviceId, int deviceType, int deviceState)
{
    logDevice(deviceId, deviceType, deviceState);
    if (m_callback)
        m_callback->onVideoDeviceStateChanged(orEmpty(deviceId), deviceType, deviceState);
}

void CAGEngineEventHandler::onLocalVideoStateChanged(int state, int error)
{
    logLocalState(kLocalVideoState, kLocalVideoFailure, state, error);
    if (m_callback)
        m_callback->onLocalVideoStateChanged(state, error);
}

void CAGEngineEventHandler::onRemoteVideoStateChanged(agora::rtc::uid_t uid, int state, int reason, int elapsed)
{
    (void)elapsed;
    logRemoteState(uid, textOf(kRemoteVideoState, state), textOf(kRemoteVideoReason, reason));
    if (m_callback)
        m_callback->onRemoteVideoStateChanged(uid, state, reason);
}

// State and reason are looked up independently, so state 3 with reason 1 gives two lines:
// connected, and channel joined. The owner's slot has a different name, which keeps it apart from
// the signalling side's connection event.
void CAGEngineEventHandler::onConnectionStateChanged(int state, int reason)
{
    if (const char *text = textOf(kConnectionState, state))
        LOG(INFO) << text;
    if (const char *text = textOf(kConnectionReason, reason))
        LOG(INFO) << text;
    if (m_callback)
        m_callback->onRtcConnectionStateChanged(state, reason);
}

// Ends in the log; an unlisted type leaves no trace at all.
void CAGEngineEventHandler::onNetworkTypeChanged(int type)
{
    if (const char *text = textOf(kNetworkType, type))
        LOG(INFO) << text;
}
