/*
 * Asks the user whether to quit the players and, on confirmation, shuts down those that are
 * visible. The second screen's windows are closed first, then the classroom is logged out and the
 * playback widget hidden.
 */
#include "playerquitquestion.h"

#include "dualpaneliveplayer.h"
#include "dualpaneplaybackplayer.h"
#include "frametitle.h"
#include "interactionlivemanager.h"
#include "managerwindow.h"
#include "modalbox.h"
#include "noninteractivemanager.h"
#include "threesplitscreenplaybackwidget.h"
#include "threesplitscreenwidget.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Closes the window through its own close road (control lock included).
void clickCloseWhenVisible(QWidget *window, FrameTitle *titleBar)
{
    // Hidden windows are left alone. click() runs directly connected slots before it returns, and
    // a disabled close button ignores it.
    if (window && window->isVisible() && titleBar)
        titleBar->closeButton()->click();
}
} // namespace

void PlayerQuitQuestion::closeSecondScreenPlayers()
{
    NoninteractiveManager *players = NoninteractiveManager::getInstance();
    DualpaneLivePlayer *livePlayer = players->getDualpaneLivePlayer();
    clickCloseWhenVisible(livePlayer, livePlayer->getTitleBar());
    DualpanePlayBackPlayer *playbackPlayer = players->getDualpaneLivePlayerPlayback();
    clickCloseWhenVisible(playbackPlayer, playbackPlayer->getTitleBar());
}

bool PlayerQuitQuestion::ask(const QString &question, const QString &confirmText, const QString &cancelText)
{
    QMessageBox box(QMessageBox::Question, QString(), question, QMessageBox::Ok | QMessageBox::Cancel,
                    ManagerWindow::Instance().getMainWindowPtr(),
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Set before the box is shown, because setWindowFlags hides a visible widget.
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    // Only the captions change; the result is still compared with the standard Ok button.
    box.button(QMessageBox::Ok)->setText(confirmText);
    box.button(QMessageBox::Cancel)->setText(cancelText);

    // Cancel and closing the box by other means both end here, with the players untouched.
    if (ModalBox::exec(&box) != QMessageBox::Ok)
        return false;

    closeSecondScreenPlayers();

    NoninteractiveManager *players = NoninteractiveManager::getInstance();
    InteractionLiveManager *live = InteractionLiveManager::getInstance();
    // The pointer can be null, and a classroom that exists but is hidden is not logged out.
    if (ThreeSplitScreenWidget *classroom = live->getThreeSplitScreenWidget()) {
        if (classroom->isVisible())
            live->logout();
    }
    if (ThreeSplitScreenPlaybackWidget *playback = players->getThreeSplitScreenPlaybackWidget()) {
        if (playback->isVisible())
            players->hideThreeSplitScreenPlaybackWidget();
    }
    return true;
}
