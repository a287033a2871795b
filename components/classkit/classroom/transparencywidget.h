#pragma once

#include "classkit_export.h"

#include "ui_transparencywidget.h"

#include <QWidget>

// The invisible window that carries the link-mic pop-ups of the three-split
// classrooms above the courseware and video windows. It spans the courseware
// area and half of the gap between it and the teacher column, as high as the
// screen; its size is fixed once, when it is built. The window shows and
// hides it with its pop-ups.
class CLASSKIT_EXPORT TransparencyWidget : public QWidget, public Ui::TransparencyWidget
{
    Q_OBJECT
public:
    explicit TransparencyWidget(QWidget *parent = nullptr);

    // The overlay's width for a screen width and the layout's courseware and
    // teacher widths: P + (W - P - T) x 0.5, truncated toward zero.
    static int overlayWidth(int screenWidth, int coursewareWidth, int teacherWidth);
};
