#pragma once

#include "quizpanel_export.h"

#include "answerroad.h"

#include <QDialog>
#include <QString>

namespace Ui {
class JudgeDialog;
}

// A true/false question: the student picks the true or the false button and
// submits. The window sets the dialog property "result" (its first entry "T"
// or "F") and setStage, then runs exec(): submitting judges the answer,
// closes with 1 (right) or 0 (wrong) and posts the answer before exec()
// returns. Kept by its window for later questions; each showing starts empty.
class QUIZPANEL_EXPORT JudgeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit JudgeDialog(QWidget *parent = nullptr);
    ~JudgeDialog() override;

    // Unchecks both buttons and forgets the answer.
    void initUI();
    // "junior" gives the junior images and a green submit button.
    void setStage(QString stage);

    // "", "T" or "F".
    QString answer() const { return m_answer; }

    // Goes through the system's modal-box helper, so a test can answer it.
    int exec() override;

signals:
    void answerQuestionFinish(QString problemId, bool status);

protected:
    // The road this card's answers take (the client's unless set).
    void setAnswerRoad(const AnswerRoad &road) { m_road = &road; }
    const AnswerRoad &answerRoad() const { return *m_road; }

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pushButtonCorrect_clicked();
    void on_pushButtonIncorrect_clicked();
    void on_pushButtonSubmit_clicked();

private:
    Ui::JudgeDialog *ui;
    const AnswerRoad *m_road = &AnswerRoad::client();
    QString m_answer;
};
