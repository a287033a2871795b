/*
 * Keeps one fixed-size tile per uid in a vertical column and sizes the column to fit them. Adding
 * or removing a tile, or changing the tile size, leads to relayout(). Names and photos arrive
 * later through HttpUtil signals: addItem() asks for the user info when it was given no name,
 * onUserInfo() fills in the name and asks for the photo, and onHeadPhoto() hands the bytes to the
 * tile. Replies are matched by uid, so one for a tile already removed is dropped.
 */
#include "videointeractionlayout.h"

#include "componentslogging.h"
#include "httputil.h"
#include "jsonutil.h"
#include "videointeractionitem.h"

#include <QVBoxLayout>

VideoInteractionLayout::VideoInteractionLayout(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoInteractionLayout"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setAlignment(Qt::AlignTop);
    HttpUtil *http = HttpUtil::getInstance();
    connect(http, &HttpUtil::userInfo, this, &VideoInteractionLayout::onUserInfo);
    connect(http, &HttpUtil::headPhoto, this, &VideoInteractionLayout::onHeadPhoto);
    relayout();
}

VideoInteractionLayout::~VideoInteractionLayout() = default;

void VideoInteractionLayout::setItemSize(int width, int height)
{
    // Negative sizes become 0. The size is kept because addItem() gives it to later tiles too.
    m_itemSize = QSize(qMax(0, width), qMax(0, height));
    for (VideoInteractionItem *tile : qAsConst(m_items))
        tile->setFixedSize(m_itemSize);
    relayout();
}

VideoInteractionItem *VideoInteractionLayout::addItem(const QString &uid, const QString &userInfoQuery,
                                                      const QString &name, bool videoShown, bool self)
{
    if (uid.isEmpty())
        return nullptr;
    // A uid has one tile at most. A repeated add only updates a non-empty name; videoShown, self
    // and the query are ignored then.
    if (VideoInteractionItem *existing = item(uid)) {
        if (!name.isEmpty())
            existing->setUserName(name);
        return existing;
    }
    auto *tile = new VideoInteractionItem(uid, name, videoShown, self, this);
    tile->setFixedSize(m_itemSize);
    m_items.append(tile);
    m_layout->addWidget(tile);
    tile->show();
    relayout();
    // Asked for once the tile is in m_items, since onUserInfo() finds it there by uid.
    if (name.isEmpty() && !userInfoQuery.isEmpty())
        HttpUtil::getInstance()->getUserInfo(uid, userInfoQuery);
    return tile;
}

void VideoInteractionLayout::removeItem(const QString &uid)
{
    VideoInteractionItem *tile = item(uid);
    if (!tile)
        return;
    m_items.removeOne(tile);
    m_layout->removeWidget(tile);
    // The engine may still hold the surface's window for a moment: go later.
    tile->hide();
    tile->deleteLater();
    relayout();
}

void VideoInteractionLayout::removeAll()
{
    // Works on a copy of the uids, because removeItem() changes m_items during the loop.
    const QStringList all = uids();
    for (const QString &uid : all)
        removeItem(uid);
}

QWidget *VideoInteractionLayout::getCurrentWidget(const QString &uid) const
{
    VideoInteractionItem *tile = item(uid);
    return tile ? tile->renderWidget() : nullptr;
}

VideoInteractionItem *VideoInteractionLayout::item(const QString &uid) const
{
    for (VideoInteractionItem *tile : m_items) {
        if (tile->uid() == uid)
            return tile;
    }
    return nullptr;
}

QStringList VideoInteractionLayout::uids() const
{
    QStringList list;
    for (VideoInteractionItem *tile : m_items)
        list.append(tile->uid());
    return list;
}

void VideoInteractionLayout::flushUi()
{
    setAttribute(Qt::WA_Mapped);
    for (VideoInteractionItem *tile : qAsConst(m_items))
        tile->setAttribute(Qt::WA_Mapped);
    relayout();
    update();
}

void VideoInteractionLayout::onUserInfo(const QString &uid, const QByteArray &reply)
{
    VideoInteractionItem *tile = item(uid);
    if (!tile)
        return;
    QMap<QString, QVariant> user;
    JsonUtil::getUserInfo(reply, &user);
    const QString name = user.value(QStringLiteral("name")).toString();
    // A name the tile already has wins over the fetched one.
    if (tile->userName().isEmpty() && !name.isEmpty())
        tile->setUserName(name);
    const QString avatar = user.value(QStringLiteral("avatar")).toString();
    if (!avatar.isEmpty())
        HttpUtil::getInstance()->downloadHeadPhoto(uid, avatar);
}

void VideoInteractionLayout::onHeadPhoto(const QString &uid, const QByteArray *photo)
{
    VideoInteractionItem *tile = item(uid);
    if (tile && photo)
        tile->setHeadPhoto(*photo);
}

void VideoInteractionLayout::relayout()
{
    // Margins and spacing are 0, so the height is a plain product: three tiles of 200 x 150 ask
    // for 200 x 450, and no tiles for height 0.
    resize(m_itemSize.width(), m_itemSize.height() * m_items.size());
    m_layout->activate();
}
