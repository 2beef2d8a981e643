#pragma once

/// Decrypts rights data that arrives as hexadecimal text, with AES-128-CBC under the rights key of
/// this process.
///
/// The object holds no state; one instance, or many, may be used from any number of threads at once.
/// Block padding is not inspected: the plaintext is returned with whatever padding it carried.
/// Failures are thrown before anything is decrypted: a plain `std::exception` for hex text of odd
/// length, `std::invalid_argument` for data that is not a whole number of 16-byte blocks, and
/// `std::runtime_error` naming YV_RIGHTS_KEY when no rights key was built in or handed over.

#include <string>
#include <vector>

namespace yv {
namespace core {
namespace security {

class RightsDecryptor {
public:
    /// The plaintext of `hexData` with the initialisation vector taken from `ivSource`.
    std::string decrypt(const std::string& ivSource, const std::string& hexData);

    /// One byte per pair of characters, each pair read as a base-16 `long` by stream extraction
    /// (a pair without a digit gives 0); throws `std::exception` when the length is odd.
    std::vector<char> convertHexStringToByteArray(const std::string& hex);
    /// The first 16 characters of `ivSource` as raw bytes, padded with zero bytes; no hex decoding.
    std::vector<char> composeIV(const std::string& ivSource);
    /// The CBC decryption of `data`, as many bytes as `data` holds.
    std::string decryptAes(const std::vector<char>& data, const std::vector<char>& iv);
};

}  // namespace security
}  // namespace core
}  // namespace yv
