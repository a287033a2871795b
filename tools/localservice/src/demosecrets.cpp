/*
 * Keeps the application key and secret and a password per mobile in secrets.json in the data
 * folder. Loading fills only the gaps and writes the file only when something new was made, so the
 * credentials stay the same from one start to the next. New values are drawn from the system's
 * random generator.
 */
#include "demosecrets.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

namespace localservice {

namespace {

QString randomDigits(int count)
{
    QString digits;
    // The first digit is drawn from 1 to 9, so the key never starts with a zero that a conversion
    // to a number would drop.
    digits.append(QChar('1' + int(QRandomGenerator::system()->bounded(9))));
    while (digits.size() < count)
        digits.append(QChar('0' + int(QRandomGenerator::system()->bounded(10))));
    return digits;
}

QString randomPassword()
{
    // Leaves out i, l, o, 0 and 1, which are easily confused when a password is read and typed.
    static const char kAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    QString password;
    // The size less one skips the terminating zero, so the index runs from 0 to 30 over 31
    // characters.
    for (int i = 0; i < 10; ++i)
        password.append(QChar(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof(kAlphabet) - 1))]));
    return password;
}

} // namespace

QString DemoSecrets::randomHex(int byteCount)
{
    QByteArray bytes(byteCount, Qt::Uninitialized);
    // Fills each of the uninitialized bytes. The text is twice as long as the count: 16 bytes give
    // 32 hex characters.
    for (int i = 0; i < byteCount; ++i)
        bytes[i] = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

bool DemoSecrets::loadOrCreate(const QString &dataDir, const QStringList &mobiles, QString *error)
{
    const QString path = dataDir + QStringLiteral("/secrets.json");
    QJsonObject stored;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(path, existing.errorString());
            return false;
        }
        stored = QJsonDocument::fromJson(existing.readAll()).object();
        // Stops here rather than making new credentials, which would silently replace those
        // already in use.
        if (stored.isEmpty()) {
            *error = QStringLiteral("%1 is damaged; remove it to make new demo credentials").arg(path);
            return false;
        }
    }

    bool changed = false;
    m_appKey = stored.value(QStringLiteral("appKey")).toString();
    m_appSecret = stored.value(QStringLiteral("appSecret")).toString();
    // Key and secret belong together, so if either is missing both are made anew.
    if (m_appKey.isEmpty() || m_appSecret.isEmpty()) {
        m_appKey = randomDigits(18);
        m_appSecret = randomHex(16);
        changed = true;
    }
    QJsonObject passwords = stored.value(QStringLiteral("passwords")).toObject();
    for (const QString &mobile : mobiles) {
        // Only mobiles without a password get one. Entries for mobiles no longer listed stay in
        // the file and in memory.
        if (passwords.value(mobile).toString().isEmpty()) {
            passwords.insert(mobile, randomPassword());
            changed = true;
        }
    }
    m_passwords.clear();
    for (auto it = passwords.constBegin(); it != passwords.constEnd(); ++it)
        m_passwords.insert(it.key(), it.value().toString());

    // The members are already filled at this point, so an unchanged file needs no writing.
    if (!changed)
        return true;
    const QJsonObject out{{QStringLiteral("appKey"), m_appKey},
                          {QStringLiteral("appSecret"), m_appSecret},
                          {QStringLiteral("passwords"), passwords}};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // Narrowed before any content is written, while the data is still in the temporary file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(out).toJson());
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace localservice
