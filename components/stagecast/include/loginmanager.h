#pragma once

#include "stagecast_export.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

// The stored login as the live class keeps it, and the forced log-out. The
// login is the one record the login commands keep too (LoginRecord: token
// sealed at rest); a forced log-out shares the client's one guard
// (ForcedLogout), so it never runs twice at once, whichever road asks.
// No value of the login data reaches a log. GUI thread only.
class STAGECAST_EXPORT LoginManager : public QObject
{
    Q_OBJECT
public:
    static LoginManager *Instance();

    explicit LoginManager(QObject *parent = nullptr);
    ~LoginManager() override;

    // The stored login data as JSON text, the token in the clear.
    bool getLoginData(QString &data, QString &error);
    // Stores the login (a JSON object) and moves the main window on to url.
    // Refused, with nothing stored and no event sent: an empty url ("url 不能为空"),
    // a url outside the trusted origins, data that is not a JSON object
    // ("用户登录数据不是json": such a text could hold a token that cannot be sealed).
    bool setLoginData(const QString &data, const QString &url, QString &error);
    // Switches the automatic login off: the login held since setLoginData, or
    // the stored one when none is held, stored again with "isAutoLogin" false.
    bool logout();
    // The account was signed in elsewhere: tells the student (message, or the
    // standard text when empty), leaves the live class, then logout. Always true.
    bool forceLogout(const QString &message);

    static const char kEmptyUrlError[];     // "url 不能为空"
    static const char kUntrustedUrlError[]; // "url 不是可信的地址"
    static const char kNotJsonError[];      // "用户登录数据不是json"

private:
    // The login stored by setLoginData in this run; logout keeps it and only
    // changes "isAutoLogin".
    QJsonObject m_loginData;
};
