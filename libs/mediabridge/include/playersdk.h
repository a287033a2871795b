#pragma once
// PlayerSdk: the process-wide VOD player of the room client, a media-file player that
// can also publish the file's picture and sound into the room of the shared cloud.
// Each operation holds the player's lock for its whole run and forwards to the open
// player; with no player open the forwarding operations do nothing and still answer
// true, getDuration, getWidth and getHeight answer -1. Events arrive at the
// PlayerCallback on the player's own thread. Closing takes the player out under the
// lock and then, without it, waits for an event in progress: a receiver may call the
// forwarding operations and getters from inside an event (they answer as for a
// closed player once closing began), but not close or destroy from there.

#include "mediabridge_export.h"

#include <cstdint>
#include <memory>
#include <mutex>

class MEDIABRIDGE_EXPORT PlayerCallback
{
public:
    virtual ~PlayerCallback();
    virtual void onVodPlayerStarted(uint64_t msLength) = 0;
    virtual void onVodPlayerProgress(uint64_t msPos) = 0;
    virtual void onVodPlayerPaused() = 0;
    virtual void onVodPlayerResumed() = 0;
    // reason: 0 stopped by the caller, 1 played to the end.
    virtual void onVodPlayerStoped(int reason) = 0;
    virtual void onVodPlayerError(int error) = 0;
};

class MEDIABRIDGE_EXPORT PlayerSdk
{
public:
    static PlayerSdk *GetInstance();
    // Closes an open player first.
    static void DestroyInstance();

    bool SetCallback(PlayerCallback *callback);
    // Closes the open player, then opens the file (a local path), without repeat.
    bool OpenVodPlayer(const char *mediaFile);
    bool CloseVodPlayer();

    bool publishVideo();
    bool publishAudio();
    bool unpublishVideo();
    bool unpublishAudio();
    bool start();
    bool pause();
    bool resume();
    bool stop();
    bool seek(uint64_t msPos);
    bool setRate(float rate);
    // A native window handle (0: none).
    bool setView(intptr_t view);
    bool setVolume(int volume);
    bool mute(bool mute);
    // The room client's rotation and fill-mode numbers, passed unchanged.
    bool setRenderRotation(int rotation);
    bool setFillMode(int mode);
    bool setMirror(bool mirror);
    long getDuration();
    int getWidth();
    int getHeight();

private:
    PlayerSdk();
    ~PlayerSdk();
    PlayerSdk(const PlayerSdk &) = delete;
    PlayerSdk &operator=(const PlayerSdk &) = delete;

    struct State;
    std::unique_ptr<State> m_state;

    static PlayerSdk *m_pInstance;
    static std::mutex m_mtxInst;
};
