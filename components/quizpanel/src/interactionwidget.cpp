/*
 * Shows the linked users as a column of video cells beside the classroom window, or collapsed as a
 * short name list. Each user has a cell, a name label and a list row, all found by uid. Adding or
 * removing a user ends in relayout, which sizes and places the panel, cells, labels and pack-up
 * button from the parent window's geometry. m_expanded records which of the two forms is wanted
 * and decides what relayout may show. Names and photos arrive later through onUserInfo and
 * onDownloadPhoto, which look the cell up again.
 */
#include "interactionwidget.h"

#include "ui_interactionwidget.h"

#include "appproperties.h"
#include "encodedquery.h"
#include "headphoto.h"
#include "httputil.h"
#include "interactionpackupwidget.h"
#include "interactionthumbnail.h"
#include "jsonutil.h"
#include "path.h"
#include "quizpanellogging.h"
#include "rtcmanager.h"
#include "usernamewidget.h"
#include "videolinkwheatwidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

InteractionWidget *InteractionWidget::m_sInteractionWidget = nullptr;

namespace {

const QSize kPackUpSize(28, 38);
// Room the classroom keeps free below and above the column.
constexpr int kReservedHeight = 240;
constexpr int kGap = 10;
constexpr int kPanelPadding = 40;
constexpr int kCellInset = 20;
constexpr int kAboveBottom = 100;
// Height of the strip at the bottom of the name list in which the pack-up button is centred.
constexpr int kThumbnailBand = 70;

// A single arg() call fills all three %1 places, so the three images of one look must share the
// same prefix.
const char kPackUpStyle[] =
    "QPushButton{border:none;background:transparent;border-image:url(:/new/prefix1/Resource/%1normal.png);}"
    "QPushButton:hover{border-image:url(:/new/prefix1/Resource/%1hover.png);}"
    "QPushButton:pressed{border-image:url(:/new/prefix1/Resource/%1pressed.png);}";

// Selects both the form of the user info request and the parser for its reply; the two must agree.
bool isAgora()
{
    return RtcManager::getInstance()->getRtcManufacturer() == RtcManufacturerAgora;
}

} // namespace

InteractionWidget::InteractionWidget(QWidget *parent) : QWidget(parent), ui(new Ui::InteractionWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
    setMouseTracking(true);
    ui->widget->setMouseTracking(true);

    // The list makes itself a dialog window, so it can be shown while the panel that owns it is
    // hidden.
    m_thumbnail = new InteractionThumbnail(this);

    // A sibling of the panel rather than its child, because the button has to stay on screen when
    // the panel collapses.
    m_packUp = new InteractionPackUpWidget(parentWidget());
    QPushButton *button = m_packUp->getPushButton();
    button->setCheckable(true);
    button->setChecked(false);
    m_packUp->setAttribute(Qt::WA_Mapped);
    m_packUp->setFixedSize(kPackUpSize);
    m_packUp->setAttribute(Qt::WA_TranslucentBackground);
    m_packUp->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    connect(m_packUp, &InteractionPackUpWidget::buttonClicked, this,
            &InteractionWidget::onInteractionPackUpPushButtonClicked);
}

InteractionWidget::~InteractionWidget()
{
    // With a parent, the button window is deleted by that parent; only without one does the panel
    // have to delete it.
    if (m_packUp && !m_packUp->parent())
        delete m_packUp;
    delete ui;
}

// The instance is created without a parent. Until it gets one, relayout has no window to measure
// and leaves a panel with cells unplaced.
InteractionWidget *InteractionWidget::getInstance()
{
    if (!m_sInteractionWidget)
        m_sInteractionWidget = new InteractionWidget(nullptr);
    return m_sInteractionWidget;
}

void InteractionWidget::freeSingleton()
{
    delete m_sInteractionWidget;
    // Reset so that a later getInstance creates a new panel instead of returning the deleted one.
    m_sInteractionWidget = nullptr;
}

QString InteractionWidget::photoFolder()
{
    return HeadPhoto::folder();
}

// Gives the same path that HeadPhoto::store writes to for this uid.
QString InteractionWidget::photoFile(const QString &uid)
{
    return HeadPhoto::fileFor(photoFolder(), uid);
}

// The number has no effect: cells are stacked in the order in which they are added.
void InteractionWidget::addWidget(PeopleType type, int number, const QString &uid, const QString &name,
                                  const QString &headPhoto)
{
    Q_UNUSED(number)
    addWidget(type, uid, name, headPhoto);
}

// Adds a cell, its name label and a list row for a new user. An empty uid is ignored, and a uid
// that already has a cell adds nothing, though the hidden panel may still be shown again if it is
// expanded.
void InteractionWidget::addWidget(PeopleType type, const QString &uid, const QString &name, const QString &headPhoto)
{
    qCDebug(lcQuizpanel) << "增加一个视频互动窗口" << "uid(" << uid << ")";
    if (uid.isEmpty())
        return;
    if (isHidden() && m_expanded)
        show();
    for (const VideoLinkWheatWidget *cell : qAsConst(m_cells)) {
        if (cell->objectName() == uid)
            return;
    }

    auto *cell = new VideoLinkWheatWidget(this);
    m_cells.append(cell);
    // The object name is the key by which removal, lookup and the two reply handlers find this
    // cell.
    cell->setObjectName(uid);
    cell->setUpdatesEnabled(true);
    cell->raise();

    // Without a name the user's data is requested first, and onUserInfo then fills in the name and
    // starts the photo download. With a name, only a given photo address is fetched.
    if (name.isEmpty())
        requestUserInfo(uid);
    else if (!headPhoto.isEmpty())
        HttpUtil::getInstance()->downloadHeadPhoto(uid, headPhoto);
    // A student without a head photo (an empty portrait address) keeps the default one.

    auto *label = new UsernameWidget(cell);
    label->setUsername(name);
    label->setLableStyleSheet(type);
    cell->setUsernameWidget(label);

    m_thumbnail->addItem(type, uid, name);
    relayout();
}

// The query starts from the one already in the configured address, so its own parameters are kept
// and the two ids are added to them.
QString InteractionWidget::userInfoAddress(const QString &uid)
{
    QUrl url(AppProperties::userInfoUrl.get());
    QUrlQuery query(url);
    EncodedQuery::add(query, QStringLiteral("uIds"), uid);
    EncodedQuery::add(query, QStringLiteral("live_room_id"), AppProperties::liveRoomId.get());
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// With Agora the uid travels in the address. Otherwise it goes in a compact JSON body, for example
// {"liveRoomId":"7","rtcUids":["u1"]}, sent to the second address.
void InteractionWidget::requestUserInfo(const QString &uid)
{
    const QString liveRoomId = AppProperties::liveRoomId.get();
    if (isAgora()) {
        HttpUtil::getInstance()->getUserInfo(uid, userInfoAddress(uid));
        return;
    }
    const QJsonObject body{{QStringLiteral("liveRoomId"), liveRoomId},
                           {QStringLiteral("rtcUids"), QJsonArray{uid}}};
    HttpUtil::getInstance()->getUserInfo(uid, AppProperties::userInfoUrl2.get(),
                                         QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// Removes the cell, label and list row of the uid, then lays out the rest again. An unknown uid
// only causes the relayout.
void InteractionWidget::removeWidget(const QString &uid)
{
    // The index advances only past cells that stay: removeAt moves the next cell into the current
    // position, and stepping on would skip it.
    for (int i = 0; i < m_cells.size();) {
        VideoLinkWheatWidget *cell = m_cells.at(i);
        if (cell->objectName() != uid) {
            ++i;
            continue;
        }
        qCDebug(lcQuizpanel) << "移除用户连麦视频窗口(" << uid << ")";
        cell->hide();
        qCDebug(lcQuizpanel) << "移除" << i << "号位置";
        // The label is a child of the cell, so it is deleted first and the cell's pointer cleared;
        // the cell then has no stale label when it is destroyed.
        if (UsernameWidget *label = cell->getUserNameWidget()) {
            label->hide();
            delete label;
            cell->setUsernameWidget(nullptr);
        }
        m_cells.removeAt(i);
        delete cell;
        m_thumbnail->removeItem(uid);
    }
    relayout();
}

// Empties the panel for a fresh start. Cells are hidden at once but destroyed only when the event
// loop runs again; clearing m_cells keeps any lookup from finding them meanwhile.
void InteractionWidget::clear()
{
    if (isVisible())
        hide();
    m_packUp->hide();
    m_thumbnail->clear();
    for (VideoLinkWheatWidget *cell : qAsConst(m_cells)) {
        qCDebug(lcQuizpanel) << "移除视频窗口 " << "uid:" << cell->objectName();
        cell->hide();
        cell->deleteLater();
        if (UsernameWidget *label = cell->getUserNameWidget()) {
            label->hide();
            delete label;
            cell->setUsernameWidget(nullptr);
        }
    }
    m_cells.clear();
    m_thumbnail->clear();
    // The next user starts with the open column. The button is hidden here too, so
    // showPickUpButton also resets its checked state and look.
    m_expanded = true;
}

// Sizes and places everything from the parent window. With no cells, it hides the panel and
// button, empties the list and returns to the expanded state; with cells but no parent window, it
// moves nothing.
void InteractionWidget::relayout()
{
    const int n = m_cells.size();
    QWidget *window = parentWidget();
    if (n == 0) {
        if (isVisible())
            hide();
        m_packUp->hide();
        m_thumbnail->clear();
        m_expanded = true;
    } else if (window) {
        // Nothing is shown while the classroom window is hidden or the panel is collapsed, but
        // positions are still updated, so expanding later finds the cells in place.
        const bool windowVisible = window->isVisible();
        if (windowVisible && isHidden() && m_expanded)
            show();
        qCDebug(lcQuizpanel) << "重新布局窗口";

        // One to three users are sized as a column of four; from four on the column fills the height.
        const int gaps = n < 4 ? 4 : n - 1;
        // A window 1000 high with two users gives (1000 - 40 - 240) / 4 = 180, so cells are 240 by
        // 180 and the panel is 280 by 410. With five users the height is 720 / 5 = 144.
        const int divisor = n < 4 ? 4 : n;
        // A window too low for the column gives empty cells, never negative sizes.
        const int cellHeight = std::max(0, int((window->height() - kGap * gaps - kReservedHeight) / double(divisor)));
        const int cellWidth = std::max(0, int(4.0 * cellHeight / 3.0));
        setFixedSize(cellWidth + kPanelPadding, n * cellHeight + kGap * (n - 1) + kPanelPadding);

        // The panel's left edge is set 20 in from the window's left, and its lower edge about 100
        // above the window's bottom.
        const QPoint p = window->geometry().bottomLeft();
        move(p.x() + kCellInset, p.y() - height() - kAboveBottom);

        // Read after the panel has been resized and moved, because every cell position is derived
        // from its new geometry.
        const QPoint q = geometry().bottomLeft();
        for (int i = 0; i < n; ++i) {
            VideoLinkWheatWidget *cell = m_cells.at(i);
            cell->setFixedSize(cellWidth, cellHeight);
            // The first cell is the lowest and later ones go above it. With cells 180 high, the
            // tops lie 200 and 390 above the panel's bottom edge.
            cell->move(q.x() + kCellInset, q.y() - (i + 1) * cellHeight - kGap * i - kCellInset);
            const bool showNow = windowVisible && m_expanded;
            if (showNow && cell->isHidden())
                cell->show();
            if (UsernameWidget *label = cell->getUserNameWidget()) {
                // The label sits at the cell's lower left corner in screen coordinates, so this
                // must follow the cell's own move and resize.
                label->move(cell->mapToGlobal(QPoint(0, cell->height() - label->height())));
                if (showNow && label->isHidden())
                    label->show();
            }
        }
        // This puts the button at the panel's corner even when collapsed, so placeBesideThumbnail
        // has to run afterwards to bring it back to the list.
        showPickUpButton();
        if (!m_expanded)
            placeBesideThumbnail();
    }
    m_packUp->setAttribute(Qt::WA_Mapped);
}

// Puts the list where the column's lower left corner would be, and the button at its right edge.
// It uses the list's current height, so it must run after rows have changed.
void InteractionWidget::placeBesideThumbnail()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    const QPoint p = window->geometry().bottomLeft();
    m_thumbnail->move(p.x() + kCellInset, p.y() - kAboveBottom - m_thumbnail->height());
    const QPoint r = m_thumbnail->geometry().bottomRight();
    const int buttonHeight = m_packUp->height();
    // For a button 38 high the gap is (70 - 38) / 2 = 16, so its top lies 54 above the list's
    // bottom edge.
    m_packUp->move(r.x(), int(r.y() - (kThumbnailBand - buttonHeight) * 0.5 - buttonHeight));
}

// Returns the background widget of the user's cell, or null when the uid has no cell.
QWidget *InteractionWidget::getCurrentWidget(const QString &uid) const
{
    for (const VideoLinkWheatWidget *cell : m_cells) {
        if (cell->objectName() == uid)
            return cell->getWidgetBackground();
    }
    return nullptr;
}

void InteractionWidget::hideWidgets()
{
    setWidgetsVisible(false);
}

void InteractionWidget::showWidgets()
{
    setWidgetsVisible(true);
}

// Switches the panel, cells and labels together but leaves m_expanded alone. After a plain
// hideWidgets on an expanded panel, the next relayout shows them again if the window is visible.
void InteractionWidget::setWidgetsVisible(bool visible)
{
    setVisible(visible);
    for (VideoLinkWheatWidget *cell : qAsConst(m_cells)) {
        cell->setVisible(visible);
        if (UsernameWidget *label = cell->getUserNameWidget())
            label->setVisible(visible);
    }
}

void InteractionWidget::showPickUpButton()
{
    const QPoint corner = geometry().bottomRight();
    m_packUp->move(corner.x(), corner.y() - m_packUp->height() - kCellInset);
    // A button already on screen is only moved. Resetting it here would lose the collapsed state
    // on every relayout.
    if (m_packUp->isVisible())
        return;
    m_packUp->setAttribute(Qt::WA_Mapped);
    m_packUp->show();
    m_packUp->getPushButton()->setChecked(false);
    setPackUpLook(false);
}

// The argument picks the image prefix: the expand images while the list is shown, the pack-up
// images while the column is shown.
void InteractionWidget::setPackUpLook(bool expandLook)
{
    m_packUp->getPushButton()->setStyleSheet(
        QString::fromUtf8(kPackUpStyle).arg(expandLook ? QStringLiteral("展开") : QStringLiteral("收起")));
}

void InteractionWidget::onInteractionPackUpPushButtonClicked(bool checked)
{
    Q_UNUSED(checked)
    m_packUp->setAttribute(Qt::WA_Mapped);
    // The button is checkable and has already toggled when the click arrives, so checked means the
    // user has just asked to collapse.
    const bool collapse = m_packUp->getPushButton()->isChecked();
    qCDebug(lcQuizpanel) << "InteractionWidget::onInteractionPackUpPushButtonClicked:" << collapse;
    if (collapse) {
        m_expanded = false;
        qCDebug(lcQuizpanel) << "显示展开按钮";
        hideWidgets();
        m_thumbnail->show();
        // Comes after showing the list and moves the button from the panel's corner to the list's
        // side.
        placeBesideThumbnail();
        setPackUpLook(true);
    } else {
        m_expanded = true;
        qCDebug(lcQuizpanel) << "显示收起按钮";
        m_thumbnail->hide();
        const QPoint corner = geometry().bottomRight();
        m_packUp->move(corner.x(), corner.y() - m_packUp->height() - kCellInset);
        // No relayout is needed here, because relayout keeps cell and label positions current
        // while the panel is collapsed.
        showWidgets();
        setPackUpLook(false);
    }
    m_packUp->setAttribute(Qt::WA_Mapped);
}

void InteractionWidget::onUserInfo(const QString &uid, const QByteArray &reply)
{
    // A running game asks for its own players; those answers are not the panel's.
    if (AppProperties::isInteractiveGaming.get())
        return;
    qCDebug(lcQuizpanel) << "收到用户信息：" << QString::fromUtf8(reply);
    for (VideoLinkWheatWidget *cell : qAsConst(m_cells)) {
        if (cell->objectName() != uid)
            continue;
        // The parser follows the same isAgora() choice as requestUserInfo, since the two services
        // answer in different forms.
        QMap<QString, QVariant> user;
        if (isAgora())
            JsonUtil::getUserInfo(reply, &user);
        else
            JsonUtil::getUserInfo2(reply, &user);
        const QString avatar = user.value(QStringLiteral("avatar")).toString();
        const QString name = user.value(QStringLiteral("name")).toString();
        m_thumbnail->setUsername(uid, name);
        if (UsernameWidget *label = cell->getUserNameWidget())
            label->setUsername(name);
        HttpUtil::getInstance()->downloadHeadPhoto(uid, avatar);
    }
}

void InteractionWidget::onDownloadPhoto(const QString &uid, const QByteArray *data)
{
    // The bytes are a picture: the log gets their size, not the bytes.
    qCDebug(lcQuizpanel) << "收到下载头像数据：" << (data ? data->size() : 0) << "bytes";
    if (!data)
        return;
    // The photo is written to disk only if the user still has a cell, so a download that finishes
    // after removal leaves no file. A null pointer changes nothing.
    for (VideoLinkWheatWidget *cell : qAsConst(m_cells)) {
        if (cell->objectName() != uid)
            continue;
        const QString path = HeadPhoto::store(uid, *data);
        cell->setHeadPhoto(path);
    }
}
