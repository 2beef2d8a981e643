/*
 * Checks the project's MD5, SHA-256 and SHA-512 against OpenSSL and against fixed published
 * vectors. A message goes once through the reference and once through the class under test, and
 * the two results are compared as lower-case hex text. Feeding the same bytes in pieces of many
 * sizes exercises what a digest keeps between update() calls, not just the path for a whole
 * message. The remaining tests cover the helper that returns raw bytes, the states of an MD5
 * object around finalize(), and the Hasher functions for text and for bytes.
 */
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/secure/Hasher.h"
#include "core/secure/MD5.h"
#include "core/secure/SHA256.h"
#include "core/secure/SHA512.h"

using yv::core::secure::Hasher;
using yv::core::secure::external::MD5;
using yv::core::secure::external::SHA256;
using yv::core::secure::external::SHA512;

namespace {

// The high half of each byte comes first, so 0xba gives "ba". The bytes must be unsigned: a
// negative char shifted right would index before the digit table. Lower case matters because the
// results are compared as text.
std::string hexOf(const unsigned char* bytes, std::size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < length; i++) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

// The buffer has room for OpenSSL's largest digest, and the length reported by EVP_Digest cuts the
// text to the algorithm's own size: 16 bytes, so 32 digits, for MD5.
std::string referenceDigest(const EVP_MD* algorithm, const std::vector<unsigned char>& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(data.data(), data.size(), digest, &length, algorithm, nullptr), 1);
    return hexOf(digest, length);
}

// Feeds the message to the digest in pieces of `piece` bytes (the whole message at once when 0).
template <class Digest>
std::string digestInPieces(const std::vector<unsigned char>& data, std::size_t piece) {
    Digest digest;
    digest.init();
    // One more than the size takes the whole message in a single pass. An empty message makes no
    // pass at all, so it is finalized without any update().
    if (piece == 0) piece = data.size() + 1;
    for (std::size_t offset = 0; offset < data.size(); offset += piece) {
        // The last piece is whatever remains: 300 bytes in pieces of 128 are fed as 128, 128 and
        // 44.
        const std::size_t length = std::min(piece, data.size() - offset);
        digest.update(data.data() + offset, static_cast<unsigned int>(length));
    }
    unsigned char raw[Digest::digestSize];
    digest.final(raw);
    return hexOf(raw, sizeof raw);
}

// MD5 needs its own version because its results come through finalize() and hexdigest() instead of
// a raw buffer, and a newly constructed object takes data without init(). The specialization has
// to stand before the first use of digestInPieces<MD5>, or the general template would be
// instantiated for it.
template <>
std::string digestInPieces<MD5>(const std::vector<unsigned char>& data, std::size_t piece) {
    MD5 digest;
    if (piece == 0) piece = data.size() + 1;
    for (std::size_t offset = 0; offset < data.size(); offset += piece) {
        const std::size_t length = std::min(piece, data.size() - offset);
        digest.update(data.data() + offset, static_cast<unsigned int>(length));
    }
    return digest.finalize().hexdigest();
}

// The standard fixes the output of mt19937 for a given seed, so every run hashes the same bytes
// and a failure can be repeated. The cast keeps the low 8 bits of each 32-bit number.
std::vector<unsigned char> randomBytes(std::size_t length, unsigned int seed) {
    std::mt19937 generator(seed);
    std::vector<unsigned char> bytes(length);
    for (auto& byte : bytes) byte = static_cast<unsigned char>(generator());
    return bytes;
}

// Lengths 0 to 300 cross the one- and two-block padding cases of every algorithm (55/56, 63/64,
// 111/112, 127/128) and reach beyond two SHA-512 blocks; each is fed whole and in pieces that end on
// and off the block boundaries.
const std::size_t pieceSizes[] = {0, 1, 3, 55, 63, 64, 65, 111, 127, 128, 129};
constexpr std::size_t longestMessage = 300;

// Each message is a prefix of one random buffer, and its reference is computed once and compared
// for all 11 piece sizes: 301 lengths make 3311 comparisons per algorithm. ASSERT_EQ leaves only
// this function at the first mismatch, so the caller still goes on to the next algorithm.
template <class Digest>
void expectAgreementWithReference(const EVP_MD* algorithm) {
    const std::vector<unsigned char> all = randomBytes(longestMessage, 7);
    for (std::size_t length = 0; length <= longestMessage; length++) {
        const std::vector<unsigned char> message(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string expected = referenceDigest(algorithm, message);
        for (const std::size_t piece : pieceSizes) {
            ASSERT_EQ(digestInPieces<Digest>(message, piece), expected) << "length " << length << " piece " << piece;
        }
    }
}

}  // namespace

TEST(Digests, AgreeWithTheReferenceForEveryLengthWholeAndInPieces) {
    expectAgreementWithReference<MD5>(EVP_md5());
    expectAgreementWithReference<SHA256>(EVP_sha256());
    expectAgreementWithReference<SHA512>(EVP_sha512());
}

TEST(Digests, AgreeWithTheReferenceOnALargeMessageFedInUnevenPieces) {
    // The message has 3145745 bytes, fed as 31 pieces of 100003 and a last one of 45652. Since
    // 100003 leaves 35 when divided by 64 or by 128, each full piece ends 35 bytes further round
    // the block, and the fill level of the buffer keeps changing.
    const std::vector<unsigned char> message = randomBytes(3 * 1024 * 1024 + 17, 11);
    EXPECT_EQ(digestInPieces<MD5>(message, 100003), referenceDigest(EVP_md5(), message));
    EXPECT_EQ(digestInPieces<SHA256>(message, 100003), referenceDigest(EVP_sha256(), message));
    EXPECT_EQ(digestInPieces<SHA512>(message, 100003), referenceDigest(EVP_sha512(), message));
}

TEST(Digests, MeetThePublishedVectors) {
    // A million bytes are exactly 15625 blocks of 64, so for SHA-256 the padding falls into a
    // block of its own. For SHA-512 the message ends in the middle of a 128-byte block.
    const std::string millionA(1000000, 'a');
    const struct {
        std::string message;
        const char* md5;
    } rfc1321[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : rfc1321) EXPECT_EQ(md5(c.message), c.md5) << c.message;

    const struct {
        std::string message;
        const char* sha256;
    } fips256[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {millionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : fips256) {
        // Only the first 60 characters label a failure, which keeps the million-letter message out
        // of the log.
        EXPECT_EQ(yv::core::secure::external::sha256(c.message), c.sha256) << c.message.substr(0, 60);
    }

    const struct {
        std::string message;
        const char* sha512;
    } fips512[] = {
        {"",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417"
         "a8"
         "1a538327af927da3e"},
        {"abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce"
         "80"
         "e2a9ac94fa54ca49f"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqr"
         "s"
         "tu",
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd2"
         "65"
         "45e96e55b874be909"},
        {millionA,
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49a"
         "a2"
         "e4eadb217ad8cc09b"},
    };
    for (const auto& c : fips512) EXPECT_EQ(sha512(c.message), c.sha512) << c.message.substr(0, 60);
}

TEST(Digests, GiveRawBytesForTheSignature) {
    const std::vector<char> digest = yv::core::secure::external::computeSha256(std::vector<char>{'a', 'b', 'c'});
    ASSERT_EQ(digest.size(), 32u);
    // The raw bytes come as plain char, which may be signed, so they are viewed as unsigned before
    // hexOf splits them.
    EXPECT_EQ(hexOf(reinterpret_cast<const unsigned char*>(digest.data()), digest.size()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(MD5, AnswersOnlyOnceFinalizedAndThenStaysAsItIs) {
    MD5 digest;
    digest.update("abc", 3);
    EXPECT_EQ(digest.hexdigest(), "");
    const std::string first = digest.finalize().hexdigest();
    EXPECT_EQ(first, "900150983cd24fb0d6963f7d28e17f72");
    // Finalizing again must not pad and hash a second time; the digest stays the same.
    EXPECT_EQ(digest.finalize().hexdigest(), first);
    // Data added after finalize() leaves the answer unchanged until init() is called.
    digest.update("more", 4);
    EXPECT_EQ(digest.hexdigest(), first);

    std::ostringstream out;
    // An object constructed from text is already finalized, and streaming it writes the hex
    // digits.
    out << MD5(std::string("abc"));
    EXPECT_EQ(out.str(), first);

    // init() makes a finished object usable again and drops the earlier data: the result below is
    // that of "a" alone.
    digest.init();
    digest.update("a", 1);
    EXPECT_EQ(digest.finalize().hexdigest(), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(Hasher, GivesTheSameDigestsOfATextAndOfItsBytes) {
    // The explicit length 4 keeps the text from ending at its leading zero byte. Bytes above 0x7f
    // would expose a sign extension, and 200 bytes exceed one block of each algorithm.
    const std::vector<std::string> texts = {"", "abc", std::string("\x00\x80\xff\xfe", 4), std::string(200, '\xc3')};
    for (const std::string& text : texts) {
        const std::vector<unsigned char> bytes(text.begin(), text.end());
        EXPECT_EQ(Hasher::md5(text), Hasher::md5(bytes));
        EXPECT_EQ(Hasher::md5(text), referenceDigest(EVP_md5(), bytes));
        EXPECT_EQ(Hasher::sha256(text), Hasher::sha256(bytes));
        EXPECT_EQ(Hasher::sha256(text), referenceDigest(EVP_sha256(), bytes));
        EXPECT_EQ(Hasher::sha512(text), Hasher::sha512(bytes));
        EXPECT_EQ(Hasher::sha512(text), referenceDigest(EVP_sha512(), bytes));
    }
    // Even an empty text has a digest of full length, two digits per byte: 16, 32 and 64 bytes.
    EXPECT_EQ(Hasher::md5(std::string()).size(), 32u);
    EXPECT_EQ(Hasher::sha256(std::string()).size(), 64u);
    EXPECT_EQ(Hasher::sha512(std::string()).size(), 128u);
}
