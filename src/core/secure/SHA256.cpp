#include "core/secure/SHA256.h"

#include <cstring>

#include "core/secure/DigestHelpers.h"

namespace yv {
namespace core {
namespace secure {
namespace external {

const std::uint32_t SHA256::sha256_k[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

namespace {

constexpr std::uint32_t initialHash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

inline std::uint32_t rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

inline std::uint32_t loadBigEndian(const unsigned char* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

inline void storeBigEndian(std::uint32_t x, unsigned char* p) {
    p[0] = static_cast<unsigned char>(x >> 24);
    p[1] = static_cast<unsigned char>(x >> 16);
    p[2] = static_cast<unsigned char>(x >> 8);
    p[3] = static_cast<unsigned char>(x);
}

inline void compressionRound(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t& d, std::uint32_t e,
                             std::uint32_t f, std::uint32_t g, std::uint32_t& h, std::uint32_t kw) {
    const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + (g ^ (e & (f ^ g))) + kw;
    const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) | (c & (a | b)));
    d += t1;
    h = t1 + t2;
}

}  // namespace

void SHA256::init() {
    std::memcpy(hash, initialHash, sizeof hash);
    totalLength = 0;
    blockLength = 0;
}

void SHA256::update(const unsigned char* message, unsigned int length) {
    bufferBlocks<blockSize>(message, length, block, blockLength, totalLength,
                            [this](const unsigned char* blocks, unsigned int count) { transform(blocks, count); });
}

void SHA256::final(unsigned char* digest) {
    const unsigned int finalBlocks = blockLength % blockSize > blockSize - 9 ? 2 : 1;
    const unsigned int paddedLength = finalBlocks * blockSize;
    const std::uint64_t bits = (totalLength + blockLength) * 8;
    std::memset(&block[blockLength], 0, paddedLength - blockLength);
    block[blockLength] = 0x80;
    storeBigEndian(static_cast<std::uint32_t>(bits >> 32), &block[paddedLength - 8]);
    storeBigEndian(static_cast<std::uint32_t>(bits), &block[paddedLength - 4]);
    transform(block, finalBlocks);
    for (int i = 0; i < 8; i++) storeBigEndian(hash[i], &digest[4 * i]);
}

void SHA256::transform(const unsigned char* message, unsigned int blockCount) {
    for (unsigned int n = 0; n < blockCount; n++, message += blockSize) {
        std::uint32_t w[64];
        for (int t = 0; t < 16; t++) w[t] = loadBigEndian(&message[4 * t]);
        for (int t = 16; t < 64; t++) {
            const std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }

        std::uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
        std::uint32_t e = hash[4], f = hash[5], g = hash[6], h = hash[7];
        for (int t = 0; t < 64; t += 8) {
            compressionRound(a, b, c, d, e, f, g, h, sha256_k[t] + w[t]);
            compressionRound(h, a, b, c, d, e, f, g, sha256_k[t + 1] + w[t + 1]);
            compressionRound(g, h, a, b, c, d, e, f, sha256_k[t + 2] + w[t + 2]);
            compressionRound(f, g, h, a, b, c, d, e, sha256_k[t + 3] + w[t + 3]);
            compressionRound(e, f, g, h, a, b, c, d, sha256_k[t + 4] + w[t + 4]);
            compressionRound(d, e, f, g, h, a, b, c, sha256_k[t + 5] + w[t + 5]);
            compressionRound(c, d, e, f, g, h, a, b, sha256_k[t + 6] + w[t + 6]);
            compressionRound(b, c, d, e, f, g, h, a, sha256_k[t + 7] + w[t + 7]);
        }
        hash[0] += a;
        hash[1] += b;
        hash[2] += c;
        hash[3] += d;
        hash[4] += e;
        hash[5] += f;
        hash[6] += g;
        hash[7] += h;
    }
}

std::vector<char> computeSha256(const std::vector<char>& data) {
    std::vector<char> result(SHA256::digestSize);
    digestOf<SHA256>(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                     reinterpret_cast<unsigned char*>(result.data()));
    return result;
}

std::string sha256(std::string text) {
    return lowercaseDigestOf<SHA256>(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace external
}  // namespace secure
}  // namespace core
}  // namespace yv
