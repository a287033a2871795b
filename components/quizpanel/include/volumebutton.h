#pragma once

#include "quizpanel_export.h"

#include <QPushButton>

// A push button that tells when the mouse enters and leaves it (the volume
// buttons of the toolbars open their volume pop-up on hover).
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
