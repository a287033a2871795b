/*
 * Builds the widgets of its form and connects nothing itself.
 */
#include "upmicrophonewidget.h"

UpMicrophoneWidget::UpMicrophoneWidget(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
}

UpMicrophoneWidget::~UpMicrophoneWidget() = default;
