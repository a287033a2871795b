/*
 * Derives a 32-character device id from the system's machine id, or from a stored random id where
 * there is none. The result is kept for the life of the process, so the files are read once.
 */
#include "didutil.h"

#include "path.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QUuid>

namespace {

QByteArray readMachineId()
{
    // The first file with content wins; an unreadable or blank one is passed over.
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray id = f.readAll().trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    return QByteArray();
}

// No machine id: make one up once and keep it with the product's data.
QByteArray storedRandomId()
{
    const QString path = PATH::Instance().dataDir() + QStringLiteral("/device.id");
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray id = f.readAll().trimmed();
        if (!id.isEmpty())
            return id;
        f.close();
    }
    const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QDir().mkpath(PATH::Instance().dataDir());
    // If the file cannot be written the id is still returned, and the cache in createDid() keeps
    // it for this process.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(id);
    return id;
}

} // namespace

QString DiDUtil::createDid()
{
    static QMutex mutex;
    static QString cached;
    // Held through the whole derivation, so two first callers cannot each make up a random id.
    QMutexLocker lock(&mutex);
    if (cached.isEmpty()) {
        QByteArray source = readMachineId();
        if (source.isEmpty())
            source = storedRandomId();
        // Hashed with our own prefix so the id says nothing about the system's machine id.
        const QByteArray hash = QCryptographicHash::hash("tamso-device:" + source,
                                                         QCryptographicHash::Sha256);
        // SHA-256 gives 32 bytes, which is 64 hex digits; the first 32 digits, 128 bits, are kept.
        cached = QString::fromLatin1(hash.toHex().left(32));
    }
    return cached;
}
