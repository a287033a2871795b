/*
 * Turns a token into printable, authenticated text and back with OpenSSL's EVP interface and a key
 * kept in a file. Both directions take the mutex before they fetch the key, which comes from
 * memory while its file still exists and is otherwise read again; only sealing may make a new one.
 * Both must then feed the cipher alike: algorithm, nonce length, key with nonce, associated data,
 * text. A failure returns false with an error text and leaves the result argument untouched.
 */
#include "logintokencipher.h"

#include "path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

// Marks the format. open() skips exactly this prefix before it decodes Base64.
const char kPrefix[] = "v1:";
// Binds a sealed text to its use: a text sealed for something else does not open here.
const char kAssociatedData[] = "tamso.login.lgtk.v1";

struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// RAND_bytes reports success with 1 only; after any other result the content of out must not be
// used.
bool randomBytes(QByteArray &out, int count)
{
    out.resize(count);
    return RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) == 1;
}

// constData() does not detach, so reading through this overload makes no copy of the array.
const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// data() detaches first, so OpenSSL cannot write into a buffer shared with another QByteArray.
unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

} // namespace

LoginTokenCipher &LoginTokenCipher::Instance()
{
    static LoginTokenCipher instance;
    return instance;
}

QString LoginTokenCipher::keyFilePath()
{
    return PATH::Instance().usersDir() + QStringLiteral("/login.key");
}

// Looks at the prefix only; whether the rest decodes and authenticates shows in open().
bool LoginTokenCipher::isSealed(const QString &text)
{
    return text.startsWith(QLatin1String(kPrefix));
}

// The caller must hold m_mutex, because the cached path and key are read and written here. With
// create false a missing or wrongly sized file is an error, since a fresh key could not open an
// existing text.
bool LoginTokenCipher::key(bool create, QByteArray &key, QString &error)
{
    const QString path = keyFilePath();
    // The path test keeps a cached key from serving another folder, and the existence test makes a
    // deleted key file count as lost at once.
    if (path == m_keyPath && m_key.size() == kKeyBytes && QFile::exists(path)) {
        key = m_key;
        return true;
    }
    m_keyPath.clear();
    m_key.clear();

    QFile file(path);
    if (file.exists()) {
        // An unreadable file is an error even when create is true, so a key that may still be good
        // is not replaced.
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("login key unreadable: %1").arg(file.errorString());
            return false;
        }
        const QByteArray stored = file.readAll();
        if (stored.size() == kKeyBytes) {
            m_keyPath = path;
            m_key = stored;
            key = stored;
            return true;
        }
        if (!create) {
            error = QStringLiteral("login key damaged");
            return false;
        }
        // A damaged key opens nothing any more; replace it.
    } else if (!create) {
        error = QStringLiteral("login key missing");
        return false;
    }

    QByteArray fresh;
    if (!randomBytes(fresh, kKeyBytes)) {
        error = QStringLiteral("no random bytes for the login key");
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QStringLiteral("cannot create the folder of the login key");
        return false;
    }
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
    // old file in place. The permissions are set before the commit, so the key does not appear
    // under its final name with wider access.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(fresh) != fresh.size()
        || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !out.commit()) {
        error = QStringLiteral("cannot write the login key: %1").arg(out.errorString());
        return false;
    }
    // Cached only after the commit: a token sealed with a key that never reached the disk could
    // not be opened after a restart.
    m_keyPath = path;
    m_key = fresh;
    key = fresh;
    return true;
}

bool LoginTokenCipher::seal(const QString &token, QString &sealed, QString &error)
{
    QMutexLocker lock(&m_mutex);
    QByteArray keyBytes;
    if (!key(true, keyBytes, error))
        return false;

    // GCM must not see the same nonce twice under one key, so each seal draws a new one.
    QByteArray nonce;
    if (!randomBytes(nonce, kNonceBytes)) {
        error = QStringLiteral("no random bytes for the nonce");
        return false;
    }
    const QByteArray plain = token.toUtf8();
    // GCM adds no padding, so the ciphertext is as long as the UTF-8 text. The extra 16 bytes are
    // spare room, cut off by the resize below.
    QByteArray cipherText(plain.size() + kTagBytes, Qt::Uninitialized);
    QByteArray tag(kTagBytes, Qt::Uninitialized);

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    // The chain stops at the first failing call. A null output buffer marks the bytes as
    // associated data, and the next update overwrites length, so the final offset counts
    // ciphertext only. The tag can be fetched only after the final call.
    const bool ok = ctx
        && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(keyBytes), bytes(nonce)) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &length,
                             reinterpret_cast<const unsigned char *>(kAssociatedData),
                             int(sizeof(kAssociatedData) - 1)) == 1
        && EVP_EncryptUpdate(ctx.get(), bytes(cipherText), &length, bytes(plain), plain.size()) == 1
        && EVP_EncryptFinal_ex(ctx.get(), bytes(cipherText) + length, &finalLength) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) == 1;
    if (!ok) {
        error = QStringLiteral("sealing the login token failed");
        return false;
    }
    cipherText.resize(length + finalLength);
    // A 20-byte token gives 12 + 20 + 16 = 48 bytes, which is 64 Base64 characters, or 67 with the
    // prefix.
    sealed = QLatin1String(kPrefix) + QString::fromLatin1((nonce + cipherText + tag).toBase64());
    return true;
}

bool LoginTokenCipher::open(const QString &sealed, QString &token, QString &error)
{
    if (!isSealed(sealed)) {
        error = QStringLiteral("not a sealed login token");
        return false;
    }
    // sizeof counts the closing NUL, so 4 - 1 = 3 characters are skipped.
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(int(sizeof(kPrefix) - 1)).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray raw = decoded.decoded;
    // An empty token seals to 12 + 16 = 28 bytes, the least accepted; this keeps the ciphertext
    // length below from going negative.
    if (!decoded || raw.size() < kNonceBytes + kTagBytes) {
        error = QStringLiteral("sealed login token damaged");
        return false;
    }

    QMutexLocker lock(&m_mutex);
    QByteArray keyBytes;
    if (!key(false, keyBytes, error))
        return false;

    // Cuts the parts in the order seal() joined them: of 48 bytes, 0-11 are the nonce, 12-31 the
    // ciphertext and 32-47 the tag.
    const QByteArray nonce = raw.left(kNonceBytes);
    const QByteArray cipherText = raw.mid(kNonceBytes, raw.size() - kNonceBytes - kTagBytes);
    QByteArray tag = raw.right(kTagBytes);
    QByteArray plain(cipherText.size() + kTagBytes, Qt::Uninitialized);

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    // The expected tag must be set before the final call, which compares it. Until that succeeds
    // the decrypted bytes are unproven, so they stay in the local buffer.
    const bool ok = ctx
        && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(keyBytes), bytes(nonce)) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &length,
                             reinterpret_cast<const unsigned char *>(kAssociatedData),
                             int(sizeof(kAssociatedData) - 1)) == 1
        && EVP_DecryptUpdate(ctx.get(), bytes(plain), &length, bytes(cipherText), cipherText.size()) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + length, &finalLength) == 1;
    if (!ok) {
        error = QStringLiteral("the login token does not open with this installation's key");
        return false;
    }
    plain.resize(length + finalLength);
    token = QString::fromUtf8(plain);
    return true;
}
