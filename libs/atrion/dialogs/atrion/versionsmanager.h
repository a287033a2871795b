#pragma once

#include "atrion_export.h"

// The widget collection's header of the same name: not this folder's.
#include <versionsmanager.h>

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace atrion {

// The frame's version checker, which the host asks once at start: the
// service's offer ("versionUrlPlus", asked synchronously) either lets the
// start go on (Controller::showLoginWidget) or starts the product's updater.
// The update start is the product's one road: the shipped updater copied into
// "temp" (BootUtil::prepareUpdate), its eight arguments checked (the package
// on https at the service's hosts, dotted versions) and handed over one by
// one, with the user's rights (UpdateController). A start that failed is told
// through a box and the start goes on; one refused is logged and goes on.
// Keeps the widget collection's VersionInfo as its record. GUI thread only.
class ATRION_EXPORT VersionsManager : public QObject
{
    Q_OBJECT
public:
    using CheckResult = ::VersionsManager::CheckResult;
    using UpdateStart = ::VersionsManager::UpdateStart;

    // After an update the user declined, checkVersion lets the start go on this much later.
    static constexpr int kGoOnDelayMs = 1000;
    // Test hook: values below 1 restore the default.
    static void setGoOnDelayForTest(int delayMs);
    static int goOnDelayMs();
    // Test hook: what ends the program once an updater started, in place of the
    // application's exit; empty restores the exit.
    using ProgramEnd = std::function<void()>;
    static void setProgramEndForTest(ProgramEnd end);

    // The notes of the older check's reminder.
    static QString reminderNotes() { return QStringLiteral("修复了已知问题"); }
    // The box of an update start that failed.
    static QString startFailedText() { return QStringLiteral("升级程序无法启动，请稍后重试"); }

    // parent: the controller, as init makes it.
    explicit VersionsManager(QObject *parent = nullptr);
    ~VersionsManager() override;

    // The record of the last checkVersionPlus; empty (texts empty, flags false) before any.
    VersionInfo *getVersionInfo() const { return m_versionInfo.get(); }
    // Takes the record over; null puts an empty one in its place.
    void setVersionInfo(VersionInfo *info);
    // Set by the host when the user declined an update (the program was restarted
    // with "abandonUpdate"). False until then.
    void setAbandonUpdate(bool abandon) { m_abandonUpdate = abandon; }
    bool getAbandonUpdate() const { return m_abandonUpdate; }

    // The older check: the reply's "updateType" (2), "path", "updateLog",
    // "versionCode" and "miniVersion" into the application's properties, the
    // notes into the user's "updateLog"; with the abandon flag the start goes
    // on after kGoOnDelayMs; else VersionUtil decides: below "miniVersion" a
    // forced update, below "versionCode" a reminder, else the start goes on.
    // An empty or unreadable reply goes on at once. UpdaterStarted: the host ends now.
    CheckResult checkVersion();
    // The record's check: an update is offered only by a reply of exactly
    // eight keys with "isUpgrade" true and a package address; "forced" starts
    // it in mode "update", "normal" in mode "reminder" unless the user declined
    // an update (the updater is readied, nothing starts). UpdaterStarted: the host ends now.
    CheckResult checkVersionPlus();

    // A version reply the settings dialog read: one offering an update
    // ("isUpgrade" true) becomes the record, as its "立即升级" was shown for
    // it; any other leaves the record, as the button stays.
    void keepOffer(const QMap<QString, QVariant> &keys);
    // The settings dialog's "立即升级", as a reminder: the record's offer when
    // it holds one ("isUpgrade" true and a package address, published by
    // checkVersionPlus or kept from the dialog's reply), else the older
    // check's ("path", "versionCode", "updateLog"). A null record: the older
    // check's. Then as startUpdate.
    static UpdateStart startOfferedUpdate(const VersionInfo *record);

    // The updater readied in "temp" and started with these arguments: Started,
    // Refused (they fail the check: logged) or Failed (not readied or not
    // started: logged and told through a box).
    static UpdateStart startUpdate(const QStringList &arguments);
    // After an updater started: the application's normal exit (every event
    // loop left, settings and logs flushed by their owners), never a kill.
    static void endProgram();

private:
    static UpdateStart startPrepared(const QStringList &arguments);
    // The flag of the controller's manager, else this one's.
    bool abandoned() const;
    static void goOn();

    std::unique_ptr<VersionInfo> m_versionInfo;
    bool m_abandonUpdate = false;
};

} // namespace atrion
