/*
 * Checks a package file against a detached Ed25519 signature with OpenSSL. verifyPackage() parses
 * the key, tests the cheap conditions, hashes the file and verifies the signature over the text
 * that signedText() builds from version and hash. It returns true only when each of these steps
 * succeeds; otherwise it explains the refusal in error, which must not be null.
 */
#include "packageverifier.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace updater {

namespace {

// These deleters let unique_ptr free the OpenSSL objects on each return path; OpenSSL's types are
// opaque and cannot be deleted directly.
struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
struct BioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Returns null for empty, malformed or foreign keys alike, so callers have one case to test.
Key readKey(const QString &text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return nullptr;
    Key key;
    if (bytes.startsWith("-----BEGIN")) {
        std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(bytes.constData(), bytes.size()));
        if (bio)
            key.reset(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    } else {
        // With this option a character outside the base64 alphabet yields an empty array instead
        // of being skipped, and the key stays null.
        const QByteArray der = QByteArray::fromBase64(bytes, QByteArray::AbortOnBase64DecodingErrors);
        // d2i_PUBKEY moves the pointer it is given past what it read, so it gets a separate
        // cursor.
        const unsigned char *cursor = reinterpret_cast<const unsigned char *>(der.constData());
        if (!der.isEmpty())
            key.reset(d2i_PUBKEY(nullptr, &cursor, der.size()));
    }
    // A valid key of another type, RSA for instance, is dropped here, so the verification below
    // deals with Ed25519 alone.
    if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        key.reset();
    return key;
}

} // namespace

// Uses the same parser as verifyPackage(), so a key accepted here is not refused there as
// unusable.
bool PackageVerifier::isUsableKey(const QString &publicKey)
{
    return readKey(publicKey) != nullptr;
}

// Signer and updater must build the same bytes. For version "2.0.1" they are 21 + 6 + 65 = 92:
// label, version and 64 hex digits, each with its line end.
QByteArray PackageVerifier::signedText(const QString &version, const QByteArray &sha256Hex)
{
    return QByteArrayLiteral("tamso-update-package\n") + version.toUtf8() + '\n' + sha256Hex + '\n';
}

bool PackageVerifier::verifyPackage(const QString &file, const QString &version, const QByteArray &signature,
                                    const QString &publicKey, QString *error)
{
    const Key key = readKey(publicKey);
    if (!key) {
        *error = QStringLiteral("no usable Ed25519 public key in the product's configuration");
        return false;
    }
    if (signature.size() != kSignatureBytes) {
        *error = QStringLiteral("signature of %1 bytes, not %2").arg(signature.size()).arg(kSignatureBytes);
        return false;
    }
    // A line break in the version would let one signed text read as another.
    if (version.isEmpty() || version.contains(QLatin1Char('\n')) || version.contains(QLatin1Char('\r'))) {
        *error = QStringLiteral("no version to check the signature for");
        return false;
    }
    QFile package(file);
    if (!package.open(QIODevice::ReadOnly) || package.size() <= 0) {
        *error = QStringLiteral("cannot read %1").arg(file);
        return false;
    }
    // The digest reads the open file itself, so the package need not be held in memory as one
    // array.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!digest.addData(&package)) {
        *error = QStringLiteral("cannot read %1").arg(file);
        return false;
    }
    const QByteArray text = signedText(version, digest.result().toHex());
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // Ed25519 takes no separate digest, hence the null arguments, and works in one call on the
    // whole text. OpenSSL can return negative values for errors, so the results are compared with
    // 1 and not just tested for being non-zero.
    const bool verified = context
                          && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
                          && EVP_DigestVerify(context.get(),
                                              reinterpret_cast<const unsigned char *>(signature.constData()),
                                              size_t(signature.size()),
                                              reinterpret_cast<const unsigned char *>(text.constData()),
                                              size_t(text.size()))
                                 == 1;
    if (!verified)
        *error = QStringLiteral("the signature does not match %1 as version %2").arg(file, version);
    return verified;
}

} // namespace updater
