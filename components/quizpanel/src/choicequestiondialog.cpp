/*
 * Asks a question with two to four fixed option buttons, in single or multiple choice mode. Clicks
 * keep m_selection in step with the buttons, and the submit button is enabled while one is
 * checked. Submitting judges the selection against the dialog's "result" property, closes with 1
 * or 0, and only then sends the answer. The mode, options and right answers therefore have to be
 * set before the student submits; each showing starts with nothing selected.
 */
#include "choicequestiondialog.h"

#include "ui_choicequestiondialog.h"

#include "answerstyles.h"
#include "answersubmission.h"
#include "modalbox.h"
#include "popupwindow.h"
#include "quizpanellogging.h"
#include "appproperties.h"

#include <QMouseEvent>
#include <QShowEvent>

namespace {

const QString kSingleChoiceTitle = QStringLiteral("单选题");
const QString kMultipleChoiceTitle = QStringLiteral("多选题");

} // namespace

ChoiceQuestionDialog::ChoiceQuestionDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::ChoiceQuestionDialog)
{
    ui->setupUi(this);
    PopupWindow::makeFloating(this);
    setChoiceMode(SingleChoice);
    setProperty("isPressed", false);
    ui->pushButtonSubmit->setEnabled(false);
}

ChoiceQuestionDialog::~ChoiceQuestionDialog()
{
    delete ui;
}

void ChoiceQuestionDialog::setStage(QString stage)
{
    // One look for every stage: the blue of the choice background image.
    Q_UNUSED(stage)
}

void ChoiceQuestionDialog::applyJuniorLook()
{
    // The search also finds the submit button and gives it the option style, so its own style has
    // to be set after the loop.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setStyleSheet(AnswerStyles::juniorOptionStyle());
    ui->pushButtonSubmit->setStyleSheet(AnswerStyles::juniorSubmitStyle());
}

void ChoiceQuestionDialog::setOptionCount(int count)
{
    // A count outside 2 to 4 leaves the buttons as they were; 3 shows the first three and hides
    // the fourth.
    if (count < 2 || count > 4)
        return;
    ui->pushButton_3->setVisible(count >= 3);
    ui->pushButton_4->setVisible(count >= 4);
    ui->pushButton->setVisible(true);
    ui->pushButton_2->setVisible(true);
}

void ChoiceQuestionDialog::setOptions(QStringList options)
{
    if (options.size() < 2 || options.size() > 4)
        return;
    // Only the captions change. A click still records "A" to "D" by position, so right answers
    // must be given as those letters whatever the captions say.
    QPushButton *const buttons[] = {ui->pushButton, ui->pushButton_2, ui->pushButton_3, ui->pushButton_4};
    for (int i = 0; i < options.size(); ++i)
        buttons[i]->setText(options.at(i));
}

void ChoiceQuestionDialog::setChoiceMode(ChoiceMode mode)
{
    // Clears the recorded letters but leaves the buttons checked as they are; showEvent is what
    // unchecks them.
    m_selection.clear();
    m_choiceMode = mode;
    if (mode != SingleChoice && mode != MultipleChoice)
        return;
    const bool exclusive = mode == SingleChoice;
    for (QPushButton *button : {ui->pushButton, ui->pushButton_2, ui->pushButton_3, ui->pushButton_4})
        button->setAutoExclusive(exclusive);
    ui->label->setText(exclusive ? kSingleChoiceTitle : kMultipleChoiceTitle);
}

int ChoiceQuestionDialog::exec()
{
    // With an answerer registered, ModalBox runs the dialog instead of Qt's own modal loop.
    if (ModalBox::hasAnswerer())
        return ModalBox::exec(this);
    return QDialog::exec();
}

bool ChoiceQuestionDialog::event(QEvent *event)
{
    // Checking again at each paint catches buttons whose state changed without a click. Setting an
    // unchanged enabled state does nothing, so this does not cause endless repaints.
    if (event->type() == QEvent::Paint)
        AnswerSubmission::updateSubmitEnabled(this, ui->pushButtonSubmit);
    return QDialog::event(event);
}

void ChoiceQuestionDialog::mousePressEvent(QMouseEvent *event)
{
    PopupWindow::dragPress(this, event, &m_dragOffset);
    QDialog::mousePressEvent(event);
}

void ChoiceQuestionDialog::mouseReleaseEvent(QMouseEvent *event)
{
    PopupWindow::dragRelease(this);
    QDialog::mouseReleaseEvent(event);
}

void ChoiceQuestionDialog::mouseMoveEvent(QMouseEvent *event)
{
    PopupWindow::dragMove(this, event, m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void ChoiceQuestionDialog::showEvent(QShowEvent *event)
{
    qCDebug(lcQuizpanel) << "展示单选题窗口";
    m_selection.clear();
    // Submit is updated after the buttons are cleared, otherwise a choice from the last showing
    // would leave it enabled.
    AnswerSubmission::uncheck({ui->pushButton, ui->pushButton_2, ui->pushButton_3, ui->pushButton_4});
    AnswerSubmission::updateSubmitEnabled(this, ui->pushButtonSubmit);
    QDialog::showEvent(event);
}

void ChoiceQuestionDialog::on_pushButton_clicked()
{
    // The clicked signal comes after the toggle, so isChecked() is already the new state.
    optionClicked(QStringLiteral("A"), ui->pushButton->isChecked());
}

void ChoiceQuestionDialog::on_pushButton_2_clicked()
{
    optionClicked(QStringLiteral("B"), ui->pushButton_2->isChecked());
}

void ChoiceQuestionDialog::on_pushButton_3_clicked()
{
    optionClicked(QStringLiteral("C"), ui->pushButton_3->isChecked());
}

void ChoiceQuestionDialog::on_pushButton_4_clicked()
{
    optionClicked(QStringLiteral("D"), ui->pushButton_4->isChecked());
}

void ChoiceQuestionDialog::optionClicked(const QString &letter, bool checked)
{
    if (m_choiceMode == SingleChoice) {
        // An exclusive button stays checked when clicked again, so the letter replaces the
        // selection without looking at checked.
        m_selection.clear();
        m_selection.append(letter);
    } else if (m_choiceMode == MultipleChoice) {
        // Letters stay in click order: B and then A gives "B","A", sent as "2,1".
        if (checked)
            m_selection.append(letter);
        else
            removeItem(letter);
    }
    AnswerSubmission::updateSubmitEnabled(this, ui->pushButtonSubmit);
}

void ChoiceQuestionDialog::removeItem(const QString &letter)
{
    m_selection.removeAll(letter);
}

void ChoiceQuestionDialog::on_pushButtonSubmit_clicked()
{
    // Guards the slot itself, independently of the button's enabled state.
    if (m_selection.isEmpty())
        return;
    AppProperties::respondence.set(true);
    const QStringList rightAnswers = AnswerSubmission::rightAnswers(this);
    const bool right = m_choiceMode == SingleChoice
        ? AnswerSubmission::isSingleChoiceRight(m_selection, rightAnswers)
        : AnswerSubmission::isMultipleChoiceRight(m_selection, rightAnswers);
    // The dialog closes before the request, so the student does not look at it during the wait.
    // Closing does not clear m_selection, which the codes below still need. With right answers
    // "A","C" and clicks C, A, it closes with 1 and the codes are "3,1".
    done(right ? 1 : 0);
    if (m_road->announcesVerdict())
        emit answerQuestionFinish(AppProperties::problemId.get(), right);
    AnswerSubmission::send(*m_road, this, AnswerSubmission::selectionCodes(m_selection, QLatin1Char('D')),
                           AnswerSubmission::ReplyLog::Write);
}
