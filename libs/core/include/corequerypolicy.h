#pragma once

#include "core_export.h"

#include "qcefquerypolicy.h"

#include <QStringList>

// The client's query policy. Commands that run SQL, touch files, control the
// window or hand out the login data or the login token answer only pages of
// trusted origins; every other page gets "permission denied" for them.
// Trusted: the client's own local pages and the hosts the configuration
// names for the service, its login page and classroom games.
class CORE_EXPORT CoreQueryPolicy
{
public:
    // Whole names, or prefixes ending with ".".
    static QStringList privilegedNames();
    static bool isPrivileged(const QString &funcName);

    static QCefTrustedOrigins trustedOrigins();

    // Sets the policy for every view; the client calls it once at start,
    // after the configuration is loaded.
    static void install();
};
