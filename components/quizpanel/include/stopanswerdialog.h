#pragma once

#include "quizpanel_export.h"

#include <QDialog>
#include <QString>

namespace Ui {
class StopAnswerDialog;
}

// Shown when the teacher ends a question: a darkened screen with the
// question-ended picture, a line the caller composes and a close button
// counting down from five seconds; plays its sound at every showing and
// hides itself at the end. Made once by its window and shown again with show().
class QUIZPANEL_EXPORT StopAnswerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit StopAnswerDialog(QWidget *parent = nullptr);
    ~StopAnswerDialog() override;

    // The line under the picture, unchanged.
    void setLabelAnswerText(const QString &text);

protected:
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pushButtonClose_clicked();

private:
    Ui::StopAnswerDialog *ui;
};
