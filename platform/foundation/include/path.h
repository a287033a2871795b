#pragma once

#include "foundation_export.h"

#include <QMutex>
#include <QString>

// Folders and files of the product.
//
// Two roots:
//  - the application folder (appDir): the TAMSO_APP_DIR environment variable when set
//    (tests and the installed tree use it), else the executable's folder. It holds
//    "config/" (configure.json, config.ini), "log/" and "temp/".
//  - the per-user data folder (dataDir): Qt's writable application-data location with
//    the application name replaced by "Tamsodesk" below the generic data folder, so a
//    renamed executable keeps its data. It holds the client database "clientVN.db" (the
//    file the start-up check repairs), the skin cache "theme/", the default course-download
//    root "CourseCache/" and the per-user settings "users/<id>/userdata.ini".
//
// Every getter computes its path on each call and creates nothing; InitPath creates the
// folders.
class FOUNDATION_EXPORT PATH
{
public:
    static PATH &Instance();
    static PATH *getInstance();

    // Creates the folders above once per application folder; false when one cannot be made.
    // Also decides isFirstInstall for this run.
    bool InitPath();

    QString appDir() const;
    QString dataDir() const;
    QString configDir() const;      // appDir/config
    QString configFile() const;     // appDir/config/configure.json
    QString configIni() const;      // appDir/config/config.ini
    QString logDir() const;         // appDir/log
    QString tempDir() const;        // appDir/temp
    QString db() const;             // dataDir/clientVN.db
    QString cefLogFile() const;     // appDir/log/cef.log
    QString chatThemePath() const;  // dataDir/theme (no trailing slash)
    QString localDataPath() const;  // dataDir/CourseCache (no trailing slash)
    QString usersDir() const;       // dataDir/users
    // The signed-in user's settings file (UserDataUtil::setUserId chooses the user).
    QString userConfig() const;

    // True on the first run of this installed version in this application folder.
    bool isFirstInstall();

private:
    PATH() = default;
    bool decideFirstInstall();

    mutable QMutex m_mutex;
    QString m_preparedFor;
    int m_firstInstall = -1;  // -1 not decided yet
};
