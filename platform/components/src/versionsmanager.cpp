/*
 * Asks the service for the newest version and starts the updater when the reply offers one.
 * checkVersionPlus fetches the reply, keepReply stores it as the current VersionInfo, and
 * startUpdater turns that into checked arguments and a launch through UpdateController.
 * startOfferedUpdate later works from the stored reply without asking again, so it needs an
 * earlier check that got one. The two entry points map the upgrade mode differently, through
 * updaterMode and settingsMode.
 */
#include "versionsmanager.h"

#include "appproperties.h"
#include "componentslogging.h"
#include "httputil.h"
#include "jsonutil.h"
#include "updatecontroller.h"
#include "updateutil.h"
#include "versionutil.h"

#include <QCoreApplication>
#include <QDebug>

namespace {
// The keys of a whole version reply.
constexpr int kVersionKeys = 8;
} // namespace

// A key that is absent becomes false or an empty text, so the result alone does not tell whether
// the reply was whole; checkVersionPlus counts the keys for that.
VersionInfo VersionInfo::fromReply(const QMap<QString, QVariant> &keys)
{
    const auto text = [&keys](const char *key) { return keys.value(QLatin1String(key)).toString(); };
    VersionInfo info;
    info.setIsUpgrade(keys.value(QStringLiteral("isUpgrade")).toBool());
    info.setMaxVersion(text("maxVersion"));
    info.setMinVersion(text("minVersion"));
    info.setShowExpiration(keys.value(QStringLiteral("showExpiration")).toBool());
    info.setTargetVersion(text("targetVersion"));
    info.setUpgradeMode(text("upgradeMode"));
    info.setDownloadUrl(text("downloadUrl"));
    info.setUpgradeInstruction(text("upgradeInstruction"));
    return info;
}

VersionsManager::VersionsManager(QObject *parent)
    : QObject(parent)
{
}

VersionsManager *VersionsManager::getInstance()
{
    static VersionsManager *instance = new VersionsManager;
    return instance;
}

// Takes ownership of info and deletes the one held before, so pointers from getVersionInfo() do
// not outlive this call. Passing the held object again must do nothing, or reset would delete it
// while keeping its address.
void VersionsManager::setVersionInfo(VersionInfo *info)
{
    if (info != m_versionInfo.get())
        m_versionInfo.reset(info);
}

// Replaces the stored version info whatever the reply holds, even when it offers no update.
QMap<QString, QVariant> VersionsManager::keepReply(const QByteArray &reply)
{
    QMap<QString, QVariant> keys;
    JsonUtil::getVersionPlus(reply, &keys);
    VersionUtil::setVersionInfo(keys);
    setVersionInfo(new VersionInfo(VersionInfo::fromReply(keys)));
    return keys;
}

// An unknown mode gives an empty text, which startUpdater refuses.
QString VersionsManager::updaterMode(const QString &upgradeMode)
{
    if (upgradeMode == QLatin1String("normal"))
        return QStringLiteral("reminder");
    if (upgradeMode == QLatin1String("forced"))
        return QStringLiteral("update");
    return QString();
}

// Differs from updaterMode for "normal": it gives "update", unless the offer was declined, when it
// stays "reminder".
QString VersionsManager::settingsMode(const QString &upgradeMode, bool declined)
{
    if (upgradeMode == QLatin1String("forced"))
        return QStringLiteral("update");
    if (upgradeMode == QLatin1String("normal"))
        return declined ? QStringLiteral("reminder") : QStringLiteral("update");
    return QString();
}

// Removes every space, not just the outer ones: " fix a b " becomes "fixab". Line breaks inside
// the notes stay.
QString VersionsManager::notesArgument(const QString &notes)
{
    return notes.trimmed().remove(QLatin1Char(' '));
}

QStringList VersionsManager::updaterArguments(const VersionInfo &info, const QString &mode)
{
    return UpdateController::updaterArguments(info.getDownloadUrl(), mode, QCoreApplication::applicationVersion(),
                                              info.getMaxVersion(), notesArgument(info.getUpgradeInstruction()));
}

VersionsManager::UpdateStart VersionsManager::startUpdater(const VersionInfo &info, const QString &mode)
{
    if (mode.isEmpty()) {
        qCWarning(lcComponents) << "update not started: upgrade mode" << info.getUpgradeMode() << "starts nothing";
        return UpdateStart::Refused;
    }
    const QStringList arguments = updaterArguments(info, mode);
    QString reason;
    // Checked before prepareUpdate, so that nothing is prepared for arguments that startUpdate
    // would refuse anyway.
    if (!UpdateController::checkArguments(arguments, &reason)) {
        qCWarning(lcComponents) << "update not started:" << reason;
        return UpdateStart::Refused;
    }
    QString error;
    if (!UpdateUtil::prepareUpdate(&error)) {
        qCWarning(lcComponents) << "update not started:" << error;
        return UpdateStart::Failed;
    }
    // Anything but Started counts as Failed here, since the arguments have already passed the
    // check above.
    return UpdateController::getInstance()->startUpdate(arguments) == UpdateController::Started
               ? UpdateStart::Started
               : UpdateStart::Failed;
}

VersionsManager::CheckResult VersionsManager::checkVersionPlus()
{
    const QString url = AppProperties::versionUrlPlus.get();
    if (url.isEmpty()) {
        qCWarning(lcComponents) << "version check skipped: no versionUrlPlus";
        return CheckResult::NoOffer;
    }
    HttpUtil::Request request;
    request.url = url;
    request.timeoutMs = kVersionCheckTimeoutMs;
    const HttpUtil::Response response = HttpUtil::getInstance()->execute(request);
    qCDebug(lcComponents).noquote() << "请求版本结果:" << QString::fromUtf8(response.body);
    // A failed request returns before keepReply, so the info from an earlier reply stays in place.
    if (!response.ok())
        return CheckResult::NoOffer;

    const QMap<QString, QVariant> keys = keepReply(response.body);
    // Not null, as keepReply has just set it.
    const VersionInfo &info = *getVersionInfo();
    // A reply with fewer or more than 8 keys is no offer, even if isUpgrade is true.
    if (keys.size() != kVersionKeys || !info.getIsUpgrade() || info.getDownloadUrl().isEmpty())
        return CheckResult::NoOffer;

    // Only "normal" can be declined; a "forced" update goes on to the updater regardless of
    // m_abandonUpdate.
    if (info.getUpgradeMode() == QLatin1String("normal") && m_abandonUpdate) {
        qCInfo(lcComponents) << "optional update" << info.getMaxVersion() << "declined before: not offered again";
        return CheckResult::Declined;
    }
    // A refused start is reported as no offer, while a failed preparation or launch becomes
    // UpdaterFailed.
    switch (startUpdater(info, updaterMode(info.getUpgradeMode()))) {
    case UpdateStart::Started:
        return CheckResult::UpdaterStarted;
    case UpdateStart::Refused:
        return CheckResult::NoOffer;
    case UpdateStart::Failed:
        break;
    }
    return CheckResult::UpdaterFailed;
}

VersionsManager::UpdateStart VersionsManager::startOfferedUpdate()
{
    const VersionInfo *info = getVersionInfo();
    if (!info || !info->getIsUpgrade()) {
        qCWarning(lcComponents) << "update not started: the last version reply offers none";
        return UpdateStart::Refused;
    }
    return startUpdater(*info, settingsMode(info->getUpgradeMode(), m_abandonUpdate));
}
