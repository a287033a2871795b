#pragma once

// The client's start-up steps between the single-instance guard and the main
// window, each callable on its own so tests can run them. main() calls them
// in this order.

#include "versionsmanager.h"

#include <QMetaObject>
#include <QStringList>

class ClientStartup
{
public:
    static QString defaultFontFamily() { return QStringLiteral("微软雅黑"); }
    static void applyDefaultFont();

    // The updater restarts the client with "abandonUpdate" as the first
    // argument when the user declined the offered version; any other
    // argument, or that word further back, means nothing.
    static bool isAbandonUpdate(const QStringList &arguments);

    // Folders, then environment, application key and secret of that
    // environment and the endpoint table as application properties. The key
    // and secret also go to the request layer, for the service's own hosts
    // only, and the pages' query policy is set from the same configuration.
    // A configured relay ("Config"/"simRelay": "url", "key") joins the
    // simulated engines to the local stand-in of the real-time clouds.
    static void prepareEnvironment();

    // This run's log file (application properties logFileNamePath and logFile), at the
    // configured level ("Config"/"logLevel": debug, info, warning or critical; every
    // level when it is absent).
    static bool startLog();

    // Records a declined update, then runs the version check. UpdaterStarted
    // means the client must end now.
    static VersionsManager::CheckResult checkForUpdate(const QStringList &arguments);

    // From here on an updater started on any road (the settings dialog's
    // "立即升级") ends the client as the start-up check does, leaving every
    // event loop, the modal ones too: the product the updater restarts must
    // find no running copy.
    static QMetaObject::Connection endWhenUpdaterStarts();
};
