/*
 * Keeps one JSON offer behind a mutex and answers the client's version question from it. set()
 * checks a request and builds the complete offer in a local object, taking the lock only to store
 * it, so reply() hands out the old offer or the new one but not a half-built one. An empty stored
 * object means no offer, and reply() then builds an answer around the installed version.
 */
#include "versionoffer.h"

#include <QRegularExpression>

namespace localservice {

namespace {

// Accepts "7" and "1.2.10"; an empty text, "1..2", "1." and "v1.2" fail.
bool isDotted(const QString &version)
{
    static const QRegularExpression dotted(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return dotted.match(version).hasMatch();
}

} // namespace

QJsonObject VersionOffer::reply(const QString &installedVersion) const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_offer.isEmpty())
            return m_offer;
    }
    return QJsonObject{{QStringLiteral("isUpgrade"), false},
                       {QStringLiteral("maxVersion"), installedVersion},
                       {QStringLiteral("minVersion"), installedVersion},
                       {QStringLiteral("targetVersion"), installedVersion},
                       {QStringLiteral("showExpiration"), false},
                       {QStringLiteral("upgradeMode"), QStringLiteral("normal")},
                       {QStringLiteral("downloadUrl"), QString()},
                       {QStringLiteral("upgradeInstruction"), QString()}};
}

bool VersionOffer::set(const QJsonObject &request, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A non-empty request without isUpgrade counts as an offer; only an empty request or an
    // explicit false withdraws one.
    const QJsonValue isUpgrade = request.value(QStringLiteral("isUpgrade"));
    if (request.isEmpty() || (isUpgrade.isBool() && !isUpgrade.toBool())) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_offer = QJsonObject();
        return true;
    }
    if (!isUpgrade.isUndefined() && !isUpgrade.isBool())
        return fail(QStringLiteral("isUpgrade must be true or false"));

    // Defaults go in first so that the loop below can overwrite them. The keys without a default
    // stay absent, which the later contains() checks rely on.
    QJsonObject offer{{QStringLiteral("isUpgrade"), true},
                      {QStringLiteral("upgradeMode"), QStringLiteral("normal")},
                      {QStringLiteral("upgradeInstruction"), QString()},
                      {QStringLiteral("showExpiration"), false}};
    for (const char *key : {"maxVersion", "downloadUrl", "upgradeMode", "upgradeInstruction", "minVersion", "targetVersion"}) {
        const QJsonValue value = request.value(QLatin1String(key));
        if (value.isUndefined())
            continue;
        if (!value.isString())
            return fail(QStringLiteral("%1 must be a text").arg(QLatin1String(key)));
        offer.insert(QLatin1String(key), value);
    }
    const QJsonValue expiration = request.value(QStringLiteral("showExpiration"));
    if (!expiration.isUndefined()) {
        if (!expiration.isBool())
            return fail(QStringLiteral("showExpiration must be true or false"));
        offer.insert(QStringLiteral("showExpiration"), expiration);
    }
    // A missing maxVersion reads as an empty text, which isDotted() refuses, so this one check
    // covers both the missing and the malformed value.
    const QString maxVersion = offer.value(QStringLiteral("maxVersion")).toString();
    if (!isDotted(maxVersion))
        return fail(QStringLiteral("maxVersion must be dotted numbers"));
    if (!offer.contains(QStringLiteral("downloadUrl")))
        return fail(QStringLiteral("an offer needs its downloadUrl"));
    // With only maxVersion "2.0.1" and a downloadUrl given, minVersion and targetVersion both
    // become "2.0.1".
    if (!offer.contains(QStringLiteral("minVersion")))
        offer.insert(QStringLiteral("minVersion"), maxVersion);
    if (!offer.contains(QStringLiteral("targetVersion")))
        offer.insert(QStringLiteral("targetVersion"), maxVersion);

    std::lock_guard<std::mutex> lock(m_mutex);
    m_offer = offer;
    return true;
}

} // namespace localservice
