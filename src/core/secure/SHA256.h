#pragma once

/// The SHA-256 message digest of FIPS 180-4, computed by this library's own code.
///
/// An object belongs to the one caller that made it and takes no lock; separate objects may be used
/// on separate threads at once. Call `init`, then `update` with the message in pieces of any size,
/// then `final`; the object keeps the final hash until the next `init`. Nothing here throws or fails.

#include <cstdint>
#include <string>
#include <vector>

namespace yv {
namespace core {
namespace secure {
namespace external {

class SHA256 {
public:
    static constexpr unsigned int blockSize = 64;
    static constexpr unsigned int digestSize = 32;

    void init();
    void update(const unsigned char* message, unsigned int length);
    /// Writes the 32 digest bytes to `digest`.
    void final(unsigned char* digest);
    /// Compresses `blockCount` whole blocks that follow one another at `message` into the hash.
    void transform(const unsigned char* message, unsigned int blockCount);

private:
    static const std::uint32_t sha256_k[64];

    std::uint64_t totalLength;
    unsigned int blockLength;
    unsigned char block[2 * blockSize];
    std::uint32_t hash[8];
};

/// The 32 raw bytes of the SHA-256 of `data`.
std::vector<char> computeSha256(const std::vector<char>& data);

/// 64 lowercase hexadecimal digits of the SHA-256 of the text's bytes.
std::string sha256(std::string text);

}  // namespace external
}  // namespace secure
}  // namespace core
}  // namespace yv
