/*
 * Carries a role and a text to the main window registered in ManagerWindow, delivering them before
 * sendToMainWindow returns.
 */
#include "customevent.h"

#include "managerwindow.h"
#include "winkeeperlogging.h"

#include <QCoreApplication>
#include <QMainWindow>

static_assert(CustomEvent::kEventType == 1016, "peers compare the event type with 1016");

CustomEvent::CustomEvent(int messageRole, const QString &message)
    : QEvent(kEventType)
    , m_messageRole(messageRole)
    , m_message(message)
{
}

CustomEvent::~CustomEvent() = default;

int CustomEvent::messageRole() const
{
    return m_messageRole;
}

QString CustomEvent::message() const
{
    return m_message;
}

bool CustomEvent::sendToMainWindow(int messageRole, const QString &message)
{
    QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
    if (!mainWindow) {
        qCWarning(lcWinkeeper) << "CustomEvent: no main window for the event" << Qt::hex << messageRole;
        return false;
    }
    // The event can live on the stack because sendEvent neither keeps nor deletes it; postEvent
    // would take ownership and need a heap object. True means delivered, not that the window
    // handled it.
    CustomEvent event(messageRole, message);
    QCoreApplication::sendEvent(mainWindow, &event);
    return true;
}
