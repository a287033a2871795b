#pragma once

#include "atrion_export.h"

#include <QObject>
#include <QString>

namespace atrion {

// The frame's stored login and forced log-out: a face over the client's one
// login store (logic's Login, over LoginRecord: the token sealed at rest) and
// its one forced log-out (ForcedLogout, never twice at once, whichever road
// asks). No value of the login data reaches a log. GUI thread only.
class ATRION_EXPORT LoginManager : public QObject
{
    Q_OBJECT
public:
    // The function-local instance (the course entry's login copy reads it).
    static LoginManager *Instance();

    explicit LoginManager(QObject *parent = nullptr);
    ~LoginManager() override;

    // The stored login record as JSON text, the token in the clear; false with
    // the reason when nothing is stored.
    bool getLoginData(QString &data, QString &error);
    // Automatic sign-in off in the stored record, the session ended, the main
    // window told (its sign-out event).
    bool logout();
    // The account was signed in elsewhere: the student is told (message, or the
    // standard text when empty), the frame's class left (Controller::logout),
    // then logout. Always true.
    bool forceLogout(const QString &message);
};

} // namespace atrion
