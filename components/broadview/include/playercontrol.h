#pragma once

#include "broadview_export.h"
#include "playbackmarkloader.h"

#include <QObject>
#include <QPointer>

class PlayerControlUi;
class VLCPlayer;

// The second-screen playback bar's logic over the process's one video player:
// pause and resume, seeking, speed, volume, the time texts, the lesson's
// marks once the video has opened (marked playback only), the stop at the end
// and the watched ranges it hands to the progress reporter. The engine's
// ticks reach it through the relay under study type 3. GUI thread only.
class BROADVIEW_EXPORT PlayerControl : public QObject
{
    Q_OBJECT
public:
    enum PlayerState { Playing = 0, Paused = 1, StoppedAtEnd = 2 };
    Q_ENUM(PlayerState)

    PlayerControl(VLCPlayer *player, PlayerControlUi *bar);
    ~PlayerControl() override;

    void setMarked(bool marked) { m_marked = marked; }
    bool marked() const { return m_marked; }
    // A lesson opens: its marks are read once it has a length; the old ones go now.
    void newLesson();
    // Where the opened video starts once it has a length (the player takes no
    // seek before it plays); a place outside the video starts it at 0.
    void setStartPosition(qint64 ms) { m_startMs = ms; }
    // The video of this lesson has reported a length.
    bool videoOpened() const { return m_videoOpened; }

    bool sliderHeld() const { return m_sliderHeld; }
    qint64 currentTime() const { return m_currentTime; }
    // The media's length when the video stopped at its end (where the last range closes).
    qint64 lengthAtEnd() const { return m_lengthAtEnd; }

    // The end counts as reached with less than this left (else the video restarts there).
    static constexpr qint64 kEndToleranceMs = 3000;
    // A release this close to the end stops the video there.
    static constexpr qint64 kReleaseEndMs = 100;

signals:
    void sigPlayerStateChanged(PlayerControl::PlayerState state);

public slots:
    void onLoadingVideoFinish(qint64 total);
    void onCurrentTime(qint64 currentTime);
    void onPositionChanged(float pos);

public:
    // The ints are not read: the slider's value is.
    void onSliderPressed(int value);
    void onSliderReleased(int value);
    void stopAtEnd();

private:
    void onSpeed(float val);
    void onPlayClicked(bool checked);
    void setVolume(int volume);
    bool playingOrPaused() const;

    // The player given, else (once it is gone) the engine's player now.
    VLCPlayer *player() const;

    QPointer<VLCPlayer> m_player;
    PlayerControlUi *m_bar = nullptr;
    bool m_sliderHeld = false;
    qint64 m_currentTime = 0;
    bool m_marked = false;
    qint64 m_lengthAtEnd = 0;
    qint64 m_startMs = 0;
    bool m_videoOpened = false;
    PlaybackMarkLoader m_markLoader;
};
