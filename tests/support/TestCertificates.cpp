/*
 * Creates a self-signed authority in memory and uses its key to sign server certificates, handing
 * results out as PEM text. Both kinds of certificate take the same path: make a key, fill in the
 * basic fields, add extensions, then sign. Failures in the steps checked by require() surface as
 * std::runtime_error.
 */
#include "support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace yv::test {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)>;
using CertificatePtr = std::unique_ptr<X509, void (*)(X509*)>;

KeyPtr makeKey() {
    KeyPtr key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!key) throw std::runtime_error("no key");
    return key;
}

void require(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(what);
}

// Builds the extension from OpenSSL's configuration text, such as "critical,CA:TRUE". The context
// supplies the certificates from which values like "hash" and "keyid:always" are computed, so the
// keys and extensions they draw on must already be set.
void addExtension(X509* subject, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, subject, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    require(extension != nullptr, "extension");
    X509_add_ext(subject, extension, -1);
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

// Returns an unsigned certificate, because extensions must be added before the signature that
// covers them. A null issuer makes it self-issued, with its own subject as the issuer name.
CertificatePtr makeCertificate(const std::string& commonName, EVP_PKEY* subjectKey, X509* issuer,
                               std::chrono::hours validFrom, std::chrono::hours validUntil) {
    // Shared by all authorities in the process, and atomic so that concurrent calls get distinct
    // serial numbers.
    static std::atomic<long> serial{1};
    CertificatePtr certificate(X509_new(), &X509_free);
    // The encoded version counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial++);
    // Offsets are in seconds from now: -1 hour becomes -3600, a start in the past.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), static_cast<long>(validFrom.count() * 3600));
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), static_cast<long>(validUntil.count() * 3600));
    X509_set_pubkey(certificate.get(), subjectKey);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : name);
    return certificate;
}

std::string toPem(X509* certificate) {
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(out, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    // The data belongs to the BIO, so it is copied before BIO_free.
    std::string pem(data, static_cast<size_t>(size));
    BIO_free(out);
    return pem;
}

std::string toPem(EVP_PKEY* key) {
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    std::string pem(data, static_cast<size_t>(size));
    BIO_free(out);
    return pem;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority(const std::string& commonName)
    : key(makeKey()), certificate(nullptr, &X509_free) {
    certificate = makeCertificate(commonName, key.get(), nullptr, std::chrono::hours(-1), std::chrono::hours(24 * 30));
    addExtension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate.get(), certificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The identifier is a hash of the public key; issue() needs it here for the authority key
    // identifier of each server certificate.
    addExtension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash");
    require(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "sign");
}

TestCertificateAuthority::~TestCertificateAuthority() = default;

std::string TestCertificateAuthority::certificatePem() const {
    return toPem(certificate.get());
}

std::string TestCertificateAuthority::writeCertificateFile() const {
    const char* directory = std::getenv("TMPDIR");
    std::string path = std::string(directory && *directory ? directory : "/tmp") + "/yv-test-ca-XXXXXX";
    // mkstemp creates the file and replaces the XXXXXX in path, which then holds the real name for
    // the stream below. The file is not removed here.
    const int descriptor = mkstemp(path.data());
    require(descriptor >= 0, "temporary file");
    close(descriptor);
    std::ofstream(path) << certificatePem();
    return path;
}

TlsIdentity TestCertificateAuthority::issue(const std::string& subjectAltNames, std::chrono::hours validFrom,
                                            std::chrono::hours validUntil) const {
    // Each call makes a fresh key, so two identities never share one, even for the same names.
    KeyPtr serverKey = makeKey();
    CertificatePtr server = makeCertificate("test server", serverKey.get(), certificate.get(), validFrom, validUntil);
    addExtension(server.get(), certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), certificate.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), certificate.get(), NID_subject_alt_name, subjectAltNames);
    addExtension(server.get(), certificate.get(), NID_authority_key_identifier, "keyid:always");
    // Signed with the authority's key, not serverKey, so that it verifies against the authority's
    // certificate.
    require(X509_sign(server.get(), key.get(), EVP_sha256()) > 0, "sign");
    return {toPem(server.get()), toPem(serverKey.get())};
}

}  // namespace yv::test
