#pragma once

#include "logic_export.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

// The stored sign-in of the client: one login record (the login page's user
// JSON plus "isAutoLogin") in the login table of the client database, kept by
// LoginRecord (token sealed at rest, never in a log line).
//
// A sign-in stored here also starts the session (the user's settings, the
// school stage, the token of service requests) and sends the main window the
// CustomEvent LoginFinished with the page address to open; a sign-out clears
// automatic sign-in and sends LogoutFinished. GUI thread only.
class LOGIC_EXPORT Login : public QObject
{
    Q_OBJECT
public:
    static Login &Instance();

    // The stored record as JSON text, the token in the clear. A record of an
    // older client that still holds its token in the clear is sealed on the
    // way. Fails when nothing is stored.
    bool getLoginData(QString &data, QString &error);
    // data: the user JSON of the login page ("tmid", "lgtk", "nick", "stage",
    // "mobile", "grad", ...; "isAutoLogin" optional, true when absent);
    // url: the page to open once signed in, not empty.
    bool setLoginData(const QString &data, const QString &url, QString &error);
    // Clears automatic sign-in, ends the session and sends LogoutFinished.
    bool quitLogin(QString &error);
    // The account was taken over elsewhere: tells the student (message, or
    // the standard text when empty), runs closeWindows, then quitLogin. A
    // call while a forced log-out of any road is under way (ForcedLogout)
    // returns true at once and does nothing.
    bool forceQuitLogin(const QString &message, const std::function<void()> &closeWindows);
    bool forceQuitLogin(const QString &message, const std::function<void()> &closeWindows,
                        QString &error);

    // The student of the last stored sign-in in this run, 0 before.
    qint64 currentTmId() const { return m_tmId; }
    bool isForcedQuitOpen() const;

signals:
    void loggedIn(qint64 tmId);
    void loggedOut();

private:
    Login();
    ~Login() override;

    qint64 m_tmId = 0;
};
