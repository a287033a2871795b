#pragma once

#include "core_export.h"

#include "qcefquerypolicy.h"

// Exported beyond the dispatcher's own classes because the client installs it at start.
//
// The client's query policy. Each command was registered with the kinds of
// page that may call it (QueryCommands); the policy compares that with the
// kinds of the asking page's origin in the process-wide trusted-origin list,
// which it fills from the configuration: the client's own local pages and
// the hosts the configuration names for the service, its login page and
// classroom games. A page that may not call a command gets "permission denied".
class CORE_EXPORT CoreQueryPolicy
{
public:
    // True for a command that not every page may call.
    static bool isPrivileged(const QString &funcName);

    // The trusted origins the configuration names, each with its kind.
    static QCefTrustedOrigins trustedOrigins();

    // Fills the trusted-origin list and sets the policy for every view; the
    // client calls it once at start, after the configuration is loaded.
    static void install();
};
