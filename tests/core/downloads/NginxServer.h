#pragma once

/// nginx in the foreground, as this user, serving the folder "www" of a temporary directory on
/// 127.0.0.1 at a port of the system's choice, over TLS when given an identity. It answers byte
/// ranges as an ordinary web server does.
///
/// The server runs from the constructor until stop() or the destructor; its configuration, logs and
/// temporary files stay in the directory.

#include <sys/types.h>

#include <string>

#include "DownloadTestFiles.h"
#include "support/TlsIdentity.h"

namespace yv::test {

class NginxServer {
public:
    static const char* const Binary;

    /// Serves plain HTTP.
    explicit NginxServer(const TemporaryDirectory& root);
    NginxServer(const TemporaryDirectory& root, const TlsIdentity& identity);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    /// Whether nginx is installed where the tests look for it.
    static bool installed();

    /// Whether the server accepts connections.
    bool running() const;

    /// "http://127.0.0.1:" + port + target, or "https://..." over TLS.
    std::string url(const std::string& target) const;

    void stop();

    const int port;

private:
    NginxServer(const TemporaryDirectory& root, const TlsIdentity* identity);

    const bool tls;
    pid_t pid = -1;
};

}  // namespace yv::test
