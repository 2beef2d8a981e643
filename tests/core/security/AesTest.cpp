/*
 * Holds the AES-128 block and CBC functions to published vectors and to OpenSSL's cipher. The CBC
 * functions work on whole 16-byte blocks without padding and remember the key and the last
 * chaining block. A call with a null key and iv therefore continues the call before it, which
 * makes the order of calls matter. CBC encryption also overwrites its input, so the tests hand it
 * a copy and keep the plaintext for comparison.
 */
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/security/AES128.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each pair of digits gives one byte, "2b7e" becoming 0x2b and 0x7e. The bound i + 1 leaves out an
// odd last digit.
Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The same seed gives the same bytes, so the seed printed by a failing check is enough to repeat
// the case.
Bytes randomBytes(std::size_t length, unsigned int seed) {
    std::mt19937 generator(seed);
    Bytes bytes(length);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
    return bytes;
}

Bytes referenceCbcEncrypt(const Bytes& plain, const Bytes& key, const Bytes& iv) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // EVP_EncryptUpdate may need up to one block more than its input, hence the 16 spare bytes;
    // the resize at the end cuts them off.
    Bytes cipher(plain.size() + 16);
    int written = 0, tail = 0;
    EXPECT_EQ(EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, key.data(), iv.data()), 1);
    // With padding on, OpenSSL would append a full block to a plaintext of whole blocks, 16 bytes
    // giving 32, and the comparison would fail. With it off, the plaintext length must be a
    // multiple of 16 or the final step reports an error.
    EVP_CIPHER_CTX_set_padding(context, 0);
    EXPECT_EQ(EVP_EncryptUpdate(context, cipher.data(), &written, plain.data(), static_cast<int>(plain.size())), 1);
    EXPECT_EQ(EVP_EncryptFinal_ex(context, cipher.data() + written, &tail), 1);
    EVP_CIPHER_CTX_free(context);
    cipher.resize(static_cast<std::size_t>(written + tail));
    return cipher;
}

// SP 800-38A, F.2.1 and F.2.2 (CBC-AES128).
const Bytes sp80038aKey = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes sp80038aIv = fromHex("000102030405060708090a0b0c0d0e0f");
const Bytes sp80038aPlain = fromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const Bytes sp80038aCipher = fromHex(
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");

}  // namespace

TEST(AES128, MeetsTheBlockVectorsOfTheStandard) {
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    };
    for (const auto& c : cases) {
        const Bytes key = fromHex(c.key), plain = fromHex(c.plain), cipher = fromHex(c.cipher);
        Bytes output(16);
        AES128_ECB_encrypt(plain.data(), key.data(), output.data());
        EXPECT_EQ(output, cipher) << c.key;
        // The output still holds the ciphertext from the line above, so a decryption that wrote
        // nothing would be noticed.
        AES128_ECB_decrypt(cipher.data(), key.data(), output.data());
        EXPECT_EQ(output, plain) << c.key;
    }
}

TEST(AES128, MeetsTheCbcVectorsAndChangesTheInputWhenEncrypting) {
    Bytes input = sp80038aPlain, output(input.size());
    AES128_CBC_encrypt_buffer(output.data(), input.data(), static_cast<std::uint32_t>(input.size()), sp80038aKey.data(),
                              sp80038aIv.data());
    EXPECT_EQ(output, sp80038aCipher);
    // Each input block now holds its plaintext XOR its chaining value.
    for (std::size_t i = 0; i < input.size(); i++) {
        // Block 0 is chained to the iv and each later block to the ciphertext before it: input
        // byte 20 is plaintext byte 20 XOR ciphertext byte 4.
        const std::uint8_t chain = i < 16 ? sp80038aIv[i] : sp80038aCipher[i - 16];
        ASSERT_EQ(input[i], sp80038aPlain[i] ^ chain) << i;
    }

    Bytes plain(sp80038aCipher.size());
    AES128_CBC_decrypt_buffer(plain.data(), sp80038aCipher.data(), static_cast<std::uint32_t>(plain.size()),
                              sp80038aKey.data(), sp80038aIv.data());
    EXPECT_EQ(plain, sp80038aPlain);
}

TEST(AES128, ContinuesTheChainWithANullKeyAndIv) {
    Bytes plain(64);
    AES128_CBC_decrypt_buffer(plain.data(), sp80038aCipher.data(), 16, sp80038aKey.data(), sp80038aIv.data());
    // The first block here needs ciphertext block 0 as its chaining value, which only the previous
    // call received as input. Nothing else may use the CBC functions in between.
    AES128_CBC_decrypt_buffer(plain.data() + 16, sp80038aCipher.data() + 16, 48, nullptr, nullptr);
    EXPECT_EQ(plain, sp80038aPlain);

    Bytes input = sp80038aPlain, cipher(64);
    AES128_CBC_encrypt_buffer(cipher.data(), input.data(), 32, sp80038aKey.data(), sp80038aIv.data());
    // Encryption continues in the same way, here from the second ciphertext block the previous
    // call produced.
    AES128_CBC_encrypt_buffer(cipher.data() + 32, input.data() + 32, 32, nullptr, nullptr);
    EXPECT_EQ(cipher, sp80038aCipher);
}

TEST(AES128, CarriesACopyOfTheChainNotThePlaceItCameFrom) {
    Bytes iv = sp80038aIv, first(16), rest(48);
    AES128_CBC_decrypt_buffer(first.data(), sp80038aCipher.data(), 16, sp80038aKey.data(), iv.data());
    // The caller reuses its buffers before continuing the chain.
    Bytes cipher = sp80038aCipher;
    // Had only the address of the iv been kept, a later call could pick up 0xee from here.
    std::fill(iv.begin(), iv.end(), 0xee);
    // The 16 bytes in front of the next input no longer hold the previous ciphertext block, so a
    // function that looked back from its input for the chain would decrypt the next block wrongly.
    std::fill(cipher.begin(), cipher.begin() + 16, 0xee);
    AES128_CBC_decrypt_buffer(rest.data(), cipher.data() + 16, 48, nullptr, nullptr);
    EXPECT_EQ(rest, Bytes(sp80038aPlain.begin() + 16, sp80038aPlain.end()));
}

TEST(AES128, LeavesBothBuffersAloneForALengthOfZero) {
    // The two fill values differ, so a block processed in spite of the zero length would show in
    // either buffer, as would a plain copy from one to the other.
    Bytes input(16, 0x5a), output(16, 0xa5);
    AES128_CBC_encrypt_buffer(output.data(), input.data(), 0, sp80038aKey.data(), sp80038aIv.data());
    AES128_CBC_decrypt_buffer(output.data(), input.data(), 0, sp80038aKey.data(), sp80038aIv.data());
    EXPECT_EQ(input, Bytes(16, 0x5a));
    EXPECT_EQ(output, Bytes(16, 0xa5));
}

TEST(AES128, AgreesWithTheReferenceOnRandomKeysAndData) {
    for (unsigned int seed = 0; seed < 20; seed++) {
        // The offsets 100 and 200 keep the seeds of key, iv and plaintext apart in all 20 rounds,
        // so no two of them start from the same random sequence.
        const Bytes key = randomBytes(16, seed), iv = randomBytes(16, seed + 100);
        // The lengths run from one block for seed 0 to 20 blocks, 320 bytes, for seed 19.
        const Bytes plain = randomBytes(16 * (seed + 1), seed + 200);
        Bytes input = plain, cipher(plain.size()), back(plain.size());
        AES128_CBC_encrypt_buffer(cipher.data(), input.data(), static_cast<std::uint32_t>(plain.size()), key.data(),
                                  iv.data());
        EXPECT_EQ(cipher, referenceCbcEncrypt(plain, key, iv)) << seed;
        // Passing key and iv again starts a new chain; with null pointers the decryption would
        // carry on from the state the encryption left.
        AES128_CBC_decrypt_buffer(back.data(), cipher.data(), static_cast<std::uint32_t>(cipher.size()), key.data(),
                                  iv.data());
        EXPECT_EQ(back, plain) << seed;
    }
}
