#pragma once

#include "logic_export.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

// The stored sign-in of the client: one login record (the login page's user
// JSON plus "isAutoLogin") in the login table of the client database, written
// with bound values. The login token ("lgtk") is sealed with the
// installation's key before it is stored (LoginTokenCipher) and opened again
// when the record is read; it never reaches a log line.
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
    // second call while the notice is open returns true at once.
    bool forceQuitLogin(const QString &message, const std::function<void()> &closeWindows);
    bool forceQuitLogin(const QString &message, const std::function<void()> &closeWindows,
                        QString &error);

    // The student of the last stored sign-in in this run, 0 before.
    qint64 currentTmId() const { return m_tmId; }
    bool isForcedQuitOpen() const { return m_forcedQuitOpen; }

    static const char kAutoLoginKey[];     // "isAutoLogin"
    static const char kTokenKey[];         // "lgtk" (in memory and on the page)
    static const char kSealedTokenKey[];   // "lgtkSealed" (in the table)
    static const char kForcedQuitText[];   // "该账号在其他设备登录，您已被迫下线!"

signals:
    void loggedIn(qint64 tmId);
    void loggedOut();

private:
    Login();
    ~Login() override;

    bool storeRecord(const QJsonObject &record, QString &error);
    bool readRecord(QJsonObject &record, QString &error);
    void startSession(const QJsonObject &user);
    static void sendToMainWindow(int role, const QString &message);

    qint64 m_tmId = 0;
    bool m_forcedQuitOpen = false;
};
