#include "core/security/RightsDecryptor.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <sstream>
#include <stdexcept>

#include "core/secure/DigestHelpers.h"
#include "core/secure/KeySettings.h"
#include "core/security/Aes128Cipher.h"

namespace yv {
namespace core {
namespace security {

namespace {

constexpr std::size_t ivSize = 16;

char hexPairValue(char first, char second) {
    const int high = secure::external::hexDigitValue(first);
    const int low = secure::external::hexDigitValue(second);
    if (high >= 0 && low >= 0) return static_cast<char>(high * 16 + low);
    // Anything else (a sign, white space, a digit followed by another character) is read as the
    // stream reads it; a failed read leaves 0.
    std::istringstream pair(std::string{first, second});
    long value = 0;
    pair >> std::hex >> value;
    return static_cast<char>(static_cast<unsigned long>(value) & 0xff);
}

}  // namespace

std::string RightsDecryptor::decrypt(const std::string& ivSource, const std::string& hexData) {
    const std::vector<char> data = convertHexStringToByteArray(hexData);
    const std::vector<char> iv = composeIV(ivSource);
    return decryptAes(data, iv);
}

std::vector<char> RightsDecryptor::convertHexStringToByteArray(const std::string& hex) {
    if (hex.size() % 2 != 0) throw std::exception();
    std::vector<char> bytes(hex.size() / 2, 0);
    for (std::size_t i = 0; i < bytes.size(); i++) bytes[i] = hexPairValue(hex[2 * i], hex[2 * i + 1]);
    return bytes;
}

std::vector<char> RightsDecryptor::composeIV(const std::string& ivSource) {
    std::vector<char> iv(ivSize, 0);
    std::memcpy(iv.data(), ivSource.data(), ivSource.size() < ivSize ? ivSource.size() : ivSize);
    return iv;
}

std::string RightsDecryptor::decryptAes(const std::vector<char>& data, const std::vector<char>& iv) {
    if (data.size() % Aes128Cipher::blockSize != 0) {
        throw std::invalid_argument("Rights data must be a whole number of 16-byte blocks");
    }
    if (iv.size() < ivSize) throw std::invalid_argument("The initialisation vector must have 16 bytes");
    const secure::KeySettings::Key key = secure::KeySettings::rightsKey();

    // A cipher and chaining value of this call's own, so that calls on other threads cannot disturb it.
    const Aes128Cipher cipher(key.data());
    std::uint8_t chain[Aes128Cipher::blockSize];
    std::memcpy(chain, iv.data(), sizeof chain);
    std::string plaintext(data.size(), '\0');
    const auto* input = reinterpret_cast<const std::uint8_t*>(data.data());
    auto* output = reinterpret_cast<std::uint8_t*>(&plaintext[0]);
    std::size_t offset = 0;
    // The cipher takes 32-bit lengths; larger data goes through in pieces that keep the chain.
    constexpr std::size_t largestPiece = std::size_t{1} << 30;
    while (data.size() - offset > largestPiece) {
        cipher.decryptCbc(output + offset, input + offset, static_cast<std::uint32_t>(largestPiece), chain);
        offset += largestPiece;
    }
    cipher.decryptCbc(output + offset, input + offset, static_cast<std::uint32_t>(data.size() - offset), chain);
    return plaintext;
}

}  // namespace security
}  // namespace core
}  // namespace yv
