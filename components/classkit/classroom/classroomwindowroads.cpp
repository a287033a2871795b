#include "classroomwindowroads.h"

#include <QCloseEvent>
#include <QWidget>

namespace ClassroomWindowRoads {

void afterMapped(QWidget *window, const std::function<void()> &showBars)
{
    QMetaObject::invokeMethod(window, [window, showBars] {
        if (window->isVisible())
            showBars();
    }, Qt::QueuedConnection);
}

void closeByOwnRoad(QWidget *window, QCloseEvent *event, const std::function<void()> &road)
{
    event->ignore();
    QMetaObject::invokeMethod(window, [window, road] {
        if (window->isVisible())
            road();
    }, Qt::QueuedConnection);
}

} // namespace ClassroomWindowRoads
