#pragma once

/// The certificates that every TLS connection of the process verifies its server against.
///
/// One store for the whole process, built at its first use from the TLS library's default
/// locations and shared by every connection's context, so that the locations are read once and not
/// per connection. On Android, which keeps its system certificates elsewhere and under file names the
/// library's own lookup does not use, the store also reads the system certificate folders then.
/// addCertificates() adds more. Thread-safe; an addition counts for every handshake that verifies
/// after it. The store is never freed, so that connections released while the process exits still
/// find it.

#include <openssl/ossl_typ.h>

#include <string>

#include <asio/ssl/context.hpp>

namespace yv::core::network {

class TrustStore {
public:
    TrustStore() = delete;

    /// Adds every certificate of a PEM file, or of every file in a directory; returns how many were added.
    static int addCertificates(const std::string& path);
    /// Makes the context verify peers against the shared store.
    static void useIn(asio::ssl::context& context);

private:
    static X509_STORE* shared();
    static int addCertificatesFromPath(X509_STORE* store, const std::string& path);
    static int addCertificatesFromFile(X509_STORE* store, const std::string& file);
};

}  // namespace yv::core::network
