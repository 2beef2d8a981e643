#pragma once

/// A server's certificate and private key, both as PEM text.

#include <string>

namespace yv::test {

struct TlsIdentity {
    std::string certificatePem;
    std::string keyPem;
};

}  // namespace yv::test
