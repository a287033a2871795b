/*
 * Adapts the kit's three-split classroom to this client: it shows and hides the window for a
 * class, brings back a running game, and shows or hides the toolbar as the pointer moves. Hiding
 * keeps the window, so whatever belongs to a class is cleared on the way out and set again on the
 * next show. The toolbar logic relies on a band that resizeEvent recomputes.
 */
#include "threesplitscreenwidget.h"

#include "agorartcinfo.h"
#include "appproperties.h"
#include "hangupwidget.h"
#include "httputil.h"
#include "interactionwidget.h"
#include "interactivegamewidget.h"
#include "managerwindow.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"
#include "videointeractionlayout.h"
#include "volumwidget.h"
#include "watermarktip.h"

#include <QMainWindow>
#include <QResizeEvent>

namespace {

// Height in pixels of the strips at the top and bottom where the pointer brings up the toolbar.
const int kHoverEdge = 200;

} // namespace

// The three unnamed strings are accepted but not used; the class's addresses arrive through
// showThreeSplitWidget.
ThreeSplitScreenWidget::ThreeSplitScreenWidget(QWidget *parent, const QString &chatUrl, LiveMode liveMode,
                                               const QString &, const QString &, const QString &)
    : ThreeSplitLiveClassroom(parent, chatUrl, liveMode, ClassProgram::client(), Parts())
{
    connect(m_hangUpWidget, &HangUpWidget::hangUp, this, &ThreeSplitScreenWidget::onHangUp);
    // The panel answers first (the kit's construction connected it), the game cells after.
    HttpUtil *http = HttpUtil::getInstance();
    connect(http, &HttpUtil::userInfo, this, &ThreeSplitScreenWidget::onUserInfo);
    connect(http, &HttpUtil::headPhoto, this, &ThreeSplitScreenWidget::onDownloadPhoto);
}

ThreeSplitScreenWidget::~ThreeSplitScreenWidget() = default;

void ThreeSplitScreenWidget::showThreeSplitWidget(const QString &chatUrl, LiveMode liveMode, QString lecturerPptUrl,
                                                  const QString &counselorPptUrl)
{
    showForClass(chatUrl, liveMode, lecturerPptUrl, counselorPptUrl);
    // This mode stops here, so a stored game is not brought back in it.
    if (liveMode == LiveModeThreeSplitInteraction)
        return;
    // A game that runs when the student enters comes back from the stored
    // game data, with the cells of the students already linked in it.
    if (AppProperties::interactionType.get() == QLatin1String("game") && AppProperties::havePublishGame.get()) {
        // The view must exist before showGame is called on it, and it may already be there from an
        // earlier class.
        createInteractiveGameView();
        m_interactiveGameView->showGame(QString(), classroomQuery(true), true);
        // The game text is not at hand when resuming, so one left from an earlier game is dropped.
        m_interactiveGame.clear();
        m_interactiveGameShown = true;
        const QList<GameLinkUser> linked =
            RtcManager::getInstance()->getRtcInfoManager()->getAgoraRtcInfo()->getGameLinkUserList();
        for (const GameLinkUser &user : linked)
            addInteractiveGameVideoWidget(PeopleTypeOther, user.rtcUserId, user.userName, user.userPortrait,
                                          VideoPosition(user.videoPosition));
    }
}

// The window stays alive for the next class. Loading a blank page takes the old chat out of the
// hidden window, and the video windows are closed last.
void ThreeSplitScreenWidget::hideThreeSplitWidget()
{
    WaterMarkTip::hideWaterMark();
    hide();
    hideWidgets();
    loadChatUrl(QStringLiteral("about:blank"));
    closeAllVideoWnd();
}

void ThreeSplitScreenWidget::reInitUI()
{
    m_interactionWidget->clear();
    hideMonitorAndPopups();
    emit sigReInitUI();
}

void ThreeSplitScreenWidget::setTeacherVideoCoverImage(const QString &imagePath)
{
    ui->widgetTeacherVideo_2->setStyleSheet(QStringLiteral("QWidget{border-image:url(%1)}").arg(imagePath));
}

// The position must be in this window's coordinates, as the band is built from its width and
// height. Outside the band the toolbar is shown, inside it is hidden.
void ThreeSplitScreenWidget::showToolbar(QPoint &pos)
{
    // An open volume panel freezes the toolbar: it is neither shown nor hidden until the panel
    // closes. Without a toolbar this is null and nothing happens.
    VolumWidget *volume = m_toolBar ? m_toolBar->getVolumWidget() : nullptr;
    if (!m_hoverBand.contains(pos)) {
        const QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
        const bool minimized = mainWindow && mainWindow->isMinimized();
        if (m_toolBar && isVisible() && !minimized && !(volume && volume->isVisible()))
            showToolBar();
    } else if (volume && !volume->isVisible()) {
        hideToolBar();
    }
}

// Needs the title bar and toolbar to exist, while the video layout may be missing. The signal goes
// last, when the layout has been flushed and a repaint requested.
void ThreeSplitScreenWidget::setEventMap()
{
    m_titleBar->setAttribute(Qt::WA_Mapped);
    m_toolBar->setAttribute(Qt::WA_Mapped);
    if (m_videoInteractionLayout)
        m_videoInteractionLayout->flushUi();
    update();
    emit sigEventMapped();
}

void ThreeSplitScreenWidget::resizeEvent(QResizeEvent *event)
{
    // In a window 1000 high the band starts at 200 and is 600 high, leaving 200 pixels free above
    // and below.
    m_hoverBand = QRect(0, kHoverEdge, width(), height() - 2 * kHoverEdge);
    QWidget::resizeEvent(event);
}

