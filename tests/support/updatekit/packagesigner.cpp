/*
 * Makes one Ed25519 key pair per signer object and gives it out as base64 or PEM text and as
 * signatures. The constructor makes the key and the non-static methods share it, so a test checks
 * isValid() before it uses them. signPackage() builds the release text and signs that rather than
 * the package itself, so the signature covers both the version and the package's hash.
 */
#include "packagesigner.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

struct PackageSigner::Key
{
    // Owned here; EVP_PKEY_free takes null, so a failed key generation needs no special case.
    EVP_PKEY *key = nullptr;
    ~Key() { EVP_PKEY_free(key); }
};

PackageSigner::PackageSigner()
    : m_key(std::make_unique<Key>())
{
    m_key->key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
}

PackageSigner::~PackageSigner() = default;

bool PackageSigner::isValid() const
{
    return m_key->key != nullptr;
}

namespace {

QString publicKeyText(EVP_PKEY *key)
{
    unsigned char *der = nullptr;
    // With a null der, i2d_PUBKEY allocates the buffer itself; it is copied into bytes before
    // OPENSSL_free.
    const int size = i2d_PUBKEY(key, &der);
    if (size <= 0)
        return QString();
    const QByteArray bytes(reinterpret_cast<const char *>(der), size);
    OPENSSL_free(der);
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

QString PackageSigner::publicKey() const
{
    return publicKeyText(m_key->key);
}

QString PackageSigner::otherKindPublicKey()
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    const QString text = publicKeyText(key);
    EVP_PKEY_free(key);
    return text;
}

QString PackageSigner::publicKeyPem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, m_key->key);
    char *data = nullptr;
    // The data stays in the BIO's own memory, so it has to be copied before BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    const QString pem = QString::fromLatin1(data, int(size));
    BIO_free(bio);
    return pem;
}

QByteArray PackageSigner::privateKeyPem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, m_key->key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    const QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

QByteArray PackageSigner::sign(const QByteArray &bytes) const
{
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so the digest is null and the bytes go in with one call.
    // length holds the room on entry and the signature's size afterwards.
    const bool signedOk = EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key->key) == 1
                          && EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                                            reinterpret_cast<const unsigned char *>(bytes.constData()),
                                            size_t(bytes.size()))
                                 == 1;
    EVP_MD_CTX_free(context);
    return signedOk ? signature.left(int(length)) : QByteArray();
}

QByteArray PackageSigner::releaseText(const QByteArray &package, const QString &version)
{
    return "tamso-update-package\n" + version.toUtf8() + "\n"
           + QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() + "\n";
}

QByteArray PackageSigner::signPackage(const QByteArray &package, const QString &version) const
{
    return sign(releaseText(package, version));
}
