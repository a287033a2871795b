#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

// Seals the login token for the login table, so the database never holds it
// in the clear. AES-256-GCM with a random 12-byte nonce per seal; the key is
// 32 random bytes made once per installation and kept, readable by the owner
// only, in the users' settings folder (PATH::usersDir()/login.key), never in
// the database. A sealed text reads "v1:" followed by Base64 of
// nonce | ciphertext | tag.
//
// Losing the key file only costs a new sign-in: opening then fails and the
// stored token is dropped.
class LoginTokenCipher
{
public:
    static LoginTokenCipher &Instance();

    // Creates the key on first use.
    bool seal(const QString &token, QString &sealed, QString &error);
    // Fails (without creating a key) when the key is missing or another key
    // sealed the text, or when the text was altered.
    bool open(const QString &sealed, QString &token, QString &error);

    static bool isSealed(const QString &text);
    static QString keyFilePath();

    static constexpr int kKeyBytes = 32;
    static constexpr int kNonceBytes = 12;
    static constexpr int kTagBytes = 16;

private:
    LoginTokenCipher() = default;
    bool key(bool create, QByteArray &key, QString &error);

    QMutex m_mutex;
    QString m_keyPath;   // the file m_key was read from
    QByteArray m_key;
};
