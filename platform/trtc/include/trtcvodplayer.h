/*
 * Declares the player's controls and two listener interfaces, one for playing events and one for
 * media frames. A cloud's createVodPlayer() makes the player and destroyVodPlayer() takes it back;
 * the protected destructor keeps callers from deleting it themselves. The event methods have empty
 * bodies, so a listener overrides just those it needs, whereas a data listener must implement both
 * of its methods.
 */
#pragma once
// Media-file player that can also publish the file into the room of the shared cloud.

#include "trtc_export.h"
#include "trtctypes.h"

namespace trtc {

struct TRTCAudioFrame {
    int audioFormat = 0;
    char *data = nullptr;
    uint32_t length = 0;
    uint32_t sampleRate = 0;
    uint32_t channel = 0;
    uint64_t timestamp = 0;
};

class TRTC_EXPORT ITXVodPlayerEventCallback
{
public:
    virtual ~ITXVodPlayerEventCallback() = default;
    virtual void onVodPlayerStarted(uint64_t msLength) { (void)msLength; }
    virtual void onVodPlayerProgress(uint64_t msPos) { (void)msPos; }
    virtual void onVodPlayerPaused() {}
    virtual void onVodPlayerResumed() {}
    virtual void onVodPlayerStoped(int reason) { (void)reason; }
    virtual void onVodPlayerError(int error) { (void)error; }
};

class TRTC_EXPORT ITXVodPlayerDataCallback
{
public:
    virtual ~ITXVodPlayerDataCallback() = default;
    virtual int onVodVideoFrame(TRTCVideoFrame &frame) = 0;
    virtual int onVodAudioFrame(TRTCAudioFrame &frame) = 0;
};

class TRTC_EXPORT IVodPlayer
{
public:
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void seek(uint64_t msPos) = 0;
    virtual void setRate(float rate) = 0;
    virtual void setView(TXView view) = 0;
    virtual void setVolume(int volume) = 0;
    virtual void mute(bool mute) = 0;
    virtual void setRenderRotation(int rotation) = 0;
    virtual void setFillMode(int mode) = 0;
    virtual void setMirror(bool mirror) = 0;
    // Signed, while the positions given to seek() and reported by the events are unsigned: check
    // for a negative value before comparing the two, or it turns into a huge number.
    virtual int64_t getDuration() = 0;
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    virtual void publishVideo() = 0;
    virtual void publishAudio() = 0;
    virtual void unpublishVideo() = 0;
    virtual void unpublishAudio() = 0;
    virtual void attachTRTC() = 0;
    virtual void detachTRTC() = 0;
    virtual void setDataCallback(ITXVodPlayerDataCallback *callback) = 0;
    virtual void setEventCallback(ITXVodPlayerEventCallback *callback) = 0;
protected:
    virtual ~IVodPlayer() = default;
};

} // namespace trtc
