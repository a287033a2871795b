/*
 * Keeps the signed-in user's JSON record in the login table and carries a sign-in into the running
 * client. On the way in, the clear token is swapped for a sealed one through LoginTokenCipher; on
 * the way out the swap is reversed, so the sealed form stays between this code and the table.
 * Starting a session hands id, stage and token to process-wide singletons; ending it drops the
 * token from HttpUtil and leaves the stored record alone.
 */
#include "loginrecord.h"

#include "appproperties.h"
#include "configuremanager.h"
#include "dbmanager.h"
#include "httputil.h"
#include "jsonhandler.h"
#include "jsonutil.h"
#include "logiclogging.h"
#include "logintokencipher.h"
#include "secretmatcher.h"
#include "userdatautil.h"

#include <QJsonDocument>

const char LoginRecord::kAutoLoginKey[] = "isAutoLogin";
const char LoginRecord::kTokenKey[] = "lgtk";
const char LoginRecord::kSealedTokenKey[] = "lgtkSealed";

namespace {

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

bool LoginRecord::store(const QJsonObject &record, QString &error)
{
    QJsonObject stored = record;
    // take() removes the clear token from the copy, so it cannot reach the table even when it is
    // empty and sealing is skipped.
    const QString token = stored.take(QLatin1String(kTokenKey)).toString();
    // A sealed text that came with the record is discarded; only one made from this token may be
    // stored.
    stored.remove(QLatin1String(kSealedTokenKey));
    if (!token.isEmpty()) {
        QString sealed;
        // Returning before the table is written keeps the earlier row when sealing fails.
        if (!LoginTokenCipher::Instance().seal(token, sealed, error))
            return false;
        stored.insert(QLatin1String(kSealedTokenKey), sealed);
    }
    return DBManager::updataLoginTable(compact(stored), error);
}

bool LoginRecord::read(QJsonObject &record, QString &error)
{
    QString text;
    if (!DBManager::queryLoginTable(text, error))
        return false;
    if (!JsonHandler::Instance()->stringToObject(text, record, error)) {
        error = QStringLiteral("stored login data is not json");
        return false;
    }

    // The sealed field wins: a clear token beside it is overwritten or removed below.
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
        // store() changes its own copy, so record keeps the clear token for the caller. A failure
        // is only logged and the read still succeeds.
        if (!store(record, migrateError))
            qCWarning(lcLogic) << "Login: sealing the stored token failed:" << migrateError;
    }
    return true;
}

void LoginRecord::startSession(const QJsonObject &user)
{
    const qint64 tmId = JsonUtil::toInt64(user.value(QStringLiteral("tmid")));
    // An id of zero or below leaves the current user id as it was.
    if (tmId > 0)
        UserDataUtil::getInstance()->setUserId(tmId);
    const QString stage = user.value(QStringLiteral("stage")).toString();
    if (!stage.isEmpty())
        ConfigureManager::Instance().setStage(stage);
    const QString token = user.value(QLatin1String(kTokenKey)).toString();
    if (!token.isEmpty()) {
        SecretMatcher::registerSecret(token);
        HttpUtil::getInstance()->setLoginToken(token);
    }
}

void LoginRecord::endSession()
{
    HttpUtil *http = HttpUtil::getInstance();
    // The service hears of the sign-out while the request still carries the
    // login; nobody waits for its reply.
    const QString url = AppProperties::logoutUrl.get();
    // The token is cleared below, so calling this twice posts only once.
    if (http->hasLoginToken() && !url.isEmpty())
        http->postAsync(url, QByteArray());
    http->clearLoginToken();
}
