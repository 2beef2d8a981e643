#pragma once

// Small helpers shared by the digest classes, their facade and the rights decryption: hexadecimal text of
// raw bytes and the value of a hexadecimal digit, the block buffering of the SHA-2 digests' update(),
// feeding a message of any size to an update() that takes an unsigned int length, and the digest of a
// whole message. They keep no state of their own.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace yv {
namespace core {
namespace secure {
namespace external {

inline std::string hexText(const unsigned char* bytes, std::size_t length, const char* digits) {
    std::string text(2 * length, '\0');
    for (std::size_t i = 0; i < length; i++) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0f];
    }
    return text;
}

/// Each byte as two digits of "0123456789abcdef", as "%02x" prints it.
inline std::string lowercaseHex(const unsigned char* bytes, std::size_t length) {
    return hexText(bytes, length, "0123456789abcdef");
}

/// Each byte as two digits of "0123456789ABCDEF", as "%02X" prints it.
inline std::string uppercaseHex(const unsigned char* bytes, std::size_t length) {
    return hexText(bytes, length, "0123456789ABCDEF");
}

/// The value of a hexadecimal digit of either case, or -1 for any other character.
inline int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// The buffering of a block digest's update(): tops up the partly filled block, compresses it and every
/// whole block of the message with transform(blocks, count), keeps the rest in the block and adds the
/// bytes compressed to totalLength.
template <unsigned int blockSize, class Transform>
void bufferBlocks(const unsigned char* message, unsigned int length, unsigned char* block, unsigned int& blockLength,
                  std::uint64_t& totalLength, Transform transform) {
    if (length == 0) return;
    const unsigned int room = blockSize - blockLength;
    if (length < room) {
        std::memcpy(&block[blockLength], message, length);
        blockLength += length;
        return;
    }
    std::memcpy(&block[blockLength], message, room);
    const unsigned int rest = length - room;
    const unsigned int wholeBlocks = rest / blockSize;
    const unsigned char* following = message + room;
    transform(block, 1);
    transform(following, wholeBlocks);
    const unsigned int remaining = rest % blockSize;
    std::memcpy(block, &following[wholeBlocks * blockSize], remaining);
    blockLength = remaining;
    totalLength += static_cast<std::uint64_t>(wholeBlocks + 1) * blockSize;
}

/// Passes the message on in pieces small enough for an unsigned int, so that no length is cut short.
template <class Digest>
void updateInPieces(Digest& digest, const unsigned char* message, std::size_t length) {
    constexpr std::size_t largestPiece = 1u << 30;
    while (length > largestPiece) {
        digest.update(message, static_cast<unsigned int>(largestPiece));
        message += largestPiece;
        length -= largestPiece;
    }
    digest.update(message, static_cast<unsigned int>(length));
}

/// The raw digest of a whole message, written to `raw` (Digest::digestSize bytes), for the digest
/// classes that share the init, update and final steps.
template <class Digest>
void digestOf(const unsigned char* message, std::size_t length, unsigned char* raw) {
    Digest digest;
    digest.init();
    updateInPieces(digest, message, length);
    digest.final(raw);
}

/// The digest of a whole message as lowercase hexadecimal digits.
template <class Digest>
std::string lowercaseDigestOf(const unsigned char* message, std::size_t length) {
    unsigned char raw[Digest::digestSize];
    digestOf<Digest>(message, length, raw);
    return lowercaseHex(raw, sizeof raw);
}

}  // namespace external
}  // namespace secure
}  // namespace core
}  // namespace yv
