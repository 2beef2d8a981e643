/*
 * Checks how a segment's duration line and the path that follows it are read into one tag and
 * written back as lines. A read goes through tryAdapt, which removes the lines it used from the
 * caller's vector, so the tests look at the returned tag and at what is left over. The tag, as
 * read, changed by setters or built by hand, then goes to composeLines, and the lines that come
 * out are compared in full.
 */
#include "core/media/playlist/hls/ExtInfTagAdapter.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/media/playlist/hls/ExtInfTag.h"
#include "core/media/playlist/hls/ExtKeyTag.h"

namespace {

using namespace yv::core::media::playlist::hls;

std::vector<std::string> linesOf(std::initializer_list<const char*> lines) {
    return std::vector<std::string>(lines.begin(), lines.end());
}

TEST(ExtInfTagAdapter, ReadsDurationAndChunkPath) {
    const struct {
        std::vector<std::string> lines;
        // Text that is no number, as in "#EXTINF:abc,", and a line with no value at all read as 0;
        // neither makes the read fail.
        float duration;
        const char* path;
        // Number of lines still in the vector after the read. A blank line, a comment and a line
        // of spaces before the path are used up with it, so that case leaves 0. In "#EXTINF:4,",
        // "#EXTINF:5,", "b.ts" the second segment ends the search: the path stays empty and 2
        // lines are left.
        size_t left;
    } cases[] = {
        {linesOf({"#EXTINF:9.009,", "seg1.ts"}), 9.009f, "seg1.ts", 0},
        {linesOf({"#EXTINF:10.0,Title", "a.ts", "#EXT-X-ENDLIST"}), 10, "a.ts", 1},
        {linesOf({"#EXTINF:10,title=Intro", "a.ts"}), 10, "a.ts", 0},
        {linesOf({"#EXTINF:abc,", "a.ts"}), 0, "a.ts", 0},
        {linesOf({"#EXTINF", "a.ts"}), 0, "a.ts", 0},
        {linesOf({"#EXTINF:4,", "", "# comment", "  ", "http://h/a.ts"}), 4, "http://h/a.ts", 0},
        {linesOf({"#EXTINF:4,"}), 4, "", 0},
        {linesOf({"#EXTINF:4,", "#EXTINF:5,", "b.ts"}), 4, "", 2},
        {linesOf({"#EXTINF:4,", "#EXT-X-ENDLIST"}), 4, "", 1},
        {linesOf({"#EXTINF:4,", "", "#EXT-X-STREAM-INF:BANDWIDTH=1", "v.m3u8"}), 4, "", 3},
    };
    for (const auto& c : cases) {
        // The read shortens the vector, so it works on a copy; the messages below still need the
        // first line of the case.
        auto lines = c.lines;
        auto tag = std::dynamic_pointer_cast<ExtInfTag>(ExtInfTagAdapter().tryAdapt(lines));
        ASSERT_TRUE(tag) << c.lines[0];
        EXPECT_FLOAT_EQ(tag->getDuration(), c.duration) << c.lines[0];
        EXPECT_EQ(tag->getChunkPath(), c.path) << c.lines[0];
        EXPECT_EQ(lines.size(), c.left) << c.lines[0];
        // Text after the comma is a title even when it looks like an attribute, as "title=Intro"
        // does.
        EXPECT_TRUE(tag->getAttributes().empty()) << c.lines[0];
    }
}

TEST(ExtInfTagAdapter, KeepsTagLinesBeforeTheChunkPathWithTheSegment) {
    auto lines = linesOf({"#EXTINF:5,", "#EXT-X-BYTERANGE:1000@2000", "#EXT-X-PROGRAM-DATE-TIME:2026-01-01T00:00:00Z",
                          "seg.ts", "#EXT-X-ENDLIST"});
    ExtInfTagAdapter adapter;
    auto tag = std::dynamic_pointer_cast<ExtInfTag>(adapter.tryAdapt(lines));
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->getChunkPath(), "seg.ts");
    ASSERT_EQ(tag->getTagsBeforeUri().size(), 2u);
    EXPECT_EQ(tag->getTagsBeforeUri()[0]->getSingleValue(), "1000@2000");
    // Four of the five lines belong to the segment, up to and including its path; the end tag
    // stays for the next read.
    EXPECT_EQ(lines, linesOf({"#EXT-X-ENDLIST"}));
    EXPECT_EQ(adapter.composeLines(tag), linesOf({"#EXTINF:5,", "#EXT-X-BYTERANGE:1000@2000",
                                                  "#EXT-X-PROGRAM-DATE-TIME:2026-01-01T00:00:00Z", "seg.ts"}));
}

TEST(ExtInfTagAdapter, RefusesOtherLinesAndOtherTags) {
    // The third line holds the tag's text, but behind a leading colon, and is refused too.
    for (const char* line : {"#EXT-X-ENDLIST", "seg.ts", ":#EXTINF:1,"}) {
        auto lines = linesOf({line, "a.ts"});
        EXPECT_FALSE(ExtInfTagAdapter().tryAdapt(lines)) << line;
        // A refusal has to leave the lines as they were, so that another adapter can be offered
        // them.
        EXPECT_EQ(lines.size(), 2u) << line;
    }
    std::vector<std::string> none;
    EXPECT_FALSE(ExtInfTagAdapter().tryAdapt(none));
    // A tag of another type, a plain tag and a null pointer all give an empty list, not an
    // exception.
    EXPECT_TRUE(ExtInfTagAdapter().composeLines(std::make_shared<ExtKeyTag>()).empty());
    EXPECT_TRUE(ExtInfTagAdapter().composeLines(std::make_shared<Tag>()).empty());
    EXPECT_TRUE(ExtInfTagAdapter().composeLines(nullptr).empty());
}

// An unchanged duration comes back with the digits it was read with: "10.0100002" and "2.000000"
// stay whole here, while the same values set by hand are written as 10.01 and 2 in the next test.
TEST(ExtInfTagAdapter, WritesTheDurationAndTitleAsRead) {
    for (const char* line : {"#EXTINF:9.009,", "#EXTINF:2.000000,", "#EXTINF:10.0100002,Title",
                             "#EXTINF:5.99467,pid=180", "#EXTINF:10,title=Intro,a=b", "#EXTINF:9.138255,",
                             "#EXTINF:10.49999,", "#EXTINF:1234567.5,", "#EXTINF:4,two commas,,"}) {
        auto lines = linesOf({line, "seg1.ts"});
        ExtInfTagAdapter adapter;
        EXPECT_EQ(adapter.composeLines(adapter.tryAdapt(lines)), linesOf({line, "seg1.ts"})) << line;
    }
    // A line read without the comma after the duration gets one when it is written.
    auto lines = linesOf({"#EXTINF:4", "seg1.ts"});
    ExtInfTagAdapter adapter;
    EXPECT_EQ(adapter.composeLines(adapter.tryAdapt(lines)), linesOf({"#EXTINF:4,", "seg1.ts"}));
}

// A duration that is not the one read is written in the fewest digits, from six on, that read back as
// the same float, and never in exponent form.
TEST(ExtInfTagAdapter, WritesAChangedDurationInTheFewestDigitsThatHoldIt) {
    const struct {
        float duration;
        // 10.0100002f already reads back from 10.01, while 10.49999f needs seven digits. The
        // largest float is written out with all its 39 digits, and NaN becomes 0.
        const char* written;
    } cases[] = {
        {9.009f, "#EXTINF:9.009,"},
        {2.0f, "#EXTINF:2,"},
        {10.0100002f, "#EXTINF:10.01,"},
        {10.49999f, "#EXTINF:10.49999,"},
        {9.138255f, "#EXTINF:9.138255,"},
        {1234567.5f, "#EXTINF:1234567.5,"},
        {-20000000.0f, "#EXTINF:-20000000,"},
        {std::numeric_limits<float>::max(), "#EXTINF:340282346638528859811704183484516925440,"},
        {0.0000125f, "#EXTINF:0.0000125,"},
        {std::numeric_limits<float>::quiet_NaN(), "#EXTINF:0,"},
    };
    for (const auto& c : cases) {
        // None of the cases has the duration 1, so each setDuration below is a real change from
        // what was read.
        auto lines = linesOf({"#EXTINF:1,Title", "seg1.ts"});
        ExtInfTagAdapter adapter;
        auto tag = std::dynamic_pointer_cast<ExtInfTag>(adapter.tryAdapt(lines));
        tag->setTitle("");
        tag->setDuration(c.duration);
        EXPECT_EQ(adapter.composeLines(tag), linesOf({c.written, "seg1.ts"})) << c.written;
    }
    // With nothing set the duration is -1, and the empty path still takes up a line of its own.
    auto fresh = std::make_shared<ExtInfTag>();
    EXPECT_EQ(ExtInfTagAdapter().composeLines(fresh), linesOf({"#EXTINF:-1,", ""}));
}

}  // namespace
