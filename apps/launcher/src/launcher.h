#pragma once

// Starts the installed client version named in "config.ini" next to the
// launcher: section [version], keys path, version and name, and hands it the
// launcher's own arguments. A start that
// fails (other than a refused elevation) tells the user to reinstall; a
// program file that cannot run is such a failure, never opened as a document.

#include "launcherconfig.h"

#include <QString>
#include <QStringList>

class Launcher
{
public:
    explicit Launcher(const QString &launcherFolder);

    static QString configFileName() { return QStringLiteral("config.ini"); }
    static QString failureText();
    static QString failureTitle();

    // Missing file or keys read as "NULL".
    static LauncherConfig readConfig(const QString &iniPath);
    // Plain concatenation: path + version (+ "/" + name).
    static QString programPath(const LauncherConfig &config);
    static QString workingFolder(const LauncherConfig &config);

    // Starts the client with the given arguments (the updater restarts the
    // product through the launcher with "finishUpdate" or "abandonUpdate")
    // and returns the exit code of the launcher: always 0.
    int launchClient(const QStringList &arguments = {});
    // What the start returned (above 32: started).
    int lastStartResult() const { return m_lastStartResult; }

private:
    QString m_folder;
    int m_lastStartResult = 0;
};
