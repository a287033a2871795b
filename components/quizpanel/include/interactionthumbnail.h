#pragma once

#include "quizpanel_export.h"

#include "peopletype.h"

#include <QList>
#include <QString>
#include <QWidget>

class QBoxLayout;
class interactionthumbnailItemWidget;

namespace Ui {
class InteractionThumbnailClass;
}

// The collapsed link-mic panel: one row per user, the first added lowest.
// It never shows itself; the panel shows and places it when it collapses.
class QUIZPANEL_EXPORT InteractionThumbnail : public QWidget
{
    Q_OBJECT
public:
    explicit InteractionThumbnail(QWidget *parent = nullptr);
    ~InteractionThumbnail() override;

    // A uid already listed changes nothing.
    void addItem(int type, const QString &uid, const QString &name);
    void removeItem(const QString &uid);
    void setUsername(const QString &uid, const QString &name);
    // Hides the list and deletes every row.
    void clear();

    // The rows' uids and shown names, lowest first.
    QStringList uids() const;
    QStringList shownNames() const;

    // 40 per row, 8 between rows, 15 above and below.
    static int heightFor(int rows);

private:
    void fitHeight();

    Ui::InteractionThumbnailClass *ui;
    QList<interactionthumbnailItemWidget *> m_items;
    QBoxLayout *m_itemLayout = nullptr;
};
