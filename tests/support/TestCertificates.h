#pragma once

#include <QByteArray>

// A certificate authority and a server certificate for 127.0.0.1 and localhost signed by it, made
// in memory at test time (once per process), all in PEM.
struct TestCertificates
{
    QByteArray authority;
    QByteArray serverCertificate;
    QByteArray serverKey;

    static const TestCertificates& shared();
    // A fresh authority and server certificate, unrelated to shared(): a server no one trusts.
    static TestCertificates make();
};
