#pragma once

#include "components_export.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// One version-check reply.
class COMPONENTS_EXPORT VersionInfo
{
public:
    // The record of the keys JsonUtil::getVersionPlus read: a key the reply
    // did not hold reads as false or the empty text.
    static VersionInfo fromReply(const QMap<QString, QVariant> &keys);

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

// The client's version check at start and the record of the last version
// reply: asks the service (application property versionUrlPlus) and, when a
// newer version is offered, starts the updater through UpdateController. The
// settings dialog keeps its replies here too and starts the update its last
// reply offered. The caller ends the client once the updater has started.
class COMPONENTS_EXPORT VersionsManager : public QObject
{
    Q_OBJECT
public:
    enum class CheckResult {
        NoOffer,        // no reply, no offer, the client is the newest, or an offer that cannot be started
        Declined,       // an optional update the user declined before
        UpdaterStarted, // the client should end now
        UpdaterFailed,  // the updater could not be prepared or started
    };
    Q_ENUM(CheckResult)

    enum class UpdateStart {
        Started, // the client should end now, as after the start-up check
        Refused, // nothing to start: no offer in the last record, or one that fails the checks (logged)
        Failed,  // the updater could not be prepared or started (logged)
    };
    Q_ENUM(UpdateStart)

    // The start-up waits for the version check at most this long: a service that does
    // not answer counts as no offer.
    static constexpr int kVersionCheckTimeoutMs = 5000;

    static VersionsManager *getInstance();

    void setAbandonUpdate(bool abandon) { m_abandonUpdate = abandon; }
    bool getAbandonUpdate() const { return m_abandonUpdate; }

    // The manager keeps (and owns) the last record.
    void setVersionInfo(VersionInfo *info);
    VersionInfo *getVersionInfo() const { return m_versionInfo.get(); }

    // Reads a version reply (JsonUtil::getVersionPlus), keeps its record in
    // place of the last one and returns the keys the reply held.
    QMap<QString, QVariant> keepReply(const QByteArray &reply);

    // Only a reply with all eight keys, "isUpgrade" true and a package
    // offers an update here.
    CheckResult checkVersionPlus();

    // The settings dialog's "立即升级": the update the last record offers
    // ("isUpgrade" true), in the mode settingsMode gives, once. The record
    // read is the one held at the call.
    UpdateStart startOfferedUpdate();

    // The updater's arguments for a record (UpdateController): the notes
    // lose their blanks, as the updater has always received them.
    static QStringList updaterArguments(const VersionInfo &info, const QString &mode);
    // Notes as the updater receives them: trimmed, without blanks.
    static QString notesArgument(const QString &notes);
    // The start-up check's mode: "normal" → "reminder", "forced" → "update",
    // anything else → empty (nothing to start).
    static QString updaterMode(const QString &upgradeMode);
    // The settings dialog's mode: "forced" → "update"; "normal" → "update",
    // or "reminder" after the user declined an update in this run; anything
    // else → empty.
    static QString settingsMode(const QString &upgradeMode, bool declined);

private:
    explicit VersionsManager(QObject *parent = nullptr);
    UpdateStart startUpdater(const VersionInfo &info, const QString &mode);

    bool m_abandonUpdate = false;
    std::unique_ptr<VersionInfo> m_versionInfo;
};
