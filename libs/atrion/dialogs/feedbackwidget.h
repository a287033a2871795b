#pragma once

#include "atrion_export.h"

#include "ui_feedbackwidget.h"

#include <QWidget>

// A feedback panel the frame offers a host: a frameless white panel with a
// drop shadow, a close button and four centred lines the host fills. Nothing
// in the frame makes one. Its close button hides and closes it, never deletes
// it: whoever made it keeps it. GUI thread only.
class ATRION_EXPORT FeedbackWidget : public QWidget, public Ui::FeedbackWidget
{
    Q_OBJECT
public:
    explicit FeedbackWidget(QWidget *parent = nullptr);
    ~FeedbackWidget() override;

public slots:
    void on_pushButtonClose_clicked();
};
