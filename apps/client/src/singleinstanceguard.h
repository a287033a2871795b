#pragma once

// One client per installed version and user: the instance mark (the system
// layer's InstanceLock) is keyed by the version and the user's id, so another
// user's client on the same machine never blocks this one. A mark left by a
// client that crashed or was killed does not block the next start.

#include "instancelock.h"

#include <QString>

class SingleInstanceGuard
{
public:
    enum class Claim {
        Claimed,
        AlreadyRunning,
        CreateFailed,
    };

    // "TamsoVantorStudents_" + version, then "_" and the user's id.
    static QString keyFor(const QString &version);
    // "AppInfo/version" of the client's "config/config.ini"; empty when missing.
    static QString readInstalledVersion(const QString &configIni = QStringLiteral("config/config.ini"));

    static QString alreadyRunningText() { return QStringLiteral("Tamso已经运行，请先退出，再重新启动！"); }
    static QString createFailedText() { return QStringLiteral("共享内存标记创建失败！"); }
    static QString boxTitle() { return QStringLiteral("Tamso"); }

    explicit SingleInstanceGuard(const QString &version);

    // Holds the mark from a successful claim until destruction.
    Claim claim();
    QString key() const { return m_lock.key(); }
    QString errorString() const { return m_lock.errorString(); }

private:
    InstanceLock m_lock;
};
