/*
 * Gives one SimulatedRtcEngine its events: the overrides take the values of an event and, mostly
 * through deliver, post a callback built from them. Some also change the engine's channel state
 * first, and linkLost and linkRestored combine several of the others.
 */
#pragma once
// The far side of one simulated engine: keeps the engine's view of the channel in
// step and posts each event to its callback thread.

#include "agorafarside.h"
#include "agorasimulator.h"

namespace agora {
namespace sim {

class EngineFarSide : public RtcFarSide
{
public:
    // Keeps the pointer without taking ownership or checking it for null, so the engine must
    // outlive this object.
    explicit EngineFarSide(SimulatedRtcEngine *engine)
        : m_engine(engine)
    {
    }

    void joinChannelSuccess(const std::string &channel, rtc::uid_t uid, int elapsed) override;
    void rejoinChannelSuccess(const std::string &channel, rtc::uid_t uid, int elapsed) override;
    void leftChannel(const rtc::RtcStats &stats) override;
    void clientRoleChanged(int oldRole, int newRole) override;
    void userJoined(rtc::uid_t uid, int elapsed) override;
    void userOffline(rtc::uid_t uid, int reason) override;
    void userMuteAudio(rtc::uid_t uid, bool muted) override;
    void userMuteVideo(rtc::uid_t uid, bool muted) override;
    void remoteAudioStateChanged(rtc::uid_t uid, int state, int reason, int elapsed) override;
    void remoteVideoStateChanged(rtc::uid_t uid, int state, int reason, int elapsed) override;
    void videoSizeChanged(rtc::uid_t uid, int width, int height, int rotation) override;
    // Does nothing unless the engine is joined when this is called.
    void metadataReceived(rtc::uid_t uid, const std::string &data, long long timeStampMs) override;
    void localAudioStateChanged(int state, int error) override;
    void localVideoStateChanged(int state, int error) override;
    void firstLocalVideoFrame(int width, int height, int elapsed) override;
    void audioDeviceStateChanged(const std::string &deviceId, int deviceType, int deviceState) override;
    void videoDeviceStateChanged(const std::string &deviceId, int deviceType, int deviceState) override;
    void connectionLost() override;
    // Posts onConnectionLost itself, so a caller does not add connectionLost.
    void linkLost() override;
    // Does nothing while the engine is not joined; otherwise it reports a rejoin with the stored
    // channel and uid.
    void linkRestored() override;
    void connectionStateChanged(int state, int reason) override;
    void networkTypeChanged(int type) override;
    void networkQuality(rtc::uid_t uid, int txQuality, int rxQuality) override;
    void lastmileQuality(int quality) override;
    void rtcStats(const rtc::RtcStats &stats) override;
    void requestToken() override;
    void tokenPrivilegeWillExpire(const std::string &token) override;
    // A null text is allowed here and in error.
    void warning(int code, const char *text) override;
    void error(int code, const char *text) override;

private:
    // name labels the event and call makes the callback on the handler it is given.
    void deliver(const char *name, std::function<void(rtc::IRtcEngineEventHandler *)> call);

    SimulatedRtcEngine *m_engine;
};

} // namespace sim
} // namespace agora
