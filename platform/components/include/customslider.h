#pragma once

#include "components_export.h"
#include "markslider.h"

// The players' slider: a press jumps to the pressed point and reports its
// value (sigMousePressed), dragging follows the pointer, and the release
// reports where it ended (sigMouseReleased). It carries marks (MarkSlider).
class COMPONENTS_EXPORT CustomSlider : public MarkSlider
{
    Q_OBJECT
public:
    explicit CustomSlider(QWidget *parent = nullptr);
    explicit CustomSlider(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~CustomSlider() override;

    // The value under a point of the slider, within its range.
    int valueAt(const QPoint &pos) const;
    // The one rule of every slider that jumps where it is pressed: the value
    // pixel pixels along a span pixels long (from the far end when upsideDown),
    // minimum + (maximum - minimum) x pixel / span in double precision,
    // truncated; the pixel is held within the span, and a span of 0 or less
    // gives the minimum.
    static int valueAtPixel(int minimum, int maximum, int pixel, int span, bool upsideDown = false);

signals:
    void sigMousePressed(int value);
    void sigMouseReleased(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
};
