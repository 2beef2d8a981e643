/*
 * Encrypts known text with the C function AES128_CBC_encrypt_buffer, hands the hex to
 * RightsDecryptor and expects the same text back. The fixture puts the test key into KeySettings
 * through a static call before a test body runs, so the helper and the decryptor must agree on
 * that one key. Other tests call composeIV, convertHexStringToByteArray and decryptAes directly to
 * fix how the IV, the hex digits and wrong sizes are treated. The last test runs both the class
 * and the C decrypt function in several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/secure/KeySettings.h"
#include "core/security/AES128.h"
#include "core/security/RightsDecryptor.h"

using yv::core::secure::KeySettings;
using yv::core::security::RightsDecryptor;

namespace {

const KeySettings::Key testRightsKey = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                        0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

// Writes the high four bits of a byte first, so 0xab becomes "ab"; `digits` only chooses the
// letter case.
std::string hexOf(const std::vector<std::uint8_t>& bytes, const char* digits = "0123456789abcdef") {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

// The hex text of `plain` encrypted under the test key with the IV that `ivSource` gives.
std::string encryptToHex(const std::string& plain, const std::string& ivSource,
                         const char* digits = "0123456789abcdef") {
    // Starting from 16 zeros gives a short source its padding: "short" fills five bytes and leaves
    // eleven zeros. Characters after the sixteenth are dropped.
    std::vector<std::uint8_t> iv(16, 0);
    for (std::size_t i = 0; i < ivSource.size() && i < 16; i++) iv[i] = static_cast<std::uint8_t>(ivSource[i]);
    // The output has exactly the size of the input and no padding is added, so callers pass whole
    // 16-byte blocks.
    std::vector<std::uint8_t> input(plain.begin(), plain.end()), output(plain.size());
    AES128_CBC_encrypt_buffer(output.data(), input.data(), static_cast<std::uint32_t>(input.size()),
                              testRightsKey.data(), iv.data());
    return hexOf(output, digits);
}

class RightsDecryptorTest : public ::testing::Test {
protected:
    // The fixture, and with it `decryptor`, is constructed before SetUp runs, so the key reaches
    // an object that already exists.
    void SetUp() override { KeySettings::setRightsKey(testRightsKey); }

    RightsDecryptor decryptor;
};

}  // namespace

TEST_F(RightsDecryptorTest, DecryptsHexInEitherCaseAndKeepsThePadding) {
    // The JSON text has 17 characters, so 15 bytes of value 15 fill the second block. The expected
    // result still contains them: removing the padding is left to the caller of decrypt.
    const std::string plain = std::string("{\"rights\":\"play\"}") + std::string(15, '\x0f');
    ASSERT_EQ(plain.size(), 32u);
    EXPECT_EQ(decryptor.decrypt("0123456789abcdef", encryptToHex(plain, "0123456789abcdef")), plain);
    EXPECT_EQ(decryptor.decrypt("0123456789abcdef", encryptToHex(plain, "0123456789abcdef", "0123456789ABCDEF")),
              plain);
    EXPECT_EQ(decryptor.decrypt("any", ""), "");
}

TEST_F(RightsDecryptorTest, TakesTheIvAsRawTextCutOrPaddedTo16Bytes) {
    EXPECT_EQ(decryptor.composeIV("abcdefgh"),
              std::vector<char>({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0, 0, 0, 0, 0, 0, 0, 0}));
    // These 32 characters look like 16 bytes in hex, but the IV is expected to be the characters
    // themselves, cut after "0001020304050607".
    const std::string hexIv = "000102030405060708090a0b0c0d0e0f";
    EXPECT_EQ(decryptor.composeIV(hexIv), std::vector<char>(hexIv.begin(), hexIv.begin() + 16));
    EXPECT_EQ(decryptor.composeIV(""), std::vector<char>(16, 0));

    // Three blocks, so chaining past the first block is covered too.
    const std::string plain(48, 'p');
    EXPECT_EQ(decryptor.decrypt(hexIv, encryptToHex(plain, hexIv)), plain);
    EXPECT_EQ(decryptor.decrypt("short", encryptToHex(plain, "short")), plain);
}

TEST_F(RightsDecryptorTest, ReadsEachHexPairAsAStreamReadsIt) {
    EXPECT_EQ(decryptor.convertHexStringToByteArray("00ff7FaB"), std::vector<char>({0, '\xff', 0x7f, '\xab'}));
    // "zz" holds no digit and gives 0, "-1" wraps round to 0xff, " f" skips the blank and gives
    // 0x0f, and "4g" stops at the g and gives 4.
    EXPECT_EQ(decryptor.convertHexStringToByteArray("zz-1 f4g"), std::vector<char>({0, '\xff', 0x0f, 0x04}));
    EXPECT_EQ(decryptor.convertHexStringToByteArray(""), std::vector<char>());
}

TEST_F(RightsDecryptorTest, RefusesOddHexAndDataThatIsNotWholeBlocks) {
    EXPECT_THROW(decryptor.decrypt("iv", "abc"), std::exception);
    EXPECT_THROW(decryptor.convertHexStringToByteArray("0"), std::exception);
    // 30 digits are 15 bytes and 34 digits are 17, one byte to either side of a whole block.
    EXPECT_THROW(decryptor.decrypt("iv", std::string(30, '0')), std::invalid_argument);
    EXPECT_THROW(decryptor.decrypt("iv", std::string(34, '0')), std::invalid_argument);
    EXPECT_THROW(decryptor.decryptAes(std::vector<char>(16), std::vector<char>(8)), std::invalid_argument);
}

TEST_F(RightsDecryptorTest, GivesTheRightPlaintextToSeveralThreadsAtOnce) {
    constexpr int threadCount = 8;
    constexpr int rounds = 300;
    struct Case {
        std::string iv, plain, hex;
    };
    std::vector<Case> cases;
    for (int i = 0; i < threadCount; i++) {
        Case c;
        c.iv = "iv-of-thread-" + std::to_string(i);  // shorter than 16, padded with zeros
        // Length and letter differ by thread, from 16 times 'a' to 128 times 'h', so state leaking
        // from one thread to another shows up as a wrong text.
        c.plain = std::string(16 * (i + 1), static_cast<char>('a' + i));
        c.hex = encryptToHex(c.plain, c.iv);
        cases.push_back(c);
    }

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; i++) {
        // `i` is copied because the loop goes on changing it; the rest is captured by reference
        // and only `wrong`, which is atomic, is written.
        threads.emplace_back([&, i] {
            RightsDecryptor own;
            for (int round = 0; round < rounds; round++) {
                if (own.decrypt(cases[i].iv, cases[i].hex) != cases[i].plain) wrong++;
                // Callers of the C functions that pass their own key and iv are not disturbed either.
                std::vector<std::uint8_t> iv(16, 0), plain(cases[i].plain.size());
                std::copy(cases[i].iv.begin(), cases[i].iv.end(), iv.begin());
                std::vector<std::uint8_t> cipher;
                for (std::size_t j = 0; j < cases[i].hex.size(); j += 2) {
                    cipher.push_back(static_cast<std::uint8_t>(std::stoul(cases[i].hex.substr(j, 2), nullptr, 16)));
                }
                AES128_CBC_decrypt_buffer(plain.data(), cipher.data(), static_cast<std::uint32_t>(cipher.size()),
                                          testRightsKey.data(), iv.data());
                if (std::string(plain.begin(), plain.end()) != cases[i].plain) wrong++;
            }
        });
    }
    // Joining comes before the check so that the count is final, and before `cases` goes out of
    // scope under the threads.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}
