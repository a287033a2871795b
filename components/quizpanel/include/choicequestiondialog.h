#pragma once

#include "quizpanel_export.h"

#include "answerroad.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace Ui {
class ChoiceQuestionDialog;
}

// A fixed type: a mode read from the teacher's data may be any int.
enum ChoiceMode : int {
    SingleChoice = 0,
    MultipleChoice = 1,
};

// A choice question with two to four options lettered A to D, answered as
// single or multiple choice. The window sets the dialog property "result" (the
// right letters), then setStage, setOptionCount, setOptions and setChoiceMode,
// and runs exec(): submitting judges the answer, closes the dialog with 1
// (right) or 0 (wrong) and posts the answer before exec() returns. The window
// keeps the dialog for its next question; each showing starts empty. It can be
// dragged by its body with the left button.
class QUIZPANEL_EXPORT ChoiceQuestionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChoiceQuestionDialog(QWidget *parent = nullptr);
    ~ChoiceQuestionDialog() override;

    // The look is the same for every stage.
    virtual void setStage(QString stage);
    // 2, 3 or 4 options from A on; any other count changes nothing.
    void setOptionCount(int count);
    // Texts of the first 2, 3 or 4 options, in order; any other size changes nothing.
    void setOptions(QStringList options);
    // Clears the selection; single choice makes the options exclusive.
    void setChoiceMode(ChoiceMode mode);

    QStringList selection() const { return m_selection; }
    ChoiceMode choiceMode() const { return m_choiceMode; }

    // Goes through the system's modal-box helper, so a test can answer it.
    int exec() override;

signals:
    void answerQuestionFinish(QString problemId, bool status);

protected:
    // The road this card's answers take (the client's unless set).
    void setAnswerRoad(const AnswerRoad &road) { m_road = &road; }
    const AnswerRoad &answerRoad() const { return *m_road; }
    // The green look of the junior stage: every button in the option style,
    // the submit button filled; it stays for later questions.
    void applyJuniorLook();

    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButtonSubmit_clicked();

private:
    void optionClicked(const QString &letter, bool checked);
    void removeItem(const QString &letter);

    Ui::ChoiceQuestionDialog *ui;
    const AnswerRoad *m_road = &AnswerRoad::client();
    QStringList m_selection;
    ChoiceMode m_choiceMode = SingleChoice;
    QPoint m_dragOffset;
};
