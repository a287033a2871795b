#pragma once

#include "broadview_export.h"
#include "playbackmarkloader.h"
#include "progressreportsection.h"

#include <QObject>
#include <QPointer>

class PlayerControlUi;
class VLCPlayer;

// The playback bar's logic over a video player: pause and resume, seeking,
// speed, volume, the time texts, the lesson's marks once the video has
// opened (marked playback only, once per opened video), the stop at the end
// and the watched ranges. GUI thread only.
//
// The client's second-screen window drives the process's one player: the
// engine's ticks reach the control through the relay under study type 3, and
// the ranges go to the progress reporter. The standalone recorded-lesson
// player has a player of its own (followsPlayer: the control takes its
// signals itself) and keeps the ranges until it reports them
// (keepsRanges: takePlayedRanges).
class BROADVIEW_EXPORT PlayerControl : public QObject
{
    Q_OBJECT
public:
    enum PlayerState { Playing = 0, Paused = 1, StoppedAtEnd = 2 };
    Q_ENUM(PlayerState)

    struct Options
    {
        // The player is the window's own: its length, time, position reach the control directly.
        bool followsPlayer = false;
        // The watched ranges stay here until takePlayedRanges, instead of going to the progress reporter.
        bool keepsRanges = false;
        // The marks are the lesson's of the application property lessonId,
        // instead of the signed-in class's.
        bool marksOfLessonIdProperty = false;
    };

    PlayerControl(VLCPlayer *player, PlayerControlUi *bar);
    PlayerControl(VLCPlayer *player, PlayerControlUi *bar, const Options &options);
    ~PlayerControl() override;

    void setMarked(bool marked) { m_marked = marked; }
    void setPlayMarked(bool marked) { setMarked(marked); }
    bool marked() const { return m_marked; }
    // A video opens: its marks are read once it has a length; the old ones go
    // now, and the slider is no longer held.
    void newLesson();
    // Where the opened video starts once it has a length (the player takes no
    // seek before it plays); a place outside the video starts it at 0.
    void setStartPosition(qint64 ms) { m_startMs = ms; }
    // The video of this lesson has reported a length.
    bool videoOpened() const { return m_videoOpened; }

    // keepsRanges: the watched ranges start over at seconds (the resume point of an opened video).
    void setStartTime(qint64 seconds);
    // keepsRanges: the ranges watched since the last call, in ms, and the list
    // emptied. Unless the slider is held, the running range closes first: at
    // the play time while the video plays, else at the last position (where
    // the slider was pressed, or the length once stopped at the end); the next
    // range starts there. A video playing short of the range's start has not
    // reached it yet (its seek is under way): that range stays open. The
    // ranges are not checked here.
    ProgressReportSections takePlayedRanges();
    // Where the running range started, and the last position (ms).
    qint64 rangeStart() const { return m_rangeStartMs; }
    qint64 lastPosition() const { return m_lastPositionMs; }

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
    // The keyboard's seek: a place in millionths of the length put on the
    // slider's scale, then released there.
    void seekTo(int millionths);
    void stopAtEnd();

private:
    void onSpeed(float val);
    void onPlayClicked(bool checked);
    void setVolume(int volume);
    bool playingOrPaused() const;
    qint64 marksLessonId() const;

    // The player given, else (once it is gone) the engine's player now.
    VLCPlayer *player() const;

    Options m_options;
    QPointer<VLCPlayer> m_player;
    PlayerControlUi *m_bar = nullptr;
    bool m_sliderHeld = false;
    qint64 m_currentTime = 0;
    bool m_marked = false;
    qint64 m_lengthAtEnd = 0;
    qint64 m_startMs = 0;
    bool m_videoOpened = false;
    PlaybackMarkLoader m_markLoader;
    // keepsRanges.
    qint64 m_rangeStartMs = 0;
    qint64 m_lastPositionMs = 0;
    ProgressReportSections m_playedRanges;
};
