/*
 * Wires a classroom window's outgoing requests to the host that serves them. Each signal of the
 * window's intents object becomes one or more host calls, and the context object bounds the life
 * of those connections. Wiring the same window and context again replaces the earlier connections
 * instead of adding to them.
 */
#include "classroomhost.h"

#include "classroomintents.h"
#include "classroomwindow.h"

ClassroomHost::~ClassroomHost() = default;

void ClassroomHost::connectIntents(ClassroomWindow *window, ClassroomHost *host, QObject *context)
{
    ClassroomIntents *intents = window->intents();
    // The null signal and null slot match everything between these two objects, so a repeated call
    // cannot make one request run its handler twice.
    QObject::disconnect(intents, nullptr, context, nullptr);
    // Direct: the window goes on with its way out once the class is closed.
    QObject::connect(intents, &ClassroomIntents::leaving, context, [window, host] {
        host->closeClass(window);
        host->showMainWidget();
    });
    QObject::connect(intents, &ClassroomIntents::classOver, context, [host] { host->classClosedByStudent(); });
    QObject::connect(intents, &ClassroomIntents::settingsRequested, context, [host] { host->showSettingDialog(); });
    QObject::connect(intents, &ClassroomIntents::refreshRequested, context, [host] { host->reloadChatWebView(); });
    // The mark travels by reference, so what the host writes into it reaches the emitter only
    // through a direct call in the same thread.
    QObject::connect(intents, &ClassroomIntents::screenShotRequested, context,
                     [host](int kind, QString &mark) { host->takeScreenShot(kind, mark); });
    QObject::connect(intents, &ClassroomIntents::screenShotSaved, context,
                     [host](int result, const char *path) { host->screenShotSaved(result, path); });
}
