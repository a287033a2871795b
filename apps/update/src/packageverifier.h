#pragma once

// Proves that a downloaded package is the one the product's publisher signed:
// a detached Ed25519 signature (64 bytes) over the whole file, checked
// against the public key in the product's configuration.

#include <QByteArray>
#include <QString>

namespace updater {

class PackageVerifier
{
public:
    static constexpr int kSignatureBytes = 64;

    // publicKey: a PEM public key, or its base64 body on one line.
    static bool verifyFile(const QString &file, const QByteArray &signature, const QString &publicKey,
                           QString *error);
    static bool isUsableKey(const QString &publicKey);
};

} // namespace updater
