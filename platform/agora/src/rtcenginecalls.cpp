// The simulated engine's configuration, channel, test, metadata and device calls.

#include "agorasimprivate.h"
#include "rtcfarside.h"
#include "simulateddevicemanagers.h"
#include "simulatedparameter.h"

#include <QFile>

namespace agora {
namespace sim {

namespace {

// What the engine answers to a channel switch outside a channel.
constexpr int kNotInChannel = -7;

} // namespace

// A null pointer is passed on as an empty string, so unlike with putText() the two look the same
// in the arguments.
int SimulatedParameter::setParameters(const char *parameters)
{
    return answerDeviceCall(m_tag, "setParameters", {{"parameters", QString::fromUtf8(parameters ? parameters : "")}});
}

int SimulatedParameter::setInt(const char *key, int value)
{
    return answerDeviceCall(m_tag, "setInt", {{"key", QString::fromUtf8(key ? key : "")}, {"value", value}});
}

// The call itself is logged to the file set before it, because recording happens first: after
// a.log, a switch to b.log is noted in a.log and the next call in b.log.
int SimulatedRtcEngine::setLogFile(const char *filePath)
{
    const QString path = QString::fromUtf8(filePath ? filePath : "");
    const int result = answer("setLogFile", {{"filePath", path}});
    if (result != 0)
        return result;
    // The engine writes its log from now on; a path it cannot write is refused.
    QFile file(path);
    // Opening for append creates a missing file and keeps the contents of an existing one. On
    // refusal the earlier log path stays in use.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return -2;
    std::lock_guard<std::mutex> lock(d->mutex);
    d->logFile = path;
    return 0;
}

int SimulatedRtcEngine::setLogFileSize(unsigned int fileSizeInKBytes)
{
    return answer("setLogFileSize", {{"fileSizeInKBytes", fileSizeInKBytes}});
}

int SimulatedRtcEngine::setLogFilter(unsigned int filter)
{
    return answer("setLogFilter", {{"filter", filter}});
}

// The engine keeps ownership, so the pointer is valid until release() and the caller must not
// delete it. Asking for it is not recorded.
rtc::IRtcEngineParameter *SimulatedRtcEngine::parameter()
{
    return d->parameter.get();
}

int SimulatedRtcEngine::setChannelProfile(int profile)
{
    return answer("setChannelProfile", {{"profile", profile}});
}

int SimulatedRtcEngine::enableWebSdkInteroperability(bool enabled)
{
    return answer("enableWebSdkInteroperability", {{"enabled", enabled}});
}

int SimulatedRtcEngine::setCameraCapturerConfiguration(const rtc::CameraCapturerConfiguration &config)
{
    return answer("setCameraCapturerConfiguration", {{"preference", config.preference}});
}

int SimulatedRtcEngine::setVideoEncoderConfiguration(const rtc::VideoEncoderConfiguration &config)
{
    return answer("setVideoEncoderConfiguration",
                  {{"width", config.dimensions.width}, {"height", config.dimensions.height},
                   {"frameRate", config.frameRate}, {"minFrameRate", config.minFrameRate},
                   {"bitrate", config.bitrate}, {"minBitrate", config.minBitrate},
                   {"orientationMode", config.orientationMode},
                   {"degradationPreference", config.degradationPreference}, {"mirrorMode", config.mirrorMode}});
}

// The role is stored even outside a channel, so it is already in place when the user joins later.
int SimulatedRtcEngine::setClientRole(int role)
{
    const int result = answer("setClientRole", {{"role", role}});
    if (result != 0)
        return result;
    int oldRole;
    bool joined;
    {
        // Reading the old role and writing the new one under one lock keeps two concurrent calls
        // from reporting the same change. The event is raised after the lock is dropped.
        std::lock_guard<std::mutex> lock(d->mutex);
        oldRole = d->role;
        joined = d->joined;
        d->role = role;
    }
    // The change is reported only to a user in a channel.
    if (joined && oldRole != role)
        d->farSide->clientRoleChanged(oldRole, role);
    return 0;
}

int SimulatedRtcEngine::enableLocalVideo(bool enabled)
{
    return answer("enableLocalVideo", {{"enabled", enabled}});
}

int SimulatedRtcEngine::enableLocalAudio(bool enabled)
{
    return answer("enableLocalAudio", {{"enabled", enabled}});
}

// Appears to the client as a leave followed by a join. With uid 5 in channel a, switching to b
// raises the left event and then a join success for b with uid 5.
int SimulatedRtcEngine::switchChannel(const char *token, const char *channelId)
{
    QVariantMap args;
    if (token)
        args.insert(QStringLiteral("token"), QString::fromUtf8(token));
    if (channelId)
        args.insert(QStringLiteral("channelId"), QString::fromUtf8(channelId));
    const int result = answer("switchChannel", args);
    // A result set for switchChannel wins over the channel check, so it is returned even when the
    // user is in no channel.
    if (result != 0)
        return result;
    rtc::uid_t uid;
    {
        // The id is copied before the left event is raised, so the join below does not depend on
        // what leaving does to the engine's state. A refusal here raises no event, though the call
        // is already in the journal.
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!d->joined)
            return kNotInChannel;
        uid = d->uid;
    }
    d->farSide->leftChannel(AgoraSimulator::instance()->leaveStats());
    d->farSide->joinChannelSuccess(channelId ? channelId : "", uid, 42);
    return 0;
}

int SimulatedRtcEngine::adjustPlaybackSignalVolume(int volume)
{
    return answer("adjustPlaybackSignalVolume", {{"volume", volume}});
}

int SimulatedRtcEngine::muteLocalVideoStream(bool mute)
{
    return answer("muteLocalVideoStream", {{"mute", mute}});
}

int SimulatedRtcEngine::muteRemoteAudioStream(rtc::uid_t uid, bool mute)
{
    return answer("muteRemoteAudioStream", {{"uid", uid}, {"mute", mute}});
}

// Each successful call raises one quality event with the value set at that moment; a later
// setLastmileQuality() needs another call to be seen.
int SimulatedRtcEngine::enableLastmileTest()
{
    const int result = answer("enableLastmileTest");
    if (result == 0)
        d->farSide->lastmileQuality(AgoraSimulator::instance()->lastmileQuality());
    return result;
}

int SimulatedRtcEngine::disableLastmileTest()
{
    return answer("disableLastmileTest");
}

// Only recorded and answered; neither the start nor the stop of the echo test raises an event
// here.
int SimulatedRtcEngine::startEchoTest(int intervalInSeconds)
{
    return answer("startEchoTest", {{"intervalInSeconds", intervalInSeconds}});
}

int SimulatedRtcEngine::stopEchoTest()
{
    return answer("stopEchoTest");
}

// The file is not opened or checked, so a path that does not exist also gets the set result.
int SimulatedRtcEngine::startAudioMixing(const char *filePath, bool loopback, bool replace, int cycle)
{
    return answer("startAudioMixing", {{"filePath", QString::fromUtf8(filePath ? filePath : "")},
                                       {"loopback", loopback},
                                       {"replace", replace},
                                       {"cycle", cycle}});
}

// The observer is asked for its size on the caller's thread, before the result is known and
// without the engine's lock, so it is asked even when the registration is then refused.
int SimulatedRtcEngine::registerMediaMetadataObserver(rtc::IMetadataObserver *observer, int type)
{
    QVariantMap args{{"observer", observer != nullptr}, {"type", type}};
    // The engine asks a new observer at once how much it will send.
    if (observer)
        args.insert(QStringLiteral("maxMetadataSize"), observer->getMaxMetadataSize());
    const int result = answer("registerMediaMetadataObserver", args);
    // Another metadata type answers 0 without storing the observer. For video metadata a null
    // observer passes this check and clears the one stored.
    if (result != 0 || type != rtc::VideoMetadata)
        return result;
    std::lock_guard<std::mutex> lock(d->mutex);
    d->metadataObserver = observer;
    return 0;
}

// Makes the tag for a new device manager, or an empty string when managers are unavailable; the
// query is recorded in both cases. Recording comes before the lock because record() takes the same
// mutex.
QString SimulatedRtcEngine::queryDeviceManager(const char *method, const char *kind)
{
    record(method);
    if (!AgoraSimulator::instance()->deviceManagersAvailable())
        return QString();
    std::lock_guard<std::mutex> lock(d->mutex);
    // Audio and video share one counter, so querying audio and then video on agora1 gives
    // agora1.audio1 and agora1.video2.
    return QStringLiteral("%1.%2%3").arg(m_tag, QLatin1String(kind)).arg(++d->managersMade);
}

// Each query makes a new manager object with a tag of its own, so calls on two managers can be
// told apart.
rtc::IAudioDeviceManager *SimulatedRtcEngine::queryAudioDeviceManager()
{
    const QString tag = queryDeviceManager("queryAudioDeviceManager", "audio");
    return tag.isEmpty() ? nullptr : new SimulatedAudioDeviceManager(tag);
}

rtc::IVideoDeviceManager *SimulatedRtcEngine::queryVideoDeviceManager()
{
    const QString tag = queryDeviceManager("queryVideoDeviceManager", "video");
    return tag.isEmpty() ? nullptr : new SimulatedVideoDeviceManager(tag);
}

} // namespace sim
} // namespace agora
