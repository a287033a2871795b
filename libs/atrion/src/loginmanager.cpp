/*
 * Passes login data requests, logout and forced logout on to the Login singleton, logging a logout
 * that fails.
 */
#include "atrion/loginmanager.h"

#include "atrionlogging.h"
#include "controller.h"
#include "login.h"

namespace atrion {

LoginManager *LoginManager::Instance()
{
    static LoginManager instance;
    return &instance;
}

LoginManager::LoginManager(QObject *parent) : QObject(parent) {}

LoginManager::~LoginManager() = default;

bool LoginManager::getLoginData(QString &data, QString &error)
{
    return Login::Instance().getLoginData(data, error);
}

bool LoginManager::logout()
{
    QString error;
    if (!Login::Instance().quitLogin(error)) {
        qCWarning(lcAtrion) << "退出登录设置自动登录为false失败" << error;
        return false;
    }
    return true;
}

bool LoginManager::forceLogout(const QString &message)
{
    // Controller::logout() goes along as a callback, so Login decides when the windows close; the
    // true returned does not tell whether it ran.
    Login::Instance().forceQuitLogin(message, [] { Controller::getInstance()->logout(); });
    return true;
}

} // namespace atrion
