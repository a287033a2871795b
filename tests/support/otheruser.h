#pragma once

// Starts a program as another user of this machine ("nobody"), for tests of
// what one user's programs do to another's. Only root can change user: where
// the test does not run as root, or setpriv is missing, available() says so
// and the test skips.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

class OtherUser
{
public:
    static constexpr uid_t kUid = 65534;
    static constexpr gid_t kGid = 65534;

    static QString setpriv() { return QStandardPaths::findExecutable(QStringLiteral("setpriv")); }
    static bool available() { return ::getuid() == 0 && !setpriv().isEmpty(); }

    // sharedFolder becomes what /tmp is to both users (anyone may add, only
    // the owner may remove) and, while this object lives, this process's
    // temporary folder; the other user's runtime folder goes inside.
    explicit OtherUser(const QString &sharedFolder)
        : m_shared(sharedFolder)
        , m_runtime(sharedFolder + QStringLiteral("/runtime-other"))
        , m_previousTmpDir(qgetenv("TMPDIR"))
    {
        ::chmod(QFile::encodeName(m_shared).constData(), 01777);
        QDir().mkpath(m_runtime);
        ::chown(QFile::encodeName(m_runtime).constData(), kUid, kGid);
        ::chmod(QFile::encodeName(m_runtime).constData(), 0700);
        qputenv("TMPDIR", QFile::encodeName(m_shared));
    }
    ~OtherUser()
    {
        if (m_previousTmpDir.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previousTmpDir);
    }
    OtherUser(const OtherUser &) = delete;
    OtherUser &operator=(const OtherUser &) = delete;

    // The program runs as the other user with this process's environment,
    // TMPDIR the shared folder and a home and runtime folder of its own.
    void start(QProcess &process, const QString &program, const QStringList &arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_shared);
        environment.insert(QStringLiteral("HOME"), m_runtime);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        process.setProcessEnvironment(environment);
        process.start(setpriv(), QStringList{QStringLiteral("--reuid=%1").arg(kUid), QStringLiteral("--regid=%1").arg(kGid),
                                             QStringLiteral("--clear-groups"), QStringLiteral("--"), program}
                                     + arguments);
    }

private:
    QString m_shared;
    QString m_runtime;
    QByteArray m_previousTmpDir;
};
