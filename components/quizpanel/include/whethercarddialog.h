#pragma once

#include "quizpanel_export.h"

#include "answerroad.h"

#include <QDialog>
#include <QPoint>
#include <QString>

namespace Ui {
class WhetherCardDialog;
}

// The yes/no answer card: pressing "是" or "否" answers at once, with no
// right or wrong. The card shows a short notice, closes with 1 and posts the
// answer before exec() returns. Kept by its window; each showing starts
// empty. It can be dragged by its body with the left button.
class QUIZPANEL_EXPORT WhetherCardDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WhetherCardDialog(QWidget *parent = nullptr);
    ~WhetherCardDialog() override;

    // "junior" turns both buttons green; any other stage changes nothing.
    void setStage(QString stage);

    // "", "T" or "F".
    QString answer() const { return m_answer; }

    // Goes through the system's modal-box helper, so a test can answer it.
    int exec() override;

protected:
    // The road this card's answers take (the client's unless set).
    void setAnswerRoad(const AnswerRoad &road) { m_road = &road; }
    const AnswerRoad &answerRoad() const { return *m_road; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pushButtonCorrect_clicked();
    void on_pushButtonIncorrect_clicked();

private:
    // The card has no submit button: its two answer buttons submit.
    void on_pushButtonSubmit_clicked();

    Ui::WhetherCardDialog *ui;
    const AnswerRoad *m_road = &AnswerRoad::client();
    QString m_answer;
    QPoint m_dragOffset;
};
