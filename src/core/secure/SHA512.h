#pragma once

/// The SHA-512 message digest of FIPS 180-4, computed by this library's own code.
///
/// An object belongs to the one caller that made it and takes no lock; separate objects may be used
/// on separate threads at once. Call `init`, then `update` with the message in pieces of any size,
/// then `final`; the object keeps the final hash until the next `init`. Nothing here throws or fails.

#include <cstdint>
#include <string>

namespace yv {
namespace core {
namespace secure {
namespace external {

class SHA512 {
public:
    static constexpr unsigned int blockSize = 128;
    static constexpr unsigned int digestSize = 64;

    void init();
    void update(const unsigned char* message, unsigned int length);
    /// Writes the 64 digest bytes to `digest`.
    void final(unsigned char* digest);
    /// Compresses `blockCount` whole blocks that follow one another at `message` into the hash.
    void transform(const unsigned char* message, unsigned int blockCount);

private:
    static const std::uint64_t sha512_k[80];

    std::uint64_t totalLength;
    unsigned int blockLength;
    unsigned char block[2 * blockSize];
    std::uint64_t hash[8];
};

}  // namespace external
}  // namespace secure
}  // namespace core
}  // namespace yv

/// 128 lowercase hexadecimal digits of the SHA-512 of the text's bytes.
std::string sha512(std::string text);
