#pragma once
// The credentials of one data folder: the application key and secret the
// client signs with and the demo students' passwords. Made up the first time a
// data folder is used and kept in it (readable by its owner only), so nothing
// that looks like a real credential is ever committed.

#include <QMap>
#include <QString>
#include <QStringList>

namespace localservice {

class DemoSecrets
{
public:
    // Reads <dataDir>/secrets.json, creating it (and any password a new
    // student lacks) when needed.
    bool loadOrCreate(const QString &dataDir, const QStringList &mobiles, QString *error);

    QString appKey() const { return m_appKey; }
    QString appSecret() const { return m_appSecret; }
    QString password(const QString &mobile) const { return m_passwords.value(mobile); }

    // Random lower-case hexadecimal text of byteCount bytes.
    static QString randomHex(int byteCount);

private:
    QString m_appKey;
    QString m_appSecret;
    QMap<QString, QString> m_passwords;
};

} // namespace localservice
