/*
 * Builds a frameless, translucent dialog-type window from its form and adds no behaviour beyond
 * creating and deleting that form.
 */
#include "interactionbackgroundwidget.h"

#include "ui_interactionbackgroundwidget.h"

InteractionBackgroundWidget::InteractionBackgroundWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::InteractionBackgroundWidget)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

InteractionBackgroundWidget::~InteractionBackgroundWidget()
{
    delete ui;
}
