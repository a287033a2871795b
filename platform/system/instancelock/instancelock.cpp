#include "instancelock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The holder before us may remove the file between our open and our lock:
// a lock on a file no longer under the name holds nothing, so we open again.
const int kOpenAttempts = 5;

QString fileNameFor(const QString &key)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    return QDir::tempPath() + QLatin1Char('/') + QString(key).replace(unsafe, QStringLiteral("_"))
           + QStringLiteral(".lock");
}

QString systemError(const char *what, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

InstanceLock::InstanceLock(const QString &key)
    : m_key(key)
    , m_fileName(fileNameFor(key))
{
}

InstanceLock::~InstanceLock()
{
    unlock();
}

InstanceLock::Result InstanceLock::tryLock()
{
    if (m_fd >= 0)
        return Result::Acquired;
    m_error.clear();
    const QByteArray path = QFile::encodeName(m_fileName);
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        // No link followed, and only a file of our own: in a shared temporary
        // folder another user could have put either there.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_error = systemError("cannot open the lock file", errno);
            return Result::Failed;
        }
        struct stat held;
        if (::fstat(fd, &held) != 0 || held.st_uid != ::geteuid() || !S_ISREG(held.st_mode)) {
            ::close(fd);
            m_error = QStringLiteral("the lock file is not a file of this user");
            return Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Result::HeldElsewhere;
            m_error = systemError("cannot lock", error);
            return Result::Failed;
        }
        struct stat named;
        if (::stat(path.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            m_fd = fd;
            return Result::Acquired;
        }
        ::close(fd);
    }
    m_error = QStringLiteral("the lock file keeps being replaced");
    return Result::Failed;
}

void InstanceLock::unlock()
{
    if (m_fd < 0)
        return;
    // Removed while still held: whoever opened it meanwhile finds it gone and opens anew.
    ::unlink(QFile::encodeName(m_fileName).constData());
    ::close(m_fd);
    m_fd = -1;
}
