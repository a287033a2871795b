/*
 * Builds a throw-away CA and a server certificate signed by it with OpenSSL and hands them out as
 * PEM text. instance() runs make() on first use; make() generates two keys, has makeCertificate()
 * sign the CA with its own key and the server certificate with the CA's, then serializes both
 * certificates and the server key. The CA's private key is dropped when make() returns, so nothing
 * else can be signed under that CA. If a key or certificate cannot be made, all three PEM fields
 * stay empty.
 */
#include "testcertificates.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct KeyFree { void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); } };
struct CertificateFree { void operator()(X509 *certificate) const { X509_free(certificate); } };
struct BioFree { void operator()(BIO *bio) const { BIO_free(bio); } };
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

Key makeKey()
{
    return Key(EVP_EC_gen("P-256"));
}

bool addExtension(X509 *certificate, X509V3_CTX *context, int nid, const char *value)
{
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, context, nid, value);
    if (!extension)
        return false;
    // X509_add_ext stores a copy (-1 appends it at the end), so the extension is freed here
    // whether or not it was added.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// issuer null: self-signed with key.
Certificate makeCertificate(EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuerKey, const char *commonName, bool ca)
{
    Certificate certificate(X509_new());
    if (!certificate)
        return nullptr;
    X509 *x = certificate.get();
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(x, 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear (0xFF becomes 0x7F) the DER integer needs no leading zero octet to
    // stay positive.
    serial[0] &= 0x7f;
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(x));
    BN_free(number);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 7 * 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME *name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Tamso tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer ? issuer : x, x, nullptr, nullptr, 0);
    // Order matters: the key hash needs the public key set above, and in a self-signed certificate
    // the issuer is x itself, so the authority identifier can only be copied once the subject
    // identifier is there.
    bool ok = addExtension(x, &context, NID_subject_key_identifier, "hash")
              && addExtension(x, &context, NID_authority_key_identifier, "keyid:always");
    if (ca) {
        ok = ok && addExtension(x, &context, NID_basic_constraints, "critical,CA:TRUE")
             && addExtension(x, &context, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && addExtension(x, &context, NID_basic_constraints, "critical,CA:FALSE")
             && addExtension(x, &context, NID_key_usage, "critical,digitalSignature,keyAgreement")
             && addExtension(x, &context, NID_ext_key_usage, "serverAuth")
             && addExtension(x, &context, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    // Signing comes last because the signature covers the fields and extensions set before.
    if (!ok || X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256()) <= 0)
        return nullptr;
    return certificate;
}

QByteArray bioText(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own memory, so it is copied before the caller frees the BIO.
    return QByteArray(data, int(size));
}

QByteArray certificatePem(X509 *certificate)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), certificate);
    return bioText(bio.get());
}

QByteArray keyPem(EVP_PKEY *key)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    return bioText(bio.get());
}

TestCertificates make()
{
    TestCertificates made;
    const Key caKey = makeKey();
    const Key serverKey = makeKey();
    if (!caKey || !serverKey)
        return made;
    const Certificate ca = makeCertificate(caKey.get(), nullptr, nullptr, "Tamso test CA", true);
    if (!ca)
        return made;
    const Certificate server = makeCertificate(serverKey.get(), ca.get(), caKey.get(), "127.0.0.1", false);
    if (!server)
        return made;
    made.caCertificatePem = certificatePem(ca.get());
    made.serverCertificatePem = certificatePem(server.get());
    made.serverKeyPem = keyPem(serverKey.get());
    return made;
}

} // namespace

const TestCertificates &TestCertificates::instance()
{
    // Initialized on the first call only; a failed result is kept as well and not retried.
    static const TestCertificates certificates = make();
    return certificates;
}
