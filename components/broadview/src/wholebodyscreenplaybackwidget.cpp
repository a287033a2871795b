#include "wholebodyscreenplaybackwidget.h"

WholeBodyScreenPlaybackWidget::WholeBodyScreenPlaybackWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WholeBodyScreenPlaybackWidget"));
}

WholeBodyScreenPlaybackWidget::~WholeBodyScreenPlaybackWidget() = default;
