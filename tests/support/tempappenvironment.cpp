/*
 * Makes a temporary folder the process's app folder, home, settings location and working
 * directory, and puts the earlier state back on destruction. The constructor saves each thing
 * before changing it, and setEnv() keeps a list the destructor undoes. All of this is
 * process-wide, so instances must end in the reverse order of their creation. Without a valid
 * folder the constructor redirects nothing, so check isValid() first.
 */
#include "tempappenvironment.h"

#include "keptlogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// QSettings objects that already exist keep their old paths; only those created afterwards follow.
void pointSettingsAt(const QString &userPath, const QString &systemPath)
{
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, userPath);
        QSettings::setPath(format, QSettings::SystemScope, systemPath);
    }
}

} // namespace

TempAppEnvironment::TempAppEnvironment()
{
    // Saved before the validity check, because the destructor restores both even when the folder
    // could not be made.
    m_previousCwd = QDir::currentPath();
    m_previousTestMode = QStandardPaths::isTestModeEnabled();
    if (!m_dir.isValid())
        return;

    const QString root = m_dir.path();
    QDir(root).mkpath(QStringLiteral("home"));
    QDir(root).mkpath(QStringLiteral("settings/user"));
    QDir(root).mkpath(QStringLiteral("settings/system"));

    QStandardPaths::setTestModeEnabled(true);
    setEnv("TAMSO_APP_DIR", QFile::encodeName(root));
    // Test mode still writes below HOME (~/.qttest); keep that inside the folder too.
    setEnv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    setEnv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/home/.config")));
    setEnv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/home/.local/share")));
    setEnv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/home/.cache")));

    pointSettingsAt(root + QStringLiteral("/settings/user"), root + QStringLiteral("/settings/system"));
    QDir::setCurrent(root);
}

TempAppEnvironment::~TempAppEnvironment()
{
    // Has to come first, while the folder still exists; m_dir deletes it after this body.
    if (m_dir.isValid())
        KeptLogs::keep(m_dir.path());
    QDir::setCurrent(m_previousCwd);
    // Newest first, so a variable set twice ends at its oldest value: unset, then "a", then "b"
    // goes back to "a" and then to unset.
    for (auto it = m_savedEnv.rbegin(); it != m_savedEnv.rend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
    // Test mode and the environment must be restored before the settings paths, since
    // writableLocation() depends on both.
    QStandardPaths::setTestModeEnabled(m_previousTestMode);
    // Qt's own defaults on Unix.
    pointSettingsAt(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                    QStringLiteral("/etc/xdg"));
    // m_dir removes the folder.
}

bool TempAppEnvironment::isValid() const
{
    return m_dir.isValid();
}

QString TempAppEnvironment::appDir() const
{
    return m_dir.path();
}

QString TempAppEnvironment::filePath(const QString &relative) const
{
    return m_dir.filePath(relative);
}

bool TempAppEnvironment::writeFile(const QString &relative, const QByteArray &content)
{
    const QString path = filePath(relative);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

QByteArray TempAppEnvironment::readFile(const QString &relative) const
{
    QFile file(filePath(relative));
    // A file that cannot be opened reads the same as an empty one; exists() tells a missing file
    // apart.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool TempAppEnvironment::exists(const QString &relative) const
{
    return QFileInfo::exists(filePath(relative));
}

void TempAppEnvironment::setEnv(const char *name, const QByteArray &value)
{
    // qgetenv() gives an empty array for unset and for empty variables alike; the optional keeps
    // them distinct for the restore.
    std::optional<QByteArray> previous;
    if (qEnvironmentVariableIsSet(name))
        previous = qgetenv(name);
    m_savedEnv.emplace_back(QByteArray(name), previous);
    qputenv(name, value);
}
