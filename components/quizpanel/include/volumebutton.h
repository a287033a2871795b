#pragma once

#include "quizpanel_export.h"

#include <QPushButton>

// The toolbar's volume button: reports the mouse entering and leaving it.
class QUIZPANEL_EXPORT VolumeButton : public QPushButton
{
    Q_OBJECT
public:
    explicit VolumeButton(QWidget *parent = nullptr);
    ~VolumeButton() override;

signals:
    void volumeButtonEnterEvent();
    void volumeButtonLeaveEvent();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
