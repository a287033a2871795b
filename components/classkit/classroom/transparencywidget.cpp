/*
 * Builds a frameless translucent window and sizes it once from the stored courseware and teacher
 * widths and the screen, so later changes to those do not reach it.
 */
#include "transparencywidget.h"

#include "appproperties.h"
#include "classroomscreen.h"

TransparencyWidget::TransparencyWidget(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The three-split window writes both before it builds the overlay.
    const int coursewareWidth = AppProperties::widgetPptVideoWidth.get();
    const int teacherWidth = AppProperties::widgetTeacherVideoWidth.get();
    const QRect screen = ClassroomScreen::geometry();
    setFixedSize(overlayWidth(screen.width(), coursewareWidth, teacherWidth), screen.height());
}

int TransparencyWidget::overlayWidth(int screenWidth, int coursewareWidth, int teacherWidth)
{
    // Widths 2560, 1440 and 480 leave 640, half of which is added: 1760.
    return int(coursewareWidth + (screenWidth - coursewareWidth - teacherWidth) * 0.5);
}
