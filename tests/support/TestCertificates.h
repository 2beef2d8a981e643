#pragma once

/// A certificate authority made on the spot, for TLS tests that must not depend on files or clocks.
///
/// Keys are P-256; every certificate is signed with SHA-256. Immutable after construction, so it may
/// be used from any thread.

#include <openssl/ossl_typ.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/TlsIdentity.h"

namespace yv::test {

class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const std::string& commonName);
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    std::string certificatePem() const;
    /// Writes the authority's certificate into a new file in the temporary directory; returns its path.
    std::string writeCertificateFile() const;

    /// A server identity for the subject alternative names (as "IP:127.0.0.1" or "DNS:name"), valid
    /// from now + validFrom to now + validUntil.
    TlsIdentity issue(const std::string& subjectAltNames, std::chrono::hours validFrom = std::chrono::hours(-1),
                      std::chrono::hours validUntil = std::chrono::hours(24)) const;

private:
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key;
    std::unique_ptr<X509, void (*)(X509*)> certificate;
};

}  // namespace yv::test
