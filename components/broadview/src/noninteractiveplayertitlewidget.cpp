/*
 * Adds nothing to ThreeSplitScreenTitleWidget but a type of its own.
 */
#include "noninteractiveplayertitlewidget.h"

NoninteractivePlayerTitleWidget::NoninteractivePlayerTitleWidget(QWidget *parent) : ThreeSplitScreenTitleWidget(parent)
{
}

NoninteractivePlayerTitleWidget::~NoninteractivePlayerTitleWidget() = default;
