#include "raindroplabel.h"

#include <QPropertyAnimation>

RaindropLabel::RaindropLabel(QWidget *parent) : QLabel(parent)
{
    setStyleSheet(QStringLiteral(
        "background-color: transparent;image: url(:/vureZiruroDedozoz/Resources/images/redEnveloperaindRop.png);"));
    setFixedSize(kWidth, kHeight);
    setScaledContents(true);
}

RaindropLabel::~RaindropLabel() = default;

void RaindropLabel::start(QPoint &from, QPoint &to, int durationMs)
{
    auto *fall = new QPropertyAnimation(this, "pos", this);
    fall->setStartValue(from);
    fall->setEndValue(to);
    fall->setDuration(durationMs);
    fall->setEasingCurve(QEasingCurve::Linear);
    connect(fall, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    show();
    fall->start();
}
