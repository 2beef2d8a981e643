/*
 * Checks how manifest bytes become UTF-8 and which character references are refused. Some cases
 * call the converter directly and expect its output to start with a byte order mark. Others go
 * through the parser: a value is set into a minimal manifest as the language attribute, and the
 * language read back from the model shows what became of it. Refusals are compared by their
 * message.
 */
#include "core/media/playlist/dash/DashTextEncoding.h"

#include <gtest/gtest.h>

#include "DashTestSupport.h"
#include "core/YVException.h"
#include "core/media/playlist/dash/DashParser.h"

namespace {

using yv::core::YVException;
using yv::core::media::playlist::dash::DashParser;
using yv::core::media::playlist::dash::DashTextEncoding;
using yv::test::dash::thrownMessage;

const std::string Bom = "\xef\xbb\xbf";
// A macro and not a constant, so that it joins neighbouring string literals at compile time, as in
// "a" FFFD "z".
#define FFFD "\xef\xbf\xbd"

// The value is pasted unescaped between single quotes, so it must hold no such quote; references
// in it reach the parser as they are.
std::string withLanguage(const std::string& language) {
    return "<MPD profiles='p' minBufferTime='PT2S'><Period><AdaptationSet lang='" + language + "'/></Period></MPD>";
}

// Exceptions of the parser pass through to the caller, which the refusal tests rely on. A missing
// Period or AdaptationSet would end in std::out_of_range from at(0).
std::string languageOf(const std::string& text) {
    return DashParser().createMpd(text)->getPeriods().at(0)->getAdaptationSets().at(0)->getLanguage();
}

TEST(DashTextEncoding, ReplacesEachMaximalSubpartOfBrokenUtf8) {
    // The count of replacements is the point. \xe2\x82 is a valid start of a three-byte sequence
    // and gives one, while \xa0 may not follow \xed, so each of the three bytes in \xed\xa0\x80
    // gives its own.
    const struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"\xe2\x82", FFFD},      {"a\xe2\x82z", "a" FFFD "z"},
        {"\xf0\x9f\x98", FFFD},  {"\xed\xa0\x80", FFFD FFFD FFFD},
        {"\xc0\xaf", FFFD FFFD}, {"\xe2\x82\xac", "\xe2\x82\xac"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DashTextEncoding::toUtf8(c.bytes), Bom + c.utf8) << c.bytes;
        EXPECT_EQ(languageOf(withLanguage(c.bytes)), c.utf8) << c.bytes;
    }
}

// The XML library reads them, and its writer makes references of them that no XML reader accepts.
TEST(DashTextEncoding, ReplacesTheCharactersThatXmlAllowsInNoDocument) {
    // Tab, line feed, carriage return and \x7f are allowed and stay. The last row is little-endian
    // UTF-16 with its length stated, as the string would otherwise end at the first NUL: after "<"
    // come U+000F and U+FFFE, one replacement each.
    const struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"a\x01z", "a" FFFD "z"},
        {"\x0b\x0c\x1f\x7f", FFFD FFFD FFFD "\x7f"},
        {"\t\n\r", "\t\n\r"},
        {"\xef\xbf\xbe\xef\xbf\xbf\xef\xbf\xbd", FFFD FFFD FFFD},
        {std::string("\xff\xfe<\0\x0f\0\xfe\xff", 8), "<" FFFD FFFD},
    };
    for (const auto& c : cases) EXPECT_EQ(DashTextEncoding::toUtf8(c.bytes), Bom + c.utf8) << c.bytes;
    const std::string copy = DashParser().createXml(DashParser().createMpd(withLanguage("a\x0fz")));
    EXPECT_EQ(languageOf(copy), "a" FFFD "z");
}

TEST(DashTextEncoding, GivesAReplacementForTheOddLastByteOfUtf16) {
    // Seven bytes are a two-byte mark, two whole units and one byte left over, which becomes the
    // replacement. In the fourth row a zero unit comes first and ends the text, so the odd byte
    // after it gives nothing. In the last, the unpaired surrogate and the odd byte give one each.
    const struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {std::string("\xff\xfe<\0a\0", 6), "<a"},         {std::string("\xff\xfe<\0a\0b", 7), "<a" FFFD},
        {std::string("\xfe\xff\0<\0a\0", 7), "<a" FFFD},  {std::string("\xff\xfe<\0\0\0x", 7), "<"},
        {std::string("\xff\xfe\x3d\xd8z", 5), FFFD FFFD},
    };
    for (const auto& c : cases) EXPECT_EQ(DashTextEncoding::toUtf8(c.bytes), Bom + c.utf8);
}

// XML 1.0 allows a character reference only to a Char: tab, line feed, carriage return, U+0020 to
// U+D7FF, U+E000 to U+FFFD and U+10000 to U+10FFFF.
TEST(DashTextEncoding, RefusesACharacterReferenceToWhatIsNoXmlCharacter) {
    // The numbers lie at the edges of the allowed ranges or beyond 32 bits: 4294967361 is 2^32 +
    // 65 and would pass for "A" if the value wrapped around.
    for (const char* reference :
         {"&#0;", "&#x0;", "&#1;", "&#x8;", "&#xB;", "&#x1F;", "&#xD800;", "&#xdfff;", "&#55296;", "&#xFFFE;",
          "&#xFFFF;", "&#x110000;", "&#1114112;", "&#4294967361;", "&#x100000041;", "&#;", "&#x;"}) {
        const std::string message = std::string("Dash Manifest parsing failed : the character reference '") +
                                    reference + "' names no XML character";
        EXPECT_EQ(thrownMessage<YVException>([&] { languageOf(withLanguage(reference)); }), message);
        // The same reference as character data, so that the check is not bound to attribute
        // values.
        EXPECT_EQ(thrownMessage<YVException>([&] {
                      DashParser().createMpd("<MPD profiles='p' minBufferTime='PT2S'>" + std::string(reference) +
                                             "<Period/></MPD>");
                  }),
                  message);
    }
    // The message quotes only the start of a long reference. Calling toUtf8 alone shows that the
    // refusal comes from the conversion, before any XML is parsed.
    const std::string longReference = "&#" + std::string(100000, '9') + ";";
    EXPECT_EQ(thrownMessage<YVException>([&] { DashTextEncoding::toUtf8(withLanguage(longReference)); }),
              "Dash Manifest parsing failed : the character reference '&#99999999999999...' names no XML character");
}

TEST(DashTextEncoding, ReadsEveryReferenceThatXmlAllows) {
    const struct {
        const char* reference;
        const char* utf8;
    } cases[] = {
        {"&#9;", "\t"},
        {"&#x20;", " "},
        {"&#65;&#x41;&#0065;", "AAA"},
        {"&#xD7FF;", "\xed\x9f\xbf"},
        {"&#xE000;", "\xee\x80\x80"},
        {"&#xFFFD;", FFFD},
        {"&#x10000;", "\xf0\x90\x80\x80"},
        {"&#x10FFFF;", "\xf4\x8f\xbf\xbf"},
        {"&amp;#0;", "&#0;"},
    };
    // In the last row the ampersand is itself escaped, so the result is the plain text "&#0;",
    // which must not be taken for a reference and refused.
    for (const auto& c : cases) EXPECT_EQ(languageOf(withLanguage(c.reference)), c.utf8) << c.reference;

    // No reference is read in a comment, a CDATA section or a processing instruction.
    for (const char* literal : {"<!-- &#0; -->", "<![CDATA[&#0;]]>", "<?pi &#0;?>"}) {
        const std::string text = std::string("<MPD profiles='p' minBufferTime='PT2S'>") + literal + "<Period/></MPD>";
        EXPECT_NO_THROW(DashParser().createMpd(text)) << literal;
    }
    // One that the XML library refuses by itself keeps its message.
    EXPECT_NE(thrownMessage<YVException>([&] { languageOf(withLanguage("&#12")); }).find("Error parsing"),
              std::string::npos);
}

}  // namespace
