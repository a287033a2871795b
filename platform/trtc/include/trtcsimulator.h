#pragma once
// Control side of the simulated room client. Tests (and stand-in services) use it to
// see every call the client made, to choose how the engine answers, and to act as
// the far side of the room. Every callback the engine delivers is also announced as
// the Qt signal callbackDelivered, emitted on the simulator's own (GUI) thread once
// the callback has returned, so tests wait with QSignalSpy::wait.

#include "calljournal.h"
#include "enginesimulator.h"
#include "simthread.h"
#include "trtc_export.h"
#include "trtccloud.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace trtc {
namespace sim {

struct RecordedCall {
    QString cloud;  // "main", "sub1", ...
    QString method; // the client operation, as named in trtccloud.h
    QVariantMap args;
    quint64 sequence = 0; // the call's place among every simulated engine's calls
};

struct SimDevice {
    QString name;
    QString id;
};

struct SimScreenSource {
    int type = 1;
    qint64 sourceId = 0;
    QString name;
    QByteArray thumb;
    uint32_t thumbWidth = 0;
    uint32_t thumbHeight = 0;
    QByteArray icon;
    uint32_t iconWidth = 0;
    uint32_t iconHeight = 0;
    // Without a thumbnail or icon of its own, the listing paints a test picture of
    // the size asked for (none for a size of 0).
    bool paintImages = false;
};

struct SimSpeedTestResult {
    QString ip;
    int quality = 0;
    float upLostRate = 0.0f;
    float downLostRate = 0.0f;
    int rtt = 0;
};

struct SimRemoteStats {
    QString userId;
    uint32_t finalLoss = 0, width = 0, height = 0, frameRate = 0, videoBitrate = 0;
    uint32_t audioSampleRate = 0, audioBitrate = 0, jitterBufferDelay = 0;
    int streamType = 0;
};

using simcore::SimThread;
class SimulatedDeviceManager;
class CloudRelay;

class TRTC_EXPORT SimulatedCloud : public ITRTCCloud
{
public:
    QString tag() const { return m_tag; }
    bool isSubCloud() const { return m_isSub; }
    std::thread::id callbackThreadId() const;
    std::thread::id encoderThreadId() const;
    std::thread::id frameThreadId() const;
    QList<RecordedCall> calls() const;
    int registeredCallbackCount() const;
    ITRTCVideoRenderCallback *localRenderCallback() const;
    liteav::ITXLiteAVEncodedDataProcessingListener *encodedDataListener() const;

    // Far side: each posts the engine callback to this cloud's callback thread and
    // calls every registered callback with it.
    void deliver(const QString &name, std::function<void(ITRTCCloudCallback *)> call);
    // Runs fn on the callback thread; with wait, returns once it ran.
    void runOnCallbackThread(std::function<void()> fn, bool wait);

    void remoteUserEnterRoom(const QString &userId);
    void remoteUserLeaveRoom(const QString &userId, int reason);
    void userVideoAvailable(const QString &userId, bool available);
    void userSubStreamAvailable(const QString &userId, bool available);
    void userAudioAvailable(const QString &userId, bool available);
    void firstVideoFrame(const QString &userId, int streamType, int width, int height);
    void firstAudioFrame(const QString &userId);
    void error(int code, const QString &message);
    void warning(int code, const QString &message);
    void connectionLost();
    void tryToReconnect();
    void connectionRecovery();
    // The cloud's link was lost: no frames arrive any more (the remote videos
    // stop), the connection is lost and the network reads as none; and back:
    // the connection recovers and the network reads as excellent.
    void linkLost();
    void linkRestored();
    // The quality a cloud reports while it cannot be reached at all, below the
    // vendor's scale (0 unknown .. 6 down).
    static constexpr int kNoNetworkQuality = -1;
    void networkQuality(const QString &localUserId, int localQuality, const QList<QPair<QString, int>> &remote);
    void statistics(const TRTCStatistics &connection, const QVector<TRTCLocalStatistics> &local,
                    const QVector<SimRemoteStats> &remote);
    void userVoiceVolume(const QList<QPair<QString, uint32_t>> &volumes, uint32_t totalVolume);
    void speedTestResult(const QString &ip, int quality, float upLostRate, float downLostRate, int rtt,
                         uint32_t finishedCount, uint32_t totalCount);
    void deviceChange(const QString &deviceId, int type, int state);
    void recvSEIMsg(const QString &userId, const QByteArray &message);
    void recvCustomCmdMsg(const QString &userId, int cmdId, uint32_t seq, const QByteArray &message);
    void missCustomCmdMsg(const QString &userId, int cmdId, int errCode, int missed);

    // Runs the registered encoded-data listener over one encoded frame on the
    // encoder thread and returns the bytes that would be sent.
    QByteArray encodeVideoFrame(int streamType, const QByteArray &frame);
    // Hands one local frame to the registered render callback on the frame thread;
    // returns once it was handled.
    void deliverLocalVideoFrame(int streamType, uint32_t width, uint32_t height, const QByteArray &data);

    // ITRTCCloud
    void addCallback(ITRTCCloudCallback *callback) override;
    void removeCallback(ITRTCCloudCallback *callback) override;
    void enterRoom(const TRTCParams &params, int scene) override;
    void exitRoom() override;
    void switchRole(int role) override;
    ITRTCCloud *createSubCloud() override;
    void destroySubCloud(ITRTCCloud *subCloud) override;
    void setLogDirPath(const char *path) override;
    void setLogLevel(int level) override;
    void startLocalPreview(TXView view) override;
    void updateLocalView(TXView view) override;
    void stopLocalPreview() override;
    void startRemoteView(const char *userId, int streamType, TXView view) override;
    void updateRemoteView(const char *userId, int streamType, TXView view) override;
    void stopRemoteView(const char *userId, int streamType) override;
    void setVideoEncoderParam(const TRTCVideoEncParam &param) override;
    void setNetworkQosParam(const TRTCNetworkQosParam &param) override;
    int enableSmallVideoStream(bool enable, const TRTCVideoEncParam &smallParam) override;
    int snapshotVideo(const char *userId, int streamType, int sourceType) override;
    void setLocalRenderParams(const TRTCRenderParams &params) override;
    void setRemoteRenderParams(const char *userId, int streamType, const TRTCRenderParams &params) override;
    void setVideoEncoderRotation(int rotation) override;
    void setVideoEncoderMirror(bool mirror) override;
    void muteLocalVideo(bool mute) override;
    void muteRemoteVideoStream(const char *userId, bool mute) override;
    void muteAllRemoteVideoStreams(bool mute) override;
    int setLocalVideoRenderCallback(int pixelFormat, int bufferType, ITRTCVideoRenderCallback *callback) override;
    void showDebugView(int showType) override;
    void startLocalAudio(int quality) override;
    void stopLocalAudio() override;
    void muteLocalAudio(bool mute) override;
    void muteRemoteAudio(const char *userId, bool mute) override;
    void muteAllRemoteAudio(bool mute) override;
    void setAudioCaptureVolume(int volume) override;
    int getAudioCaptureVolume() override;
    void setRemoteAudioVolume(const char *userId, int volume) override;
    void setAudioPlayoutVolume(int volume) override;
    int getAudioPlayoutVolume() override;
    void enableAudioVolumeEvaluation(uint32_t interval) override;
    int startAudioRecording(const TRTCAudioRecordingParams &params) override;
    void stopAudioRecording() override;
    void startLocalRecording(const TRTCLocalRecordingParams &params) override;
    void stopLocalRecording() override;
    void startSystemAudioLoopback(const char *path) override;
    void stopSystemAudioLoopback() override;
    void setSystemAudioLoopbackVolume(uint32_t volume) override;
    ITRTCScreenCaptureSourceList *getScreenCaptureSources(const TRTCSize &thumbSize, const TRTCSize &iconSize) override;
    void selectScreenCaptureTarget(const TRTCScreenCaptureSourceInfo &source, const TRTCRect &captureRect,
                                   const TRTCScreenCaptureProperty &property) override;
    void startScreenCapture(TXView view, int streamType, const TRTCVideoEncParam *encParam) override;
    void stopScreenCapture() override;
    void pauseScreenCapture() override;
    void resumeScreenCapture() override;
    void setSubStreamEncoderParam(const TRTCVideoEncParam &param) override;
    void setSubStreamMixVolume(uint32_t volume) override;
    ITRTCDeviceManager *getDeviceManager() override;
    void startSpeedTest(uint32_t sdkAppId, const char *userId, const char *userSig) override;
    void stopSpeedTest() override;
    void setWaterMark(int streamType, const char *srcData, int srcType, uint32_t width, uint32_t height,
                      float xOffset, float yOffset, float fWidthRatio) override;
    void setBeautyStyle(int style, uint32_t beautyLevel, uint32_t whitenessLevel, uint32_t ruddinessLevel) override;
    bool sendCustomCmdMsg(uint32_t cmdId, const uint8_t *data, uint32_t dataSize, bool reliable, bool ordered) override;
    bool sendSEIMsg(const uint8_t *data, uint32_t dataSize, int repeatCount) override;
    void startPublishing(const char *streamId, int streamType) override;
    void stopPublishing() override;
    void startPublishCDNStream(const TRTCPublishCDNParam &param) override;
    void stopPublishCDNStream() override;
    void setMixTranscodingConfig(const TRTCTranscodingConfig *config) override;
    void callExperimentalAPI(const char *jsonStr) override;
    IVodPlayer *createVodPlayer(const char *mediaFile, bool repeat) override;
    void destroyVodPlayer(IVodPlayer *player) override;

    // Made and destroyed only through sharedCloud()/destroySharedCloud() and
    // createSubCloud()/destroySubCloud().
    SimulatedCloud(const QString &tag, bool isSub);
    ~SimulatedCloud() override;

private:
    // Counts a remote view call; true when it is only counted (no journal, no picture).
    static bool countedOnly();
    QString localUserId() const;

    void record(const char *method, QVariantMap args = {});
    void answer(const QString &name, std::function<void(ITRTCCloudCallback *)> call);
    SimThread &encoderThread();
    SimThread &frameThread();

    const QString m_tag;
    const bool m_isSub;
    mutable std::mutex m_mutex;
    std::unique_ptr<SimThread> m_callbackThread;
    std::unique_ptr<SimThread> m_encoderThread;
    std::unique_ptr<SimThread> m_frameThread;
    // Held while callbacks run, so a callback removed from another thread is no
    // longer in use once removeCallback returns.
    std::recursive_mutex m_deliveryMutex;
    QList<ITRTCCloudCallback *> m_callbacks;
    simcore::CallJournal<RecordedCall> m_calls;
    QList<SimulatedCloud *> m_subClouds;
    std::unique_ptr<SimulatedDeviceManager> m_deviceManager;
    ITRTCVideoRenderCallback *m_renderCallback = nullptr;
    liteav::ITXLiteAVEncodedDataProcessingListener *m_encodedListener = nullptr;
    int m_captureVolume = 100;
    int m_playoutVolume = 100;
    int m_role = Role::Anchor;
    QString m_localUserId; // of the room entered last
    QString m_recordingPath;
    // Only when the process has a relay: calls go out, the far side comes in.
    std::unique_ptr<CloudRelay> m_relay;
};

// Its journal (calls(), calls(method), clearCalls()) holds every call on every
// cloud, device manager and VOD player, in order.
class TRTC_EXPORT TrtcSimulator : public simcore::EngineSimulator, public simcore::CallJournal<RecordedCall>
{
    Q_OBJECT
public:
    static TrtcSimulator *instance();

    // The current shared cloud, or null; never creates one.
    SimulatedCloud *sharedCloud() const;
    QList<SimulatedCloud *> subClouds() const;
    int sharedCloudsCreated() const;

    // Back to the default answers and an empty journal (clouds are left alone).
    void reset();

    // How the engine answers.
    void setEnterRoomResult(int result);
    int enterRoomResult() const;
    void setStartPublishingResult(int errCode, const QString &errMsg = QString());
    void setStartPublishCDNStreamResult(int errCode, const QString &errMsg = QString());
    QPair<int, QString> startPublishingResult() const;
    QPair<int, QString> startPublishCDNStreamResult() const;
    void setSubCloudCreationFails(bool fails);
    bool subCloudCreationFails() const;
    void setSendResult(bool ok);
    bool sendResult() const;

    // Devices: a kind without a list makes getDevicesList answer null.
    void setDeviceManagerAvailable(bool available);
    bool deviceManagerAvailable() const;
    void setDevices(int type, const QList<SimDevice> &devices);
    void setDeviceListAvailable(int type, bool available);
    QList<SimDevice> devices(int type) const;
    bool deviceListAvailable(int type) const;
    // Device objects (lists and infos) and screen-capture source lists handed out
    // and not yet released.
    int outstandingDeviceObjects() const;

    void setScreenCaptureSources(const QList<SimScreenSource> &sources);
    QList<SimScreenSource> screenCaptureSources() const;
    // Without, getScreenCaptureSources answers null.
    void setScreenCaptureListAvailable(bool available);
    bool screenCaptureListAvailable() const;

    // A speed test reports these, one onSpeedTest each, in order.
    void setSpeedTestResults(const QList<SimSpeedTestResult> &results);
    QList<SimSpeedTestResult> speedTestResults() const;
    // The level the microphone and loudspeaker tests report when they start.
    void setTestVolumes(uint32_t micVolume, uint32_t speakerVolume);
    uint32_t testMicVolume() const;
    uint32_t testSpeakerVolume() const;

    // For benchmarks of the caller's road: the remote view calls (start, update,
    // stop) are only counted, with no journal entry and no test picture, so what is
    // timed is the caller's own work and an engine call, not the simulation's.
    void setRemoteViewCallsCountedOnly(bool countedOnly);
    bool remoteViewCallsCountedOnly() const;
    // Remote view calls made since the process started, counted in either mode.
    quint64 remoteViewCalls() const;

    // Internal: used by the simulated objects.
    void remoteViewCalled();
    void cloudCreated(SimulatedCloud *cloud);
    void cloudDestroyed(SimulatedCloud *cloud);
    void deviceObjectCreated();
    void deviceObjectReleased();

private:
    TrtcSimulator();
    ~TrtcSimulator() override;
    struct State;
    std::unique_ptr<State> d;
};

} // namespace sim
} // namespace trtc
