#pragma once
// A VOD player of the simulated room client: records its calls and answers the
// playing state changes with events on a thread of its own.

#include "simthread.h"
#include "trtcsimulator.h"

namespace trtc {
namespace sim {

class SimulatedVodPlayer : public IVodPlayer
{
public:
    static constexpr int64_t kDurationMs = 60000;
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;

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
    void record(const char *method, QVariantMap args = {});
    void notify(const QString &name, std::function<void(ITXVodPlayerEventCallback *)> call);

    // Held while an event runs, so clearing the callback waits for it.
    std::recursive_mutex m_mutex;
    ITXVodPlayerEventCallback *m_eventCallback = nullptr;
    ITXVodPlayerDataCallback *m_dataCallback = nullptr;
    SimThread m_thread;
};

} // namespace sim
} // namespace trtc
