/*
 * Checks the variant line of a master playlist together with the URL line that follows it. The
 * main table sends each group of lines through tryAdapt, compares the fields, and then passes the
 * same tag to composeLines, so one case covers both directions. The other tests cover a variant
 * without a URL, variants built from setters, and input that the adapter must refuse.
 */
#include "core/media/playlist/hls/ExtStreamInfTagAdapter.h"

#include <gtest/gtest.h>

#include "core/media/playlist/hls/ExtMediaTag.h"

namespace {

using namespace yv::core::media::playlist::hls;

using Lines = std::vector<std::string>;

TEST(ExtStreamInfTagAdapter, ReadsTheVariantAndWritesItBack) {
    const struct {
        Lines lines;
        // -1 stands for a missing PROGRAM-ID. A quoted number is read as well: "7" gives 7, and
        // its quotes come back in the written line.
        int programId;
        // Text that is no number gives 0, and here the written line shows that 0 in place of
        // "abc".
        int bandwidth;
        // The two halves are read apart and a missing one is 0: "x720" gives {0, 720} and "1280"
        // gives {1280, 0}. The written line still holds the text as read.
        std::pair<int, int> resolution;
        // The adapter keeps a carriage return at the end of the URL; in a full parse HLSParser has
        // dropped it before. A variant that is the last line has an empty URL.
        const char* url;
        // Blank lines, comments and the space after a comma in the attribute list are lost. A tag
        // line between the variant and its URL is kept in its place, and an empty URL is written
        // as an empty line.
        Lines written;
    } cases[] = {
        {{"#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=1280000,RESOLUTION=640x360", "hi/index.m3u8"},
         1,
         1280000,
         {640, 360},
         "hi/index.m3u8",
         {"#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=1280000,RESOLUTION=640x360", "hi/index.m3u8"}},
        {{"#EXT-X-STREAM-INF:BANDWIDTH=1280000", "v.m3u8"},
         -1,
         1280000,
         {0, 0},
         "v.m3u8",
         {"#EXT-X-STREAM-INF:BANDWIDTH=1280000", "v.m3u8"}},
        {{"#EXT-X-STREAM-INF:PROGRAM-ID=1, BANDWIDTH=2", "v.m3u8"},
         1,
         2,
         {0, 0},
         "v.m3u8",
         {"#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=2", "v.m3u8"}},
        {{"#EXT-X-STREAM-INF:BANDWIDTH=abc,RESOLUTION=x720,CODECS=\"avc1,mp4a\"", "v.m3u8"},
         -1,
         0,
         {0, 720},
         "v.m3u8",
         {"#EXT-X-STREAM-INF:BANDWIDTH=0,RESOLUTION=x720,CODECS=\"avc1,mp4a\"", "v.m3u8"}},
        {{"#EXT-X-STREAM-INF:PROGRAM-ID=\"7\",BANDWIDTH=1,RESOLUTION=1280x0", "v.m3u8"},
         7,
         1,
         {1280, 0},
         "v.m3u8",
         {"#EXT-X-STREAM-INF:PROGRAM-ID=\"7\",BANDWIDTH=1,RESOLUTION=1280x0", "v.m3u8"}},
        {{"#EXT-X-STREAM-INF:BANDWIDTH=1,RESOLUTION=1280", "", "#comment", "#EXT-X-OWN:A=1,B=2", "v.m3u8\r"},
         -1,
         1,
         {1280, 0},
         "v.m3u8\r",
         {"#EXT-X-STREAM-INF:BANDWIDTH=1,RESOLUTION=1280", "#EXT-X-OWN:A=1,B=2", "v.m3u8\r"}},
        {{"x#EXT-X-STREAM-INF:BANDWIDTH=1,RESOLUTION=2x3"},
         -1,
         1,
         {2, 3},
         "",
         {"#EXT-X-STREAM-INF:BANDWIDTH=1,RESOLUTION=2x3", ""}},
    };
    for (const auto& c : cases) {
        // The read empties this copy; the case keeps its own lines for the messages.
        auto lines = c.lines;
        ExtStreamInfTagAdapter adapter;
        auto tag = std::dynamic_pointer_cast<ExtStreamInfTag>(adapter.tryAdapt(lines));
        ASSERT_TRUE(tag) << c.lines[0];
        EXPECT_TRUE(lines.empty()) << c.lines[0];
        EXPECT_EQ(tag->getProgramId(), c.programId) << c.lines[0];
        EXPECT_EQ(tag->getBandwidth(), c.bandwidth) << c.lines[0];
        EXPECT_EQ(tag->getResolution(), c.resolution) << c.lines[0];
        EXPECT_EQ(tag->getUrl(), c.url) << c.lines[0];
        EXPECT_EQ(adapter.composeLines(tag), c.written) << c.lines[0];
    }
}

TEST(ExtStreamInfTagAdapter, TakesNothingOfTheNextVariantWhenTheUrlIsMissing) {
    Lines lines{"#EXT-X-STREAM-INF:BANDWIDTH=1", "#EXT-X-STREAM-INF:BANDWIDTH=2", "b.m3u8"};
    auto tag = std::dynamic_pointer_cast<ExtStreamInfTag>(ExtStreamInfTagAdapter().tryAdapt(lines));
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->getUrl(), "");
    // The next variant's tag ends the search for a URL, so that tag and "b.m3u8" both stay for the
    // next read.
    EXPECT_EQ(lines.size(), 2u);
}

TEST(ExtStreamInfTagAdapter, WritesANewVariantFromItsFields) {
    auto tag = std::make_shared<ExtStreamInfTag>();
    // The part after the first dash is the bandwidth, which is -1 until it is set, hence the
    // double dash. The leading 1 is there before the program id is set and does not change with
    // it.
    EXPECT_EQ(tag->getId(), "1--1");
    tag->setProgramId(1);
    tag->setBandwidth(1280000);
    tag->setResolution({1280, 720});
    tag->setUrl("hi/index.m3u8");
    EXPECT_EQ(tag->getId(), "1-1280000");
    EXPECT_EQ(ExtStreamInfTagAdapter().composeLines(tag),
              (Lines{"#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=1280000,RESOLUTION=1280x720", "hi/index.m3u8"}));

    auto flat = std::make_shared<ExtStreamInfTag>();
    // A resolution with a zero half is not written when it was set by hand, unlike the 1280x0 that
    // was read above. With no attribute left the name stands without a colon, and the empty URL
    // still gives a second line.
    flat->setResolution({1280, 0});
    EXPECT_EQ(ExtStreamInfTagAdapter().composeLines(flat), (Lines{"#EXT-X-STREAM-INF", ""}));
}

TEST(ExtStreamInfTagAdapter, RefusesOtherLinesAndOtherTags) {
    for (const char* line : {"#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=86000", "v.m3u8", ":#EXT-X-STREAM-INF"}) {
        Lines lines{line, "v.m3u8"};
        EXPECT_FALSE(ExtStreamInfTagAdapter().tryAdapt(lines)) << line;
        // The lines must be untouched after a refusal, because the parser tries other adapters on
        // them.
        EXPECT_EQ(lines.size(), 2u) << line;
    }
    EXPECT_TRUE(ExtStreamInfTagAdapter().composeLines(std::make_shared<ExtMediaTag>()).empty());
    EXPECT_TRUE(ExtStreamInfTagAdapter().composeLines(nullptr).empty());
}

}  // namespace
