/*
 * Works out where the program keeps its files and creates those folders. Configuration, logs and
 * temporary files hang off appDir(), while the database, themes, course cache and user folders
 * hang off dataDir(). Both roots are computed anew on each call, so the paths follow a change of
 * environment or application name. InitPath() makes the folders and settles whether this is a
 * first installation; isFirstInstall() settles it on demand if that has not happened yet. The two
 * share their cached state under m_mutex.
 */
#include "path.h"

#include "userdatautil.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace {
const char kProductFolderName[] = "Tamsodesk";
const char kInstallMarker[] = "install.ini";
}

PATH &PATH::Instance()
{
    static PATH instance;
    return instance;
}

PATH *PATH::getInstance()
{
    return &Instance();
}

QString PATH::appDir() const
{
    // The environment variable wins over the executable's folder; a relative value is resolved
    // against the current directory.
    const QString fromEnv = qEnvironmentVariable("TAMSO_APP_DIR");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(QDir(fromEnv).absolutePath());
    // applicationDirPath() needs an application object, so before one exists the current directory
    // stands in.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString PATH::dataDir() const
{
    QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString appName = QCoreApplication::applicationName();
    if (appName.isEmpty() || location.isEmpty()) {
        // Without an application name Qt leaves the name out; give the product its own folder.
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(kProductFolderName));
    }
    // Only the part below the generic data folder names the application; a home or
    // temporary folder that happens to contain the name stays as it is.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!base.isEmpty() && location.startsWith(base)) {
        // With base /home/u/.local/share and application name abc, the tail /abc becomes
        // /Tamsodesk and the base is left alone.
        QString tail = location.mid(base.size());
        tail.replace(appName, QLatin1String(kProductFolderName));
        return QDir::cleanPath(base + tail);
    }
    location.replace(appName, QLatin1String(kProductFolderName));
    return QDir::cleanPath(location);
}

QString PATH::configDir() const { return appDir() + QStringLiteral("/config"); }
QString PATH::configFile() const { return configDir() + QStringLiteral("/configure.json"); }
QString PATH::configIni() const { return configDir() + QStringLiteral("/config.ini"); }
QString PATH::logDir() const { return appDir() + QStringLiteral("/log"); }
QString PATH::tempDir() const { return appDir() + QStringLiteral("/temp"); }
QString PATH::db() const { return dataDir() + QStringLiteral("/clientVN.db"); }
QString PATH::cefLogFile() const { return logDir() + QStringLiteral("/cef.log"); }
QString PATH::chatThemePath() const { return dataDir() + QStringLiteral("/theme"); }
QString PATH::localDataPath() const { return dataDir() + QStringLiteral("/CourseCache"); }
QString PATH::usersDir() const { return dataDir() + QStringLiteral("/users"); }

QString PATH::userConfig() const
{
    return UserDataUtil::getInstance()->settingsFile();
}

bool PATH::InitPath()
{
    QMutexLocker lock(&m_mutex);
    const QString root = appDir();
    // Compares the root rather than a plain flag, so a changed appDir() gets its folders created
    // as well.
    if (m_preparedFor == root)
        return true;

    bool ok = true;
    for (const QString &dir : {logDir(), tempDir(), configDir(), dataDir(), chatThemePath(),
                               localDataPath(), usersDir()}) {
        // A failure does not stop the loop, so the remaining folders are still created. mkpath()
        // also succeeds for a folder that already exists.
        if (!QDir().mkpath(dir))
            ok = false;
    }
    // Remembered only after full success; otherwise the next call tries all folders again.
    if (ok)
        m_preparedFor = root;
    m_firstInstall = decideFirstInstall() ? 1 : 0;
    return ok;
}

bool PATH::isFirstInstall()
{
    QMutexLocker lock(&m_mutex);
    // Negative means undecided. The answer has to be cached because deciding writes the marker,
    // and a second look would find it.
    if (m_firstInstall < 0)
        m_firstInstall = decideFirstInstall() ? 1 : 0;
    return m_firstInstall == 1;
}

// The marker in the data folder remembers every installed version that has run from each
// folder; a new version or a new folder counts as a fresh installation.
bool PATH::decideFirstInstall()
{
    // Takes no lock itself; both callers already hold m_mutex.
    QSettings ini(configIni(), QSettings::IniFormat);
    const QString version = ini.value(QStringLiteral("AppInfo/version")).toString();
    const QByteArray installId = (appDir() + QLatin1Char('|') + version).toUtf8();
    // Hashing gives a fixed-length key of 40 hex digits. The raw folder path would not do, since
    // QSettings reads slashes in a key as group separators.
    const QString key = QStringLiteral("seen/")
        + QString::fromLatin1(QCryptographicHash::hash(installId, QCryptographicHash::Sha1).toHex());

    const QString markerPath = dataDir() + QLatin1Char('/') + QLatin1String(kInstallMarker);
    QSettings marker(markerPath, QSettings::IniFormat);
    const bool first = !marker.contains(key);
    if (first) {
        // isFirstInstall() may run before InitPath(), so the data folder may not exist yet.
        QDir().mkpath(dataDir());
        marker.setValue(key, version);
        marker.sync();
    }
    return first;
}
