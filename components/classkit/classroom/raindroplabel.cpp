#include "raindroplabel.h"

#include <QPainter>
#include <QPropertyAnimation>

RaindropLabel::RaindropLabel(QWidget *parent) : RaindropLabel(parent, QLatin1String(kPicture)) {}

RaindropLabel::RaindropLabel(QWidget *parent, const QString &picturePath)
    : QLabel(parent), m_picturePath(picturePath), m_picture(picturePath)
{
    // What a style sheet's "image" would show, without a style sheet per drop:
    // its parsing and polish cost more than the fall itself.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kWidth, kHeight);
    setScaledContents(true);
}

RaindropLabel::~RaindropLabel() = default;

void RaindropLabel::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QSize shown = m_picture.size();
    if (shown.width() > width() || shown.height() > height())
        shown.scale(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), shown);
    target.moveCenter(rect().center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, m_picture);
}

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
