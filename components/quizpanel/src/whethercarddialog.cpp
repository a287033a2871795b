/*
 * Asks a yes/no question whose answer is sent by the click itself. Each option button stores "T"
 * or "F" and calls the submit slot directly, which closes the dialog with result 1 and then sends
 * the code. Showing the dialog clears the previous answer, so one instance serves several
 * questions.
 */
#include "whethercarddialog.h"

#include "ui_whethercarddialog.h"

#include "answerstyles.h"
#include "answersubmission.h"
#include "modalbox.h"
#include "popupwindow.h"
#include "toast.h"

#include <QMouseEvent>
#include <QShowEvent>

namespace {

constexpr int kToastKind = 20;

} // namespace

WhetherCardDialog::WhetherCardDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::WhetherCardDialog)
{
    ui->setupUi(this);
    m_answer.clear();
    m_dragOffset = QPoint();
    PopupWindow::makeFloating(this);
}

WhetherCardDialog::~WhetherCardDialog()
{
    delete ui;
}

void WhetherCardDialog::setStage(QString stage)
{
    if (!AnswerStyles::isJunior(stage))
        return;
    // Nothing puts the former style sheets back, so a dialog once made junior keeps that look.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setStyleSheet(AnswerStyles::juniorOptionStyle());
}

int WhetherCardDialog::exec()
{
    // A registered answerer takes over the modal run from the ordinary QDialog loop.
    if (ModalBox::hasAnswerer())
        return ModalBox::exec(this);
    return QDialog::exec();
}

void WhetherCardDialog::mousePressEvent(QMouseEvent *event)
{
    PopupWindow::dragPress(this, event, &m_dragOffset);
    QDialog::mousePressEvent(event);
}

void WhetherCardDialog::mouseReleaseEvent(QMouseEvent *event)
{
    PopupWindow::dragRelease(this);
    QDialog::mouseReleaseEvent(event);
}

void WhetherCardDialog::mouseMoveEvent(QMouseEvent *event)
{
    PopupWindow::dragMove(this, event, m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void WhetherCardDialog::showEvent(QShowEvent *event)
{
    AnswerSubmission::uncheck({ui->pushButtonCorrect, ui->pushButtonIncorrect});
    m_answer.clear();
    QDialog::showEvent(event);
}

void WhetherCardDialog::on_pushButtonCorrect_clicked()
{
    m_answer = QStringLiteral("T");
    on_pushButtonSubmit_clicked();
}

void WhetherCardDialog::on_pushButtonIncorrect_clicked()
{
    m_answer = QStringLiteral("F");
    on_pushButtonSubmit_clicked();
}

void WhetherCardDialog::on_pushButtonSubmit_clicked()
{
    if (m_answer.isEmpty())
        return;
    // No right or wrong, and "respondence" stays the question starter's.
    Toast::showToast(kToastKind, QStringLiteral("选择成功"), nullptr);
    // Under QDialog::exec() this just ends the loop; the slot runs on, so the answer is sent
    // before exec() returns to its caller.
    done(1);
    AnswerSubmission::send(*m_road, this, AnswerSubmission::trueFalseCode(m_answer), AnswerSubmission::ReplyLog::Skip);
}
