// Linked only into the test variant of the client (Tamsodesk_testvariant): the
// switches come on as the application object is made, before main() shows or
// asks anything, so the product's main.cpp knows nothing of them.

#include "clienttesthook.h"
#include "modalboxlog.h"

#include <QCoreApplication>

namespace {

void installTestSwitches()
{
    ModalBoxLog::installFromEnvironment();
    ClientTestHook::installFromEnvironment();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installTestSwitches)
