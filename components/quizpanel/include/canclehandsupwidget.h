#pragma once

#include "quizpanel_export.h"

#include <QWidget>

namespace Ui {
class CancleHandsUpWidget;
}

// The floating button shown while the student's hand is raised. A press asks
// "确定取消举手吗？"; once confirmed the link-mic status goes back to none, the
// cancel command goes to the teacher and "你已取消举手" is shown. Declining,
// closing or letting the question time out changes nothing. The classroom
// window shows and hides the button.
class QUIZPANEL_EXPORT CancleHandsUpWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CancleHandsUpWidget(QWidget *parent = nullptr);
    ~CancleHandsUpWidget() override;

protected:
    // Once confirmed, after the status went back to none: the cancel command
    // of the signed-in student to the teacher.
    virtual void withdrawHand();

private slots:
    void on_pushButtonCancle_clicked();

private:
    Ui::CancleHandsUpWidget *ui;
};
