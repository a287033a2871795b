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

    // With the lock held: the open player, now forgotten, for release().
    trtc::IVodPlayer *take()
    {
        trtc::IVodPlayer *taken = player;
        player = nullptr;
        open = false;
        return taken;
    }

    // Without the lock: clearing the event callback waits for an event in
    // flight, and its receiver may be calling this player's operations, which
    // need the lock. Once taken, the player is this caller's alone.
    static bool release(trtc::IVodPlayer *taken)
    {
        if (!taken)
            return false;
        taken->detachTRTC();
        taken->setDataCallback(nullptr);
        taken->setEventCallback(nullptr); // waits for an event in flight
        mediabridge::MainCloud()->destroyVodPlayer(taken);
        return true;
    }

    bool close()
    {
        trtc::IVodPlayer *taken = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            taken = take();
        }
        return release(taken);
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
    m_state->close();
}

PlayerSdk *PlayerSdk::GetInstance()
{
    std::lock_guard<std::mutex> lock(m_mtxInst);
    if (!m_pInstance)
        m_pInstance = new PlayerSdk;
    return m_pInstance;
}

namespace {
// One destruction at a time, apart from the instance lock that callers may need.
std::mutex &destroyMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

void PlayerSdk::DestroyInstance()
{
    std::lock_guard<std::mutex> serial(destroyMutex());
    PlayerSdk *instance = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mtxInst);
        instance = m_pInstance;
    }
    // Closed without the instance lock: an event in flight may still ask for
    // the instance, and closing waits for it.
    if (instance)
        instance->m_state->close();
    std::lock_guard<std::mutex> lock(m_mtxInst);
    if (m_pInstance == instance) {
        delete m_pInstance;
        m_pInstance = nullptr;
    }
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
    m_state->close();
    // A player needs a file to play.
    if (!mediaFile || !*mediaFile)
        return false;
    trtc::IVodPlayer *displaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        trtc::ITRTCCloud *cloud = mediabridge::MainCloud();
        if (!cloud)
            return false;
        trtc::IVodPlayer *player = cloud->createVodPlayer(mediaFile, false);
        if (!player)
            return false;
        // Another thread may have opened one meanwhile: this one replaces it.
        displaced = m_state->take();
        m_state->player = player;
        m_state->open = true;
        player->attachTRTC();
        player->setDataCallback(&m_state->proxy);
        player->setEventCallback(&m_state->proxy);
    }
    State::release(displaced);
    MB_LOG(mediabridge::LogInfo, "PlayerSdk::OpenVodPlayer") << " mediaFile: " << mediaFile;
    return true;
}

bool PlayerSdk::CloseVodPlayer()
{
    return m_state && m_state->close();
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
