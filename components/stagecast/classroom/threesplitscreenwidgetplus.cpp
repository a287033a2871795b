#include "threesplitscreenwidgetplus.h"

#include "headphoto.h"
#include "httputil.h"
#include "interactionwidget.h"
#include "jsonutil.h"
#include "stagecastlogging.h"
#include "usernamewidget.h"
#include "videolinkwheatwidget.h"

namespace {

const char kReleasedCellName[] = "VideoCellWidget";
const char kTakenProperty[] = "visiable";
const char kUnifiedIdProperty[] = "unifiedId";

// The client's alternative window keeps its results when the cards hide and
// leaves the raised hand alone when its pop-up hides.
ThreeSplitAlternativeClassroom::Parts clientParts()
{
    ThreeSplitAlternativeClassroom::Parts parts;
    parts.popups.options = [] {
        ClassroomPopups::Options options;
        options.hidingClearsOwnHand = false;
        options.hideDialogsHidesResults = false;
        return options;
    };
    return parts;
}

} // namespace

ThreeSplitScreenWidgetPlus::ThreeSplitScreenWidgetPlus(QWidget *parent, const QString &chatUrl, int liveMode,
                                                       const QString &lecturerPptUrl,
                                                       const QString &counselorPptUrl, const QString &)
    : ThreeSplitAlternativeClassroom(parent, chatUrl, liveMode, lecturerPptUrl, counselorPptUrl,
                                     ClassProgram::client(), clientParts())
{
}

ThreeSplitScreenWidgetPlus::~ThreeSplitScreenWidgetPlus() = default;

// ---- link-mic cells ----

bool ThreeSplitScreenWidgetPlus::isOccupied(const QWidget *cell)
{
    return cell->isVisible() || cell->property(kTakenProperty).toBool();
}

void ThreeSplitScreenWidgetPlus::takeVideoWidget(const QString &unifiedId, const QString &name)
{
    if (unifiedId.isEmpty())
        return;
    for (VideoLinkWheatWidget *cell : qAsConst(m_linkCells)) {
        if (isOccupied(cell))
            continue;
        cell->setObjectName(unifiedId);
        cell->setProperty(kUnifiedIdProperty, unifiedId);
        cell->setProperty(kTakenProperty, true);
        auto *label = new UsernameWidget(cell);
        label->setUsername(name);
        cell->setUsernameWidget(label);
        HttpUtil::getInstance()->getUserInfo(unifiedId, InteractionWidget::userInfoAddress(unifiedId));
        relayoutVideoLinkWheatWidget();
        return;
    }
}

void ThreeSplitScreenWidgetPlus::relayoutVideoLinkWheatWidget()
{
    qCDebug(lcStagecast) << "重新布局窗口";
    int occupied = 0;
    for (const VideoLinkWheatWidget *cell : qAsConst(m_linkCells))
        occupied += isOccupied(cell) ? 1 : 0;
    qCDebug(lcStagecast) << "当前视频连麦的窗口数为:" << occupied;
    // Only the first entries: taken cells are kept at the front of the list.
    for (int k = 0; k < occupied && k < m_linkCells.size(); ++k) {
        VideoLinkWheatWidget *cell = m_linkCells.at(k);
        if (!isOccupied(cell))
            continue;
        cell->move(rowCellPlace(k));
        cell->show();
        if (UsernameWidget *label = cell->getUserNameWidget()) {
            label->move(cell->mapToGlobal(QPoint(0, cell->height() - label->height())));
            label->show();
            label->raise();
        }
    }
}

void ThreeSplitScreenWidgetPlus::releaseCell(VideoLinkWheatWidget *cell)
{
    cell->hide();
    cell->setProperty(kTakenProperty, false);
    cell->setObjectName(QLatin1String(kReleasedCellName));
    if (UsernameWidget *label = cell->getUserNameWidget()) {
        label->hide();
        cell->setUsernameWidget(nullptr);
        delete label;
    }
}

void ThreeSplitScreenWidgetPlus::removeVideoWidget(const QString &unifiedId)
{
    for (int i = 0; i < m_linkCells.size(); ++i) {
        VideoLinkWheatWidget *cell = m_linkCells.at(i);
        if (cell->objectName() != unifiedId)
            continue;
        qCDebug(lcStagecast) << "移除视频窗口:" << "\tunifiedId:" << unifiedId;
        releaseCell(cell);
        m_linkCells.append(m_linkCells.takeAt(i));
        qCDebug(lcStagecast) << "移除" << i << "号位置";
    }
    relayoutVideoLinkWheatWidget();
}

void ThreeSplitScreenWidgetPlus::removeAllVideoWidget()
{
    for (VideoLinkWheatWidget *cell : qAsConst(m_linkCells)) {
        qCDebug(lcStagecast) << "移除视频窗口  " << "unifiedId:" << cell->objectName();
        releaseCell(cell);
    }
}

HWND ThreeSplitScreenWidgetPlus::getCurrentWId(const QString &unifiedId) const
{
    for (VideoLinkWheatWidget *cell : m_linkCells) {
        if (cell->objectName() == unifiedId)
            return reinterpret_cast<HWND>(cell->winId());
    }
    return nullptr;
}

void ThreeSplitScreenWidgetPlus::setUserInfo(QString &unifiedId, QByteArray *reply)
{
    if (!reply)
        return;
    qCDebug(lcStagecast) << "收到用户信息：" << QString::fromUtf8(*reply);
    for (VideoLinkWheatWidget *cell : qAsConst(m_linkCells)) {
        if (cell->objectName() != unifiedId)
            continue;
        QMap<QString, QVariant> user;
        JsonUtil::getUserInfo(*reply, &user);
        if (UsernameWidget *label = cell->getUserNameWidget())
            label->setUsername(user.value(QStringLiteral("name")).toString());
        HttpUtil::getInstance()->downloadHeadPhoto(unifiedId, user.value(QStringLiteral("avatar")).toString());
        // The reply stays the caller's.
        return;
    }
}

void ThreeSplitScreenWidgetPlus::setPhoto(QString &unifiedId, QByteArray *data)
{
    // The bytes are a picture: the log gets their size, not the bytes.
    qCDebug(lcStagecast) << "收到下载头像数据：" << (data ? data->size() : 0) << "bytes";
    if (!data)
        return;
    for (VideoLinkWheatWidget *cell : qAsConst(m_linkCells)) {
        if (cell->objectName() == unifiedId)
            cell->setHeadPhoto(HeadPhoto::store(cell->property(kUnifiedIdProperty).toString(), *data));
    }
}

// ---- the classroom window ----


quintptr ThreeSplitScreenWidgetPlus::addOwnCell(const QString &key)
{
    traceOperation("takeVideoWidget");
    takeVideoWidget(key, QStringLiteral("我"));
    return reinterpret_cast<quintptr>(getCurrentWId(key));
}

void ThreeSplitScreenWidgetPlus::addOtherCell(const QString &uid, const QString &name, const QString &avatar)
{
    Q_UNUSED(avatar) // the cell asks for the photo with the user's information
    traceOperation("takeVideoWidget");
    takeVideoWidget(uid, name);
}

void ThreeSplitScreenWidgetPlus::removeCell(const QString &uid)
{
    traceOperation("removeVideoWidget");
    removeVideoWidget(uid);
}

void ThreeSplitScreenWidgetPlus::removeAllCells()
{
    traceOperation("removeAllVideoWidget");
    removeAllVideoWidget();
}

QWidget *ThreeSplitScreenWidgetPlus::linkCell(const QString &uid, bool gameCellWhileGaming) const
{
    Q_UNUSED(gameCellWhileGaming) // no game view here
    for (VideoLinkWheatWidget *cell : m_linkCells) {
        if (cell->objectName() == uid)
            return cell;
    }
    return nullptr;
}
