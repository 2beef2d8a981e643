#include "core/utils/Utf8Decoder.h"

#include <gtest/gtest.h>

namespace {

using yv::core::utils::Utf8Decoder;

// U+FFFD in UTF-8.
#define FFFD "\xEF\xBF\xBD"

// The ill-formed sequences are those of the Unicode standard's examples of U+FFFD substitution of
// maximal subparts (chapter 3), with the results given there, and the cases that its table of
// well-formed byte sequences bounds: each lead byte with the first and last second byte it allows.
TEST(Utf8Decoder, ReplacesEachMaximalSubpart) {
    const struct {
        const char* what;
        std::string bytes;
        std::string repaired;
    } cases[] = {
        {"ascii", "plain", "plain"},
        {"zero byte", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"two, three and four bytes", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"the last code point before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"the standard's mixed example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" FFFD FFFD FFFD "b" FFFD "c" FFFD FFFD "d"},
        {"non-shortest forms", "\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41", FFFD FFFD FFFD FFFD FFFD FFFD FFFD FFFD "A"},
        {"surrogates", "\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41", FFFD FFFD FFFD FFFD FFFD FFFD FFFD FFFD "A"},
        {"beyond U+10FFFF and bytes no lead can be", "\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42",
         FFFD FFFD FFFD FFFD FFFD "A" FFFD FFFD "B"},
        {"truncated sequences", "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", FFFD FFFD FFFD FFFD "A"},
        {"a cut sequence at the end", "a\xE2\x82", "a" FFFD},
        {"a cut four-byte sequence at the end", "\xF0\x9F\x98", FFFD},
        {"a lone encoded surrogate", "\xED\xA0\x80", FFFD FFFD FFFD},
        {"a stray continuation byte", "\x80", FFFD},
        {"lead bytes F5 to FF", "\xF5\xF8\xFC\xFE", FFFD FFFD FFFD FFFD},
        {"a lead byte followed by ascii", "\xC3z", FFFD "z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8Decoder::repaired(c.bytes), c.repaired) << c.what;
    }
}

TEST(Utf8Decoder, GivesCodePointsAndTheirLength) {
    const struct {
        std::string bytes;
        char32_t value;
        size_t length;
        bool wellFormed;
    } cases[] = {
        {"A", 0x41, 1, true},
        {"\xC3\xA9", 0xE9, 2, true},
        {"\xE2\x82\xAC", 0x20AC, 3, true},
        {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"\xF0\x9F\x98", 0xFFFD, 3, false},
        {"\xED\xA0\x80", 0xFFFD, 1, false},
        {"\xC1\xBF", 0xFFFD, 1, false},
    };
    for (const auto& c : cases) {
        const auto character = Utf8Decoder::decode(c.bytes, 0);
        EXPECT_EQ(character.value, c.value) << c.bytes;
        EXPECT_EQ(character.length, c.length) << c.bytes;
        EXPECT_EQ(character.wellFormed, c.wellFormed) << c.bytes;
    }
    // The size bounds the read: a sequence whose rest lies beyond it is cut there.
    EXPECT_EQ(Utf8Decoder::decode("\xE2\x82\xAC", 2, 0).length, 2u);
}

TEST(Utf8Decoder, MakesUtf16WithoutALoneSurrogate) {
    EXPECT_EQ(Utf8Decoder::toUtf16("a\xF0\x9F\x98\x80\xC3\xA9"), u"a\U0001F600\u00E9");
    EXPECT_EQ(Utf8Decoder::toUtf16("\xED\xA0\x80z"), u"\uFFFD\uFFFD\uFFFDz");
    EXPECT_EQ(Utf8Decoder::toUtf16("\xED\xA0\xBD\xED\xB8\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
}

}  // namespace
