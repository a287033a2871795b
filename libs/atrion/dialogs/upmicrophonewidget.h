#pragma once

#include "atrion_export.h"

#include "ui_upmicrophonewidget.h"

#include <QWidget>

// A single "上麦" button (60 x 60) in an 82 x 60 form. Its press does nothing:
// the frame defines it and makes none. GUI thread only.
class ATRION_EXPORT UpMicrophoneWidget : public QWidget, public Ui::UpMicrophoneWidget
{
    Q_OBJECT
public:
    explicit UpMicrophoneWidget(QWidget *parent = nullptr);
    ~UpMicrophoneWidget() override;
};
