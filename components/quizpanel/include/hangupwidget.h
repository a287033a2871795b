#pragma once

#include "quizpanel_export.h"

#include <QWidget>

namespace Ui {
class HangUpWidget;
}

// The floating button shown while the student is on the microphone. It only
// reports the press; the classroom window confirms and hangs up.
class QUIZPANEL_EXPORT HangUpWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HangUpWidget(QWidget *parent = nullptr);
    ~HangUpWidget() override;

signals:
    void hangUp();

protected:
    // The button's press: reported as hangUp().
    virtual void hangUpPressed();

private slots:
    void on_pushButtonMultipleHangUp_clicked();

private:
    Ui::HangUpWidget *ui;
};
