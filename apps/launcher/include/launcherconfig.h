#pragma once

// The launcher's "config.ini": section [version] with the folder of the
// version folders, the installed version and the client program's name. The
// updater reads it the same way when it moves the product to a new version.

#include <QString>

struct LauncherConfig
{
    QString path;    // folder holding the version folders, ending with a separator
    QString version; // the installed version's folder name
    QString name;    // the client program's file name
};

class LauncherConfigFile
{
public:
    // Buffer sizes of the values (characters, the terminating zero included):
    // longer values are cut to fit.
    static constexpr int kPathChars = 2048;
    static constexpr int kVersionChars = 128;
    static constexpr int kNameChars = 256;

    // Read the way Windows' private-profile functions read: names without
    // regard to case, blanks around values dropped, one pair of enclosing
    // quotes removed, the first key wins. Missing file or keys read as "NULL".
    static LauncherConfig read(const QString &iniPath);
    static QString missingValue() { return QStringLiteral("NULL"); }
};
