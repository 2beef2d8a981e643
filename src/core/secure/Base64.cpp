#include "core/secure/Base64.h"

namespace yv {
namespace core {
namespace secure {
namespace external {

namespace {

const std::string base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Tested on the byte value itself, so that neither the locale nor a negative char has a say.
bool isBase64Char(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The position of an alphabet character in base64Alphabet.
unsigned char positionOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0' + 52);
    return c == '+' ? 62 : 63;
}

}  // namespace

std::string base64_encode(const unsigned char* data, unsigned int length) {
    std::string text;
    text.reserve((static_cast<std::size_t>(length) + 2) / 3 * 4);
    unsigned int i = 0;
    for (; length - i >= 3; i += 3) {
        text += base64Alphabet[data[i] >> 2];
        text += base64Alphabet[((data[i] & 0x03) << 4) | (data[i + 1] >> 4)];
        text += base64Alphabet[((data[i + 1] & 0x0f) << 2) | (data[i + 2] >> 6)];
        text += base64Alphabet[data[i + 2] & 0x3f];
    }
    const unsigned int left = length - i;
    if (left > 0) {
        const unsigned char first = data[i];
        const unsigned char second = left == 2 ? data[i + 1] : 0;
        text += base64Alphabet[first >> 2];
        text += base64Alphabet[((first & 0x03) << 4) | (second >> 4)];
        text += left == 2 ? base64Alphabet[(second & 0x0f) << 2] : '=';
        text += '=';
    }
    return text;
}

std::vector<unsigned char> base64_decode(const std::string& text) {
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    unsigned char group[4];
    unsigned int held = 0;
    for (const char character : text) {
        const unsigned char c = static_cast<unsigned char>(character);
        if (!isBase64Char(c)) break;
        group[held++] = positionOf(c);
        if (held == 4) {
            bytes.push_back(static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4)));
            bytes.push_back(static_cast<unsigned char>(((group[1] & 0x0f) << 4) | (group[2] >> 2)));
            bytes.push_back(static_cast<unsigned char>(((group[2] & 0x03) << 6) | group[3]));
            held = 0;
        }
    }
    if (held >= 2) bytes.push_back(static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4)));
    if (held == 3) bytes.push_back(static_cast<unsigned char>(((group[1] & 0x0f) << 4) | (group[2] >> 2)));
    return bytes;
}

}  // namespace external
}  // namespace secure
}  // namespace core
}  // namespace yv
