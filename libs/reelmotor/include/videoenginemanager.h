#pragma once

#include "reelmotor_export.h"

#include <QObject>
#include <QString>

class VLCPlayer;

// Status of the shared player as the playback windows see it; the engine only stores it.
enum PlayerStatus {
    PlayerStatusClosed = 0, // the playback window was closed
    PlayerStatusOpen = 1,   // a recorded video is open or has finished loading
    PlayerStatusEnded = 3,  // played to the end
};

// Owner of the one video player of the process. It relays the player's five
// signals (receivers get them on the thread the engine lives in, the GUI
// thread), forwards the common controls and keeps the status and pending seek
// that the playback windows share. Created on first use; GUI thread only.
class REELMOTOR_EXPORT VideoEngineManager : public QObject
{
    Q_OBJECT
public:
    static VideoEngineManager *getInstance();
    static void freeSingleton();

    explicit VideoEngineManager(QObject *parent = nullptr);
    ~VideoEngineManager() override;

    void initPlayer();
    // Opens url as a network location and plays it into the native window hwnd.
    void playVideo(const QString &url, unsigned int hwnd);
    int play();
    void pause();
    void stop();
    void seekTo(float position);
    int setRate(float rate);
    void setPlayerVolume(int volume);
    // Stops, releases and deletes the player; nothing is played afterwards.
    void uinitPlayer();

    VLCPlayer *getVlcPlayer() const;
    // Stores player without connecting it; the earlier one is left as it is.
    void setVlcPlayer(VLCPlayer *player);

    void setPlayerStatus(PlayerStatus status);
    PlayerStatus getPlayerStatus();

    // A seek the playback window performs once the next video has loaded.
    void setSeek(bool pending, quint64 timeMs);
    bool getSeek();
    quint64 getSeekTime();

signals:
    void positionChanged(float position);
    void timeChanged(qint64 timeMs);
    void duration(qint64 lengthMs);
    void errorEncountered();
    void seiObtained(const QString &text);

private:
    VLCPlayer *m_vlcPlayer = nullptr;
    PlayerStatus m_playerStatus = PlayerStatusClosed;
    bool m_seek = false;
    quint64 m_seekTime = 0;

    static VideoEngineManager *m_sVideoEngineManager;
};
