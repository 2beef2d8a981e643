#include "core/secure/HmacSHA256.h"

#include "core/secure/DigestHelpers.h"
#include "core/secure/SHA256.h"

namespace yv {
namespace core {
namespace secure {

namespace {

constexpr std::size_t hmacBlockSize = 64;
constexpr std::size_t hashSize = 32;
constexpr char innerPadByte = 0x36;
constexpr char outerPadByte = 0x5c;

}  // namespace

std::vector<char> HmacSHA256::normalizeKey(std::vector<char>& key) {
    std::vector<char> normalized = key.size() > hmacBlockSize ? external::computeSha256(key) : key;
    normalized.resize(hmacBlockSize, 0);
    return normalized;
}

std::string HmacSHA256::make(std::vector<char>& message, std::vector<char>& key) {
    const std::vector<char> blockKey = normalizeKey(key);

    std::vector<char> inner(hmacBlockSize);
    for (std::size_t i = 0; i < hmacBlockSize; i++) inner[i] = static_cast<char>(blockKey[i] ^ innerPadByte);
    inner.insert(inner.end(), message.begin(), message.end());
    const std::vector<char> innerHash = external::computeSha256(inner);

    std::vector<char> outer(hmacBlockSize);
    for (std::size_t i = 0; i < hmacBlockSize; i++) outer[i] = static_cast<char>(blockKey[i] ^ outerPadByte);
    outer.insert(outer.end(), innerHash.begin(), innerHash.end());
    std::vector<char> outerHash = external::computeSha256(outer);

    return convertToHexString(outerHash);
}

std::string HmacSHA256::convertToHexString(std::vector<char>& digest) {
    const std::size_t length = digest.size() < hashSize ? digest.size() : hashSize;
    return external::uppercaseHex(reinterpret_cast<const unsigned char*>(digest.data()), length);
}

}  // namespace secure
}  // namespace core
}  // namespace yv
