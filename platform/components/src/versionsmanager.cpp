#include "versionsmanager.h"

#include "appproperties.h"
#include "componentslogging.h"
#include "httputil.h"
#include "jsonutil.h"
#include "path.h"
#include "processlauncher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QUrl>

VersionsManager::VersionsManager(QObject *parent)
    : QObject(parent)
{
}

VersionsManager *VersionsManager::getInstance()
{
    static VersionsManager *instance = new VersionsManager;
    return instance;
}

void VersionsManager::setVersionInfo(VersionInfo *info)
{
    if (info != m_versionInfo.get())
        m_versionInfo.reset(info);
}

QString VersionsManager::updaterMode(const QString &upgradeMode)
{
    if (upgradeMode == QLatin1String("normal"))
        return QStringLiteral("reminder");
    if (upgradeMode == QLatin1String("forced"))
        return QStringLiteral("update");
    return upgradeMode;
}

QStringList VersionsManager::updaterArguments(const VersionInfo &info, const QString &mode)
{
    // The notes lose their blanks, as the updater has always received them.
    const QString notes = info.getUpgradeInstruction().trimmed().remove(QLatin1Char(' '));
    return {QString::fromLatin1(kProductId),
            info.getDownloadUrl(),
            mode,
            QCoreApplication::applicationVersion(),
            info.getMaxVersion(),
            QString::fromLatin1(kServerName),
            productName(),
            notes};
}

QString VersionsManager::updaterProgram()
{
    return PATH::Instance().appDir() + QStringLiteral("/update");
}

QString VersionsManager::stagedUpdaterProgram()
{
    return PATH::Instance().tempDir() + QStringLiteral("/update");
}

// The updater runs from "temp", so it can replace everything in the
// application folder, itself included.
bool VersionsManager::prepareUpdater(QString *error) const
{
    const QString source = updaterProgram();
    if (!QFileInfo(source).isExecutable()) {
        *error = QStringLiteral("no updater at %1").arg(source);
        return false;
    }
    QDir temp(PATH::Instance().tempDir());
    if (!temp.exists() && !QDir().mkpath(temp.absolutePath())) {
        *error = QStringLiteral("cannot create %1").arg(temp.absolutePath());
        return false;
    }
    for (const QFileInfo &file : temp.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        QFile::remove(file.absoluteFilePath());
    if (!QFile::copy(source, stagedUpdaterProgram())) {
        *error = QStringLiteral("cannot copy the updater to %1").arg(temp.absolutePath());
        return false;
    }
    return true;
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
    const QByteArray &reply = response.body;
    qCDebug(lcComponents).noquote() << "请求版本结果:" << QString::fromUtf8(reply);
    if (!response.ok())
        return CheckResult::NoOffer;

    QJsonObject object;
    JsonUtil::parseObject(reply, object);
    const QJsonValue payload = JsonUtil::payload(object);
    const QJsonObject fields = payload.isObject() ? payload.toObject() : object;

    auto *info = new VersionInfo;
    info->setIsUpgrade(JsonUtil::toBool(fields.value(QStringLiteral("isUpgrade"))));
    info->setMaxVersion(JsonUtil::toText(fields.value(QStringLiteral("maxVersion"))));
    info->setMinVersion(JsonUtil::toText(fields.value(QStringLiteral("minVersion"))));
    info->setShowExpiration(JsonUtil::toBool(fields.value(QStringLiteral("showExpiration"))));
    info->setTargetVersion(JsonUtil::toText(fields.value(QStringLiteral("targetVersion"))));
    info->setUpgradeMode(JsonUtil::toText(fields.value(QStringLiteral("upgradeMode"))));
    info->setDownloadUrl(JsonUtil::toText(fields.value(QStringLiteral("downloadUrl"))));
    info->setUpgradeInstruction(JsonUtil::toText(fields.value(QStringLiteral("upgradeInstruction"))));
    setVersionInfo(info);

    // Only a package the updater can fetch counts as an offer.
    const QUrl package(info->getDownloadUrl());
    const bool fetchable = package.isValid() && !package.host().isEmpty()
                           && (package.scheme() == QLatin1String("https") || package.scheme() == QLatin1String("http"));
    if (!info->getIsUpgrade() || !fetchable)
        return CheckResult::NoOffer;

    if (info->getUpgradeMode() == QLatin1String("normal") && m_abandonUpdate) {
        qCInfo(lcComponents) << "optional update" << info->getMaxVersion() << "declined before: not offered again";
        return CheckResult::Declined;
    }

    QString error;
    if (!prepareUpdater(&error)) {
        qCWarning(lcComponents) << "update not started:" << error;
        return CheckResult::UpdaterFailed;
    }
    const QStringList arguments = updaterArguments(*info, updaterMode(info->getUpgradeMode()));
    const int started = ProcessLauncher::shellExecute(QStringLiteral("runas"), stagedUpdaterProgram(), arguments,
                                                      PATH::Instance().tempDir());
    if (!ProcessLauncher::succeeded(started)) {
        qCWarning(lcComponents) << "update not started:" << ProcessLauncher::resultText(started);
        return CheckResult::UpdaterFailed;
    }
    qCInfo(lcComponents) << "updater started for version" << info->getMaxVersion();
    emit updaterStarted(arguments);
    return CheckResult::UpdaterStarted;
}
