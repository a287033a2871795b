/*
 * Builds the panel from its form without a system frame or opaque window background, leaving the
 * form's background widget to carry the shadow.
 */
#include "feedbackwidget.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>

namespace {

const QColor kShadowColour(QStringLiteral("#444444"));
constexpr int kShadowBlur = 10;

} // namespace

FeedbackWidget::FeedbackWidget(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setColor(kShadowColour);
    shadow->setBlurRadius(kShadowBlur);
    backgroundWidget->setGraphicsEffect(shadow);
}

FeedbackWidget::~FeedbackWidget() = default;

// setupUi connects this slot by its name, so renaming it or the button would break the link.
void FeedbackWidget::on_pushButtonClose_clicked()
{
    hide();
    close();
}
