#pragma once

#include "atrion_export.h"

#include <QSlider>

// A slider that jumps to where it is clicked: a left press on an enabled
// slider takes the value under the pointer at once (the players' one rule,
// CustomSlider::valueAtPixel, along the slider's width) and, when that differs
// from where the slider stood, emits sliderReleased; any other press, a
// disabled slider or one of no width does nothing. The handle is never dragged
// from a press. No window of the frame makes one. GUI thread only.
class ATRION_EXPORT ImSlider : public QSlider
{
    Q_OBJECT
public:
    explicit ImSlider(QWidget *parent = nullptr);
    ~ImSlider() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
