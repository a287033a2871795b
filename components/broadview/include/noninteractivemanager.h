#pragma once

#include "broadview_export.h"

#include "dualpaneliveplayer.h"
#include "dualpaneplaybackplayer.h"
#include "threesplitscreenplaybackwidget.h"
#include "wholebodyscreenplaybackwidget.h"

#include <QObject>
#include <QPointer>

// Facade of the playback and second-screen windows. GUI thread only.
class BROADVIEW_EXPORT NoninteractiveManager : public QObject
{
    Q_OBJECT
public:
    static NoninteractiveManager *getInstance();
    static void freeSingleton();

    // Created on first call, never null.
    DualpaneLivePlayer *getDualpaneLivePlayer();
    DualpanePlayBackPlayer *getDualpaneLivePlayerPlayback();

    // Null until it has been shown once.
    ThreeSplitScreenPlaybackWidget *getThreeSplitScreenPlaybackWidget() const
    {
        return m_threeSplitScreenPlaybackWidget;
    }
    void showThreeSplitScreenPlaybackWidget(bool marked);
    void hideThreeSplitScreenPlaybackWidget();

    // Null until it has been shown once.
    WholeBodyScreenPlaybackWidget *getWholeBodyScreenPlaybackWidget() const
    {
        return m_wholeBodyScreenPlaybackWidget;
    }
    void showWholeBodyScreenPlaybackWidget(bool marked);

private:
    explicit NoninteractiveManager(QObject *parent = nullptr);
    ~NoninteractiveManager() override;

    // Owned by their parent window; guarded because it may go first.
    QPointer<DualpaneLivePlayer> m_dualpaneLivePlayer;
    QPointer<DualpanePlayBackPlayer> m_dualpanePlayBackPlayer;
    QPointer<ThreeSplitScreenPlaybackWidget> m_threeSplitScreenPlaybackWidget;
    QPointer<WholeBodyScreenPlaybackWidget> m_wholeBodyScreenPlaybackWidget;

    static NoninteractiveManager *s_instance;
};
