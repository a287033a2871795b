#include "playersdk.h"

#include "logmanager.h"
#include "trtcmaincloud.h"
#include "txvodplayercallbackproxy.h"

using mediabridge::TxVodPlayerCallbackProxy;

PlayerCallback::~PlayerCallback() = default;

struct PlayerSdk::State {
    std::mutex mutex;
    trtc::IVodPlayer *player = nullptr;
    bool open = false;
    TxVodPlayerCallbackProxy proxy;

    // With the lock held.
    bool close()
    {
        if (!player)
            return false;
        player->detachTRTC();
        player->setDataCallback(nullptr);
        player->setEventCallback(nullptr); // waits for an event in flight
        mediabridge::MainCloud()->destroyVodPlayer(player);
        player = nullptr;
        open = false;
        return true;
    }

    // Runs fn with the open player, if there is one; true either way.
    template <typename Fn>
    bool forward(Fn fn)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (open && player)
            fn(*player);
        return true;
    }

    template <typename T, typename Fn>
    T get(T closed, Fn fn)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return open && player ? fn(*player) : closed;
    }
};

PlayerSdk *PlayerSdk::m_pInstance = nullptr;
std::mutex PlayerSdk::m_mtxInst;

PlayerSdk::PlayerSdk()
    : m_state(std::make_unique<State>())
{
}

PlayerSdk::~PlayerSdk()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->close();
    }
}

PlayerSdk *PlayerSdk::GetInstance()
{
    std::lock_guard<std::mutex> lock(m_mtxInst);
    if (!m_pInstance)
        m_pInstance = new PlayerSdk;
    return m_pInstance;
}

void PlayerSdk::DestroyInstance()
{
    std::lock_guard<std::mutex> lock(m_mtxInst);
    delete m_pInstance;
    m_pInstance = nullptr;
}

bool PlayerSdk::SetCallback(PlayerCallback *callback)
{
    if (!m_state)
        return false;
    m_state->proxy.setCallback(callback);
    return true;
}

bool PlayerSdk::OpenVodPlayer(const char *mediaFile)
{
    if (!m_state)
        return false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->close();
    // A player needs a file to play.
    if (!mediaFile || !*mediaFile)
        return false;
    trtc::ITRTCCloud *cloud = mediabridge::MainCloud();
    if (!cloud)
        return false;
    trtc::IVodPlayer *player = cloud->createVodPlayer(mediaFile, false);
    if (!player)
        return false;
    m_state->player = player;
    m_state->open = true;
    player->attachTRTC();
    player->setDataCallback(&m_state->proxy);
    player->setEventCallback(&m_state->proxy);
    MB_LOG(mediabridge::LogInfo, "PlayerSdk::OpenVodPlayer") << " mediaFile: " << mediaFile;
    return true;
}

bool PlayerSdk::CloseVodPlayer()
{
    if (!m_state)
        return false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->close();
}

#define MB_PLAYER_FORWARD(Name, Call) \
    bool PlayerSdk::Name() \
    { \
        return m_state && m_state->forward([](trtc::IVodPlayer &p) { p.Call(); }); \
    }
MB_PLAYER_FORWARD(publishVideo, publishVideo)
MB_PLAYER_FORWARD(publishAudio, publishAudio)
MB_PLAYER_FORWARD(unpublishVideo, unpublishVideo)
MB_PLAYER_FORWARD(unpublishAudio, unpublishAudio)
MB_PLAYER_FORWARD(start, start)
MB_PLAYER_FORWARD(pause, pause)
MB_PLAYER_FORWARD(resume, resume)
MB_PLAYER_FORWARD(stop, stop)
#undef MB_PLAYER_FORWARD

bool PlayerSdk::seek(uint64_t msPos)
{
    return m_state && m_state->forward([=](trtc::IVodPlayer &p) { p.seek(msPos); });
}

bool PlayerSdk::setRate(float rate)
{
    return m_state && m_state->forward([=](trtc::IVodPlayer &p) { p.setRate(rate); });
}

bool PlayerSdk::setView(intptr_t view)
{
    return m_state && m_state->forward([=](trtc::IVodPlayer &p) { p.setView(view); });
}

bool PlayerSdk::setVolume(int volume)
{
    return m_state && m_state->forward([=](trtc::IVodPlayer &p) { p.setVolume(volume); });
}

bool PlayerSdk::mute(bool mute)
{
    return m_state && m_state->forward([=](trtc::IVodPlayer &p) { p.mute(mute); });
}

bool PlayerSdk::setRenderRotation(int rotation)
{
    return m_state && m_state->forward([=](trtc::IVodPlayer &p) { p.setRenderRotation(rotation); });
}

bool PlayerSdk::setFillMode(int mode)
{
    return m_state && m_state->forward([=](trtc::IVodPlayer &p) { p.setFillMode(mode); });
}

bool PlayerSdk::setMirror(bool mirror)
{
    return m_state && m_state->forward([=](trtc::IVodPlayer &p) { p.setMirror(mirror); });
}

long PlayerSdk::getDuration()
{
    if (!m_state)
        return 0;
    return m_state->get<long>(-1, [](trtc::IVodPlayer &p) { return static_cast<long>(p.getDuration()); });
}

int PlayerSdk::getWidth()
{
    if (!m_state)
        return 0;
    return m_state->get<int>(-1, [](trtc::IVodPlayer &p) { return p.getWidth(); });
}

int PlayerSdk::getHeight()
{
    if (!m_state)
        return 0;
    return m_state->get<int>(-1, [](trtc::IVodPlayer &p) { return p.getHeight(); });
}
