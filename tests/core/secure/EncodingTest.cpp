#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/secure/Hasher.h"

using yv::core::secure::Hasher;

namespace {

std::vector<unsigned char> bytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

}  // namespace

TEST(Base64, EncodesTheVectorsOfTheStandard) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Hasher::base64encode(std::string(c.plain)), c.encoded);
        EXPECT_EQ(Hasher::base64decodeString(c.encoded), c.plain);
    }
    EXPECT_EQ(Hasher::base64encode(std::vector<unsigned char>{0xfb, 0xff, 0xbf}), "+/+/");
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::vector<unsigned char> all;
    for (int i = 0; i < 256; i++) all.push_back(static_cast<unsigned char>(i));
    for (std::size_t length = 0; length <= all.size(); length += 37) {
        const std::vector<unsigned char> data(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string text = Hasher::base64encode(data);
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(Hasher::base64decode(text), data);
    }
}

TEST(Base64, DecodesLenientlyUpToTheFirstCharacterOutsideTheAlphabet) {
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"Zm9v=Zm9v", "foo"},         // the first "=" ends the text
        {"Zm9v\nYmFy", "foo"},        // so does a line break
        {"Zm9vYmFy Zm9v", "foobar"},  // and a blank
        {"Zm9v-_9v", "foo"},          // and the URL-safe alphabet
        {"Zm9v\xc3\xa9Zm9v", "foo"},  // and a byte above 0x7f
        {"Zm9vY", "foo"},             // a single leftover character gives nothing
        {"Zm9vYm", "foob"},           // two give one byte
        {"Zm9vYmE", "fooba"},         // three give two
        {"Zh", "f"},                  // bits left over in the last character are dropped
        {"=Zm9v", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Hasher::base64decodeString(c.text), c.decoded) << c.text;
}

TEST(Base64, KeepsAZeroByteInTheDecodedText) {
    const std::string decoded = Hasher::base64decodeString("AGEA");
    EXPECT_EQ(decoded, std::string("\0a\0", 3));
}

TEST(Hex, EncodesInCapitalsTwoDigitsPerByte) {
    EXPECT_EQ(Hasher::hexEncode(std::string()), "");
    EXPECT_EQ(Hasher::hexEncode(std::string("\x00\x0f\x10\xab\xff", 5)), "000F10ABFF");
    EXPECT_EQ(Hasher::hexEncode(bytes("Hi")), "4869");
}

TEST(Hex, DecodesEachPairAsStrtolReadsIt) {
    const struct {
        std::string text;
        std::vector<unsigned char> decoded;
    } cases[] = {
        {"", {}},
        {"000F10abFF", {0x00, 0x0f, 0x10, 0xab, 0xff}},
        {"4869a", {0x48, 0x69, 0x0a}},  // an odd last digit is a byte of its own
        {"zz41", {0x00, 0x41}},         // a pair without a digit is 0
        {"-1", {0xff}},                 // a sign is read
        {" f+a", {0x0f, 0x0a}},         // so is leading white space
        {"4g", {0x04}},                 // digits are read up to the first other character
    };
    for (const auto& c : cases) EXPECT_EQ(Hasher::hexDecode(c.text), c.decoded) << c.text;
}
