#pragma once
// A VOD player of the simulated room client that really plays the media file, with
// libvlc. It records its calls in the journal and reports the playing state changes
// as the engine's VOD-player events, on a thread of its own.
//
// libvlc arguments come from the application settings under
// "Player/libvlcArguments" (a string list or one command-line style string), empty
// by default; headless runs set "--vout=dummy --aout=dummy" there.

#include "simthread.h"
#include "trtcsimulator.h"

#include "lazyvlc.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace trtc {
namespace sim {

class SimulatedVodPlayer : public IVodPlayer
{
public:
    static const char *const LibvlcArgumentsKey;
    // How long opening waits for libvlc to read the file's length and picture size.
    static constexpr int kParseTimeoutMs = 5000;
    // Reasons of onVodPlayerStoped.
    static constexpr int kStoppedByCaller = 0;
    static constexpr int kReachedTheEnd = 1;
    static constexpr int kPlaybackError = -1;

    SimulatedVodPlayer(const QString &mediaFile, bool repeat);
    ~SimulatedVodPlayer() override;

    void start() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(uint64_t msPos) override;
    void setRate(float rate) override;
    void setView(TXView view) override;
    void setVolume(int volume) override;
    void mute(bool mute) override;
    void setRenderRotation(int rotation) override;
    void setFillMode(int mode) override;
    void setMirror(bool mirror) override;
    int64_t getDuration() override;
    int getWidth() override;
    int getHeight() override;
    void publishVideo() override;
    void publishAudio() override;
    void unpublishVideo() override;
    void unpublishAudio() override;
    void attachTRTC() override;
    void detachTRTC() override;
    void setDataCallback(ITXVodPlayerDataCallback *callback) override;
    void setEventCallback(ITXVodPlayerEventCallback *callback) override;

private:
    struct InstanceRelease {
        void operator()(libvlc_instance_t *p) const { libvlc_release(p); }
    };
    struct MediaRelease {
        void operator()(libvlc_media_t *p) const { libvlc_media_release(p); }
    };
    struct PlayerRelease {
        void operator()(libvlc_media_player_t *p) const { libvlc_media_player_release(p); }
    };

    void record(const char *method, QVariantMap args = {});
    void notify(const QString &name, std::function<void(ITXVodPlayerEventCallback *)> call);
    void parseMedia();
    void attachEvents();
    void detachEvents();
    static void onVlcEvent(const libvlc_event_t *event, void *self);

    // Held while an event runs, so clearing the callback waits for it.
    std::recursive_mutex m_mutex;
    ITXVodPlayerEventCallback *m_eventCallback = nullptr;
    ITXVodPlayerDataCallback *m_dataCallback = nullptr;

    std::unique_ptr<libvlc_instance_t, InstanceRelease> m_instance;
    std::unique_ptr<libvlc_media_t, MediaRelease> m_media;
    std::unique_ptr<libvlc_media_player_t, PlayerRelease> m_player;
    std::vector<libvlc_event_type_t> m_attached;
    int64_t m_durationMs = -1;
    int m_width = -1;
    int m_height = -1;
    // Set by start(): the next "playing" is the start, later ones are resumptions.
    std::atomic<bool> m_awaitingStart{false};
    std::atomic<bool> m_paused{false};

    std::mutex m_parseMutex;
    std::condition_variable m_parsed;
    bool m_parseDone = false;

    SimThread m_thread;
};

} // namespace sim
} // namespace trtc
