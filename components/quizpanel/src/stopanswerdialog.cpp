/*
 * Shows the stop-answer message as a self-closing pop-up. Construction prepares the window, each
 * show event restarts the countdown and sound through ResultPopup, and timer events or the close
 * button end it.
 */
#include "stopanswerdialog.h"

#include "ui_stopanswerdialog.h"

#include "resultpopup.h"

#include <QShowEvent>
#include <QTimerEvent>

StopAnswerDialog::StopAnswerDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::StopAnswerDialog)
{
    ui->setupUi(this);
    ResultPopup::setUp(this);
}

StopAnswerDialog::~StopAnswerDialog()
{
    delete ui;
}

void StopAnswerDialog::setLabelAnswerText(const QString &text)
{
    ui->labelAnswer->setText(text);
}

void StopAnswerDialog::timerEvent(QTimerEvent *event)
{
    // Events of other timers still have to reach QDialog.
    if (!ResultPopup::tick(this, ui->pushButtonClose, event))
        QDialog::timerEvent(event);
}

void StopAnswerDialog::showEvent(QShowEvent *event)
{
    ResultPopup::start(this, ui->pushButtonClose, QStringLiteral("resources/musics/stopAnswer.wav"));
    // Not the dialog's own: it would centre the full-screen dialog on its parent.
    QWidget::showEvent(event);
}

void StopAnswerDialog::on_pushButtonClose_clicked()
{
    ResultPopup::close(this);
}
