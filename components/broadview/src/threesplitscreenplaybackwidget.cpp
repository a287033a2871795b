#include "threesplitscreenplaybackwidget.h"

ThreeSplitScreenPlaybackWidget::ThreeSplitScreenPlaybackWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ThreeSplitScreenPlaybackWidget"));
}

ThreeSplitScreenPlaybackWidget::~ThreeSplitScreenPlaybackWidget() = default;
