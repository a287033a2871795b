#include "simulatedvodplayer.h"

namespace trtc {
namespace sim {

namespace {
const QString kVodTag = QStringLiteral("vod");
}

SimulatedVodPlayer::SimulatedVodPlayer(const QString &mediaFile, bool repeat)
    : m_thread("trtc-vod")
{
    record("createVodPlayer", {{"mediaFile", mediaFile}, {"repeat", repeat}});
}

SimulatedVodPlayer::~SimulatedVodPlayer() = default;

void SimulatedVodPlayer::record(const char *method, QVariantMap args)
{
    TrtcSimulator::instance()->recordCall({kVodTag, QString::fromLatin1(method), std::move(args)});
}

void SimulatedVodPlayer::notify(const QString &name, std::function<void(ITXVodPlayerEventCallback *)> call)
{
    m_thread.post([this, name, call] {
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (!m_eventCallback)
                return;
            call(m_eventCallback);
        }
        TrtcSimulator::instance()->announceDelivered(kVodTag, name);
    });
}

void SimulatedVodPlayer::start()
{
    record("start");
    notify("onVodPlayerStarted", [](ITXVodPlayerEventCallback *c) { c->onVodPlayerStarted(kDurationMs); });
}

void SimulatedVodPlayer::pause()
{
    record("pause");
    notify("onVodPlayerPaused", [](ITXVodPlayerEventCallback *c) { c->onVodPlayerPaused(); });
}

void SimulatedVodPlayer::resume()
{
    record("resume");
    notify("onVodPlayerResumed", [](ITXVodPlayerEventCallback *c) { c->onVodPlayerResumed(); });
}

void SimulatedVodPlayer::stop()
{
    record("stop");
    notify("onVodPlayerStoped", [](ITXVodPlayerEventCallback *c) { c->onVodPlayerStoped(0); });
}

void SimulatedVodPlayer::seek(uint64_t msPos)
{
    record("seek", {{"msPos", qulonglong(msPos)}});
    notify("onVodPlayerProgress", [msPos](ITXVodPlayerEventCallback *c) { c->onVodPlayerProgress(msPos); });
}

void SimulatedVodPlayer::setRate(float rate) { record("setRate", {{"rate", rate}}); }
void SimulatedVodPlayer::setView(TXView view) { record("setView", {{"view", qlonglong(view)}}); }
void SimulatedVodPlayer::setVolume(int volume) { record("setVolume", {{"volume", volume}}); }
void SimulatedVodPlayer::mute(bool mute) { record("mute", {{"mute", mute}}); }
void SimulatedVodPlayer::setRenderRotation(int rotation) { record("setRenderRotation", {{"rotation", rotation}}); }
void SimulatedVodPlayer::setFillMode(int mode) { record("setFillMode", {{"mode", mode}}); }
void SimulatedVodPlayer::setMirror(bool mirror) { record("setMirror", {{"mirror", mirror}}); }

int64_t SimulatedVodPlayer::getDuration()
{
    record("getDuration");
    return kDurationMs;
}

int SimulatedVodPlayer::getWidth()
{
    record("getWidth");
    return kWidth;
}

int SimulatedVodPlayer::getHeight()
{
    record("getHeight");
    return kHeight;
}

void SimulatedVodPlayer::publishVideo() { record("publishVideo"); }
void SimulatedVodPlayer::publishAudio() { record("publishAudio"); }
void SimulatedVodPlayer::unpublishVideo() { record("unpublishVideo"); }
void SimulatedVodPlayer::unpublishAudio() { record("unpublishAudio"); }
void SimulatedVodPlayer::attachTRTC() { record("attachTRTC"); }
void SimulatedVodPlayer::detachTRTC() { record("detachTRTC"); }

void SimulatedVodPlayer::setDataCallback(ITXVodPlayerDataCallback *callback)
{
    record("setDataCallback", {{"set", callback != nullptr}});
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_dataCallback = callback;
}

void SimulatedVodPlayer::setEventCallback(ITXVodPlayerEventCallback *callback)
{
    record("setEventCallback", {{"set", callback != nullptr}});
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_eventCallback = callback;
}

} // namespace sim
} // namespace trtc
