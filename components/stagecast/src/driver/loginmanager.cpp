#include "loginmanager.h"

#include "configuremanager.h"
#include "customevent.h"
#include "forcedlogout.h"
#include "interactionlivemanager.h"
#include "jsonhandler.h"
#include "loginrecord.h"
#include "qcefquerypolicy.h"
#include "stagecastlogging.h"

#include <QUrl>

const char LoginManager::kEmptyUrlError[] = "url 不能为空";
const char LoginManager::kUntrustedUrlError[] = "url 不是可信的地址";
const char LoginManager::kNotJsonError[] = "用户登录数据不是json";

LoginManager *LoginManager::Instance()
{
    static LoginManager instance;
    return &instance;
}

LoginManager::LoginManager(QObject *parent) : QObject(parent) {}

LoginManager::~LoginManager() = default;

bool LoginManager::getLoginData(QString &data, QString &error)
{
    QJsonObject record;
    if (!LoginRecord::read(record, error))
        return false;
    data = JsonHandler::Instance()->objectToString(record);
    return true;
}

bool LoginManager::setLoginData(const QString &data, const QString &url, QString &error)
{
    if (url.isEmpty()) {
        error = QString::fromUtf8(kEmptyUrlError);
        qCWarning(lcStagecast) << "[setLoginData]" << error;
        return false;
    }
    // The main window opens this address signed in: only one of the client's own.
    if (!QCefTrustedOrigins::current().isTrusted(QUrl(url))) {
        error = QString::fromUtf8(kUntrustedUrlError);
        qCWarning(lcStagecast) << "[setLoginData]" << error;
        return false;
    }
    QJsonObject login;
    QString parseError;
    if (!JsonHandler::Instance()->stringToObject(data, login, parseError)) {
        // Not stored: a text that is not JSON could hold a token that cannot be sealed.
        error = QString::fromUtf8(kNotJsonError);
        qCWarning(lcStagecast) << "[setLoginData]" << error << parseError;
        return false;
    }
    if (!LoginRecord::store(login, error)) {
        qCWarning(lcStagecast) << "[setLoginData] storing the login failed:" << error;
        return false;
    }
    m_loginData = login;
    ConfigureManager::Instance().setUserLoginData(login);
    LoginRecord::startSession(login);
    CustomEvent::sendToMainWindow(CustomEvent::LoginFinished, url);
    return true;
}

bool LoginManager::logout()
{
    QJsonObject login = m_loginData;
    if (login.isEmpty()) {
        // Started with an automatic login: the stored one, not an empty record.
        QString readError;
        if (!LoginRecord::read(login, readError))
            login = QJsonObject();
    }
    login.insert(QLatin1String(LoginRecord::kAutoLoginKey), false);
    QString error;
    if (!LoginRecord::store(login, error)) {
        qCWarning(lcStagecast) << "退出登录设置自动登录为false失败" << error;
        return false;
    }
    m_loginData = login;
    ConfigureManager::Instance().setUserLoginData(login);
    LoginRecord::endSession();
    CustomEvent::sendToMainWindow(CustomEvent::LogoutFinished, QString());
    return true;
}

bool LoginManager::forceLogout(const QString &message)
{
    // One at a time for the whole client: under way already, from this road or
    // the login commands', this request is the same one.
    ForcedLogout::run(
        message, [] { InteractionLiveManager::getInstance()->logout(); }, [this] { logout(); });
    return true;
}
