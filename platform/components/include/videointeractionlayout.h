#pragma once

#include "components_export.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;
class VideoInteractionItem;

// The link-mic tiles of the three-split layout with the partner's courseware:
// one VideoInteractionItem per user, keyed by the uid text, stacked from the
// top at the item size. A tile added with an empty name asks the service for
// the user's name and head photo with the user-information query it was given
// (HttpUtil::getUserInfo, then downloadHeadPhoto); answers for uids without a
// tile here are left to the other receivers. GUI thread only.
class COMPONENTS_EXPORT VideoInteractionLayout : public QWidget
{
    Q_OBJECT
public:
    explicit VideoInteractionLayout(QWidget *parent = nullptr);
    ~VideoInteractionLayout() override;

    void setItemSize(int width, int height);
    QSize itemSize() const { return m_itemSize; }

    // The tile of uid, added at the end; an existing tile of that uid is kept
    // and returned (its name updated when one is given). videoShown: the tile
    // shows the engine's video (else the head photo); self: the student's own.
    VideoInteractionItem *addItem(const QString &uid, const QString &userInfoQuery, const QString &name,
                                  bool videoShown, bool self);
    void removeItem(const QString &uid);
    void removeAll();
    // The widget the engine renders into for uid; null when no tile has that uid.
    QWidget *getCurrentWidget(const QString &uid) const;
    VideoInteractionItem *item(const QString &uid) const;
    QStringList uids() const;
    // Lays the tiles out again and marks everything mapped, once the window is.
    void flushUi();

private slots:
    void onUserInfo(const QString &uid, const QByteArray &reply);
    void onHeadPhoto(const QString &uid, const QByteArray *photo);

private:
    void relayout();

    QSize m_itemSize{320, 240};
    QVBoxLayout *m_layout = nullptr;
    QList<VideoInteractionItem *> m_items;
};
