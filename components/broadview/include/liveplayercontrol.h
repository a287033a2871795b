#pragma once

#include "broadview_export.h"

#include <QObject>
#include <QPointer>

class LivePlayerControlUi;
class VLCPlayer;

// Ties the live control bar to a video player and takes its ticks for a live
// stream: elapsed time, the stored volume once the stream has opened, the end
// of the stream, and the player's errors (a stream that broke off after it
// played is opened again, once). The client's live window drives the
// process's one player (the relay hands its ticks on under study type 2) and
// starts the progress reporter once the stream has opened; the standalone
// live window has a player of its own (followsPlayer) and a poster of its own
// (reportsProgress off). GUI thread only.
class BROADVIEW_EXPORT LivePlayerControl : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // The player is the window's own: its ticks and errors reach the control directly.
        bool followsPlayer = false;
        // The process's progress reporter begins once the stream has opened.
        bool reportsProgress = true;
    };

    LivePlayerControl(VLCPlayer *player, LivePlayerControlUi *bar);
    LivePlayerControl(VLCPlayer *player, LivePlayerControlUi *bar, const Options &options);
    ~LivePlayerControl() override;

    // A line is being opened: until the stream reports its start, an engine
    // error means the line cannot play.
    void streamStarting();
    bool streamOpened() const { return m_streamOpened; }

    // "%1:%2:%3" of whole hours (not limited to two digits), minutes, seconds.
    static QString timeText(qint64 ms);

signals:
    // The stream reached its end.
    void sigEndClass();
    // The line failed before its stream opened (also a reopened one).
    void sigStreamFailed();

public slots:
    void onLoadingVideoFinish(qint64 total);
    void onCurrentTime(qint64 currentTime);
    void onPositionChanged(float pos);
    // After the stream played: the line is opened again, once; before: sigStreamFailed.
    void onErrorEncountered();

private:
    void setVolume(int volume);

    // The player given, else (once it is gone) the engine's player now.
    VLCPlayer *player() const;

    Options m_options;
    QPointer<VLCPlayer> m_player;
    LivePlayerControlUi *m_bar = nullptr;
    bool m_streamOpened = false;
};
