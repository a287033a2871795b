// The engine's devices, volumes and the device and network tests.

#include "cagoraaudience.h"

#include "agoradevices.h"
#include "agorartc.h"
#include "textbuffer.h"

#include <glog/logging.h>

#include <cstring>
#include <memory>

namespace {

using namespace agora::rtc;

// Appends what the collection holds to the list and releases the collection.
void appendDevices(IDeviceCollection *collection, std::vector<AV_Device> &list)
{
    // A null collection adds nothing, so the caller's list stays as it was.
    if (!collection)
        return;
    // The holder releases the collection on each way out, also when growing the list throws. The
    // lambda captures nothing, so it converts to the plain function pointer the holder's type asks
    // for.
    std::unique_ptr<IDeviceCollection, void (*)(IDeviceCollection *)> owned(
        collection, [](IDeviceCollection *c) { c->release(); });
    char name[kMaxDeviceIdLength];
    char id[kMaxDeviceIdLength];
    const int count = collection->getCount();
    for (int index = 0; index < count; ++index) {
        // Both buffers serve each device in turn; zeroing them keeps the text of one device from
        // trailing into the next.
        std::memset(name, 0, sizeof name);
        std::memset(id, 0, sizeof id);
        // A device that cannot be read is left out rather than listed without a name.
        if (collection->getDevice(index, name, id) != 0)
            continue;
        // The entry takes the id first and the name second, the reverse of the order in which
        // getDevice fills them.
        list.push_back(AV_Device{textFromBuffer(id, sizeof id), textFromBuffer(name, sizeof name)});
    }
}

} // namespace

// The lists are appended to, not cleared, so a caller that wants no duplicates passes empty ones.
// A missing manager leaves its list alone and the answer is still 0: the result does not tell an
// absent engine from a machine without devices.
int CAgoraAudience::enumDevices(std::vector<AV_Device> &microphones, std::vector<AV_Device> &speakers,
                                std::vector<AV_Device> &cameras)
{
    if (m_recordingDevices)
        appendDevices(m_recordingDevices->enumerateRecordingDevices(), microphones);
    if (m_playbackDevices)
        appendDevices(m_playbackDevices->enumeratePlaybackDevices(), speakers);
    if (m_videoDevices)
        appendDevices(m_videoDevices->enumerateVideoDevices(), cameras);
    return 0;
}

int CAgoraAudience::setMacphone(const char *deviceId)
{
    if (!m_recordingDevices)
        return kNoEngine;
    // The id goes to the manager as it came; only the log line puts it through orEmpty, because
    // streaming a null char pointer is undefined.
    const int result = m_recordingDevices->setRecordingDevice(deviceId);
    LOG(INFO) << " RTC 设置麦克风设备 " << orEmpty(deviceId) << " ，代码：" << result;
    return result;
}

int CAgoraAudience::setSpeaker(const char *deviceId)
{
    if (!m_playbackDevices)
        return kNoEngine;
    const int result = m_playbackDevices->setPlaybackDevice(deviceId);
    LOG(INFO) << " RTC 设置扬声器设备 " << orEmpty(deviceId) << " ，代码：" << result;
    return result;
}

int CAgoraAudience::setCamera(const char *deviceId)
{
    if (!m_videoDevices) {
        LOG(INFO) << " RTC 设置摄像头设备失败 ";
        return kNoEngine;
    }
    const int result = m_videoDevices->setDevice(deviceId);
    LOG(INFO) << " RTC 设置摄像头设备 " << orEmpty(deviceId) << " ，代码：" << result;
    return result;
}

int CAgoraAudience::setMacphoneVolume(int volume)
{
    if (!m_recordingDevices) {
        LOG(INFO) << " RTC 设置麦克风音量大小失败 ";
        return kNoEngine;
    }
    // The volume is not checked against a range here; the manager's code is the only verdict on
    // it.
    const int result = m_recordingDevices->setRecordingDeviceVolume(volume);
    LOG(INFO) << " RTC 设置麦克风音量大小 " << volume << " ，代码：" << result;
    return result;
}

int CAgoraAudience::setSpeakerVolume(int volume)
{
    if (!m_playbackDevices) {
        LOG(INFO) << " RTC 设置扬声器音量失败 ";
        return kNoEngine;
    }
    const int result = m_playbackDevices->setPlaybackDeviceVolume(volume);
    LOG(INFO) << " RTC 设置扬声器音量大小 " << volume << " ，代码：" << result;
    return result;
}

int CAgoraAudience::getMacphoneVolume(int &volume)
{
    if (!m_recordingDevices)
        return kNoEngine;
    // Without a manager the caller's variable is not touched. After a failed call the logged
    // volume is whatever that call left in it, so it means something only beside code 0.
    const int result = m_recordingDevices->getRecordingDeviceVolume(&volume);
    LOG(INFO) << " RTC 获取麦克风音量，代码：" << result << " 音量大小：" << volume;
    return result;
}

int CAgoraAudience::getSpeakerVolume(int &volume)
{
    if (!m_playbackDevices)
        return kNoEngine;
    const int result = m_playbackDevices->getPlaybackDeviceVolume(&volume);
    LOG(INFO) << " RTC 获取扬声器音量，代码：" << result << " 音量大小：" << volume;
    return result;
}

int CAgoraAudience::setMacphoneMute(bool mute)
{
    return m_recordingDevices ? m_recordingDevices->setRecordingDeviceMute(mute) : kNoEngine;
}

int CAgoraAudience::setSpeakerMute(bool mute)
{
    return m_playbackDevices ? m_playbackDevices->setPlaybackDeviceMute(mute) : kNoEngine;
}

int CAgoraAudience::getMacphoneMute(bool &mute)
{
    // On kNoEngine the mute variable keeps the caller's value, so the result has to be looked at
    // before it.
    return m_recordingDevices ? m_recordingDevices->getRecordingDeviceMute(&mute) : kNoEngine;
}

int CAgoraAudience::getSpeakerMute(bool &mute)
{
    return m_playbackDevices ? m_playbackDevices->getPlaybackDeviceMute(&mute) : kNoEngine;
}

int CAgoraAudience::finishTestStep(int result, bool &running, bool runningAfter, const char *failure,
                                   const char *success)
{
    // The flag moves only on success. If a stop is answered with -7, running stays true and -7 is
    // returned, so the next stop passes the caller's guard and is tried again instead of being
    // refused as not started.
    if (result != 0) {
        LOG(ERROR) << failure << result;
    } else {
        running = runningAfter;
        LOG(INFO) << success;
    }
    return result;
}

// Starts and stops have to alternate: a second start gets -1 and a stop without a start gets -2,
// both without an engine call. Other results are the engine's own, passed through finishTestStep.
int CAgoraAudience::testNetwork(bool start)
{
    if (!m_engine)
        return kNoEngine;
    if (start) {
        if (m_networkTestRunning) {
            LOG(ERROR) << " RTC 未停止网络检测";
            return -1;
        }
        return finishTestStep(m_engine->enableLastmileTest(), m_networkTestRunning, true,
                              " RTC 开始网络检测失败，错误代码：", " RTC 开始网络检测");
    }
    if (!m_networkTestRunning) {
        LOG(ERROR) << " RTC 未开始网络检测";
        return -2;
    }
    return finishTestStep(m_engine->disableLastmileTest(), m_networkTestRunning, false,
                          " RTC 停止网络检测失败，错误代码：", " RTC 停止网络检测");
}

int CAgoraAudience::testAudio(bool start)
{
    if (!m_engine)
        return kNoEngine;
    if (start) {
        if (m_echoTestRunning) {
            LOG(ERROR) << " RTC 未停止音频回路检测";
            return -1;
        }
        // The start goes step by step: local audio, then the broadcaster role, then the echo test.
        // The first refusal ends it. For the first two steps the caller gets -2 or -3 and the
        // engine's code stands only in the log; the echo test's code is returned as it is.
        int result = m_engine->enableLocalAudio(true);
        if (result != 0) {
            LOG(ERROR) << " RTC 获取本地音频设备权限失败，错误代码：" << result;
            return -2;
        }
        result = m_engine->setClientRole(ClientRoleBroadcaster);
        LOG(INFO) << " RTC 设置角色：" << int(ClientRoleBroadcaster) << "，代码：" << result;
        if (result != 0) {
            LOG(ERROR) << " RTC 设置主播角色失败，错误代码：" << result;
            return -3;
        }
        return finishTestStep(m_engine->startEchoTest(kEchoTestIntervalSeconds), m_echoTestRunning, true,
                              " RTC 开始音频回路检测失败，错误代码：", " RTC 开始音频回路检测");
    }
    if (!m_echoTestRunning) {
        LOG(ERROR) << " RTC 未开始音频回路检测";
        return -4;
    }
    // The role stays broadcaster: the caller sets it back when it needs to.
    return finishTestStep(m_engine->stopEchoTest(), m_echoTestRunning, false, " RTC 停止音频回路检测失败，错误代码：",
                          " RTC 停止音频回路检测");
}

int CAgoraAudience::testVideo(bool start, HWND window)
{
    if (!m_engine)
        return kNoEngine;
    // Set before the engine is asked, so the flag holds the last request rather than its outcome:
    // a start that ends in -1 or -2 still leaves it true.
    m_videoTestOn = start;
    int result = m_engine->enableLocalVideo(start);
    if (result != 0) {
        LOG(ERROR) << " RTC 获取/禁用本地视频设备权限失败，错误代码：" << result;
        return -1;
    }
    if (start) {
        // This is the class's own setupLocalVideo, which takes a window; the stop branch calls the
        // engine's method of the same name with a canvas.
        result = setupLocalVideo(window);
    } else {
        // A canvas without a window unbinds the local video.
        VideoCanvas canvas;
        canvas.renderMode = RenderModeFit;
        result = m_engine->setupLocalVideo(canvas);
    }
    if (result != 0) {
        LOG(ERROR) << " RTC 开始/停止本地视频图像渲染失败，错误代码：" << result;
        return -2;
    }
    // Reached only when the capture and the canvas were both accepted. The preview's code is
    // returned unchanged, while a failure of the earlier steps is reduced to -1 or -2.
    result = start ? m_engine->startPreview() : m_engine->stopPreview();
    LOG(INFO) << " RTC 测试本地视频设备";
    return result;
}

int CAgoraAudience::playAudio(const char *filePath)
{
    if (!m_engine)
        return kNoEngine;
    // A null or empty path is refused here and never reaches the engine; a missing engine is
    // answered before the path is looked at.
    if (!filePath || !*filePath)
        return -1;
    // Heard by the student only, once, over what the class says.
    const int result = m_engine->startAudioMixing(filePath, true, false, 1);
    LOG(INFO) << " RTC 播放音效，代码：" << result;
    return result;
}

int CAgoraAudience::testSpeaker(const char *soundFile)
{
    if (!m_playbackDevices)
        return kNoEngine;
    // The pointer doubles as the switch: null stops the running test, anything else starts one. An
    // empty string is not null, so it counts as a start.
    if (!soundFile) {
        const int result = m_playbackDevices->stopPlaybackDeviceTest();
        LOG(INFO) << " RTC 停止扬声器测试，代码：" << result;
        return result;
    }
    const int result = m_playbackDevices->startPlaybackDeviceTest(soundFile);
    LOG(INFO) << " RTC 开始扬声器测试，代码：" << result;
    return result;
}
