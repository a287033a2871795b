#pragma once

#include "quizpanel_export.h"

#include <QDialog>
#include <QString>

namespace Ui {
class MistakeDialog;
}

// Shown after a wrong answer: a darkened screen with the wrong-answer
// picture, the right answer written under it and a close button counting
// down from five seconds; plays its sound at every showing and hides itself
// at the end. Made once by its window and shown again with show().
class QUIZPANEL_EXPORT MistakeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MistakeDialog(QWidget *parent = nullptr);
    ~MistakeDialog() override;

    // The line under the picture becomes "正确答案:<answer>".
    void setAnswer(const QString &answer);

protected:
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pushButtonClose_clicked();

private:
    Ui::MistakeDialog *ui;
};
