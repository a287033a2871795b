#include "wholebodyscreenplaybackwidget.h"

WholeBodyScreenPlaybackWidget::WholeBodyScreenPlaybackWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WholeBodyScreenPlaybackWidget"));
}

WholeBodyScreenPlaybackWidget::~WholeBodyScreenPlaybackWidget() = default;

void WholeBodyScreenPlaybackWidget::setEventMap()
{
    for (const char *name : {"titleBar", "toolBar", "videoLayout"}) {
        if (QWidget *widget = findChild<QWidget *>(QLatin1String(name)))
            widget->setAttribute(Qt::WA_Mapped);
    }
    update();
    emit sigEventMapped();
}
