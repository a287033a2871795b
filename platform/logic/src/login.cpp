/*
 * Signs the student in and out on top of LoginRecord, which does the storing. In both directions
 * the record is written first, then the session starts or ends, then the signal and the main
 * window's event go out, so whoever hears of the change finds the record and session already
 * settled. A failed write stops before the session is touched. The forced log-out runs the same
 * quitLogin, guarded by ForcedLogout.
 */
#include "login.h"

#include "customevent.h"
#include "forcedlogout.h"
#include "jsonhandler.h"
#include "jsonutil.h"
#include "logiclogging.h"
#include "loginrecord.h"

#include <QDebug>

Login &Login::Instance()
{
    static Login instance;
    return instance;
}

Login::Login() : QObject(nullptr) {}

Login::~Login() = default;

bool Login::isForcedQuitOpen() const
{
    return ForcedLogout::isUnderWay();
}

bool Login::getLoginData(QString &data, QString &error)
{
    QJsonObject record;
    if (!LoginRecord::read(record, error))
        return false;
    data = JsonHandler::Instance()->objectToString(record);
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
    // A flag that is absent or not a bool becomes true; an explicit false from the page is kept.
    if (!user.value(QLatin1String(LoginRecord::kAutoLoginKey)).isBool())
        user.insert(QLatin1String(LoginRecord::kAutoLoginKey), true);

    if (!LoginRecord::store(user, error)) {
        qCWarning(lcLogic) << "[setLoginData] storing the login failed:" << error;
        return false;
    }
    // Set only once the record is stored, so a failed sign-in keeps the previous student's id.
    m_tmId = JsonUtil::toInt64(user.value(QStringLiteral("tmid")));
    LoginRecord::startSession(user);
    qCInfo(lcLogic) << "Login: signed in, user" << m_tmId;
    emit loggedIn(m_tmId);
    CustomEvent::sendToMainWindow(CustomEvent::LoginFinished, url);
    return true;
}

bool Login::quitLogin(QString &error)
{
    QJsonObject record;
    QString readError;
    // A record that cannot be read does not block the sign-out, and its error is not passed on.
    // One that was read but cannot be written back does, as automatic sign-in would still be on.
    if (LoginRecord::read(record, readError)) {
        record.insert(QLatin1String(LoginRecord::kAutoLoginKey), false);
        if (!LoginRecord::store(record, error)) {
            qCWarning(lcLogic) << "退出登录设置自动登录为false失败" << error;
            return false;
        }
    }
    // With nothing stored there is no automatic sign-in to clear.
    LoginRecord::endSession();
    // The id is not reset on sign-out, so currentTmId keeps naming the last student.
    qCInfo(lcLogic) << "Login: signed out, user" << m_tmId;
    emit loggedOut();
    CustomEvent::sendToMainWindow(CustomEvent::LogoutFinished, QString());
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
    // The lambda borrows signedOut and error by reference, which works because run calls it before
    // returning. If run declines, the lambda is not called and signedOut stays true.
    bool signedOut = true;
    // Another road's forced log-out under way: this one is the same, already handled.
    ForcedLogout::run(message, closeWindows, [&] { signedOut = quitLogin(error); });
    return signedOut;
}
