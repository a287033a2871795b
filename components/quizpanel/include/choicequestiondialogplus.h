#pragma once

#include "quizpanel_export.h"

#include "answerroad.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace Ui {
class ChoiceQuestionDialogPlus;
}

// A choice question built from a list of option texts, always answered by
// checking one or more of them. The bar grows with the number of options.
// The window builds one per question with the option texts, sets the dialog
// property "result" (the right texts) and setStage, runs exec() and deletes
// it: submitting judges the answer, closes with 1 (right) or 0 (wrong) and
// posts the answer before exec() returns. It can be dragged by its body.
class QUIZPANEL_EXPORT ChoiceQuestionDialogPlus : public QDialog
{
    Q_OBJECT
public:
    ChoiceQuestionDialogPlus(QWidget *parent, int optionCount, QStringList &options);
    ~ChoiceQuestionDialogPlus() override;

    // "junior" turns the buttons green; any other stage changes nothing.
    void setStage(QString stage);

    QStringList selection() const { return m_selection; }

    // Goes through the system's modal-box helper, so a test can answer it.
    int exec() override;

signals:
    void answerQuestionFinish(QString problemId, bool status);

protected:
    // The road this card's answers take (the client's unless set).
    void setAnswerRoad(const AnswerRoad &road) { m_road = &road; }
    const AnswerRoad &answerRoad() const { return *m_road; }

    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void optionClicked();
    void submit();

    Ui::ChoiceQuestionDialogPlus *ui;
    const AnswerRoad *m_road = &AnswerRoad::client();
    QPoint m_dragOffset;
    QStringList m_selection;
    QPushButton *m_submitButton = nullptr;
};
