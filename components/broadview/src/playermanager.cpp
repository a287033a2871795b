/*
 * Keeps the two dual-pane windows, live and playback, and makes each one when it is first asked
 * for. Making a window also connects its state signal to this manager, which minimises the main
 * window or clears the watermark in response. Closing playback is reported to the main page as
 * well. Queries from the live window are logged and routed with that window's own browser view.
 */
#include "playermanager.h"

#include "broadviewlogging.h"
#include "chatcefview.h"
#include "dualpaneliveplayer.h"
#include "dualpaneplaybackplayer.h"
#include "managerwindow.h"
#include "pageview.h"
#include "qcefquery.h"
#include "querylogtext.h"
#include "queryrouter.h"
#include "watermarktip.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>

// The manager is built on the first call and destroyed at program exit; its destructor deletes no
// window.
PlayerManager &PlayerManager::Instance()
{
    static PlayerManager manager;
    return manager;
}

PlayerManager::PlayerManager(QObject *parent) : QObject(parent) {}

PlayerManager::~PlayerManager() = default;

DualpaneLivePlayer *PlayerManager::getDualpaneLivePlayer()
{
    // The guarded pointer becomes null when the window is deleted, so the next call builds and
    // connects a new one instead of returning a dead window.
    if (!m_livePlayer) {
        auto *player = new DualpaneLivePlayer(ManagerWindow::Instance().getInheritWidget());
        m_livePlayer = player;
        player->setQuestionOrderFuncPtr([](const QString &query, QWidget *parent, const QSize &size) {
            ManagerWindow::Instance().showQuestionOrderDialog(query, parent, size);
        });
        // The state travels on as an int, which onLiveState compares with the window's
        // enumerators.
        connect(player, &DualpaneLivePlayer::sigWindowState, this,
                [this](DualpaneLivePlayer::ShowState state, const QVariant &param) { onLiveState(int(state), param); });
        connect(player, &DualpaneLivePlayer::sigQCefQueryRequest, this, &PlayerManager::onQCefQueryRequest);
    }
    return m_livePlayer;
}

DualpanePlayBackPlayer *PlayerManager::getDualpaneLivePlayerPlayback()
{
    if (!m_playbackPlayer) {
        auto *player = new DualpanePlayBackPlayer(ManagerWindow::Instance().getInheritWidget());
        m_playbackPlayer = player;
        connect(player, &DualpanePlayBackPlayer::sigWindowState, this,
                [this](DualpanePlayBackPlayer::ShowState state, const QVariant &param) {
                    onPlaybackState(int(state), param);
                });
    }
    return m_playbackPlayer;
}

// A window with a parent is deleted by that parent, so just those without one are deleted here;
// the guarded pointers then read null, and a second call does nothing.
void PlayerManager::releaseParentlessWindows()
{
    if (m_livePlayer && !m_livePlayer->parentWidget())
        delete m_livePlayer.data();
    if (m_playbackPlayer && !m_playbackPlayer->parentWidget())
        delete m_playbackPlayer.data();
}

void PlayerManager::onLiveState(int state, const QVariant &param)
{
    Q_UNUSED(param)
    if (state == DualpaneLivePlayer::Minimized) {
        // The main window may not exist, in which case the state change has no further effect.
        if (QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr())
            mainWindow->showMinimized();
    } else if (state == DualpaneLivePlayer::Closed) {
        WaterMarkTip::hideWaterMark();
    }
}

void PlayerManager::onPlaybackState(int state, const QVariant &param)
{
    if (state == DualpanePlayBackPlayer::Minimized) {
        if (QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr())
            mainWindow->showMinimized();
    } else if (state == DualpanePlayBackPlayer::Closed) {
        WaterMarkTip::hideWaterMark();
        // On closing, param carries the lesson's id: 42 reaches the page as {"lessonId": 42}, and
        // a value that cannot be converted gives 0.
        const QJsonObject data{{QStringLiteral("lessonId"), param.toInt()}};
        ManagerWindow::Instance().maincefInvokeJs(
            PageView::pageMessage(QStringLiteral("ON_PLAYER_CLOSE"), data, QJsonDocument::Indented));
    }
}

// Tests the pointer rather than calling getDualpaneLivePlayer, so that a query never creates a
// window.
void PlayerManager::onQCefQueryRequest(const QCefQuery &query)
{
    // The query was read once at the browser boundary: its name is taken from there, not parsed again.
    qCInfo(lcBroadview).noquote() << "onQCefQueryRequest=>"
                                  << QueryLogText::redacted(query.webQuery().funcName(), query.reqeust());
    // The road of every page view: both dispatcher stages, answered on the chat page.
    if (m_livePlayer)
        QueryRouter::route(m_livePlayer->getCefView(), query);
}
