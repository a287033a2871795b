/*
 * Shows a result pop-up accompanied by the correct-answer sound. Set-up, countdown and closing lie
 * in ResultPopup, to which the dialog passes its show, timer and close-button events.
 */
#include "correctdialog.h"

#include "ui_correctdialog.h"

#include "resultpopup.h"

#include <QShowEvent>
#include <QTimerEvent>

CorrectDialog::CorrectDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::CorrectDialog)
{
    ui->setupUi(this);
    ResultPopup::setUp(this);
}

CorrectDialog::~CorrectDialog()
{
    delete ui;
}

void CorrectDialog::timerEvent(QTimerEvent *event)
{
    // Timer events that ResultPopup does not take as its own go on to QDialog.
    if (!ResultPopup::tick(this, ui->pushButtonClose, event))
        QDialog::timerEvent(event);
}

void CorrectDialog::showEvent(QShowEvent *event)
{
    ResultPopup::start(this, ui->pushButtonClose, QStringLiteral("resources/musics/answerCorrect.wav"));
    // Not the dialog's own: it would centre the full-screen dialog on its parent.
    QWidget::showEvent(event);
}

void CorrectDialog::on_pushButtonClose_clicked()
{
    ResultPopup::close(this);
}
