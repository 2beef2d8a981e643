/*
 * Checks the parser that splits a playlist text into lines, joins continued ones, offers them to
 * the tag adapters and collects the tags, and that writes a list of tags back as text. Reading is
 * lenient: a line that no adapter takes is logged and skipped. Writing is strict: a missing tag
 * raises an exception. Several tests count log lines, so where a LogCapture is created decides
 * what they see.
 */
#include "core/media/playlist/hls/HLSParser.h"

#include <gtest/gtest.h>

#include "core/YVException.h"
#include "core/media/playlist/hls/ExtInfTag.h"
#include "core/media/playlist/hls/ExtKeyTag.h"
#include "core/media/playlist/hls/ExtMediaTag.h"
#include "core/media/playlist/hls/ExtStreamInfTag.h"
#include "support/LogCapture.h"

namespace {

using namespace yv::core::media::playlist::hls;

std::vector<std::string> namesOf(const std::vector<Tag::Ptr>& tags) {
    std::vector<std::string> names;
    for (const auto& tag : tags) names.push_back(tag->getTagName());
    return names;
}

TEST(HLSParser, ReadsEachLineWithTheFirstAdapterThatTakesIt) {
    auto tags = HLSParser().parse(
        "#EXTM3U\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\"a.m3u8\"\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=1,AUDIO=\"a\"\n"
        "v.m3u8\n"
        "#EXT-X-MEDIA-SEQUENCE:1\n"
        "#EXT-X-KEY:METHOD=NONE\n"
        "#EXTINF:2,\n"
        "seg.ts\n");
    // Eight lines give six tags, because "v.m3u8" and "seg.ts" belong to the tag line above them.
    ASSERT_EQ(tags.size(), 6u);
    const Tag& header = *tags[0];
    // typeid compares the exact class of the object; a cast to Tag would succeed for the derived
    // tags too.
    EXPECT_EQ(typeid(header), typeid(Tag));
    EXPECT_TRUE(std::dynamic_pointer_cast<ExtMediaTag>(tags[1]));
    EXPECT_EQ(std::dynamic_pointer_cast<ExtStreamInfTag>(tags[2])->getUrl(), "v.m3u8");
    // This line begins like a rendition tag but must end up as a plain tag.
    const Tag& sequence = *tags[3];
    EXPECT_EQ(typeid(sequence), typeid(Tag));
    EXPECT_EQ(std::dynamic_pointer_cast<ExtKeyTag>(tags[4])->getMethod(), "NONE");
    EXPECT_EQ(std::dynamic_pointer_cast<ExtInfTag>(tags[5])->getChunkPath(), "seg.ts");
}

TEST(HLSParser, SkipsLinesThatNoAdapterTakesWithAnInfoLine) {
    yv::test::LogCapture log;
    EXPECT_TRUE(HLSParser().parse("").empty());
    // An empty text has no lines, so nothing is skipped and nothing logged.
    EXPECT_TRUE(log.lines().empty());

    // A lone line feed makes one empty line, not two, and that line is skipped with one message.
    EXPECT_TRUE(HLSParser().parse("\n").empty());
    EXPECT_EQ(log.count("Failed to parse following line. Skipping ..."), 1u);

    log.clear();
    // Three lines are skipped: the blank one, "orphan.ts" and the comment. The last tag has no
    // line feed after it and is still read.
    auto tags = HLSParser().parse("#EXTM3U\n#EXT-X-VERSION:3\n\norphan.ts\n# note\n#EXT-X-ENDLIST");
    EXPECT_EQ(namesOf(tags), (std::vector<std::string>{"EXTM3U", "EXT-X-VERSION", "EXT-X-ENDLIST"}));
    EXPECT_EQ(log.count("Failed to parse following line. Skipping ..."), 3u);
    EXPECT_EQ(log.count("Skipping ... orphan.ts"), 1u);
}

TEST(HLSParser, DropsTheCarriageReturnOfEachLineEnd) {
    // The variant adapter would keep a carriage return in the URL, so the parser has to remove it
    // before the adapters see the lines.
    auto tags = HLSParser().parse(
        "#EXTM3U\r\n#EXT-X-TARGETDURATION:10\r\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\"\r\n#EXTINF:10,\r\nseg.ts\r\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=5\r\nv.m3u8\r\n");
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_EQ(tags[0]->getTagName(), "EXTM3U");
    EXPECT_EQ(tags[1]->getSingleValue(), "10");
    EXPECT_EQ(std::dynamic_pointer_cast<ExtKeyTag>(tags[2])->getUri(), "k.bin");
    EXPECT_EQ(std::dynamic_pointer_cast<ExtInfTag>(tags[3])->getChunkPath(), "seg.ts");
    EXPECT_EQ(std::dynamic_pointer_cast<ExtStreamInfTag>(tags[4])->getUrl(), "v.m3u8");
}

TEST(HLSParser, JoinsLinesThatEndInABackslash) {
    const struct {
        std::vector<std::string> lines;
        // The backslash stays in the joined line. Joining goes on while the result ends in one:
        // "\", "" and "x" become "\x", since adding the empty line leaves the backslash at the
        // end. On the last line there is nothing to join, and it stays as it is.
        std::vector<std::string> joined;
    } cases[] = {
        {{"#EXT-X-A:B=1,\\", "C=2", "#EXT-X-B"}, {"#EXT-X-A:B=1,\\C=2", "#EXT-X-B"}},
        {{"a\\", "b\\", "c", "d"}, {"a\\b\\c", "d"}},
        {{"a", "b\\"}, {"a", "b\\"}},
        {{"", "\\", "", "x"}, {"", "\\x"}},
        {{"one\\"}, {"one\\"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        auto lines = c.lines;
        // The lines are joined in place, hence the copy.
        HLSParser().combineSplittedAttributeLines(lines);
        EXPECT_EQ(lines, c.joined);
    }
    // The carriage return has to go before the joining; with it in place the first line would not
    // end in a backslash, and the second attribute would be lost.
    auto tags = HLSParser().parse("#EXT-X-A:B=1,\\\r\nC=2\r\n");
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0]->getAttributes().size(), 2u);
}

TEST(HLSParser, WritesEveryLineWithALineFeed) {
    HLSParser parser;
    auto tags = parser.parse(
        "#EXTM3U\n#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=1\nv.m3u8\n#EXTINF:2,\n#EXT-X-BYTERANGE:10@0\nseg.ts\n");
    EXPECT_EQ(
        parser.compose(tags),
        "#EXTM3U\n#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=1\nv.m3u8\n#EXTINF:2,\n#EXT-X-BYTERANGE:10@0\nseg.ts\n");

    // Created after the first compose call, so that only the message for the empty list is
    // counted.
    yv::test::LogCapture log;
    std::vector<Tag::Ptr> none;
    EXPECT_EQ(parser.compose(none), "");
    EXPECT_EQ(log.count("Composing playlist ... Amount of tags recieved: 0"), 1u);
}

TEST(HLSParser, RefusesToWriteAMissingTag) {
    yv::test::LogCapture log;
    // One good tag before the missing one shows that the whole write fails, with no partial text
    // returned.
    std::vector<Tag::Ptr> tags{std::make_shared<Tag>(), nullptr};
    try {
        HLSParser().compose(tags);
        FAIL() << "no exception";
    } catch (const yv::core::YVException& e) {
        EXPECT_STREQ(e.what(), "Failed to serialize a tag!");
    }
    EXPECT_EQ(log.count("Failed to de-compose following tag: "), 1u);
}

}  // namespace
