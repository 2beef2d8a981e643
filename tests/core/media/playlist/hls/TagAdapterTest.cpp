/*
 * Checks both directions of TagAdapter: a playlist line read into a Tag, and a Tag written back as
 * text. The helpers feed it a single line at a time, so each table row stands alone and names its
 * own line on failure. Expected results show how the text after the colon is divided between a
 * single value and a list of attributes, and which details of the input the written line does not
 * keep.
 */
#include "core/media/playlist/hls/TagAdapter.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace {

using namespace yv::core::media::playlist::hls;

// The extra "next" entry shows that exactly one line is consumed: the size falls from 2 to 1 when
// a tag comes back and stays 2 when none does. A failed check does not stop the caller, so a null
// result must still be tested before use.
Tag::Ptr read(const std::string& line) {
    std::vector<std::string> lines{line, "next"};
    TagAdapter adapter;
    auto tag = adapter.tryAdapt(lines);
    EXPECT_EQ(lines.size(), tag ? 1u : 2u) << line;
    return tag;
}

// at(0) throws when no line was composed, which fails the test instead of reading past the end.
std::string roundTrip(const std::string& line) {
    TagAdapter adapter;
    return adapter.composeLines(read(line)).at(0);
}

// "key=value" for each attribute, "*" marking a quoted one.
std::string describeAttributes(Tag& tag) {
    std::string text;
    for (auto& attribute : tag.getAttributes()) {
        if (!text.empty()) text += " ";
        text += attribute->getKey() + "=" + attribute->getValue() + (attribute->isLiteral() ? "*" : "");
    }
    return text;
}

// A lone pair such as METHOD=NONE stays the single value, while a comma outside quotes splits the
// text into attributes. A comma inside closed quotes belongs to the value, and a quote that is
// never closed leaves K="unterminated,L=2 whole as the single value. In L=2,K=" the last quote has
// nothing after it, and K becomes an empty quoted attribute.
TEST(TagAdapter, ReadsNameValueAndAttributes) {
    const struct {
        const char* line;
        const char* name;
        const char* singleValue;
        const char* attributes;
    } cases[] = {
        {"#EXTM3U", "EXTM3U", "", ""},
        {"#EXT-X-VERSION:3", "EXT-X-VERSION", "3", ""},
        {"#EXTINF:10,", "EXTINF", "10", ""},
        {"#EXTINF:9.5,Intro", "EXTINF", "9.5,Intro", ""},
        {"#EXT-X-KEY:METHOD=NONE", "EXT-X-KEY", "METHOD=NONE", ""},
        {"#EXT-X-FOO:", "EXT-X-FOO", "", ""},
        {"#YVEXT-OWN:7", "YVEXT-OWN", "7", ""},
        {"x#EXT-X-ENDLIST", "#EXT-X-ENDLIST", "", ""},
        {"#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=1280000,RESOLUTION=640x360", "EXT-X-STREAM-INF", "",
         "PROGRAM-ID=1 BANDWIDTH=1280000 RESOLUTION=640x360"},
        {"#EXT-X-STREAM-INF:BANDWIDTH=1,CODECS=\"avc1.4d401f,mp4a.40.2\"", "EXT-X-STREAM-INF", "",
         "BANDWIDTH=1 CODECS=avc1.4d401f,mp4a.40.2*"},
        {"#EXT-X-MAP:URI=\"init.mp4?a=1,b=2\",BYTERANGE=\"828@0\"", "EXT-X-MAP", "",
         "URI=init.mp4?a=1,b=2* BYTERANGE=828@0*"},
        {"#EXT-X-A:K=v=,L=w", "EXT-X-A", "", "K=v= L=w"},
        {"#EXT-X-A:PROGRAM-ID=1, \tBANDWIDTH=2", "EXT-X-A", "", "PROGRAM-ID=1 BANDWIDTH=2"},
        {"#EXT-X-A:KEY=,=1,B=2", "EXT-X-A", "", "KEY= =1 B=2"},
        {"#EXT-X-A:text,B=2", "EXT-X-A", "text", "B=2"},
        {"#EXT-X-A:K=\"unterminated,L=2", "EXT-X-A", "K=\"unterminated,L=2", ""},
        {"#EXT-X-A:L=2,K=\"", "EXT-X-A", "", "L=2 K=*"},
    };
    for (const auto& c : cases) {
        auto tag = read(c.line);
        // Must stop the test here, because the checks below dereference the tag.
        ASSERT_TRUE(tag) << c.line;
        EXPECT_EQ(tag->getTagName(), c.name) << c.line;
        EXPECT_EQ(tag->getSingleValue(), c.singleValue) << c.line;
        EXPECT_EQ(describeAttributes(*tag), c.attributes) << c.line;
    }
}

// Text ahead of the # is not what decides: x#EXT-X-ENDLIST is read as a tag in the table above,
// but a colon before the # makes the line no tag. A refused line has to stay in the vector for
// whoever reads it next.
TEST(TagAdapter, LeavesLinesThatAreNoTags) {
    for (const char* line : {"seg1.ts", "", "# a comment", "#EX", ":#EXT-X-A", "a:#EXT-X-A"}) {
        std::vector<std::string> lines{line};
        EXPECT_FALSE(TagAdapter().tryAdapt(lines)) << line;
        EXPECT_EQ(lines.size(), 1u) << line;
    }
    // With no line at all the adapter must return null without touching a first element.
    std::vector<std::string> none;
    EXPECT_FALSE(TagAdapter().tryAdapt(none));
}

// Writing normalises: a trailing comma and the blank after a comma disappear, and an open quote is
// closed. #EXT-X-FOO: keeps its colon while #EXT-X-CUE-OUT gets none, so an empty value and an
// absent one must stay distinguishable after reading.
TEST(TagAdapter, WritesOneLineBackAsRead) {
    const struct {
        const char* line;
        const char* written;
    } cases[] = {
        {"#EXTM3U", "#EXTM3U"},
        {"#EXT-X-VERSION:3", "#EXT-X-VERSION:3"},
        {"#EXTINF:10,", "#EXTINF:10"},
        {"#EXT-X-FOO:", "#EXT-X-FOO:"},
        {"#EXT-X-CUE-OUT", "#EXT-X-CUE-OUT"},
        {"#EXT-X-SCTE35:CUE=/DAlAAAAAAAAAP/wFAUAAAABf+//wpiQkv4ARKogAAEBAQAAQ6sodg==,ID=1",
         "#EXT-X-SCTE35:CUE=/DAlAAAAAAAAAP/wFAUAAAABf+//wpiQkv4ARKogAAEBAQAAQ6sodg==,ID=1"},
        {"#EXT-X-KEY:METHOD=NONE", "#EXT-X-KEY:METHOD=NONE"},
        {"#EXT-X-STREAM-INF:BANDWIDTH=1280000", "#EXT-X-STREAM-INF:BANDWIDTH=1280000"},
        {"#EXT-X-MAP:URI=\"a,b=c\",BYTERANGE=\"828@0\"", "#EXT-X-MAP:URI=\"a,b=c\",BYTERANGE=\"828@0\""},
        {"#EXT-X-A:B=1, C=2,D=", "#EXT-X-A:B=1,C=2,D="},
        {"#EXT-X-A:L=2,K=\"v'", "#EXT-X-A:L=2,K=\"v'\""},
        {"#EXT-X-A:text,B=2", "#EXT-X-A:text,B=2"},
    };
    for (const auto& c : cases) EXPECT_EQ(roundTrip(c.line), c.written) << c.line;
}

TEST(TagAdapter, KeepsTheLineWithoutSpacesAndFindsAttributesByExactKey) {
    auto tag = read("#EXT-X-A:K = 1,k=2,K =3,KEY=4,KEY=5");
    EXPECT_EQ(tag->getOriginalTagLine(), "#EXT-X-A:K=1,k=2,K=3,KEY=4,KEY=5");
    // A blank next to a key or a value is no part of it.
    EXPECT_EQ(tag->findAttributeByName("K")->getValue(), "1");
    // Keys differ by case, so k and K are separate attributes, and Key below finds nothing. Among
    // duplicates the first wins: KEY gives 4, not 5.
    EXPECT_EQ(tag->findAttributeByName("k")->getValue(), "2");
    EXPECT_EQ(tag->findAttributeByName("KEY")->getValue(), "4");
    EXPECT_FALSE(tag->findAttributeByName("Key"));
}

TEST(TagAdapter, LogsEachAttributeItWrites) {
    // The capture has to exist before the compose call. The logged text shows the value of C
    // without its quotes.
    yv::test::LogCapture log;
    TagAdapter().composeLines(read("#EXT-X-A:B=1,C=\"2\""));
    EXPECT_EQ(log.count("Composing attribute: B=1"), 1u);
    EXPECT_EQ(log.count("Composing attribute: C=2"), 1u);
}

}  // namespace
