#pragma once

// One client per installed version: a one-byte shared-memory segment keyed by
// the version. A segment left behind by a client that crashed or was killed
// does not block the next start.

#include <QSharedMemory>
#include <QString>

class SingleInstanceGuard
{
public:
    enum class Claim {
        Claimed,
        AlreadyRunning,
        CreateFailed,
    };

    static QString keyFor(const QString &version) { return QStringLiteral("TamsoVantorStudents_") + version; }
    // "AppInfo/version" of the client's "config/config.ini"; empty when missing.
    static QString readInstalledVersion(const QString &configIni = QStringLiteral("config/config.ini"));

    static QString alreadyRunningText() { return QStringLiteral("Tamso已经运行，请先退出，再重新启动！"); }
    static QString createFailedText() { return QStringLiteral("共享内存标记创建失败！"); }
    static QString boxTitle() { return QStringLiteral("Tamso"); }

    explicit SingleInstanceGuard(const QString &version);

    // Holds the segment from a successful claim until destruction.
    Claim claim();
    QString key() const { return m_memory.key(); }
    QString errorString() const { return m_memory.errorString(); }

private:
    QSharedMemory m_memory;
};
