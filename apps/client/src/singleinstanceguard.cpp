/*
 * Builds a lock key from version and user id, and turns the lock's result into a claim.
 */
#include "singleinstanceguard.h"

#include <QSettings>

#include <unistd.h>

QString SingleInstanceGuard::keyFor(const QString &version)
{
    // Version "8.1" and user id 1000 give "TamsoVantorStudents_8.1_1000"; an empty version still
    // gives a usable key, "TamsoVantorStudents__1000", shared by every start without a version.
    return QStringLiteral("TamsoVantorStudents_") + version + QLatin1Char('_') + QString::number(::getuid());
}

QString SingleInstanceGuard::readInstalledVersion(const QString &configIni)
{
    return QSettings(configIni, QSettings::IniFormat).value(QStringLiteral("AppInfo/version")).toString();
}

SingleInstanceGuard::SingleInstanceGuard(const QString &version)
    : m_lock(keyFor(version))
{
}

SingleInstanceGuard::Claim SingleInstanceGuard::claim()
{
    switch (m_lock.tryLock()) {
    case InstanceLock::Result::Acquired:
        return Claim::Claimed;
    case InstanceLock::Result::HeldElsewhere:
        return Claim::AlreadyRunning;
    case InstanceLock::Result::Failed:
        break;
    }
    return Claim::CreateFailed;
}
