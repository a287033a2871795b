#pragma once

#include "peopletype.h"

#include <QString>
#include <QWidget>

namespace Ui {
class interactionthumbnailItemWidget;
}

// One row of the collapsed link-mic list: a microphone mark and a short name.
class interactionthumbnailItemWidget : public QWidget
{
    Q_OBJECT
public:
    explicit interactionthumbnailItemWidget(QWidget *parent = nullptr);
    ~interactionthumbnailItemWidget() override;

    // Stores the type and colours the plate; other values keep the colour.
    void setPeopleType(int type);
    int peopleType() const { return m_peopleType; }
    // The student himself is always "我"; others show at most four characters
    // and "...", and never wider than eight wide characters.
    void setUsername(const QString &name);
    QString getUsername() const;

private:
    Ui::interactionthumbnailItemWidget *ui;
    int m_peopleType = PeopleTypeOther;
};
