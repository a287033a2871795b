#pragma once

#include "quizpanel_export.h"

#include <QDialog>

namespace Ui {
class CorrectDialog;
}

// Shown after a right answer that earned no coins: a darkened screen with
// the right-answer picture and a close button counting down from five
// seconds; plays its sound at every showing and hides itself at the end.
// Made once by its window and shown again with show() for every question.
class QUIZPANEL_EXPORT CorrectDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CorrectDialog(QWidget *parent = nullptr);
    ~CorrectDialog() override;

protected:
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pushButtonClose_clicked();

private:
    Ui::CorrectDialog *ui;
};
