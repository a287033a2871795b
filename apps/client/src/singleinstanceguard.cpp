#include "singleinstanceguard.h"

#include <QSettings>

QString SingleInstanceGuard::readInstalledVersion(const QString &configIni)
{
    return QSettings(configIni, QSettings::IniFormat).value(QStringLiteral("AppInfo/version")).toString();
}

SingleInstanceGuard::SingleInstanceGuard(const QString &version)
{
    m_memory.setKey(keyFor(version));
}

SingleInstanceGuard::Claim SingleInstanceGuard::claim()
{
    if (m_memory.isAttached())
        return Claim::Claimed;

    {
        // A segment whose owner died stays behind with nobody attached: attaching
        // and detaching once removes it, and leaves a live owner's segment alone.
        QSharedMemory stale(m_memory.key());
        if (stale.attach())
            stale.detach();
    }

    if (m_memory.attach(QSharedMemory::ReadWrite)) {
        m_memory.detach();
        return Claim::AlreadyRunning;
    }
    if (m_memory.create(1, QSharedMemory::ReadWrite))
        return Claim::Claimed;
    // Another start won the race between our attach and create.
    return m_memory.error() == QSharedMemory::AlreadyExists ? Claim::AlreadyRunning : Claim::CreateFailed;
}
