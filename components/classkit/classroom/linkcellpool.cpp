/*
 * Lends the window's ready-made video cells to the users on the link and takes them back. While
 * lent, a cell has the user's unified id as its object name; a free one is named kFreeName, and
 * lookups go by that name. add() and remove() both end in relayout(), which places and shows the
 * cells in use. Name and photo can arrive later through setUserInfo() and setPhoto(), which do
 * nothing when no cell has that id any more.
 */
#include "linkcellpool.h"

#include "appproperties.h"
#include "classkitlogging.h"
#include "headphoto.h"
#include "httputil.h"
#include "jsonutil.h"
#include "usernamewidget.h"
#include "videolinkwheatwidget.h"

#include <QVariant>
#include <QWidget>

namespace {

const char kUnifiedIdProperty[] = "unifiedId";
// Spelled as the classroom windows always spelled it.
const char kInUseProperty[] = "visiable";

} // namespace

const char LinkCellPool::kFreeName[] = "VideoCellWidget";

LinkCellPool::LinkCellPool(QWidget *window, QList<VideoLinkWheatWidget *> &cells, const Options &options)
    : m_window(window), m_cells(cells), m_options(options)
{
    // A cell visible at this point would still count as in use, because inUse() tests visibility
    // as well as the property.
    for (VideoLinkWheatWidget *cell : qAsConst(m_cells)) {
        cell->setObjectName(QLatin1String(kFreeName));
        cell->setProperty(kInUseProperty, false);
    }
}

bool LinkCellPool::inUse(const QWidget *cell)
{
    return cell->isVisible() || cell->property(kInUseProperty).toBool();
}

int LinkCellPool::usedCount() const
{
    int used = 0;
    for (const VideoLinkWheatWidget *cell : m_cells)
        used += inUse(cell) ? 1 : 0;
    return used;
}

VideoLinkWheatWidget *LinkCellPool::cell(const QString &unifiedId) const
{
    // Asked for kFreeName, this finds the first free cell, so add(), setUserInfo() and setPhoto()
    // rule that name out themselves.
    for (VideoLinkWheatWidget *cell : m_cells) {
        if (cell->objectName() == unifiedId)
            return cell;
    }
    return nullptr;
}

QString LinkCellPool::userInfoAddress(qint64 userId)
{
    return HttpUtil::appendQuery(AppProperties::userInfoUrl.get(),
                                 {{QStringLiteral("uIds"), QString::number(userId)},
                                  {QStringLiteral("live_room_id"), AppProperties::liveRoomId.get()}});
}

void LinkCellPool::add(int peopleType, qint64 userId, const QString &unifiedId, const QString &name,
                       const QString &avatar)
{
    // The free cells' name is no user's: it would find a free cell as his.
    if (unifiedId.isEmpty() || unifiedId == QLatin1String(kFreeName) || cell(unifiedId))
        return;
    VideoLinkWheatWidget *free = nullptr;
    for (VideoLinkWheatWidget *candidate : qAsConst(m_cells)) {
        // In use also while the window is hidden, which hides every cell.
        if (!inUse(candidate)) {
            free = candidate;
            break;
        }
    }
    if (free) {
        free->setObjectName(unifiedId);
        free->setProperty(kUnifiedIdProperty, unifiedId);
        free->setUpdatesEnabled(true);
        free->raise();
        // Must be set before relayout(): the chosen cell is still hidden, and without the property
        // inUse() would neither count it nor let it be shown.
        free->setProperty(kInUseProperty, true);
        // Without a name the user's information is requested, and setUserInfo() then fills the
        // label and asks for the photo. With a name the photo is requested at once.
        if (name.isEmpty())
            HttpUtil::getInstance()->getUserInfo(unifiedId, userInfoAddress(userId));
        else
            HttpUtil::getInstance()->downloadHeadPhoto(unifiedId, avatar);
        UsernameWidget *label = m_options.makeLabel ? m_options.makeLabel(m_window) : new UsernameWidget(m_window);
        label->setUsername(name);
        label->setLableStyleSheet(peopleType);
        free->setUsernameWidget(label);
        qCDebug(lcClasskit) << "增加一个视频窗口";
    } else {
        qCWarning(lcClasskit) << "no free link-mic cell for" << unifiedId;
    }
    relayout();
}

void LinkCellPool::release(VideoLinkWheatWidget *cell)
{
    cell->hide();
    cell->setVisible(false);
    cell->setProperty(kInUseProperty, false);
    cell->setObjectName(QLatin1String(kFreeName));
    // The label belongs to this one loan. It is detached before it is deleted, so the cell keeps
    // no pointer to a deleted widget.
    if (UsernameWidget *label = cell->getUserNameWidget()) {
        label->hide();
        cell->setUsernameWidget(nullptr);
        delete label;
    }
}

void LinkCellPool::remove(const QString &unifiedId)
{
    for (int i = 0; i < m_cells.size(); ++i) {
        VideoLinkWheatWidget *cell = m_cells.at(i);
        if (cell->objectName() != unifiedId)
            continue;
        qCDebug(lcClasskit) << "移除视频窗口:" << "\t" << "unifiedId:" << unifiedId;
        release(cell);
        // The freed cell goes to the end, which keeps the cells in use in front: [A, B, C, free]
        // without B becomes [A, C, free, B], and relayout() then gives C place 1.
        m_cells.append(m_cells.takeAt(i));
        qCDebug(lcClasskit) << "移除" << i << "号位置";
        // Ids are unique: no other cell carries it.
        break;
    }
    relayout();
}

void LinkCellPool::removeAll()
{
    // All cells are free afterwards, so neither the order nor the layout needs care. The name is
    // logged first because release() overwrites it.
    for (VideoLinkWheatWidget *cell : qAsConst(m_cells)) {
        qCDebug(lcClasskit) << "移除视频窗口 " << "unifiedId:" << cell->objectName();
        release(cell);
    }
}

void LinkCellPool::relayout()
{
    qCDebug(lcClasskit) << "重新布局窗口";
    const int used = usedCount();
    qCDebug(lcClasskit) << "当前视频连麦的窗口数为:" << used;
    // Only the first entries: cells in use are kept at the front of the list.
    for (int k = 0; k < used && k < m_cells.size(); ++k) {
        VideoLinkWheatWidget *cell = m_cells.at(k);
        if (!inUse(cell))
            continue;
        if (m_options.place)
            cell->move(m_options.place(k, cell->size()));
        cell->show();
        cell->setVisible(true);
        if (UsernameWidget *label = cell->getUserNameWidget()) {
            // Puts the label on the cell's lower left corner in screen coordinates: in a cell 180
            // high, a label 24 high starts 156 below the top. It has to follow the cell's own
            // move, or it would use the old position.
            label->move(cell->mapToGlobal(QPoint(0, cell->height() - label->height())));
            label->show();
            label->raise();
        }
    }
}

void LinkCellPool::setUserInfo(const QString &unifiedId, const QByteArray &reply)
{
    qCDebug(lcClasskit).noquote() << "收到用户信息：" << QString::fromUtf8(reply);
    VideoLinkWheatWidget *target = cell(unifiedId);
    if (!target || unifiedId == QLatin1String(kFreeName))
        return;
    QMap<QString, QVariant> user;
    if (!JsonUtil::getUserInfo(reply, &user)) {
        qCWarning(lcClasskit) << "unreadable user information for a link-mic cell";
        return;
    }
    if (UsernameWidget *label = target->getUserNameWidget())
        label->setUsername(user.value(QStringLiteral("name")).toString());
    HttpUtil::getInstance()->downloadHeadPhoto(unifiedId, user.value(QStringLiteral("avatar")).toString());
}

void LinkCellPool::setPhoto(const QString &unifiedId, const QByteArray &data)
{
    // The bytes are a picture: the log gets their size, not the bytes.
    qCDebug(lcClasskit) << "收到下载头像数据：" << data.size() << "bytes";
    VideoLinkWheatWidget *target = cell(unifiedId);
    if (!target || unifiedId == QLatin1String(kFreeName))
        return;
    // release() leaves this property as it was, but the cell was found by its current name, and
    // add() sets both to the same id.
    target->setHeadPhoto(HeadPhoto::store(target->property(kUnifiedIdProperty).toString(), data));
}
