#pragma once

// Proves that a downloaded package is the one the product's publisher signed
// for the version it is offered as: a detached Ed25519 signature (64 bytes)
// over signedText(version, the package's SHA-256), checked against the public
// key in the product's configuration. A signature over the bytes alone would
// let an old package be served again as a newer version.

#include <QByteArray>
#include <QString>

namespace updater {

class PackageVerifier
{
public:
    static constexpr int kSignatureBytes = 64;

    // What a release signature covers, three lines each ending in "\n": the
    // label "tamso-update-package", the version text as offered, and the
    // package's SHA-256 in lower-case hex (as sha256sum prints it).
    static QByteArray signedText(const QString &version, const QByteArray &sha256Hex);

    // publicKey: a PEM public key, or its base64 body on one line.
    static bool verifyPackage(const QString &file, const QString &version, const QByteArray &signature,
                              const QString &publicKey, QString *error);
    static bool isUsableKey(const QString &publicKey);
};

} // namespace updater
