// The three-split window's link-mic side and its ends: the cancel-hand-up and
// hang-up pop-ups, the floating video cells of interactive games with their
// names and head photos, full screen, and the two ways out of the class.
#include "threesplitscreenwidget.h"

#include "ui_threesplitscreenwidget.h"

#include "agorartcinfo.h"
#include "appdatamanager.h"
#include "appproperties.h"
#include "canclehandsupwidget.h"
#include "classmanager.h"
#include "classroomscreen.h"
#include "configuremanager.h"
#include "cseatlink.h"
#include "hangupwidget.h"
#include "headphoto.h"
#include "httputil.h"
#include "interactionlivemanager.h"
#include "interactionmanager.h"
#include "interactionwidget.h"
#include "interactivegamevideodlg.h"
#include "interactivegamevideowidget.h"
#include "interactivegmaeusernamewidget.h"
#include "jsonutil.h"
#include "messageboxdiallog.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "stagecastlogging.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"
#include "toast.h"
#include "transparencywidget.h"
#include "videointeractionlayout.h"
#include "videolinkwheatwidget.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int kToastKind = 20;
const int kPopupGapAboveMiddle = 60;
const int kPopupRightMargin = 40;
const int kPopupBottomMargin = 100;
const int kExitButtonSize = 40;
const int kExitButtonRightMargin = 30;
const int kExitButtonBottomMargin = 10;
const int kGridColumns = 3;
const int kLastPosition = 8;

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

QString ownKey()
{
    return QString::number(AppDataManager::getInstance()->getUserInfo().tmId);
}

// A confirmation through the modal-box helper; true when the student confirmed.
bool confirmed(QWidget *parent, const QString &text, bool centred)
{
    MessageBoxDiallog box(parent, text);
    box.setStage(ConfigureManager::Instance().getStage());
    if (centred) {
        const QRect desktop = ClassroomScreen::geometry();
        box.move(int((desktop.width() - box.width()) * 0.5), int((desktop.height() - box.height()) * 0.5));
    }
    return box.exec() == 1;
}

} // namespace

void ThreeSplitScreenWidget::createLinkMicSide()
{
    m_cancleHandsUpWidget = new CancleHandsUpWidget(m_transparencyWidget);
    m_cancleHandsUpWidget->hide();
    m_hangUpWidget = new HangUpWidget(m_transparencyWidget);
    m_hangUpWidget->hide();
    connect(m_hangUpWidget, &HangUpWidget::hangUp, this, &ThreeSplitScreenWidget::onHangUp);

    const int linkHeight = AppProperties::linkVideoAvailableHeight.get();
    const int linkWidth = AppProperties::linkVideoAvailableWidth.get();
    for (int i = 0; i < 4; ++i) {
        auto *cell = new VideoLinkWheatWidget(this);
        cell->setFixedSize(linkWidth, linkHeight);
        cell->setMouseTracking(true);
        cell->installEventFilter(this);
        cell->hide();
        m_linkCells.append(cell);
    }

    m_interactionWidget = new InteractionWidget(this);
    HttpUtil *http = HttpUtil::getInstance();
    // The panel first: it answers its own cells, the window its game cells.
    connect(http, &HttpUtil::userInfo, m_interactionWidget, &InteractionWidget::onUserInfo);
    connect(http, &HttpUtil::userInfo, this, &ThreeSplitScreenWidget::onUserInfo);
    connect(http, &HttpUtil::headPhoto, m_interactionWidget, &InteractionWidget::onDownloadPhoto);
    connect(http, &HttpUtil::headPhoto, this, &ThreeSplitScreenWidget::onDownloadPhoto);
}

void ThreeSplitScreenWidget::setVideoWidgetUpdateEnable(const QString &uid, bool enable)
{
    for (VideoLinkWheatWidget *cell : qAsConst(m_linkCells)) {
        if (cell->objectName() != uid)
            continue;
        qCDebug(lcStagecast) << "setVideoWidgetUpdateEnable unifiedId:" << uid << "\tenable:" << enable;
        cell->setUpdatesEnabled(enable);
        cell->repaint();
        return;
    }
}

// ---- link-mic pop-ups ----

QPoint ThreeSplitScreenWidget::linkMicPopupPosition(LiveMode mode, const QSize &popup, const QSize &screen,
                                                    int overlayHeight, const QPoint &current)
{
    if (mode == LiveModeThreeSplitStrip) {
        const int coursewareWidth = AppProperties::widgetPptVideoWidth.get();
        const int teacherWidth = AppProperties::widgetTeacherVideoWidth.get();
        const int coursewareHeight = AppProperties::widgetPptVideoHeight.get();
        const double x = (screen.width() - coursewareWidth - teacherWidth) * 0.5 + coursewareWidth - popup.width();
        const double y = (overlayHeight + coursewareHeight) * 0.5 - popup.height() - kPopupGapAboveMiddle;
        return QPoint(int(x), int(y));
    }
    if (mode == LiveModeThreeSplitInteraction)
        return QPoint(screen.width() - popup.width() - kPopupRightMargin,
                      screen.height() - popup.height() - kPopupBottomMargin);
    return current;
}

void ThreeSplitScreenWidget::placeLinkMicPopup(QWidget *popup)
{
    popup->move(linkMicPopupPosition(ClassManager::getInstance()->getLiveMode(), popup->size(),
                                     ClassroomScreen::geometry().size(), m_transparencyWidget->height(),
                                     popup->pos()));
}

void ThreeSplitScreenWidget::showCancleHandsUpWidget()
{
    interaction()->setVideoInteractiveStatus(VideoInteractiveHandUp);
    placeLinkMicPopup(m_cancleHandsUpWidget);
    m_transparencyWidget->show();
    m_cancleHandsUpWidget->show();
}

void ThreeSplitScreenWidget::hideCancleHandsUpWidget()
{
    interaction()->setVideoInteractiveStatus(VideoInteractiveNone);
    interaction()->setInitiativeHandUp(false);
    m_transparencyWidget->hide();
    m_cancleHandsUpWidget->hide();
}

void ThreeSplitScreenWidget::showHangupWidget()
{
    interaction()->setVideoInteractiveStatus(VideoInteractiveOnMic);
    placeLinkMicPopup(m_hangUpWidget);
    m_transparencyWidget->show();
    m_hangUpWidget->show();
}

void ThreeSplitScreenWidget::hideHangupWidget()
{
    interaction()->setVideoInteractiveStatus(VideoInteractiveNone);
    interaction()->setInitiativeHandUp(false);
    if (m_transparencyWidget->isVisible())
        m_transparencyWidget->hide();
    if (m_hangUpWidget->isVisible())
        m_hangUpWidget->hide();
}

void ThreeSplitScreenWidget::onHangUp()
{
    if (!confirmed(nullptr, QStringLiteral("确定要挂断吗？"), false))
        return;
    interaction()->setInitiativeHangup(true);
    RtcManager::getInstance()->hangUp();
    interaction()->setVideoInteractiveStatus(VideoInteractiveNone);
    interaction()->setInitiativeHangup(true);

    const LiveMode mode = ClassManager::getInstance()->getLiveMode();
    if (mode == LiveModeThreeSplitStrip)
        m_interactionWidget->removeWidget(ownKey());
    else if (mode == LiveModeThreeSplitInteraction)
        m_videoInteractionLayout->removeItem(ownKey());
    // The overlay stays: it carries the pop-ups of the next link.
    m_hangUpWidget->hide();
    Toast::showToast(kToastKind, QStringLiteral("您已挂断连麦"), nullptr);
}

// ---- game video cells ----

void ThreeSplitScreenWidget::setClientRoleForGame(bool audience, bool enableVideo)
{
    m_rtcManager = RtcManager::getInstance();
    // A Tencent class has no Agora engine: the cells change, no role.
    if (CSeatlink *engine = m_rtcManager->getStudentLive())
        engine->rtcSetClientRole(audience, enableVideo);
}

void ThreeSplitScreenWidget::openPushStreamWnd(int position)
{
    addInteractiveGameVideoWidget(PeopleTypeSelf, ownKey(), QStringLiteral("我"), AppProperties::avatar.get(),
                                  VideoPosition(position));
    m_publishing = true;
    setClientRoleForGame(false, interaction()->getMediaType() != MediaTypeAudio);
}

void ThreeSplitScreenWidget::closePushStreamWnd()
{
    setClientRoleForGame(true, interaction()->getMediaType() != MediaTypeAudio);
    m_publishing = false;
    removeAllInteractiveGameVideoWidget();
}

void ThreeSplitScreenWidget::openPullStreamWnd(int position, const QString &userId)
{
    // No name: the cell asks for the user's information.
    addInteractiveGameVideoWidget(PeopleTypeOther, userId, QString(), QString(), VideoPosition(position));
}

void ThreeSplitScreenWidget::closeAllVideoWnd()
{
    removeAllInteractiveGameVideoWidget();
    m_publishing = false;
    setClientRoleForGame(true, false);
}

void ThreeSplitScreenWidget::addInteractiveGameVideoWidget(PeopleType type, const QString &uid, const QString &name,
                                                           const QString &portrait, VideoPosition position)
{
    Q_UNUSED(type)
    qCDebug(lcStagecast) << "增加一个互动游戏视频窗口";
    for (InteractiveGameVideoDlg *cell : qAsConst(m_gameCells)) {
        if (cell->objectName() != uid)
            continue;
        cell->show();
        moveGameVideoWnd(cell, position);
        m_titleBar->raise();
        return;
    }

    auto *cell = new InteractiveGameVideoDlg(this);
    cell->setFixedSize(ui->widgetPptVideo->width() / 4, ui->widgetPptVideo->height() / 4);
    m_gameCells.append(cell);
    cell->setObjectName(uid);
    cell->setUpdatesEnabled(true);
    cell->show();
    moveGameVideoWnd(cell, position);
    cell->raise();

    if (name.isEmpty())
        HttpUtil::getInstance()->getUserInfo(uid, InteractionWidget::userInfoAddress(uid));
    else
        HttpUtil::getInstance()->downloadHeadPhoto(uid, portrait);

    auto *label = new InteractiveGmaeUserNameWidget(cell);
    label->setUsername(name);
    cell->setUsernameWidget(label);
    m_titleBar->raise();
}

void ThreeSplitScreenWidget::removeInteractiveGameVideoWidget(const QString &uid)
{
    for (int i = 0; i < m_gameCells.size(); ++i) {
        InteractiveGameVideoDlg *cell = m_gameCells.at(i);
        if (cell->objectName() != uid)
            continue;
        qCDebug(lcStagecast).noquote() << QStringLiteral("移除用户互动游戏连麦视频窗口(") + uid + QStringLiteral(")");
        m_gameCells.removeAt(i);
        cell->hide();
        if (InteractiveGmaeUserNameWidget *label = cell->getUserNameWidget()) {
            label->hide();
            cell->setUsernameWidget(nullptr);
            delete label;
        }
        delete cell;
        return;
    }
}

void ThreeSplitScreenWidget::removeAllInteractiveGameVideoWidget()
{
    while (!m_gameCells.isEmpty()) {
        InteractiveGameVideoDlg *cell = m_gameCells.takeFirst();
        cell->hide();
        if (InteractiveGmaeUserNameWidget *label = cell->getUserNameWidget()) {
            label->hide();
            cell->setUsernameWidget(nullptr);
            delete label;
        }
        delete cell;
    }
}

QPoint ThreeSplitScreenWidget::gameCellPosition(const QSize &cell, int position)
{
    if (position < 0 || position > kLastPosition)
        return QPoint(0, 0);
    const int column = position % kGridColumns;
    const int row = position / kGridColumns;
    const int x = column == 0 ? 0 : column == 1 ? int(cell.width() * 1.5) : cell.width() * 3;
    const int y = row == 0 ? 0 : row == 1 ? int(cell.height() * 1.5) : cell.height() * 3;
    return QPoint(x, y);
}

void ThreeSplitScreenWidget::moveGameVideoWnd(QWidget *cell, int position)
{
    if (!cell)
        return;
    cell->setProperty("videoPosition", position);
    cell->move(gameCellPosition(cell->size(), position));
}

QWidget *ThreeSplitScreenWidget::getCurrentInteractiveGameVideoWidget(const QString &uid) const
{
    for (InteractiveGameVideoDlg *cell : m_gameCells) {
        if (cell->objectName() == uid)
            return cell->getVideoWidget()->getWidgetBackground();
    }
    return nullptr;
}

QMap<int, QString> ThreeSplitScreenWidget::gameVideoWindows() const
{
    QMap<int, QString> windows;
    for (InteractiveGameVideoDlg *cell : m_gameCells)
        windows.insert(cell->property("videoPosition").toInt(), cell->objectName());
    return windows;
}

void ThreeSplitScreenWidget::onUserInfo(const QString &uid, const QByteArray &reply)
{
    if (!AppProperties::isInteractiveGaming.get())
        return;
    qCDebug(lcStagecast) << "ThreeSplitScreenWidget::onUserInfo";
    qCDebug(lcStagecast) << "收到用户信息：" << QString::fromUtf8(reply);
    for (InteractiveGameVideoDlg *cell : qAsConst(m_gameCells)) {
        if (cell->objectName() != uid)
            continue;
        QMap<QString, QVariant> user;
        JsonUtil::getUserInfo(reply, &user);
        if (InteractiveGmaeUserNameWidget *label = cell->getUserNameWidget())
            label->setUsername(user.value(QStringLiteral("name")).toString());
        HttpUtil::getInstance()->downloadHeadPhoto(uid, user.value(QStringLiteral("avatar")).toString());
    }
}

void ThreeSplitScreenWidget::onDownloadPhoto(const QString &uid, const QByteArray *photo)
{
    qCDebug(lcStagecast) << "ThreeSplitScreenWidget::onDownloadPhoto";
    // The bytes are a picture: the log gets their size, not the bytes.
    qCDebug(lcStagecast) << "收到下载头像数据：" << (photo ? photo->size() : 0) << "bytes";
    // The buffer stays the sender's: the panel reads it too.
    if (!photo)
        return;
    for (InteractiveGameVideoDlg *cell : qAsConst(m_gameCells)) {
        if (cell->objectName() == uid)
            cell->setHeadPhoto(HeadPhoto::store(uid, *photo));
    }
}

// ---- full screen ----

void ThreeSplitScreenWidget::onFullScreenClicked(bool)
{
    hideToolBar();
    if (!m_exitOverlay) {
        auto *overlay = new QWidget(this);
        overlay->setObjectName(QStringLiteral("exitFullScreenOverlay"));
        overlay->setWindowFlags(windowFlags() | Qt::Dialog);
        overlay->setAttribute(Qt::WA_TranslucentBackground);
        auto *outer = new QVBoxLayout(overlay);
        outer->setSpacing(0);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *content = new QWidget(overlay);
        content->setObjectName(QStringLiteral("contentWidget"));
        content->setStyleSheet(QStringLiteral("#contentWidget{background-color:rgb(0,0,0,1);}"));
        outer->addWidget(content);
        auto *layout = new QVBoxLayout(content);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *button = new QPushButton(content);
        button->setObjectName(QStringLiteral("exitFullScreenButton"));
        button->setFixedSize(kExitButtonSize, kExitButtonSize);
        button->setStyleSheet(QStringLiteral(
            "QPushButton{border-image:url(:/vureZiruroDedozoz/Resources/images/toolbar/exitFullScreen.png);"
            "background:transparent;border:none;}"
            "QPushButton:hover,QPushButton:pressed,QPushButton:checked{border-image:url(:/vureZiruroDedozoz/"
            "Resources/images/toolbar/exitFullScreenHover.png);}"));
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, &ThreeSplitScreenWidget::onFullScreenButtonClicked);
        m_exitOverlay = overlay;
    }
    m_exitOverlay->show();
    const QPoint corner = geometry().bottomRight();
    m_exitOverlay->move(corner.x() - kExitButtonSize - kExitButtonRightMargin,
                        corner.y() - kExitButtonSize - kExitButtonBottomMargin);
}

void ThreeSplitScreenWidget::onFullScreenButtonClicked()
{
    showToolBar();
    if (m_exitOverlay)
        m_exitOverlay->hide();
}

// ---- leaving ----

void ThreeSplitScreenWidget::onClose()
{
    // Read before the box: a link-mic event may change them while it waits.
    const LiveMode mode = ClassManager::getInstance()->getLiveMode();
    const VideoInteractiveStatus status = interaction()->getVideoInteractiveStatus();
    if (status == VideoInteractiveHandUp && !confirmed(this, QStringLiteral("举手中，确定要退出吗？"), true))
        return;
    if (status == VideoInteractiveOnMic && !confirmed(this, QStringLiteral("连麦中，确定要退出吗？"), true))
        return;

    hideWidgets();
    if (mode == LiveModeThreeSplitStrip)
        m_interactionWidget->clear();
    else if (mode == LiveModeThreeSplitInteraction)
        m_videoInteractionLayout->removeAll();
    InteractionLiveManager *manager = InteractionLiveManager::getInstance();
    manager->hideThreeSplitWidget();
    manager->showMainWidget();
    // Leaving the room first withdraws a raised hand or hangs up (status 0),
    // so the teacher keeps no raised hand or silent link of a student gone.
    RtcManager::getInstance()->leaveRoom();
    endClassroomTest();

    hideQuestionCardsWidget();
    closeAllVideoWnd();
    hideInteractiveGame();
    manager->setClassStatus(ClassStatusOver);
    interaction()->setInitiativeHandUp(false);
    emit sigLeaveLive();
}

void ThreeSplitScreenWidget::leaveLive()
{
    hideWidgets();
    m_interactionWidget->clear();
    InteractionLiveManager *manager = InteractionLiveManager::getInstance();
    manager->hideThreeSplitWidget();
    manager->showMainWidget();
    // Withdraws a raised hand or hangs up (status 0) before it leaves.
    RtcManager::getInstance()->leaveRoom();
    emit sigLeaveLive();
}
