#pragma once
// Control side of the simulated RTC engine: the journal of calls, the engine's
// answers, and the far side of the channel. Each delivered event is announced as
// callbackDelivered on the simulator's (GUI) thread after the handler returned.

#include "agora_export.h"
#include "agorartc.h"
#include "calljournal.h"
#include "enginesimulator.h"

#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace agora {
namespace sim {

// Its engine is "agora1", "agora2", ...
using simcore::RecordedCall;

class SimulatedRtcEngine;

class AGORA_EXPORT AgoraSimulator : public simcore::EngineSimulator, public simcore::CallJournal<RecordedCall>
{
    Q_OBJECT
public:
    static AgoraSimulator *instance();

    // The newest engine that has not been released, or null.
    SimulatedRtcEngine *engine() const;
    int enginesCreated() const;

    // Back to the default answers and an empty journal.
    void reset();

    // What joinChannel answers (0 joins; anything else refuses without an event).
    void setJoinChannelResult(int result);
    int joinChannelResult() const;
    void setLeaveStats(const rtc::RtcStats &stats);
    rtc::RtcStats leaveStats() const;

    // Internal: used by the simulated engine.
    void engineCreated(SimulatedRtcEngine *engine);
    void engineReleased(SimulatedRtcEngine *engine);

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

    // Far side: posted to the callback thread and handed to the event handler.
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

    explicit SimulatedRtcEngine(const QString &tag);

private:
    ~SimulatedRtcEngine() override;
    void record(const char *method, QVariantMap args = {});

    struct Private;
    std::unique_ptr<Private> d;
    const QString m_tag;
};

} // namespace sim
} // namespace agora
