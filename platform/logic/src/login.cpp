#include "login.h"

#include "configuremanager.h"
#include "customevent.h"
#include "dbmanager.h"
#include "httputil.h"
#include "jsonhandler.h"
#include "jsonutil.h"
#include "logiclogging.h"
#include "logintokencipher.h"
#include "managerwindow.h"
#include "modalbox.h"
#include "userdatautil.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QMainWindow>

const char Login::kAutoLoginKey[] = "isAutoLogin";
const char Login::kTokenKey[] = "lgtk";
const char Login::kSealedTokenKey[] = "lgtkSealed";
const char Login::kForcedQuitText[] = "该账号在其他设备登录，您已被迫下线!";

namespace {

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

Login &Login::Instance()
{
    static Login instance;
    return instance;
}

Login::Login() : QObject(nullptr) {}

Login::~Login() = default;

bool Login::storeRecord(const QJsonObject &record, QString &error)
{
    QJsonObject stored = record;
    const QString token = stored.take(QLatin1String(kTokenKey)).toString();
    stored.remove(QLatin1String(kSealedTokenKey));
    if (!token.isEmpty()) {
        QString sealed;
        if (!LoginTokenCipher::Instance().seal(token, sealed, error))
            return false;
        stored.insert(QLatin1String(kSealedTokenKey), sealed);
    }
    return DBManager::updataLoginTable(compact(stored), error);
}

bool Login::readRecord(QJsonObject &record, QString &error)
{
    QString text;
    if (!DBManager::queryLoginTable(text, error))
        return false;
    if (!JsonHandler::Instance()->stringToObject(text, record, error)) {
        error = QStringLiteral("stored login data is not json");
        return false;
    }

    if (record.contains(QLatin1String(kSealedTokenKey))) {
        QString token;
        QString openError;
        const QString sealed = record.take(QLatin1String(kSealedTokenKey)).toString();
        if (LoginTokenCipher::Instance().open(sealed, token, openError)) {
            record.insert(QLatin1String(kTokenKey), token);
        } else {
            // Without its key the token is gone: the student signs in again.
            qCWarning(lcLogic) << "Login: stored token dropped:" << openError;
            record.remove(QLatin1String(kTokenKey));
            record.insert(QLatin1String(kAutoLoginKey), false);
        }
    } else if (!record.value(QLatin1String(kTokenKey)).toString().isEmpty()) {
        // An older client stored the token in the clear: seal it now.
        QString migrateError;
        if (!storeRecord(record, migrateError))
            qCWarning(lcLogic) << "Login: sealing the stored token failed:" << migrateError;
    }
    return true;
}

bool Login::getLoginData(QString &data, QString &error)
{
    QJsonObject record;
    if (!readRecord(record, error))
        return false;
    data = compact(record);
    return true;
}

bool Login::setLoginData(const QString &data, const QString &url, QString &error)
{
    if (url.isEmpty()) {
        error = QStringLiteral("url 不能为空");
        qCWarning(lcLogic) << "[setLoginData]" << error;
        return false;
    }
    QJsonObject user;
    if (!JsonHandler::Instance()->stringToObject(data, user, error)) {
        // Not stored at all: a text that is not JSON could hold a token we cannot seal.
        error = QStringLiteral("用户登录数据不是json");
        qCWarning(lcLogic) << "[setLoginData]" << error;
        return false;
    }
    if (!user.value(QLatin1String(kAutoLoginKey)).isBool())
        user.insert(QLatin1String(kAutoLoginKey), true);

    if (!storeRecord(user, error)) {
        qCWarning(lcLogic) << "[setLoginData] storing the login failed:" << error;
        return false;
    }
    startSession(user);
    qCInfo(lcLogic) << "Login: signed in, user" << m_tmId;
    emit loggedIn(m_tmId);
    sendToMainWindow(CustomEvent::LoginFinished, url);
    return true;
}

void Login::startSession(const QJsonObject &user)
{
    m_tmId = JsonUtil::toInt64(user.value(QStringLiteral("tmid")));
    if (m_tmId > 0)
        UserDataUtil::getInstance()->setUserId(m_tmId);
    const QString stage = user.value(QStringLiteral("stage")).toString();
    if (!stage.isEmpty())
        ConfigureManager::Instance().setStage(stage);
    const QString token = user.value(QLatin1String(kTokenKey)).toString();
    if (!token.isEmpty())
        HttpUtil::getInstance()->setLoginToken(token);
}

bool Login::quitLogin(QString &error)
{
    QJsonObject record;
    QString readError;
    if (readRecord(record, readError)) {
        record.insert(QLatin1String(kAutoLoginKey), false);
        if (!storeRecord(record, error)) {
            qCWarning(lcLogic) << "退出登录设置自动登录为false失败" << error;
            return false;
        }
    }
    // With nothing stored there is no automatic sign-in to clear.
    HttpUtil::getInstance()->clearLoginToken();
    qCInfo(lcLogic) << "Login: signed out, user" << m_tmId;
    emit loggedOut();
    sendToMainWindow(CustomEvent::LogoutFinished, QString());
    return true;
}

bool Login::forceQuitLogin(const QString &message, const std::function<void()> &closeWindows)
{
    QString error;
    return forceQuitLogin(message, closeWindows, error);
}

bool Login::forceQuitLogin(const QString &message, const std::function<void()> &closeWindows,
                           QString &error)
{
    if (m_forcedQuitOpen)
        return true;
    m_forcedQuitOpen = true;
    const QString text = message.isEmpty() ? QString::fromUtf8(kForcedQuitText) : message;
    ModalBox::information(ManagerWindow::Instance().getMainWindowPtr(), QStringLiteral("提示"), text);
    m_forcedQuitOpen = false;

    if (closeWindows)
        closeWindows();
    return quitLogin(error);
}

void Login::sendToMainWindow(int role, const QString &message)
{
    QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
    if (!mainWindow) {
        qCWarning(lcLogic) << "Login: no main window for the event" << Qt::hex << role;
        return;
    }
    CustomEvent event(role, message);
    QCoreApplication::sendEvent(mainWindow, &event);
}
