#include "noninteractivemanager.h"

#include "appdatamanager.h"
#include "chatcefview.h"
#include "managerwindow.h"
#include "queryrouter.h"

#include <QMainWindow>

NoninteractiveManager *NoninteractiveManager::s_instance = nullptr;

NoninteractiveManager *NoninteractiveManager::getInstance()
{
    if (!s_instance)
        s_instance = new NoninteractiveManager;
    return s_instance;
}

void NoninteractiveManager::freeSingleton()
{
    delete s_instance;
    s_instance = nullptr;
}

NoninteractiveManager::NoninteractiveManager(QObject *parent) : QObject(parent) {}

// The windows belong to the main window when there is one; without it they
// would outlive the facade.
NoninteractiveManager::~NoninteractiveManager()
{
    for (QWidget *window : {static_cast<QWidget *>(m_dualpaneLivePlayer.data()),
                            static_cast<QWidget *>(m_dualpanePlayBackPlayer.data()),
                            static_cast<QWidget *>(m_threeSplitScreenPlaybackWidget.data()),
                            static_cast<QWidget *>(m_wholeBodyScreenPlaybackWidget.data())}) {
        if (window && !window->parentWidget())
            delete window;
    }
}

DualpaneLivePlayer *NoninteractiveManager::getDualpaneLivePlayer()
{
    if (!m_dualpaneLivePlayer) {
        m_dualpaneLivePlayer = new DualpaneLivePlayer(ManagerWindow::Instance().getMainWindowPtr());
        DualpaneLivePlayer *player = m_dualpaneLivePlayer;
        // The chat page's queries take the road of every page view and are answered on that page.
        connect(player, &DualpaneLivePlayer::sigQCefQueryRequest, this, [player](const QCefQuery &query) {
            QueryRouter::route(player->getCefView(), query);
        });
    }
    return m_dualpaneLivePlayer;
}

DualpanePlayBackPlayer *NoninteractiveManager::getDualpaneLivePlayerPlayback()
{
    if (!m_dualpanePlayBackPlayer)
        m_dualpanePlayBackPlayer = new DualpanePlayBackPlayer(ManagerWindow::Instance().getMainWindowPtr());
    return m_dualpanePlayBackPlayer;
}

void NoninteractiveManager::showThreeSplitScreenPlaybackWidget(bool marked)
{
    if (!m_threeSplitScreenPlaybackWidget)
        m_threeSplitScreenPlaybackWidget = new ThreeSplitScreenPlaybackWidget(
            ManagerWindow::Instance().getMainWindowPtr(), AppDataManager::getInstance()->getClassInfo().chatUrl);
    m_threeSplitScreenPlaybackWidget->setPlaybackMarked(marked);
    m_threeSplitScreenPlaybackWidget->show();
}

void NoninteractiveManager::hideThreeSplitScreenPlaybackWidget()
{
    if (m_threeSplitScreenPlaybackWidget)
        m_threeSplitScreenPlaybackWidget->hide();
}

void NoninteractiveManager::showWholeBodyScreenPlaybackWidget(bool marked)
{
    if (!m_wholeBodyScreenPlaybackWidget)
        m_wholeBodyScreenPlaybackWidget =
            new WholeBodyScreenPlaybackWidget(ManagerWindow::Instance().getMainWindowPtr());
    m_wholeBodyScreenPlaybackWidget->setMarked(marked);
    m_wholeBodyScreenPlaybackWidget->show();
}
