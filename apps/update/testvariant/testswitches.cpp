// Linked only into the test variant of the updater (update_testvariant): the
// scripted presses come on as the application object is made, so the
// product's main.cpp knows nothing of them.

#include "scriptedpresses.h"

#include <QCoreApplication>

namespace {

void installTestSwitches()
{
    updater::ScriptedPresses::installFromEnvironment();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installTestSwitches)
