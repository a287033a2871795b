/*
 * Draws a dimmed spinner over a widget by living as its child: a timer advances the angle and asks
 * for a repaint, while an event filter on the parent keeps the overlay's size and stacking order
 * current.
 */
#include "loadingoverlay.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

LoadingOverlay::LoadingOverlay(QWidget *target)
    : QWidget(target)
{
    setObjectName(QStringLiteral("loadingOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(target->rect());
    target->installEventFilter(this);

    m_timer.setInterval(kFrameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The modulo keeps the angle in 0 to 359: at 330 the next step gives 360 % 360 = 0.
        m_angle = (m_angle + kStepDegrees) % 360;
        update();
    });
    m_timer.start();
    raise();
    show();
}

bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise();  // stay above views the page creates later
    }
    // The event is passed on rather than consumed, so the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 40));

    QRectF arcRect(0, 0, kSpinnerSize, kSpinnerSize);
    arcRect.moveCenter(QRectF(rect()).center());
    QPen pen(QColor(0x00, 0x99, 0xff), 4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt angles are in 1/16 degree, counter-clockwise: spin clockwise.
    painter.drawArc(arcRect, -m_angle * 16, 270 * 16);
}
