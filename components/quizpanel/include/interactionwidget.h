#pragma once

#include "quizpanel_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;

// Whose link-mic cell: the student's own or another student's.
enum PeopleType : int {
    PeopleOneself = 0,
    PeopleOther = 1,
};

// The link-mic panel of a classroom window: one video cell per user, found by
// its object name, the uid text. GUI thread only.
class QUIZPANEL_EXPORT InteractionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit InteractionWidget(QWidget *parent = nullptr);
    ~InteractionWidget() override;

    // A cell for uid at the end; a uid that has a cell keeps it.
    void addWidget(PeopleType peopleType, const QString &uid, const QString &name, const QString &headPhotoUrl);
    // Removes and deletes the cell of uid; nothing when there is none.
    void removeWidget(const QString &uid);
    // Hides the panel and deletes every cell.
    void clear();
    // The widget the engine renders into for uid; null when no cell has that uid.
    QWidget *getCurrentWidget(const QString &uid) const;
    QStringList uids() const;

private:
    QHBoxLayout *m_layout = nullptr;
    QList<QWidget *> m_cells;
};
