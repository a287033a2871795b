#pragma once

#include "broadview_export.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

class DualpaneLivePlayer;
class DualpanePlayBackPlayer;
class QCefQuery;

// Owner of the two second-screen windows: each is made on its first request
// as a child of the window registry's inherit widget, and wired to the rest
// of the client: a window minimised minimises the main window, a closed one
// takes the watermark away (the playback window also tells the main page,
// ON_PLAYER_CLOSE), and the live window's chat page queries take the road of
// every page view. The windows belong to their parent. GUI thread only.
class BROADVIEW_EXPORT PlayerManager : public QObject
{
    Q_OBJECT
public:
    static PlayerManager &Instance();

    // Made on the first call, never null.
    DualpaneLivePlayer *getDualpaneLivePlayer();
    DualpanePlayBackPlayer *getDualpaneLivePlayerPlayback();
    // The windows as made so far, null before their first request (the
    // engine's ticks reach no window that was never made).
    DualpanePlayBackPlayer *playbackPlayerIfMade() const { return m_playbackPlayer; }
    DualpaneLivePlayer *livePlayerIfMade() const { return m_livePlayer; }
    // Deletes the windows that have no parent (no inherit widget was set):
    // they would otherwise outlive the application, web view and all. A
    // window with a parent goes with it. The facade calls it as it goes.
    void releaseParentlessWindows();

private:
    explicit PlayerManager(QObject *parent = nullptr);
    ~PlayerManager() override;

    void onLiveState(int state, const QVariant &param);
    void onPlaybackState(int state, const QVariant &param);
    void onQCefQueryRequest(const QCefQuery &query);

    // Guarded: their parent may delete them first.
    QPointer<DualpaneLivePlayer> m_livePlayer;
    QPointer<DualpanePlayBackPlayer> m_playbackPlayer;
};
