/*
 * A frameless, translucent dialog-type window that turns a click on its form's button into the
 * hangUp signal; it ends no call itself.
 */
#include "hangupwidget.h"

#include "ui_hangupwidget.h"

HangUpWidget::HangUpWidget(QWidget *parent) : QWidget(parent), ui(new Ui::HangUpWidget)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

HangUpWidget::~HangUpWidget()
{
    delete ui;
}

void HangUpWidget::on_pushButtonMultipleHangUp_clicked()
{
    hangUpPressed();
}

void HangUpWidget::hangUpPressed()
{
    emit hangUp();
}
