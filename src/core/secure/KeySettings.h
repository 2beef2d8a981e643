#pragma once

/// The two keys of this process: the signature key (HMAC-SHA256) and the rights key (AES-128).
///
/// A key is built in when the library is configured with YV_SIGNATURE_KEY or YV_RIGHTS_KEY (32
/// hexadecimal digits each), or handed over at start-up through the setters; a key handed over replaces
/// the built-in one for the rest of the process. There is no default: signing or decrypting without a
/// key throws `std::runtime_error` naming the setting. Any thread may call at any time; a signature
/// or decryption that overlaps a change uses the old key or the new one, never a mixture. No key is
/// ever logged or printed, and the keys can be read only by the classes that use them.

#include <array>

namespace yv {
namespace core {
namespace security {
class RightsDecryptor;
}

namespace secure {

class SignatureGenerator;

class KeySettings {
public:
    using Key = std::array<unsigned char, 16>;

    static void setSignatureKey(const Key& key);
    static void setRightsKey(const Key& key);

private:
    friend class SignatureGenerator;
    friend class yv::core::security::RightsDecryptor;

    static Key signatureKey();
    static Key rightsKey();
};

}  // namespace secure
}  // namespace core
}  // namespace yv
