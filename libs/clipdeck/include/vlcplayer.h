#pragma once

#include "clipdeck_export.h"
#include "vlchandles.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class SeiStreamReader;

// The video player: one libvlc instance and at most one media player at a time,
// playing a local file or a network location into a native window.
//
// libvlc arguments: the instance is created with the arguments stored in the
// application settings under "Player/libvlcArguments" (LibvlcArgumentsKey),
// either a string list or one command-line style string. The setting is empty
// by default; headless runs set "--vout=dummy --aout=dummy" there.
//
// Threads: every operation is called on the thread that owns the player.
// libvlc reports on its own threads; each report is posted to the owner's
// thread first, so the five signals are always emitted there and a receiver
// may stop or re-open the player from its slot.
//
// SEI texts: stock libvlc has no event for them, so a reader of the same media
// (on a thread of its own: a local MP4's sample tables, else FFmpeg's demuxer)
// collects the messages with their times, and seiObtained is emitted for each as
// the reported play time passes it.
class CLIPDECK_EXPORT VLCPlayer : public QObject
{
    Q_OBJECT
public:
    static const char *const LibvlcArgumentsKey;

    // libvlc player states (libvlc_state_t).
    enum State {
        StateNothingSpecial = 0,
        StateOpening = 1,
        StateBuffering = 2,
        StatePlaying = 3,
        StatePaused = 4,
        StateStopped = 5,
        StateEnded = 6,
        StateError = 7,
    };

    explicit VLCPlayer(QObject *parent = nullptr);
    ~VLCPlayer() override;

    // The arguments the constructor passes to libvlc_new.
    static QStringList configuredLibvlcArguments();
    // The options every media is opened with, in the order they are added.
    static QStringList mediaOptions();

    void Release();

    // Opens url (a path when local is true, else a location) with a new media
    // player; 0 on success, -1 on failure (the player is then closed).
    int Init(const QString &url, bool local);
    // First start after Init, into the native window hwnd (0: no window).
    int Play(unsigned int hwnd);
    int Play();
    void Pause();
    void Stop();
    void Continue(long long timeMs);
    void livePlayContinue();

    long long GetTime();
    long long GetPlayTime();
    float GetPos();
    int GetPlayState();
    bool IsOpen();
    bool IsPause();
    bool IsPlaying();
    void SeekTo(float position);
    void SetPlayTime(long long timeMs);
    int SetRate(float rate);
    float GetRate();
    void SetVolume(int volume);
    int GetVolume();
    bool SetTrack(int track);
    void RemoveBlack();
    // How long ScreenShot waits for libvlc to report the picture written.
    static constexpr int kSnapshotTimeoutMs = 2000;

    // Saves a PNG of the current frame under ScreenShot/ of the current folder;
    // the file path once libvlc has reported it written and the file holds a
    // picture, or an empty text on failure.
    QString ScreenShot() const;

    // The text given to the last Init, as given.
    QString url() const;

    // Whether the next Init reads the stream's SEI messages (seiObtained); on
    // by default, and on again after every Init. A live stream whose messages
    // nobody replays turns it off for its opening, so the stream is not
    // fetched a second time; livePlayContinue keeps the choice of the opening.
    void setReadsSeiNextOpening(bool reads) { m_readSeiNext = reads; }
    bool readsSei() const { return m_readSei; }

signals:
    void positionChanged(float position);
    void timeChanged(qint64 timeMs);
    void duration(qint64 lengthMs);
    void errorEncountered();
    void seiObtained(const QString &text);

protected:
    static void handleEvents(const libvlc_event_t *event, void *userData);

    // The current media player, or null; for subclasses that drive libvlc directly.
    libvlc_media_player_t *mediaPlayer() const;

private:
    void closeMediaPlayer(bool stopFirst);
    void bindWindow(unsigned int hwnd);
    void startSeiReader();
    void seekSeiReader(qint64 timeMs);
    void dispatchSei(qint64 playTimeMs);
    void emitSei(const QString &text);

    // Owner-thread halves of handleEvents; session tells stale reports apart.
    void onPlaying(quint64 session);
    void onEndReached(quint64 session);
    void onError(quint64 session);
    void onTimeChanged(quint64 session, qint64 timeMs);
    void onPositionChanged(quint64 session, float position);
    void onSnapshotTaken(const char *fileName);

    VlcInstancePtr m_vlcInstance;
    VlcMediaPlayerPtr m_mediaPlayer;
    VlcMediaPtr m_media;
    VlcEventSubscription m_eventManager;
    float m_rate = 1.0f;
    QString m_url;
    unsigned int m_hwnd = 0;

    QString m_location;                       // what libvlc was given by the last Init
    bool m_readSei = true;                    // the opening now reads SEI messages
    bool m_readSeiNext = true;
    std::unique_ptr<SeiStreamReader> m_seiReader;
    std::atomic<quint64> m_session{0};        // bumped whenever the media player goes away
    bool m_sawVideo = false;
    qint64 m_lastLengthMs = 0;
    qint64 m_lastTimeMs = 0;
    // After a seek libvlc may still report times from before it: ignore them for SEI.
    bool m_seiResync = false;
    qint64 m_seiResyncTargetMs = 0;
    qint64 m_seiResyncFromMs = 0;
    QElapsedTimer m_seiResyncClock;

    // The files libvlc reported written by a snapshot (on whichever thread).
    struct Snapshots;
    std::unique_ptr<Snapshots> m_snapshots;
};
