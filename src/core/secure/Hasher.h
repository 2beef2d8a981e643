#pragma once

/// Digests as text, and the Base64 and hexadecimal forms of texts and bytes.
///
/// Every operation is static, keeps no state and may be called from any thread. None of them refuses
/// an input: malformed Base64 or hexadecimal decodes as far as the lenient rules allow. Text bytes are
/// taken as they are, without any character-set conversion.

#include <string>
#include <vector>

namespace yv {
namespace core {
namespace secure {

class Hasher {
public:
    /// 32 lowercase hexadecimal digits.
    static std::string md5(std::string text);
    static std::string md5(std::vector<unsigned char> data);
    /// 64 lowercase hexadecimal digits.
    static std::string sha256(std::string text);
    static std::string sha256(std::vector<unsigned char> data);
    /// 128 lowercase hexadecimal digits.
    static std::string sha512(std::string text);
    static std::string sha512(std::vector<unsigned char> data);

    static std::string base64encode(const std::string& text);
    static std::string base64encode(const std::vector<unsigned char>& data);
    static std::vector<unsigned char> base64decode(const std::string& text);
    /// The decoded bytes as a text, which may hold any byte, zero included.
    static std::string base64decodeString(const std::string& text);

    /// Two capital hexadecimal digits per byte.
    static std::string hexEncode(const std::string& text);
    static std::string hexEncode(const std::vector<unsigned char>& data);
    /// One byte per two characters, each pair read as strtol reads it in base 16 (a pair without a
    /// digit gives 0; "-1" gives 0xFF); an odd last character forms a pair of its own.
    static std::vector<unsigned char> hexDecode(const std::string& text);
};

}  // namespace secure
}  // namespace core
}  // namespace yv
