#pragma once

// Starts the installed client version named in "config.ini" next to the
// launcher: section [version], keys path, version and name. A start that
// fails (other than a refused elevation) tells the user to reinstall.

#include <QString>

struct LauncherConfig
{
    QString path;    // folder holding the version folders, ending with a separator
    QString version; // the installed version's folder name
    QString name;    // the client program's file name
};

class Launcher
{
public:
    // Buffer sizes of the values (characters, the terminating zero included):
    // longer values are cut to fit.
    static constexpr int kPathChars = 2048;
    static constexpr int kVersionChars = 128;
    static constexpr int kNameChars = 256;

    explicit Launcher(const QString &launcherFolder);

    static QString configFileName() { return QStringLiteral("config.ini"); }
    static QString failureText();
    static QString failureTitle();

    // Missing file or keys read as "NULL".
    static LauncherConfig readConfig(const QString &iniPath);
    // Plain concatenation: path + version (+ "/" + name).
    static QString programPath(const LauncherConfig &config);
    static QString workingFolder(const LauncherConfig &config);

    // Starts the client and returns the exit code of the launcher: always 0.
    int launchClient();
    // What the start returned (above 32: started).
    int lastStartResult() const { return m_lastStartResult; }

private:
    QString m_folder;
    int m_lastStartResult = 0;
};
