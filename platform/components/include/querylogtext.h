#pragma once

#include "components_export.h"

#include <QString>

// Exported for core, whose query road logs each query through it.
//
// Web queries are logged for support, but they may carry the login token,
// engine tokens or user signatures. This gives the text that may be logged.
class COMPONENTS_EXPORT QueryLogText
{
public:
    // LOGIN commands by their name alone; any other query masked as every log
    // writer masks (SecretMatcher), also inside JSON texts carried as parameters.
    static QString redacted(const QString &request);
    // The same for a query whose name was read already: nothing is parsed.
    // Every rule of what a query may log lives here.
    static QString redacted(const QString &funcName, const QString &request);
};
