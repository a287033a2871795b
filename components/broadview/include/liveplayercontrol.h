#pragma once

#include "broadview_export.h"

#include <QObject>
#include <QPointer>

class LivePlayerControlUi;
class VLCPlayer;

// Ties the live control bar to the process's one video player and takes the
// engine's ticks for a live stream (the relay hands them on under study type
// 2): elapsed time, progress reporting once the stream has opened, the end
// of the stream, and the engine's errors. GUI thread only.
class BROADVIEW_EXPORT LivePlayerControl : public QObject
{
    Q_OBJECT
public:
    LivePlayerControl(VLCPlayer *player, LivePlayerControlUi *bar);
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

    QPointer<VLCPlayer> m_player;
    LivePlayerControlUi *m_bar = nullptr;
    bool m_streamOpened = false;
};
