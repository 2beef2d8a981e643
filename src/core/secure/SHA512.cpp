#include "core/secure/SHA512.h"

#include <cstring>

#include "core/secure/DigestHelpers.h"

namespace yv {
namespace core {
namespace secure {
namespace external {

const std::uint64_t SHA512::sha512_k[80] = {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL, 0x3956c25bf348b538ULL,
    0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL, 0xd807aa98a3030242ULL, 0x12835b0145706fbeULL,
    0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL, 0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL,
    0xc19bf174cf692694ULL, 0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL, 0x983e5152ee66dfabULL,
    0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL, 0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL,
    0x06ca6351e003826fULL, 0x142929670a0e6e70ULL, 0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL,
    0x53380d139d95b3dfULL, 0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL, 0xd192e819d6ef5218ULL,
    0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL, 0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL,
    0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL, 0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL,
    0x682e6ff3d6b2b8a3ULL, 0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL, 0xca273eceea26619cULL,
    0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL, 0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL,
    0x113f9804bef90daeULL, 0x1b710b35131c471bULL, 0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL,
    0x431d67c49c100d4cULL, 0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL,
};

namespace {

constexpr std::uint64_t initialHash[8] = {0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL,
                                          0xa54ff53a5f1d36f1ULL, 0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL,
                                          0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};

inline std::uint64_t rotr(std::uint64_t x, int n) {
    return (x >> n) | (x << (64 - n));
}

inline std::uint64_t loadBigEndian(const unsigned char* p) {
    std::uint64_t x = 0;
    for (int i = 0; i < 8; i++) x = (x << 8) | p[i];
    return x;
}

inline void storeBigEndian(std::uint64_t x, unsigned char* p) {
    for (int i = 7; i >= 0; i--, x >>= 8) p[i] = static_cast<unsigned char>(x);
}

inline void compressionRound(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& d, std::uint64_t e,
                             std::uint64_t f, std::uint64_t g, std::uint64_t& h, std::uint64_t kw) {
    const std::uint64_t t1 = h + (rotr(e, 14) ^ rotr(e, 18) ^ rotr(e, 41)) + (g ^ (e & (f ^ g))) + kw;
    const std::uint64_t t2 = (rotr(a, 28) ^ rotr(a, 34) ^ rotr(a, 39)) + ((a & b) | (c & (a | b)));
    d += t1;
    h = t1 + t2;
}

}  // namespace

void SHA512::init() {
    std::memcpy(hash, initialHash, sizeof hash);
    totalLength = 0;
    blockLength = 0;
}

void SHA512::update(const unsigned char* message, unsigned int length) {
    bufferBlocks<blockSize>(message, length, block, blockLength, totalLength,
                            [this](const unsigned char* blocks, unsigned int count) { transform(blocks, count); });
}

void SHA512::final(unsigned char* digest) {
    const unsigned int finalBlocks = blockLength % blockSize > blockSize - 17 ? 2 : 1;
    const unsigned int paddedLength = finalBlocks * blockSize;
    // The length field holds 128 bits; a byte count times eight needs at most 67 of them.
    const std::uint64_t bytes = totalLength + blockLength;
    std::memset(&block[blockLength], 0, paddedLength - blockLength);
    block[blockLength] = 0x80;
    storeBigEndian(bytes >> 61, &block[paddedLength - 16]);
    storeBigEndian(bytes << 3, &block[paddedLength - 8]);
    transform(block, finalBlocks);
    for (int i = 0; i < 8; i++) storeBigEndian(hash[i], &digest[8 * i]);
}

void SHA512::transform(const unsigned char* message, unsigned int blockCount) {
    for (unsigned int n = 0; n < blockCount; n++, message += blockSize) {
        std::uint64_t w[80];
        for (int t = 0; t < 16; t++) w[t] = loadBigEndian(&message[8 * t]);
        for (int t = 16; t < 80; t++) {
            const std::uint64_t s0 = rotr(w[t - 15], 1) ^ rotr(w[t - 15], 8) ^ (w[t - 15] >> 7);
            const std::uint64_t s1 = rotr(w[t - 2], 19) ^ rotr(w[t - 2], 61) ^ (w[t - 2] >> 6);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }

        std::uint64_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
        std::uint64_t e = hash[4], f = hash[5], g = hash[6], h = hash[7];
        for (int t = 0; t < 80; t += 8) {
            compressionRound(a, b, c, d, e, f, g, h, sha512_k[t] + w[t]);
            compressionRound(h, a, b, c, d, e, f, g, sha512_k[t + 1] + w[t + 1]);
            compressionRound(g, h, a, b, c, d, e, f, sha512_k[t + 2] + w[t + 2]);
            compressionRound(f, g, h, a, b, c, d, e, sha512_k[t + 3] + w[t + 3]);
            compressionRound(e, f, g, h, a, b, c, d, sha512_k[t + 4] + w[t + 4]);
            compressionRound(d, e, f, g, h, a, b, c, sha512_k[t + 5] + w[t + 5]);
            compressionRound(c, d, e, f, g, h, a, b, sha512_k[t + 6] + w[t + 6]);
            compressionRound(b, c, d, e, f, g, h, a, sha512_k[t + 7] + w[t + 7]);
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

}  // namespace external
}  // namespace secure
}  // namespace core
}  // namespace yv

std::string sha512(std::string text) {
    return yv::core::secure::external::lowercaseDigestOf<yv::core::secure::external::SHA512>(
        reinterpret_cast<const unsigned char*>(text.data()), text.size());
}
