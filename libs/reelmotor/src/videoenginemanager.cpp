/*
 * Forwards calls to one VLCPlayer and re-emits its signals, so a listener can connect to the
 * engine alone. The constructor makes and wires the player; each control first checks that it
 * still exists, because uinitPlayer deletes it and leaves a null pointer. Status and seek are
 * plain stored values that no control here reads or changes.
 */
#include "videoenginemanager.h"

#include "vlcplayer.h"

VideoEngineManager *VideoEngineManager::m_sVideoEngineManager = nullptr;

VideoEngineManager *VideoEngineManager::getInstance()
{
    if (!m_sVideoEngineManager)
        m_sVideoEngineManager = new VideoEngineManager();
    return m_sVideoEngineManager;
}

void VideoEngineManager::freeSingleton()
{
    // Deleting null does nothing, so a repeated call has no effect. Clearing the pointer lets the
    // next getInstance build a fresh engine; engine pointers handed out earlier are dead from here
    // on.
    delete m_sVideoEngineManager;
    m_sVideoEngineManager = nullptr;
}

VideoEngineManager::VideoEngineManager(QObject *parent)
    : QObject(parent)
    , m_vlcPlayer(new VLCPlayer())
{
    // Signal to signal: Qt queues an emission from another thread to this object's thread before
    // relaying it.
    connect(m_vlcPlayer, &VLCPlayer::positionChanged, this, &VideoEngineManager::positionChanged);
    connect(m_vlcPlayer, &VLCPlayer::timeChanged, this, &VideoEngineManager::timeChanged);
    connect(m_vlcPlayer, &VLCPlayer::duration, this, &VideoEngineManager::duration);
    connect(m_vlcPlayer, &VLCPlayer::errorEncountered, this, &VideoEngineManager::errorEncountered);
    connect(m_vlcPlayer, &VLCPlayer::seiObtained, this, &VideoEngineManager::seiObtained);
}

VideoEngineManager::~VideoEngineManager()
{
    delete m_vlcPlayer;
}

void VideoEngineManager::initPlayer()
{
}

void VideoEngineManager::playVideo(const QString &url, unsigned int hwnd)
{
    if (!m_vlcPlayer)
        return;
    // A failed Init leaves no media player, so Play then refuses with -1.
    m_vlcPlayer->Init(url, false);
    m_vlcPlayer->Play(hwnd);
}

int VideoEngineManager::play()
{
    // -1 means either that there is no player or that Play itself refused.
    return m_vlcPlayer ? m_vlcPlayer->Play() : -1;
}

void VideoEngineManager::pause()
{
    if (m_vlcPlayer)
        m_vlcPlayer->Pause();
}

void VideoEngineManager::stop()
{
    if (m_vlcPlayer)
        m_vlcPlayer->Stop();
}

void VideoEngineManager::seekTo(float position)
{
    if (m_vlcPlayer)
        m_vlcPlayer->SeekTo(position);
}

int VideoEngineManager::setRate(float rate)
{
    return m_vlcPlayer ? m_vlcPlayer->SetRate(rate) : -1;
}

void VideoEngineManager::setPlayerVolume(int volume)
{
    if (m_vlcPlayer)
        m_vlcPlayer->SetVolume(volume);
}

void VideoEngineManager::uinitPlayer()
{
    if (!m_vlcPlayer)
        return;
    // Stop and Release need the live object, so they come before delete; the null pointer then
    // sends the other controls to their no-player branch.
    m_vlcPlayer->Stop();
    m_vlcPlayer->Release();
    delete m_vlcPlayer;
    m_vlcPlayer = nullptr;
}

VLCPlayer *VideoEngineManager::getVlcPlayer() const
{
    return m_vlcPlayer;
}

void VideoEngineManager::setVlcPlayer(VLCPlayer *player)
{
    m_vlcPlayer = player;
}

void VideoEngineManager::setPlayerStatus(PlayerStatus status)
{
    m_playerStatus = status;
}

PlayerStatus VideoEngineManager::getPlayerStatus()
{
    return m_playerStatus;
}

void VideoEngineManager::setSeek(bool pending, quint64 timeMs)
{
    m_seek = pending;
    m_seekTime = timeMs;
}

bool VideoEngineManager::getSeek()
{
    return m_seek;
}

quint64 VideoEngineManager::getSeekTime()
{
    return m_seekTime;
}
