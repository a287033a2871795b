/*
 * Wraps one form button in a frameless window and forwards its clicks as buttonClicked. It also
 * hands out the button itself, so the owner can set its checked state and style.
 */
#include "interactionpackupwidget.h"

#include "ui_interactionpackupwidget.h"

InteractionPackUpWidget::InteractionPackUpWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::InteractionPackUpWidget)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("InteractionPackUpWidget"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    connect(ui->pushButton, &QPushButton::clicked, this, &InteractionPackUpWidget::buttonClicked);
}

InteractionPackUpWidget::~InteractionPackUpWidget()
{
    delete ui;
}

QPushButton *InteractionPackUpWidget::getPushButton() const
{
    return ui->pushButton;
}
