#pragma once

#include "components_export.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// One version-check reply.
class COMPONENTS_EXPORT VersionInfo
{
public:
    void setShowExpiration(bool value) { m_showExpiration = value; }
    bool getShowExpiration() const { return m_showExpiration; }
    void setMaxVersion(QString value) { m_maxVersion = std::move(value); }
    QString getMaxVersion() const { return m_maxVersion; }
    void setMinVersion(QString value) { m_minVersion = std::move(value); }
    QString getMinVersion() const { return m_minVersion; }
    void setTargetVersion(QString value) { m_targetVersion = std::move(value); }
    QString getTargetVersion() const { return m_targetVersion; }
    void setIsUpgrade(bool value) { m_isUpgrade = value; }
    bool getIsUpgrade() const { return m_isUpgrade; }
    void setUpgradeMode(QString value) { m_upgradeMode = std::move(value); }
    QString getUpgradeMode() const { return m_upgradeMode; }
    void setUpgradeInstruction(QString value) { m_upgradeInstruction = std::move(value); }
    QString getUpgradeInstruction() const { return m_upgradeInstruction; }
    void setDownloadUrl(QString value) { m_downloadUrl = std::move(value); }
    QString getDownloadUrl() const { return m_downloadUrl; }

private:
    bool m_showExpiration = false;
    QString m_maxVersion;
    QString m_minVersion;
    QString m_targetVersion;
    bool m_isUpgrade = false;
    QString m_upgradeMode; // "normal" or "forced"
    QString m_upgradeInstruction;
    QString m_downloadUrl;
};

// The client's version check at start: asks the service (application
// property versionUrlPlus) and, when a newer version is offered, starts the
// updater from the "temp" folder with its eight arguments. The caller ends
// the client once the updater has started.
class COMPONENTS_EXPORT VersionsManager : public QObject
{
    Q_OBJECT
public:
    enum class CheckResult {
        NoOffer,        // no reply, no offer, or the client is the newest
        Declined,       // an optional update the user declined before
        UpdaterStarted, // the client should end now
        UpdaterFailed,  // the updater could not be prepared or started
    };
    Q_ENUM(CheckResult)

    static constexpr const char *kProductId = "3";
    static constexpr const char *kServerName = "vureZiruroDedozoz";
    // The start-up waits for the version check at most this long: a service that does
    // not answer counts as no offer.
    static constexpr int kVersionCheckTimeoutMs = 5000;
    static QString productName() { return QStringLiteral("Tamso学生端"); }

    static VersionsManager *getInstance();

    void setAbandonUpdate(bool abandon) { m_abandonUpdate = abandon; }
    bool getAbandonUpdate() const { return m_abandonUpdate; }

    // The manager keeps (and owns) the last record.
    void setVersionInfo(VersionInfo *info);
    VersionInfo *getVersionInfo() const { return m_versionInfo.get(); }

    CheckResult checkVersionPlus();

    // The updater's command line: product id, package address, mode, installed
    // version, offered version, server name, product name, notes.
    static QStringList updaterArguments(const VersionInfo &info, const QString &mode);
    // "normal" → "reminder", "forced" → "update", anything else unchanged.
    static QString updaterMode(const QString &upgradeMode);
    // The updater program shipped next to the client and its copy in "temp".
    static QString updaterProgram();
    static QString stagedUpdaterProgram();

signals:
    void updaterStarted(const QStringList &arguments);

private:
    explicit VersionsManager(QObject *parent = nullptr);
    bool prepareUpdater(QString *error) const;

    bool m_abandonUpdate = false;
    std::unique_ptr<VersionInfo> m_versionInfo;
};
