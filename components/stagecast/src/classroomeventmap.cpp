// The whole-body window answers the main window's state changes.
#include "wholebodyscreenwidget.h"

namespace {

void markMapped(QWidget *window, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (QWidget *widget = window->findChild<QWidget *>(QLatin1String(name)))
            widget->setAttribute(Qt::WA_Mapped);
    }
    window->update();
}

} // namespace

void WholeBodyScreenWidget::setEventMap()
{
    markMapped(this, {"titleBar", "toolBar", "videoLayout"});
    emit sigEventMapped();
}
