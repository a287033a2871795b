#pragma once

// An Ed25519 key pair made at test time, standing in for the publisher's
// release key: signs packages the way a release is signed.

#include <QByteArray>
#include <QString>

#include <memory>

class PackageSigner
{
public:
    PackageSigner();
    ~PackageSigner();

    bool isValid() const;
    // The public key as the product's configuration holds it: the base64
    // body of its PEM form.
    QString publicKey() const;
    QString publicKeyPem() const;
    // The private key in PEM form, as the release command reads it.
    QByteArray privateKeyPem() const;
    // A public key that is not an Ed25519 one (EC P-256), in the same form.
    static QString otherKindPublicKey();
    // The 64-byte detached signature of the bytes.
    QByteArray sign(const QByteArray &bytes) const;
    // A release's signature: the package as the given version, over the text
    // the release command signs ("tamso-update-package", the version and the
    // package's SHA-256 in hex, one line each).
    QByteArray signPackage(const QByteArray &package, const QString &version) const;
    static QByteArray releaseText(const QByteArray &package, const QString &version);

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};
