/*
 * Tells whether an id belongs to a widget of this process; zero, a missing QApplication and calls
 * off the GUI thread answer false.
 */
#include "nativewindow.h"

#include "systemlogging.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

bool NativeWindow::isWindow(quintptr id)
{
    if (id == 0 || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    if (QThread::currentThread() != qApp->thread()) {
        qCWarning(lcSystem, "NativeWindow::isWindow called off the GUI thread");
        return false;
    }
    return QWidget::find(WId(id)) != nullptr;
}
