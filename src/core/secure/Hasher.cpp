#include "core/secure/Hasher.h"

#include <cstdlib>

#include "core/secure/Base64.h"
#include "core/secure/DigestHelpers.h"
#include "core/secure/MD5.h"
#include "core/secure/SHA256.h"
#include "core/secure/SHA512.h"

namespace yv {
namespace core {
namespace secure {

namespace {

std::vector<unsigned char> bytesOf(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

unsigned char hexPairValue(const char* pair, std::size_t length) {
    const int high = external::hexDigitValue(pair[0]);
    if (length == 1 && high >= 0) return static_cast<unsigned char>(high);
    const int low = length == 2 ? external::hexDigitValue(pair[1]) : -1;
    if (high >= 0 && low >= 0) return static_cast<unsigned char>(high * 16 + low);
    // Anything else (a sign, white space, a lone digit before another character) is read as strtol reads it.
    const char piece[3] = {pair[0], length == 2 ? pair[1] : '\0', '\0'};
    return static_cast<unsigned char>(std::strtol(piece, nullptr, 16) & 0xff);
}

}  // namespace

std::string Hasher::md5(std::string text) {
    return external::MD5(text).hexdigest();
}

std::string Hasher::md5(std::vector<unsigned char> data) {
    external::MD5 digest;
    external::updateInPieces(digest, data.data(), data.size());
    return digest.finalize().hexdigest();
}

std::string Hasher::sha256(std::string text) {
    return sha256(bytesOf(text));
}

std::string Hasher::sha256(std::vector<unsigned char> data) {
    return external::lowercaseDigestOf<external::SHA256>(data.data(), data.size());
}

std::string Hasher::sha512(std::string text) {
    return sha512(bytesOf(text));
}

std::string Hasher::sha512(std::vector<unsigned char> data) {
    return external::lowercaseDigestOf<external::SHA512>(data.data(), data.size());
}

std::string Hasher::base64encode(const std::string& text) {
    return base64encode(bytesOf(text));
}

std::string Hasher::base64encode(const std::vector<unsigned char>& data) {
    // The coder takes an unsigned int length; larger data goes through in pieces of whole 3-byte groups,
    // which encode exactly as the whole would.
    constexpr std::size_t largestPiece = std::size_t{3} << 28;
    std::string text;
    const unsigned char* bytes = data.data();
    std::size_t left = data.size();
    while (left > largestPiece) {
        text += external::base64_encode(bytes, static_cast<unsigned int>(largestPiece));
        bytes += largestPiece;
        left -= largestPiece;
    }
    return text + external::base64_encode(bytes, static_cast<unsigned int>(left));
}

std::vector<unsigned char> Hasher::base64decode(const std::string& text) {
    return external::base64_decode(text);
}

std::string Hasher::base64decodeString(const std::string& text) {
    const std::vector<unsigned char> bytes = external::base64_decode(text);
    return std::string(bytes.begin(), bytes.end());
}

std::string Hasher::hexEncode(const std::string& text) {
    return hexEncode(bytesOf(text));
}

std::string Hasher::hexEncode(const std::vector<unsigned char>& data) {
    return external::uppercaseHex(data.data(), data.size());
}

std::vector<unsigned char> Hasher::hexDecode(const std::string& text) {
    std::vector<unsigned char> bytes;
    bytes.reserve((text.size() + 1) / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        bytes.push_back(hexPairValue(&text[i], text.size() - i >= 2 ? 2 : 1));
    }
    return bytes;
}

}  // namespace secure
}  // namespace core
}  // namespace yv
