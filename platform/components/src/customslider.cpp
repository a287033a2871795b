/*
 * A slider that jumps straight to the pointer on a left press and follows it while dragged.
 * m_dragging is set by that press and cleared by the left release; between them moves are handled
 * here, and other mouse events go on to MarkSlider. sigMousePressed and sigMouseReleased frame the
 * drag, each with the slider's value at that moment.
 */
#include "customslider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>

CustomSlider::CustomSlider(QWidget *parent) : MarkSlider(parent) {}

CustomSlider::CustomSlider(Qt::Orientation orientation, QWidget *parent) : MarkSlider(orientation, parent) {}

CustomSlider::~CustomSlider() = default;

int CustomSlider::valueAt(const QPoint &pos) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    int pixel = 0;
    int span = 0;
    if (orientation() == Qt::Horizontal) {
        // The handle's middle can travel only the groove less one handle length. With a groove of
        // 210 from 0 and a handle of 10, the span is 200, and a pointer at 105 gives pixel 100,
        // the middle.
        span = groove.width() - handle.width();
        pixel = pos.x() - groove.x() - handle.width() / 2;
    } else {
        span = groove.height() - handle.height();
        pixel = pos.y() - groove.y() - handle.height() / 2;
    }
    // The option knows which way the slider grows (vertical ones upwards).
    return valueAtPixel(minimum(), maximum(), pixel, span, option.upsideDown);
}

int CustomSlider::valueAtPixel(int minimum, int maximum, int pixel, int span, bool upsideDown)
{
    // A groove no longer than the handle leaves no travel, and the division below needs a span
    // above zero.
    if (span <= 0)
        return minimum;
    int along = qBound(0, pixel, span);
    // Counts from the other end: pixel 0 of 200 becomes 200, the maximum.
    if (upsideDown)
        along = span - along;
    // Doubles keep a very wide range from overflowing int. From 0 to 100 over 200 pixels, pixel 51
    // gives 25.5, cut to 25.
    const double value = double(minimum) + (double(maximum) - double(minimum)) * (double(along) / double(span));
    return int(std::trunc(value));
}

void CustomSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        MarkSlider::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // Comes before setValue, so that listeners to the value change already see the slider as held.
    setSliderDown(true);
    const int value = valueAt(event->pos());
    setValue(value);
    event->accept();
    emit sigMousePressed(value);
}

void CustomSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        setValue(valueAt(event->pos()));
        event->accept();
        return;
    }
    MarkSlider::mouseMoveEvent(event);
}

void CustomSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        MarkSlider::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    setSliderDown(false);
    event->accept();
    // Sends the value the drag last set; the release point is not mapped again.
    emit sigMouseReleased(value());
}
