#pragma once

// What the updater takes from the product's configuration JSON
// ("config/configure.json" of the installed version), section "Config":
//   "updatePublicKey": the Ed25519 key that update packages are signed with;
//   "updateCaFile": an extra CA certificate file (PEM) to trust for the
//     package host, besides the system's; only a test installation names one.

#include <QString>

namespace updater {

struct ProductConfiguration
{
    QString publicKey;
    QString caFile;

    static ProductConfiguration read(const QString &configurationFile);
};

} // namespace updater
