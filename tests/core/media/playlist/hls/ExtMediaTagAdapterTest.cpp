/*
 * Checks how a rendition line becomes a tag with a type, names, flags and a URI, and how that tag
 * turns back into a line. Two helpers carry the tests: readRendition reads a line and checks how
 * many lines were used, and write reduces the composed lines to one string. Attributes that have
 * no field in the tag must survive the round trip, and attributes that were absent must not
 * appear.
 */
#include "core/media/playlist/hls/ExtMediaTagAdapter.h"

#include <gtest/gtest.h>

#include "core/media/playlist/hls/ExtStreamInfTag.h"

namespace {

using namespace yv::core::media::playlist::hls;
using MediaType = ExtMediaTag::MediaType;

std::shared_ptr<ExtMediaTag> readRendition(const std::string& line) {
    std::vector<std::string> lines{line, "next"};
    auto tag = std::dynamic_pointer_cast<ExtMediaTag>(ExtMediaTagAdapter().tryAdapt(lines));
    // The second line, "next", must never be used up, because a rendition has no line of its own
    // after the tag.
    EXPECT_EQ(lines.size(), tag ? 1u : 2u) << line;
    return tag;
}

std::string write(Tag::Ptr tag) {
    auto lines = ExtMediaTagAdapter().composeLines(tag);
    // Any count other than one becomes a text such as "<0 lines>", so a refusal can be compared
    // like a normal result and a failure shows the count.
    return lines.size() == 1 ? lines[0] : "<" + std::to_string(lines.size()) + " lines>";
}

TEST(ExtMediaTagAdapter, ReadsTheRenditionsFields) {
    // The comma inside the quoted NAME must not split the attribute list.
    auto tag = readRendition(
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aac\",NAME=\"English, US\",DEFAULT=YES,AUTOSELECT=YES,LANGUAGE=\"en\","
        "URI=\"en/index.m3u8\"");
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->getMediaType(), MediaType::Audio);
    EXPECT_EQ(tag->getGroupId(), "aac");
    EXPECT_EQ(tag->getName(), "English, US");
    EXPECT_EQ(tag->getLanguage(), "en");
    EXPECT_EQ(tag->getUri(), "en/index.m3u8");
    EXPECT_TRUE(tag->getIsDefault());
    EXPECT_TRUE(tag->getAutoSelect());
}

TEST(ExtMediaTagAdapter, ComparesTypesAndFlagsExactly) {
    const struct {
        const char* line;
        // The match is case-sensitive, so "audio" gives None, as do CLOSED-CAPTIONS and a missing
        // TYPE.
        MediaType type;
        // Only the exact text YES counts as true; "yes", NO and a missing attribute are false.
        bool isDefault;
    } cases[] = {
        {"#EXT-X-MEDIA:TYPE=VIDEO,DEFAULT=YES", MediaType::Video, true},
        {"#EXT-X-MEDIA:TYPE=SUBTITLES,DEFAULT=NO", MediaType::Subtitles, false},
        {"#EXT-X-MEDIA:TYPE=audio,DEFAULT=yes", MediaType::None, false},
        {"#EXT-X-MEDIA:TYPE=CLOSED-CAPTIONS,GROUP-ID=\"cc\"", MediaType::None, false},
        {"#EXT-X-MEDIA:TYPE=AUDIO", MediaType::Audio, false},
        {"#EXT-X-MEDIA:GROUP-ID=\"g\"", MediaType::None, false},
    };
    for (const auto& c : cases) {
        auto tag = readRendition(c.line);
        ASSERT_TRUE(tag) << c.line;
        EXPECT_EQ(tag->getMediaType(), c.type) << c.line;
        EXPECT_EQ(tag->getIsDefault(), c.isDefault) << c.line;
    }
}

TEST(ExtMediaTagAdapter, WritesTheLineBackWithItsOwnAttributesInPlace) {
    const struct {
        const char* line;
        // A type that was not recognised keeps its text, so "audio" comes back as it was. A flag
        // is written from its value: "yes" was read as false and comes back as NO. Flags that were
        // not in the line stay out, so a lone TYPE=AUDIO gains nothing, while an empty URI that
        // was there stays.
        const char* written;
    } cases[] = {
        {"#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"g\",NAME=\"a\",DEFAULT=YES,LANGUAGE=\"en\",URI=\"a.m3u8\"",
         "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"g\",NAME=\"a\",DEFAULT=YES,LANGUAGE=\"en\",URI=\"a.m3u8\""},
        {"#EXT-X-MEDIA:TYPE=audio,GROUP-ID=g,DEFAULT=yes,CHANNELS=\"2\"",
         "#EXT-X-MEDIA:TYPE=audio,GROUP-ID=g,DEFAULT=NO,CHANNELS=\"2\""},
        {"#EXT-X-MEDIA:TYPE=AUDIO", "#EXT-X-MEDIA:TYPE=AUDIO"},
        // Closed captions are carried in the video: such a rendition has no URI, and gets none.
        {"#EXT-X-MEDIA:TYPE=CLOSED-CAPTIONS,GROUP-ID=\"cc\",NAME=\"English\",INSTREAM-ID=\"CC1\"",
         "#EXT-X-MEDIA:TYPE=CLOSED-CAPTIONS,GROUP-ID=\"cc\",NAME=\"English\",INSTREAM-ID=\"CC1\""},
        {"#EXT-X-MEDIA:TYPE=AUDIO,AUTOSELECT=NO,URI=\"\"", "#EXT-X-MEDIA:TYPE=AUDIO,AUTOSELECT=NO,URI=\"\""},
    };
    // Had the read been refused, write would get a null tag and return "<0 lines>", which fails
    // the comparison.
    for (const auto& c : cases) EXPECT_EQ(write(readRendition(c.line)), c.written) << c.line;
}

TEST(ExtMediaTagAdapter, WritesANewRenditionFromItsFields) {
    auto tag = std::make_shared<ExtMediaTag>();
    // With no field set, the name and its colon are written without any attribute; the false flags
    // do not show up as NO.
    EXPECT_EQ(write(tag), "#EXT-X-MEDIA:");

    tag = std::make_shared<ExtMediaTag>();
    tag->setMediaType(MediaType::Audio);
    tag->setGroupId("aac");
    tag->setLanguage("en");
    tag->setName("English");
    tag->setAutoSelect(true);
    tag->setIsDefault(true);
    tag->setUrl("en/index.m3u8");
    // The type and the two flags are written bare, the other values in quotes.
    EXPECT_EQ(write(tag),
              "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aac\",LANGUAGE=\"en\",NAME=\"English\",AUTOSELECT=YES,DEFAULT=YES,"
              "URI=\"en/index.m3u8\"");
}

TEST(ExtMediaTagAdapter, RefusesOtherLinesAndOtherTags) {
    // This name begins with the whole name of the rendition tag, so comparing only the start of
    // the line would take the sequence number for a rendition.
    EXPECT_FALSE(readRendition("#EXT-X-MEDIA-SEQUENCE:3"));
    // The right name without a colon after it is refused as well.
    EXPECT_FALSE(readRendition("#EXT-X-MEDIA"));
    EXPECT_EQ(write(std::make_shared<ExtStreamInfTag>()), "<0 lines>");
    EXPECT_EQ(write(nullptr), "<0 lines>");
}

}  // namespace
