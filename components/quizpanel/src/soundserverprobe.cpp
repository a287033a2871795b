/*
 * Decides whether loading the sound backend is worthwhile. available() asks localSocketPath() for
 * an address and then tries a short connection through connects(), or through the connector if one
 * is set. A success is kept for the life of the probe, while a failure is kept for kRecheckMs.
 */
#include "soundserverprobe.h"

#include "quizpanellogging.h"

#include <QDir>
#include <QFileInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

QString SoundServerProbe::localSocketPath()
{
    const QString server = qEnvironmentVariable("PULSE_SERVER").trimmed();
    // The first entry of a space-separated list decides: "unix:/tmp/p tcp:host" gives "/tmp/p",
    // the five characters of "unix:" being cut.
    if (!server.isEmpty()) {
        // "unix:/path", a bare path, or a network address ("tcp:host", "host").
        const QString first = server.section(QLatin1Char(' '), 0, 0);
        if (first.startsWith(QLatin1String("unix:")))
            return first.mid(5);
        if (first.startsWith(QLatin1Char('/')))
            return first;
        return QString();
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString base = runtime.isEmpty() ? QStringLiteral("/run/user/%1").arg(getuid()) : runtime;
    return QDir(base).filePath(QStringLiteral("pulse/native"));
}

bool SoundServerProbe::connects(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    // The strict bound leaves room for the closing zero that the cleared address supplies; with
    // the 108 bytes of Linux, a path of 107 still fits.
    if (native.isEmpty() || size_t(native.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A local connect answers at once: refused, missing or accepted.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

bool SoundServerProbe::available()
{
    if (m_checked && m_available)
        return true;
    // The offset is added to the measured time, so a pretended 60000 ms lets the very next call
    // ask again.
    if (m_checked && m_sinceCheck.elapsed() + m_lastCheckAgoOffsetMs < kRecheckMs)
        return false;
    const QString path = localSocketPath();
    const bool was = m_available;
    // An empty path stands for a network server, which counts as available without a connection
    // attempt.
    m_available = path.isEmpty() || (m_connector ? m_connector(path) : connects(path));
    m_checked = true;
    m_sinceCheck.start();
    m_lastCheckAgoOffsetMs = 0;
    if (!m_available && !m_warned) {
        qCWarning(lcQuizpanel).noquote() << "no sound server at" << path
                                         << "- sounds stay silent; asked again at most once a minute";
        m_warned = true;
    } else if (m_available && !was && m_warned) {
        qCInfo(lcQuizpanel).noquote() << "sound server at" << path << "answers again";
    }
    return m_available;
}
