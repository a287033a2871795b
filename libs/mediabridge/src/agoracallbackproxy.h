#pragma once
// Turns seven of the Agora engine's events into Mediabridge's event texts
// ("sdkType": 2) for the receiver, on the Agora engine's callback thread.

#include "agorartc.h"
#include "avcallback.h"
#include "jsontext.h"

#include <atomic>

namespace mediabridge {

class AgoraCallbackProxy : public agora::rtc::IRtcEngineEventHandler
{
public:
    void setAvCallback(AvCallback *callback) { m_callback.store(callback, std::memory_order_release); }

    void onWarning(int warn, const char *msg) override;
    void onError(int err, const char *msg) override;
    void onJoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int elapsed) override;
    void onRejoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int elapsed) override;
    void onLeaveChannel(const agora::rtc::RtcStats &stats) override;
    void onUserJoined(agora::rtc::uid_t uid, int elapsed) override;
    void onUserOffline(agora::rtc::uid_t uid, int reason) override;

private:
    template <typename Fill, typename Deliver>
    void handle(const char *name, Fill &&fill, Deliver &&deliver);

    std::atomic<AvCallback *> m_callback{nullptr};
};

} // namespace mediabridge
