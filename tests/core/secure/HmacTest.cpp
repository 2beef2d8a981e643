/*
 * Holds HMAC-SHA256, and the signatures built on it, to published examples and to OpenSSL's HMAC.
 * Keys and messages are passed as vectors of char, and the results are compared as hex text in
 * capitals. Key normalization is also tested by itself, because the 64-byte block decides whether
 * a key is filled up or hashed first. SignatureGenerator is given only the text, so its test must
 * hand the key to KeySettings before signing.
 */
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/secure/HmacSHA256.h"
#include "core/secure/KeySettings.h"
#include "core/secure/SignatureGenerator.h"

using yv::core::secure::HmacSHA256;
using yv::core::secure::KeySettings;
using yv::core::secure::SignatureGenerator;

namespace {

std::vector<char> chars(const std::string& text) {
    return std::vector<char>(text.begin(), text.end());
}

// Unlike the digest tests, this reference writes capitals, since that is the form
// HmacSHA256::make() returns. HMAC sets the length to 32, which gives 64 digits.
std::string referenceHmac(const std::vector<char>& message, const std::vector<char>& key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The reference refuses a null key even of length zero.
    const char noKey = 0;
    HMAC(EVP_sha256(), key.empty() ? &noKey : key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned int i = 0; i < length; i++) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 0x0f];
    }
    return text;
}

}  // namespace

TEST(HmacSHA256, MeetsThePublishedExamples) {
    std::vector<char> key25;
    // The key is the bytes 1 to 25, so it is shorter than a block and has no two bytes alike;
    // bytes taken in the wrong order would change the result.
    for (char i = 1; i <= 25; i++) key25.push_back(i);
    const struct {
        std::vector<char> key;
        std::vector<char> message;
        std::string expected;  // RFC 4231, test cases 1 to 7, in capitals; case 5 is truncated to 128 bits
    } cases[] = {
        {std::vector<char>(20, 0x0b), chars("Hi There"),
         "B0344C61D8DB38535CA8AFCEAF0BF12B881DC200C9833DA726E9376C2E32CFF7"},
        {chars("Jefe"), chars("what do ya want for nothing?"),
         "5BDCC146BF60754E6A042426089575C75A003F089D2739839DEC58B964EC3843"},
        {std::vector<char>(20, '\xaa'), std::vector<char>(50, '\xdd'),
         "773EA91E36800E46854DB8EBD09181A72959098B3EF8C122D9635514CED565FE"},
        {key25, std::vector<char>(50, '\xcd'), "82558A389A443C0EA4CC819899F2083A85F0FAA3E578F8077A2E3FF46729665B"},
        {std::vector<char>(20, 0x0c), chars("Test With Truncation"), "A3B6167473100EE06E0C796C2955552B"},
        {std::vector<char>(131, '\xaa'), chars("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60E431591EE0B67F0D8A26AACBF5B77F8E0BC6213728C5140546040F0EE37F54"},
        {std::vector<char>(131, '\xaa'),
         chars("This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
               "be hashed before being used by the HMAC algorithm."),
         "9B09FFA71B942FCB27635FBCD5B0E944BFDC63644F0713938A7F51535C3A35E2"},
    };
    // The row is copied, so make() receives vectors it would be able to change. The copies taken
    // before the call prove that it leaves key and message as they were.
    for (auto c : cases) {
        const std::vector<char> keyBefore = c.key, messageBefore = c.message;
        const std::string mac = HmacSHA256::make(c.message, c.key);
        // Comparing only as many digits as are expected serves the truncated case, with 32 digits,
        // and the full ones, with 64.
        EXPECT_EQ(mac.substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(c.key, keyBefore);
        EXPECT_EQ(c.message, messageBefore);
    }
}

TEST(HmacSHA256, AgreesWithTheReferenceAroundTheBlockSizeOfKeyAndMessage) {
    // A key of 64 bytes is the longest used as it is, and 65 the shortest that is hashed first.
    for (const std::size_t keyLength : {0, 1, 16, 63, 64, 65, 200}) {
        // The inner hash starts with a full block of key, so the message begins on a block
        // boundary. With 55 bytes the padding still fits (55 + 1 + 8 = 64); with 56 it needs
        // another block.
        for (const std::size_t messageLength : {0, 1, 55, 56, 64, 65, 1000}) {
            std::vector<char> key(keyLength), message(messageLength);
            // The key starts at 0x80 and 0x87, so its first bytes are negative where char is
            // signed, and an XOR or shift on a sign-extended value would show.
            for (std::size_t i = 0; i < keyLength; i++) key[i] = static_cast<char>(0x80 + i * 7);
            for (std::size_t i = 0; i < messageLength; i++) message[i] = static_cast<char>(i * 13);
            EXPECT_EQ(HmacSHA256::make(message, key), referenceHmac(message, key))
                << "key " << keyLength << " message " << messageLength;
        }
    }
}

TEST(HmacSHA256, NormalizesTheKeyToOneBlock) {
    // The three keys take the three ways: 64 bytes come back unchanged, an empty key becomes 64
    // zeros, and 65 bytes become their 32-byte hash followed by 32 zeros.
    std::vector<char> exact(64, 'k'), longer(65, 'k'), empty;
    EXPECT_EQ(HmacSHA256::normalizeKey(exact), exact);
    EXPECT_EQ(HmacSHA256::normalizeKey(empty), std::vector<char>(64, 0));
    const std::vector<char> hashed = HmacSHA256::normalizeKey(longer);
    ASSERT_EQ(hashed.size(), 64u);
    EXPECT_EQ(std::vector<char>(hashed.begin() + 32, hashed.end()), std::vector<char>(32, 0));
    // This rules out a key that was merely cut short instead of hashed.
    EXPECT_NE(std::vector<char>(hashed.begin(), hashed.begin() + 32),
              std::vector<char>(longer.begin(), longer.begin() + 32));
}

TEST(SignatureGenerator, SignsTheExactBytesUnderTheSignatureKey) {
    const KeySettings::Key testKey = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                      0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    // The key is set for the whole process and stays in force after this test.
    KeySettings::setSignatureKey(testKey);
    const std::vector<char> key(testKey.begin(), testKey.end());
    // The last text holds accented and invalid UTF-8 bytes, so any conversion of the text before
    // signing would change the signature.
    for (const std::string& text : {std::string(), std::string("a=1&b=2"), std::string("caf\xc3\xa9 \x80\xff", 8)}) {
        const std::string signature = SignatureGenerator::generate(text);
        EXPECT_EQ(signature, referenceHmac(chars(text), key)) << text;
        EXPECT_EQ(signature.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        // Signing the same text again gives the same result, so one call leaves nothing behind
        // that affects the next.
        EXPECT_EQ(SignatureGenerator::generate(text), signature);
    }
}
