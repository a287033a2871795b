#pragma once

// The installed product around the updater. The client starts the updater
// from the "temp" folder of its version folder, so:
//   <product>/Launcher, <product>/config.ini ([version] path, version, name)
//   <product>/<version>/ the client, config/configure.json, temp/ (the updater)
// An archive update becomes a new version folder beside the current one, and
// config.ini names it once it is complete.

#include "launcherconfig.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace updater {

class ProductTree
{
public:
    // The updater's own folder (the application folder unless a test set one).
    static QString updaterDir();
    static void setUpdaterDir(const QString &folder);

    explicit ProductTree(const QString &updaterFolder = updaterDir());

    QString updaterFolder() const { return m_updaterDir; }
    QString versionDir() const;  // the folder above the updater's
    QString productDir() const;  // the folder above that: launcher, config.ini, versions
    QString launcherConfig() const;
    QString launcherProgram() const;
    QString productConfiguration() const;
    QString versionFolder(const QString &version) const;
    QString stagingFolder(const QString &version) const;

    // The [version] section of config.ini, read as the launcher reads it.
    LauncherConfig launcherEntry() const;
    // True when config.ini exists and its path is this product folder.
    bool launcherNamesThisTree(QString *error) const;
    // Rewrites only the version key of [version]; the file is replaced whole
    // or not at all, and is on the disk when this returns true. written is
    // called once the new file is written, before it replaces the old one.
    bool setLauncherVersion(const QString &version, QString *error,
                            const std::function<void()> &written = {}) const;

    // Names of the version folders beside the current one.
    QStringList versionFolders() const;
    // Keeps the current version and the one before it; removes older version
    // folders and the staging folders and unfinished config.ini copies left
    // by an interrupted update.
    void removeOldVersions() const;

private:
    QString m_updaterDir;
};

} // namespace updater
