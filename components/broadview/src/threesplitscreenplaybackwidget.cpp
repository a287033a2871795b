#include "threesplitscreenplaybackwidget.h"

ThreeSplitScreenPlaybackWidget::ThreeSplitScreenPlaybackWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ThreeSplitScreenPlaybackWidget"));
}

ThreeSplitScreenPlaybackWidget::~ThreeSplitScreenPlaybackWidget() = default;

void ThreeSplitScreenPlaybackWidget::setEventMap()
{
    for (const char *name : {"titleBar", "toolBar"}) {
        if (QWidget *widget = findChild<QWidget *>(QLatin1String(name)))
            widget->setAttribute(Qt::WA_Mapped);
    }
    update();
    emit sigEventMapped();
}
