#pragma once

/// HMAC of RFC 2104 over SHA-256, given as 64 capital hexadecimal digits.
///
/// Every operation is static, keeps no state and may be called from any thread. No input is refused:
/// an empty message or an empty key is signed like any other. No argument is changed.

#include <string>
#include <vector>

namespace yv {
namespace core {
namespace secure {

class HmacSHA256 {
public:
    /// The HMAC of `message` under `key`.
    static std::string make(std::vector<char>& message, std::vector<char>& key);
    /// The 64-byte block key: a key of up to 64 bytes padded with zeros, a longer one replaced by its
    /// SHA-256 and then padded.
    static std::vector<char> normalizeKey(std::vector<char>& key);
    /// The first 32 bytes of `digest` as 64 capital hexadecimal digits.
    static std::string convertToHexString(std::vector<char>& digest);
};

}  // namespace secure
}  // namespace core
}  // namespace yv
