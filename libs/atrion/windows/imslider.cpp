#include "imslider.h"

#include "customslider.h"

#include <QMouseEvent>

ImSlider::ImSlider(QWidget *parent) : QSlider(parent) {}

ImSlider::~ImSlider() = default;

void ImSlider::mousePressEvent(QMouseEvent *event)
{
    // Taken here whatever it was: the base class would page towards the click.
    event->accept();
    if (event->button() != Qt::LeftButton || !isEnabled() || width() <= 0)
        return;
    const int value = CustomSlider::valueAtPixel(minimum(), maximum(), event->pos().x(), width());
    if (value == sliderPosition())
        return;
    setValue(value);
    emit sliderReleased();
}
