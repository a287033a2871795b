/*
 * Push button that signals the pointer's entering and leaving before QPushButton handles the
 * event, and takes focus by click, not Tab.
 */
#include "volumebutton.h"

VolumeButton::VolumeButton(QWidget *parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

VolumeButton::~VolumeButton() = default;

void VolumeButton::enterEvent(QEvent *event)
{
    emit volumeButtonEnterEvent();
    QPushButton::enterEvent(event);
}

void VolumeButton::leaveEvent(QEvent *event)
{
    emit volumeButtonLeaveEvent();
    QPushButton::leaveEvent(event);
}
