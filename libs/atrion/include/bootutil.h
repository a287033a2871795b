#pragma once

#include "atrion_export.h"

// The frame's start-up service, for the host: the URL table and the program's
// identity before the controller exists (loadData), the signed-in student and
// the environment once it does (InitData). GUI thread only.
class ATRION_EXPORT BootUtil
{
public:
    // Every server endpoint as an application property (the configured server
    // domain followed by its path), the upload address by environment, the
    // application version, device id, platform words and the shared IM
    // identity (its signature from the configuration). The configuration's one
    // table: ConfigureManager::applyUrlTable. A second call writes it again.
    static void loadData();
    // "userId" and "mobile" (texts) from the stored login, "environment" (an
    // int, 0 when not configured) from the configuration. Needs the
    // controller's init (its login manager): before that it logs and does nothing.
    static void InitData();
    // Shows the after-class assessment form on its own.
    static void testUI();
    // Readies an update before the updater starts: the running version kept
    // in the user's settings ("version"), "temp" of the application folder
    // emptied of its files and the shipped updater copied into it (the
    // product's one road, UpdateUtil::prepareUpdate). True when a runnable
    // updater waits in "temp"; false, logged, when not: its callers start nothing.
    static bool prepareUpdate();
};
