// The three-split window's own link-mic side and its ends: the link-mic
// panel, the hang-up confirmation, the floating video cells of interactive
// games with their names and head photos, and the two ways out of the class.
#include "threesplitscreenwidget.h"

#include "agorartcinfo.h"
#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "configuremanager.h"
#include "cseatlink.h"
#include "hangupwidget.h"
#include "headphoto.h"
#include "httputil.h"
#include "classroomintents.h"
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
#include "toast.h"
#include "videointeractionlayout.h"


namespace {

const int kToastKind = 20;
// Game cells lie on a grid of three columns and three rows, numbered 0 to 8 row by row from the
// top left. gameCellPosition splits a number into column and row with this constant, so it and
// kLastPosition must change together.
const int kGridColumns = 3;
const int kLastPosition = 8;

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

// The user's tmId as text is the key of the own cell everywhere here: link-mic panel, interaction
// layout and game cells. Adding and removing must both use it, or the own cell is not found again.
QString ownKey()
{
    return QString::number(AppDataManager::getInstance()->getUserInfo().tmId);
}

} // namespace

// Hangs up only when the box returns 1; any other result leaves the link, the status and the cells
// as they were.
void ThreeSplitScreenWidget::onHangUp()
{
    // The box places itself.
    MessageBoxDiallog box(nullptr, QStringLiteral("确定要挂断吗？"));
    box.setStage(ConfigureManager::Instance().getStage());
    if (box.exec() != 1)
        return;
    interaction()->setInitiativeHangup(true);
    RtcManager::getInstance()->hangUp();
    interaction()->setVideoInteractiveStatus(VideoInteractiveNone);
    interaction()->setInitiativeHangup(true);

    // The own cell lives in a different container for each mode, so the mode picks where to remove
    // it. In any other mode no cell is removed here.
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

// Adding a cell reports no result, so the cell is looked up again by the own key to learn whether
// it was refused. Only with a cell in place is the student marked as publishing and switched from
// audience to sender.
void ThreeSplitScreenWidget::openPushStreamWnd(int position)
{
    addInteractiveGameVideoWidget(PeopleTypeSelf, ownKey(), QStringLiteral("我"), AppProperties::avatar.get(),
                                  VideoPosition(position));
    // No cell to show it in (all taken): the student's video stays home.
    if (!getCurrentInteractiveGameVideoWidget(ownKey()))
        return;
    m_publishing = true;
    // Video is enabled for every media type except audio; in an audio class the student sends
    // sound alone.
    setClientRoleForGame(false, interaction()->getMediaType() != MediaTypeAudio);
}

// The role goes back to audience before the cells are deleted. All game cells go, not just the own
// one.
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

// Differs from closePushStreamWnd in the role it leaves behind: audience with video off, whatever
// the media type. onClose uses this one.
void ThreeSplitScreenWidget::closeAllVideoWnd()
{
    removeAllInteractiveGameVideoWidget();
    m_publishing = false;
    setClientRoleForGame(true, false);
}

// The uid is stored as the cell's object name and is the key for every later lookup. A second call
// for the same uid shows and moves the existing cell and ignores the name and portrait passed in;
// a new uid is refused once kMaxGameCells cells exist.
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
    if (m_gameCells.size() >= kMaxGameCells) {
        qCWarning(lcStagecast) << "game video cell refused: all" << kMaxGameCells << "cells are taken";
        return;
    }

    auto *cell = new InteractiveGameVideoDlg(this);
    // A quarter of the slide area each way lets the grid fill it exactly: in an area 1200 wide the
    // cells are 300 wide and start at 0, 450 and 900, with gaps of half a cell.
    cell->setFixedSize(ui->widgetPptVideo->width() / 4, ui->widgetPptVideo->height() / 4);
    m_gameCells.append(cell);
    cell->setObjectName(uid);
    cell->setUpdatesEnabled(true);
    cell->show();
    moveGameVideoWnd(cell, position);
    cell->raise();

    // With no name, the user's information is requested and onUserInfo later fills in the name and
    // asks for the photo. With a name, the photo is requested straight away.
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
        // The cell leaves the list before it is deleted, so no lookup can meet a dead pointer. The
        // loop returns after this removal and never goes on with shifted indexes.
        m_gameCells.removeAt(i);
        cell->hide();
        if (InteractiveGmaeUserNameWidget *label = cell->getUserNameWidget()) {
            label->hide();
            // The cell's pointer to the label is cleared before the label is deleted, so the cell
            // never holds a dangling one while it is destroyed.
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

// Offsets are 0, one and a half, or three cell sizes. Position 5 with a cell of 300 by 200 is
// column 2, row 1, which gives x 900 and y 300. A position outside 0 to 8 lands at the top left,
// like position 0.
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
    // The position is kept on the cell as a property because gameVideoWindows reads it back from
    // there; moving a cell by other means would leave that map out of date.
    cell->setProperty("videoPosition", position);
    cell->move(gameCellPosition(cell->size(), position));
}

// Returns the background widget inside the cell's video widget, not the cell itself, and null when
// the uid has no cell.
QWidget *ThreeSplitScreenWidget::getCurrentInteractiveGameVideoWidget(const QString &uid) const
{
    for (InteractiveGameVideoDlg *cell : m_gameCells) {
        if (cell->objectName() == uid)
            return cell->getVideoWidget()->getWidgetBackground();
    }
    return nullptr;
}

// Maps position to uid. If two cells hold the same position, the one later in the list replaces
// the earlier in the result.
QMap<int, QString> ThreeSplitScreenWidget::gameVideoWindows() const
{
    QMap<int, QString> windows;
    for (InteractiveGameVideoDlg *cell : m_gameCells)
        windows.insert(cell->property("videoPosition").toInt(), cell->objectName());
    return windows;
}

// Second half of adding a nameless cell. Replies are ignored while no interactive game runs, and a
// reply whose uid has no cell is not even parsed.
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



// ---- leaving ----

void ThreeSplitScreenWidget::onClose()
{
    // Read before the box: a link-mic event may change them while it waits.
    const LiveMode mode = ClassManager::getInstance()->getLiveMode();
    const VideoInteractiveStatus status = interaction()->getVideoInteractiveStatus();
    if (!closeConfirmed(status))
        return;
    // The mode is captured by value, so the container cleared is the one that was in use before
    // the confirmation box opened.
    leaveClassroom([this, mode]() {
        if (mode == LiveModeThreeSplitStrip)
            m_interactionWidget->clear();
        else if (mode == LiveModeThreeSplitInteraction)
            m_videoInteractionLayout->removeAll();
    });
    endClassroomTest();

    hideQuestionCardsWidget();
    closeAllVideoWnd();
    hideInteractiveGame();
    // Announced only after the test, the question cards, the video cells and the game have been
    // closed.
    emit intents()->classOver();
    interaction()->setInitiativeHandUp(false);
}

// Leaves without calling closeConfirmed, and clears just the link-mic panel.
void ThreeSplitScreenWidget::leaveLive()
{
    leaveClassroom([this]() { m_interactionWidget->clear(); });
}
