/*
 * Connects the trust each command was registered with to the query policy: install sets the
 * configured origins, then a policy that looks up a command's trust by name.
 */
#include "corequerypolicy.h"

#include "querycommands.h"

bool CoreQueryPolicy::isPrivileged(const QString &funcName)
{
    return !QueryCommands::instance().trustOf(funcName).admitsAnyPage();
}

QCefTrustedOrigins CoreQueryPolicy::trustedOrigins()
{
    return QCefTrustedOrigins::configured();
}

void CoreQueryPolicy::install()
{
    QCefTrustedOrigins::setCurrent(trustedOrigins());
    QCefQueryPolicy::setPolicy(QCefQueryPolicy::registeredTrustPolicy(
        [](const QString &funcName) { return QueryCommands::instance().trustOf(funcName); }));
}
