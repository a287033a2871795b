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
