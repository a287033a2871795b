#pragma once

// Certificates for a local TLS server, made at test time: a throw-away CA and
// a server certificate it signed for 127.0.0.1 and localhost. Made once per
// process; nothing of it is ever written into the repository.

#include <QByteArray>

struct TestCertificates
{
    QByteArray caCertificatePem;
    QByteArray serverCertificatePem;
    QByteArray serverKeyPem; // EC P-256, PEM

    bool isValid() const { return !caCertificatePem.isEmpty() && !serverKeyPem.isEmpty(); }

    static const TestCertificates &instance();
};
