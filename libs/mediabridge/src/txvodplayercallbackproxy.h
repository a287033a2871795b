/*
 * Receives the player's callbacks and passes events to the target held at that moment in one
 * atomic pointer, which setCallback can exchange while events arrive; without a target they are
 * dropped.
 */
#pragma once
// Hands the VOD player's six events, with their arguments, to the PlayerCallback on
// the player's thread; the decoded-frame callbacks forward nothing.

#include "playersdk.h"
#include "trtcvodplayer.h"

#include <atomic>

namespace mediabridge {

class TxVodPlayerCallbackProxy : public trtc::ITXVodPlayerEventCallback, public trtc::ITXVodPlayerDataCallback
{
public:
    // Null ends the forwarding. The target is not owned, and an event that loaded it earlier may
    // still be running in it when this returns, so it has to outlive that call.
    void setCallback(PlayerCallback *callback) { m_callback.store(callback); }

    void onVodPlayerStarted(uint64_t msLength) override
    {
        // Loaded once, so the pointer tested is the pointer called even if setCallback changes it
        // in between.
        if (PlayerCallback *c = m_callback.load())
            c->onVodPlayerStarted(msLength);
    }
    void onVodPlayerProgress(uint64_t msPos) override
    {
        if (PlayerCallback *c = m_callback.load())
            c->onVodPlayerProgress(msPos);
    }
    void onVodPlayerPaused() override
    {
        if (PlayerCallback *c = m_callback.load())
            c->onVodPlayerPaused();
    }
    void onVodPlayerResumed() override
    {
        if (PlayerCallback *c = m_callback.load())
            c->onVodPlayerResumed();
    }
    void onVodPlayerStoped(int reason) override
    {
        if (PlayerCallback *c = m_callback.load())
            c->onVodPlayerStoped(reason);
    }
    void onVodPlayerError(int error) override
    {
        if (PlayerCallback *c = m_callback.load())
            c->onVodPlayerError(error);
    }

    int onVodVideoFrame(trtc::TRTCVideoFrame &) override { return 0; }
    int onVodAudioFrame(trtc::TRTCAudioFrame &) override { return 0; }

private:
    std::atomic<PlayerCallback *> m_callback{nullptr};
};

} // namespace mediabridge
