#pragma once
// Writes the client's configuration for a run against a local service: the
// shipped configure.json with the server domain, the login page, the game
// page, the upload, crash, analytics and log addresses pointing at the service,
// and, when given, the application credentials and the relay with its key.

#include <QString>

namespace localservice {

struct ClientConfigTarget {
    QString serviceUrl;   // "http://127.0.0.1:<port>/"
    QString relayUrl;     // empty: no relay
    QString relayKey;
    QString appKey;       // empty: the shipped credentials stay
    QString appSecret;
};

class ClientConfig
{
public:
    static bool write(const QString &shippedPath, const QString &outputPath, const ClientConfigTarget &target,
                      QString *error);
};

} // namespace localservice
