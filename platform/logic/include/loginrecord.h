#pragma once

#include "logic_export.h"

#include <QJsonObject>
#include <QString>

// The one login record of the client: the login table's row, as every road
// that stores a sign-in writes and reads it (the login commands' Login and the
// live class's LoginManager), so each reads what the other wrote. The login
// token ("lgtk") is sealed with the installation's key before it is stored and
// opened when the row is read; a row of an older client that still holds its
// token in the clear is sealed on the way. Nothing here logs a value of the row.
// GUI thread only.
class LOGIC_EXPORT LoginRecord
{
public:
    // The record with its token in the clear. Fails when nothing is stored or the
    // row is not a JSON object.
    static bool read(QJsonObject &record, QString &error);
    static bool store(const QJsonObject &record, QString &error);

    // The session of a stored sign-in: the user's settings, the school stage
    // and the token of service requests (kept out of every log line).
    static void startSession(const QJsonObject &user);
    // The service is told of the sign-out (logoutUrl, not waited for), then
    // the token of service requests goes.
    static void endSession();

    static const char kAutoLoginKey[];    // "isAutoLogin"
    static const char kTokenKey[];        // "lgtk" (in memory and on the page)
    static const char kSealedTokenKey[];  // "lgtkSealed" (in the table)

    LoginRecord() = delete;
};
