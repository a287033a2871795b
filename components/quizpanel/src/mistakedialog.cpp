/*
 * Tells the student that the answer was wrong and shows the right one. ResultPopup does the
 * set-up, sound, countdown and closing; this class forwards its show, timer and click events to
 * it.
 */
#include "mistakedialog.h"

#include "ui_mistakedialog.h"

#include "resultpopup.h"

#include <QShowEvent>
#include <QTimerEvent>

MistakeDialog::MistakeDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::MistakeDialog)
{
    ui->setupUi(this);
    ResultPopup::setUp(this);
}

MistakeDialog::~MistakeDialog()
{
    delete ui;
}

void MistakeDialog::setAnswer(const QString &answer)
{
    // The answer "B" gives "正确答案:B". Both parts go in through one arg call, so a "%1" inside the
    // answer stays as it is.
    ui->label_2->setText(QStringLiteral("%1:%2").arg(QStringLiteral("正确答案"), answer));
}

void MistakeDialog::timerEvent(QTimerEvent *event)
{
    // tick reports whether the timer event was its own; others go on to the base class.
    if (!ResultPopup::tick(this, ui->pushButtonClose, event))
        QDialog::timerEvent(event);
}

void MistakeDialog::showEvent(QShowEvent *event)
{
    ResultPopup::start(this, ui->pushButtonClose, QStringLiteral("resources/musics/answerMistake.wav"));
    // Not the dialog's own: it would centre the full-screen dialog on its parent.
    QWidget::showEvent(event);
}

void MistakeDialog::on_pushButtonClose_clicked()
{
    ResultPopup::close(this);
}
