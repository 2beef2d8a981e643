#pragma once

/// The AES-128 block cipher of FIPS-197 under one expanded key, and CBC of SP 800-38A over it.
///
/// An object holds only its round keys; its operations are const and never change it, so one object
/// may serve several threads at once. The chaining value of CBC is the caller's, passed in and updated
/// in place. Nothing here throws, allocates or fails.

#include <cstdint>

namespace yv {
namespace core {
namespace security {

class Aes128Cipher {
public:
    static constexpr unsigned int blockSize = 16;
    static constexpr unsigned int keySize = 16;

    /// Round keys of the all-zero key.
    Aes128Cipher();
    explicit Aes128Cipher(const std::uint8_t* key);

    void encryptBlock(std::uint8_t* block) const;
    void decryptBlock(std::uint8_t* block) const;

    /// Enciphers length / 16 whole blocks from `input` into `output`. Each input block is first XORed
    /// with the chaining value in place, so `input` is changed; `chain` ends as the last output block.
    void encryptCbc(std::uint8_t* output, std::uint8_t* input, std::uint32_t length, std::uint8_t* chain) const;
    /// Deciphers length / 16 whole blocks; `input` is left as it is (it may be `output` itself), and
    /// `chain` ends as the last input block.
    void decryptCbc(std::uint8_t* output, const std::uint8_t* input, std::uint32_t length, std::uint8_t* chain) const;

private:
    static constexpr int rounds = 10;

    std::uint8_t roundKeys[(rounds + 1) * blockSize];
};

}  // namespace security
}  // namespace core
}  // namespace yv
