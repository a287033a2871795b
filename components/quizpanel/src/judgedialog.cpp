/*
 * Asks a true/false question and holds the choice in m_answer, "T" or "F", empty while nothing is
 * chosen. Each show clears the choice, a click on either button sets it, and submitting judges it,
 * closes the dialog and hands the answer to AnswerSubmission. m_road is dereferenced on
 * submission, so it has to be set before then.
 */
#include "judgedialog.h"

#include "ui_judgedialog.h"

#include "answerstyles.h"
#include "answersubmission.h"
#include "modalbox.h"
#include "popupwindow.h"
#include "appproperties.h"

#include <QShowEvent>

namespace {

// Builds the sheet for one image button: the stem "correctJunior" gives correctJunior_normal.png,
// correctJunior_hover.png and correctJunior_checked.png. The checked rule stands last because the
// later of two equally specific rules wins, so a checked button keeps its mark under the pointer.
QString imageButtonStyle(const QString &stem)
{
    const QString folder = QStringLiteral(":/vureZiruroDedozoz/Resources/images/");
    return QStringLiteral("QPushButton{border-image: url(%1%2_normal.png);}"
                          "QPushButton:hover{border-image: url(%1%2_hover.png);}"
                          "QPushButton:checked{border-image: url(%1%2_checked.png);}")
        .arg(folder, stem);
}

} // namespace

JudgeDialog::JudgeDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::JudgeDialog)
{
    ui->setupUi(this);
    m_answer.clear();
    PopupWindow::makeFloating(this);
}

JudgeDialog::~JudgeDialog()
{
    delete ui;
}

void JudgeDialog::initUI()
{
    AnswerSubmission::uncheck({ui->pushButtonCorrect, ui->pushButtonIncorrect});
    m_answer.clear();
}

// Any other stage returns early and leaves the current styles, so a dialog once set to junior is
// not switched back by a later call.
void JudgeDialog::setStage(QString stage)
{
    if (!AnswerStyles::isJunior(stage))
        return;
    ui->pushButtonCorrect->setStyleSheet(imageButtonStyle(QStringLiteral("correctJunior")));
    ui->pushButtonIncorrect->setStyleSheet(imageButtonStyle(QStringLiteral("incorrectJunior")));
    ui->pushButtonSubmit->setStyleSheet(AnswerStyles::juniorSubmitStyle());
}

int JudgeDialog::exec()
{
    if (ModalBox::hasAnswerer())
        return ModalBox::exec(this);
    return QDialog::exec();
}

bool JudgeDialog::event(QEvent *event)
{
    // Evaluates the submit button again on every repaint, besides the calls in the click handlers.
    if (event->type() == QEvent::Paint)
        AnswerSubmission::updateSubmitEnabled(this, ui->pushButtonSubmit);
    return QDialog::event(event);
}

void JudgeDialog::showEvent(QShowEvent *event)
{
    // The reset comes before the submit button is evaluated, so a dialog shown again does not
    // start with the previous choice.
    initUI();
    AnswerSubmission::updateSubmitEnabled(this, ui->pushButtonSubmit);
    QDialog::showEvent(event);
}

void JudgeDialog::on_pushButtonCorrect_clicked()
{
    m_answer = QStringLiteral("T");
    AnswerSubmission::updateSubmitEnabled(this, ui->pushButtonSubmit);
}

void JudgeDialog::on_pushButtonIncorrect_clicked()
{
    m_answer = QStringLiteral("F");
    AnswerSubmission::updateSubmitEnabled(this, ui->pushButtonSubmit);
}

void JudgeDialog::on_pushButtonSubmit_clicked()
{
    if (m_answer.isEmpty())
        return;
    // Set before done(), so whatever runs on closing already finds the question answered.
    AppProperties::respondence.set(true);
    const bool right = AnswerSubmission::isJudgeRight(m_answer, AnswerSubmission::rightAnswers(this));
    // The result is 1 for a right answer and 0 for a wrong one; 0 is also QDialog::Rejected, which
    // Escape gives. Closing does not clear m_answer, so it can still be sent below.
    done(right ? 1 : 0);
    if (m_road->announcesVerdict())
        emit answerQuestionFinish(AppProperties::problemId.get(), right);
    AnswerSubmission::send(*m_road, this, AnswerSubmission::trueFalseCode(m_answer), AnswerSubmission::ReplyLog::Skip);
}
