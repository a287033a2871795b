#pragma once

#include "quizpanel_export.h"

#include <QWidget>

namespace Ui {
class InteractionBackgroundWidget;
}

// An empty frameless translucent window offered for the classroom windows.
class QUIZPANEL_EXPORT InteractionBackgroundWidget : public QWidget
{
    Q_OBJECT
public:
    explicit InteractionBackgroundWidget(QWidget *parent = nullptr);
    ~InteractionBackgroundWidget() override;

signals:
    void buttonClicked(bool checked);

private:
    Ui::InteractionBackgroundWidget *ui;
};
