#pragma once
// Control side of the simulated RTC engine: the journal of calls, the engine's
// answers, its devices, and the far side of the channel. Each delivered event is
// announced as callbackDelivered on the simulator's (GUI) thread after the handler
// returned.

#include "agora_export.h"
#include "agoradevices.h"
#include "agorafarside.h"
#include "agorametadata.h"
#include "agorartc.h"
#include "calljournal.h"
#include "enginesimulator.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace agora {
namespace sim {

// Its engine is "agora1", "agora2", ...; a device manager "agora1.audio1",
// "agora1.video1", ...
using simcore::RecordedCall;

class SimulatedRtcEngine;

enum class DeviceKind { Recording = 0, Playback = 1, Camera = 2 };

struct SimDevice {
    QString id;
    QString name;
};

class AGORA_EXPORT AgoraSimulator : public simcore::EngineSimulator, public simcore::CallJournal<RecordedCall>
{
    Q_OBJECT
public:
    static AgoraSimulator *instance();

    // The newest engine that has not been released, or null.
    SimulatedRtcEngine *engine() const;
    int enginesCreated() const;

    // Back to the default answers, devices and an empty journal.
    void reset();

    // What a call answers, by its method name (engine, parameters and device
    // managers alike); 0 unless set. A call that does not answer 0 changes nothing
    // and reports nothing.
    void setResult(const QString &method, int result);
    int result(const QString &method) const;
    // What joinChannel answers (0 joins; anything else refuses without an event).
    void setJoinChannelResult(int result);
    int joinChannelResult() const;
    // createAgoraRtcEngine answers null.
    void setEngineCreationFails(bool fails);
    bool engineCreationFails() const;
    void setLeaveStats(const rtc::RtcStats &stats);
    rtc::RtcStats leaveStats() const;
    // The verdict the last-mile test reports when it starts (1, excellent, by default).
    void setLastmileQuality(int quality);
    int lastmileQuality() const;

    // Devices. Each kind starts with one simulated device, chosen, at volume 128.
    // Without managers the engine answers null to queryAudioDeviceManager and
    // queryVideoDeviceManager; a kind without a list answers null to its enumeration.
    void setDeviceManagersAvailable(bool available);
    bool deviceManagersAvailable() const;
    void setDevices(DeviceKind kind, const QList<SimDevice> &devices);
    QList<SimDevice> devices(DeviceKind kind) const;
    void setDeviceListAvailable(DeviceKind kind, bool available);
    bool deviceListAvailable(DeviceKind kind) const;
    QString currentDevice(DeviceKind kind) const;
    int deviceVolume(DeviceKind kind) const;
    bool deviceMuted(DeviceKind kind) const;
    // Managers and collections handed out and not yet released.
    int outstandingDeviceObjects() const;

    // Internal: used by the simulated engine and its device managers.
    void engineCreated(SimulatedRtcEngine *engine);
    void engineReleased(SimulatedRtcEngine *engine);
    void setCurrentDevice(DeviceKind kind, const QString &id);
    void setDeviceVolume(DeviceKind kind, int volume);
    void setDeviceMuted(DeviceKind kind, bool muted);
    void deviceObjectCreated();
    void deviceObjectReleased();

private:
    AgoraSimulator();
    ~AgoraSimulator() override;
    struct State;
    std::unique_ptr<State> d;
};

class AGORA_EXPORT SimulatedRtcEngine : public rtc::IRtcEngine
{
public:
    QString tag() const { return m_tag; }
    std::thread::id callbackThreadId() const;
    rtc::IRtcEngineEventHandler *eventHandler() const;
    QString appId() const;
    // The engine's own view of the local user.
    bool inChannel() const;
    QString channel() const;
    int clientRole() const;
    rtc::IMetadataObserver *metadataObserver() const;
    QString logFile() const;

    // Far side: each call is posted to the callback thread and handed to the event
    // handler (or the metadata observer). Valid as long as the engine.
    RtcFarSide *farSide();
    void deliver(const QString &name, std::function<void(rtc::IRtcEngineEventHandler *)> call);
    void userJoined(rtc::uid_t uid, int elapsed);
    void userOffline(rtc::uid_t uid, int reason);
    void rejoinChannelSuccess(const QString &channel, rtc::uid_t uid, int elapsed);
    // A null message (QString()) is passed to the handler as a null pointer.
    void error(int code, const QString &message);
    void warning(int code, const QString &message);

    int initialize(const rtc::RtcEngineContext &context) override;
    void release(bool sync) override;
    int joinChannel(const char *token, const char *channelId, const char *info, rtc::uid_t uid) override;
    int leaveChannel() override;
    int enableVideo() override;
    int setupLocalVideo(const rtc::VideoCanvas &canvas) override;
    int setupRemoteVideo(const rtc::VideoCanvas &canvas) override;
    int startPreview() override;
    int stopPreview() override;
    int muteRemoteVideoStream(rtc::uid_t uid, bool mute) override;
    int stopScreenCapture() override;
    int setLogFile(const char *filePath) override;
    int setLogFileSize(unsigned int fileSizeInKBytes) override;
    int setLogFilter(unsigned int filter) override;
    rtc::IRtcEngineParameter *parameter() override;
    int setChannelProfile(int profile) override;
    int enableWebSdkInteroperability(bool enabled) override;
    int setCameraCapturerConfiguration(const rtc::CameraCapturerConfiguration &config) override;
    int setVideoEncoderConfiguration(const rtc::VideoEncoderConfiguration &config) override;
    int setClientRole(int role) override;
    int enableLocalVideo(bool enabled) override;
    int enableLocalAudio(bool enabled) override;
    int switchChannel(const char *token, const char *channelId) override;
    int adjustPlaybackSignalVolume(int volume) override;
    int muteLocalVideoStream(bool mute) override;
    int muteRemoteAudioStream(rtc::uid_t uid, bool mute) override;
    int enableLastmileTest() override;
    int disableLastmileTest() override;
    int startEchoTest(int intervalInSeconds) override;
    int stopEchoTest() override;
    int startAudioMixing(const char *filePath, bool loopback, bool replace, int cycle) override;
    int registerMediaMetadataObserver(rtc::IMetadataObserver *observer, int type) override;
    rtc::IAudioDeviceManager *queryAudioDeviceManager() override;
    rtc::IVideoDeviceManager *queryVideoDeviceManager() override;

    explicit SimulatedRtcEngine(const QString &tag);

    struct Private;

private:
    friend class EngineFarSide;
    ~SimulatedRtcEngine() override;
    void record(const char *method, QVariantMap args = {});
    // Records the call and answers the simulator's result for it.
    int answer(const char *method, QVariantMap args = {});
    // Records the query; the new manager's tag, or empty when there are no managers.
    QString queryDeviceManager(const char *method, const char *kind);
    // Runs call on the callback thread, where it hands the event over and answers
    // whether it did; a handed-over event is announced.
    void post(const QString &name, std::function<bool(Private &)> call);

    std::unique_ptr<Private> d;
    const QString m_tag;
};

} // namespace sim
} // namespace agora
