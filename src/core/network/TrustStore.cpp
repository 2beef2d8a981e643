#include "core/network/TrustStore.h"

#include <dirent.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include "core/Log.h"

namespace yv::core::network {

X509_STORE* TrustStore::shared() {
    static X509_STORE* const store = [] {
        X509_STORE* created = X509_STORE_new();
        if (created && X509_STORE_set_default_paths(created) != 1) {
            YV_LOG_WARN(nullptr, "The default certificate locations could not be read");
        }
        ERR_clear_error();
#ifdef __ANDROID__
        // Android keeps the system certificates outside the TLS library's default locations: in the
        // updatable module since Android 14, in the system image before.
        if (created) {
            addCertificatesFromPath(created, "/apex/com.android.conscrypt/cacerts");
            addCertificatesFromPath(created, "/system/etc/security/cacerts");
        }
#endif
        return created;
    }();
    return store;
}

int TrustStore::addCertificates(const std::string& path) {
    X509_STORE* store = shared();
    return store ? addCertificatesFromPath(store, path) : 0;
}

int TrustStore::addCertificatesFromPath(X509_STORE* store, const std::string& path) {
    DIR* directory = opendir(path.c_str());
    if (!directory) return addCertificatesFromFile(store, path);

    int added = 0;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        added += addCertificatesFromFile(store, path + "/" + name);
    }
    closedir(directory);
    YV_LOG_DEBUG(nullptr, "Added %d certificates from %s", added, path.c_str());
    return added;
}

int TrustStore::addCertificatesFromFile(X509_STORE* store, const std::string& file) {
    std::unique_ptr<BIO, decltype(&BIO_free)> input(BIO_new_file(file.c_str(), "r"), &BIO_free);
    int added = 0;
    if (input) {
        while (X509* certificate = PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr)) {
            if (X509_STORE_add_cert(store, certificate) == 1) ++added;
            X509_free(certificate);
        }
    }
    // The last read always fails at the end of the file; its error is no failure.
    ERR_clear_error();
    return added;
}

void TrustStore::useIn(asio::ssl::context& context) {
    X509_STORE* store = shared();
    if (!store) return;
    X509_STORE_up_ref(store);
    SSL_CTX_set_cert_store(context.native_handle(), store);
}

}  // namespace yv::core::network
