/*
 * Sets up a frameless, translucent dialog window that Qt deletes once it closes, so a pointer to
 * it must not be used after that.
 */
#include "redenveloperainwidget.h"

RedEnvelopeRainWidget::RedEnvelopeRainWidget(QWidget *parent, int seconds)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint), m_seconds(seconds)
{
    setObjectName(QStringLiteral("RedEnvelopeRainWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    start();
}

RedEnvelopeRainWidget::~RedEnvelopeRainWidget() = default;

void RedEnvelopeRainWidget::start()
{
}
