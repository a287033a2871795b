// Both classroom windows answer the main window's state changes the same way.
#include "threesplitscreenwidget.h"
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

void ThreeSplitScreenWidget::setEventMap()
{
    markMapped(this, {"titleBar", "toolBar"});
    emit sigEventMapped();
}

void WholeBodyScreenWidget::setEventMap()
{
    markMapped(this, {"titleBar", "toolBar", "videoLayout"});
    emit sigEventMapped();
}
