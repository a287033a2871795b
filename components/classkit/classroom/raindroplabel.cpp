#include "raindroplabel.h"

#include <QPaintEvent>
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

void RaindropLabel::paintEvent(QPaintEvent *event)
{
    if (m_picture.isNull())
        return;
    QSize shown = m_picture.size();
    const bool scaled = shown.width() > width() || shown.height() > height();
    if (scaled)
        shown.scale(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), shown);
    target.moveCenter(rect().center());
    // The picture fills a fraction of the drop, and the drops of a rain
    // overlap: most of their paints are for the empty rest.
    if (!event->region().intersects(target))
        return;
    QPainter painter(this);
    if (scaled)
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
