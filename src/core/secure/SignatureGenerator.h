#pragma once

/// Signs a text with HMAC-SHA256 under the signature key of this process.
///
/// May be called from any thread. The signature covers exactly the bytes of the text given; nothing
/// is added to it or normalised. Throws `std::runtime_error` naming YV_SIGNATURE_KEY when no key was
/// built in or handed over through `KeySettings`.

#include <string>

namespace yv {
namespace core {
namespace secure {

class SignatureGenerator {
public:
    /// 64 capital hexadecimal digits.
    static std::string generate(std::string data);
};

}  // namespace secure
}  // namespace core
}  // namespace yv
