/*
 * Checks a media playlist's track in both directions. parseChunks turns text into tags, chunks,
 * target duration and key, while makeTags builds a new set of tags from the fields and chunks.
 * makeM3u8 only writes the tags currently held, so after a setter the text changes only once
 * makeTags has run. Repeated and refused reads show which state is replaced and which is kept, and
 * the later tests follow keys, byte ranges and initialization sections through a rebuild.
 */
#include "core/media/playlist/hls/HLSMediaTrack.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/YVException.h"
#include "core/media/playlist/hls/HLSMediaChunk.h"
#include "support/LogCapture.h"

namespace {

using namespace yv::core::media::playlist;
using namespace yv::core::media::playlist::hls;

std::shared_ptr<HLSMediaTrack> trackOf(const std::string& text) {
    auto track = std::make_shared<HLSMediaTrack>("1-64000");
    track->parseChunks(text);
    return track;
}

TEST(HLSMediaTrack, StartsEmptyWithItsId) {
    auto track = std::make_shared<HLSMediaTrack>("1-64000");
    EXPECT_EQ(track->getId(), "1-64000");
    EXPECT_EQ(track->getType(), MediaTrackType::None);
    EXPECT_EQ(track->getBitrate(), -1);
    EXPECT_EQ(track->getProgramId(), -1);
    EXPECT_EQ(track->getResolution(), std::make_pair(0, 0));
    EXPECT_EQ(track->getTargetDuration(), -1);
    EXPECT_TRUE(track->getChunks().empty());
    // There are no tags before the first read or rebuild, so the text is empty, without even the
    // header line.
    EXPECT_EQ(track->makeM3u8(), "");
}

TEST(HLSMediaTrack, ReadsChunksTargetDurationAndTheLastKey) {
    auto track = trackOf(
        "#EXTM3U\n#EXT-X-TARGETDURATION:9.97\n"
        "#EXT-X-KEY:METHOD=AES-128,URI=\"one.key\"\n#EXTINF:9.5,\na.ts\n"
        "#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"two.key\"\n#EXTINF:4,\n#EXT-X-BYTERANGE:100@0\nhttp://h/b.ts\n"
        "#EXT-X-ENDLIST\n");
    // The fraction is cut off, not rounded: 9.97 becomes 9.
    EXPECT_EQ(track->getTargetDuration(), 9);
    ASSERT_EQ(track->getChunks().size(), 2u);
    EXPECT_EQ(track->getChunks()[0]->getUrl(), "a.ts");
    EXPECT_FLOAT_EQ(track->getChunks()[0]->getDuration(), 9.5f);
    EXPECT_EQ(track->getChunks()[1]->getUrl(), "http://h/b.ts");
    // The track has room for one key only, and the last one read wins.
    EXPECT_EQ(track->getEncryptionKeyUri(), "two.key");
    EXPECT_EQ(track->getEncryptionKeyMethod(), "SAMPLE-AES");
    // The header, the target duration, two keys, two segments and the end tag make seven. The byte
    // range line is held by its segment and is not counted.
    EXPECT_EQ(track->getHLSTags().size(), 7u);

    // The later target duration replaces the earlier one, and a value too large for an int is held
    // at the largest int.
    EXPECT_EQ(trackOf("#EXT-X-TARGETDURATION:10\n#EXT-X-TARGETDURATION:1e30\n")->getTargetDuration(),
              std::numeric_limits<int>::max());
    EXPECT_EQ(trackOf("#EXT-X-TARGETDURATION:10\n")->getTargetDuration(), 10);
}

TEST(HLSMediaTrack, AppendsTheChunksOfEveryRead) {
    const std::string text = "#EXTINF:1,\na.ts\n#EXTINF:2,\nb.ts\n";
    auto track = trackOf(text);
    // A second read adds its chunks to those already there but replaces the tags: four chunks, two
    // tags.
    track->parseChunks(text);
    ASSERT_EQ(track->getChunks().size(), 4u);
    EXPECT_EQ(track->getChunks()[2]->getUrl(), "a.ts");
    EXPECT_EQ(track->getHLSTags().size(), 2u);
}

TEST(HLSMediaTrack, RefusesATextWithoutTagsAndKeepsWhatItHad) {
    auto track = trackOf("#EXT-X-TARGETDURATION:6\n#EXTINF:6,\na.ts\n");
    // The log line of a failed read names the track's URL, so it has to be set for the counts
    // below.
    track->setUrl("http://h/media.m3u8");
    yv::test::LogCapture log;
    for (const char* text : {"", "a.ts\nb.ts\n"}) {
        try {
            track->parseChunks(text);
            FAIL() << "no exception for " << text;
        } catch (const yv::core::YVException& e) {
            EXPECT_STREQ(e.what(), "Failed to parse playlist!");
        }
    }
    EXPECT_EQ(log.count("Failed to parse playlist! http://h/media.m3u8"), 2u);
    EXPECT_EQ(log.count("a.ts"), 1u) << "only the skipped line names the text";
    // The refused text has already replaced the tags, while the chunks and the target duration of
    // the good read stay.
    EXPECT_TRUE(track->getHLSTags().empty());
    EXPECT_EQ(track->getChunks().size(), 1u);
    EXPECT_EQ(track->getTargetDuration(), 6);
}

TEST(HLSMediaTrack, BuildsAMediaPlaylistFromItsFields) {
    auto track = std::make_shared<HLSMediaTrack>("t");
    track->makeTags();
    // An unset target duration is -1 in the track but is written as 0.
    EXPECT_EQ(track->makeM3u8(), "#EXTM3U\n#EXT-X-TARGETDURATION:0\n#EXT-X-ENDLIST\n");

    // A missing chunk in the list is left out.
    std::vector<MediaChunk::Ptr> chunks{std::make_shared<HLSMediaChunk>("seg1.ts", 9.009f), nullptr,
                                        std::make_shared<HLSMediaChunk>("seg2.ts", 10.0100002f)};
    track->setChunks(chunks);
    // Hands the track the list it gave out itself; the chunks must survive even if that is the
    // very list being assigned.
    track->setChunks(track->getChunks());
    track->setTargetDuration(11);
    track->setEncryptionKeyMethod("AES-128");
    track->setEncryptionKeyUri("key.bin");
    // The sequence number is held as text, so a value one above the largest unsigned 32-bit number
    // passes through unchanged.
    track->setMediaSequence("4294967296");
    track->makeTags();
    // No version was set: the fractional durations call for version 3. A list of whole durations,
    // as in other tests here, gets no version line.
    EXPECT_EQ(track->makeM3u8(),
              "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:11\n#EXT-X-MEDIA-SEQUENCE:4294967296\n"
              "#EXT-X-KEY:URI=\"key.bin\",METHOD=AES-128\n"
              "#EXTINF:9.009,\nseg1.ts\n#EXTINF:10.01,\nseg2.ts\n#EXT-X-ENDLIST\n");
    chunks.clear();
    // The track has a list of its own, so clearing the caller's vector does not touch it. The null
    // entry still counts among the three and is passed over only when the tags are built.
    EXPECT_EQ(track->getChunks().size(), 3u);
}

TEST(HLSMediaTrack, WritesAKeyOnlyWithMethodAndUriOrWithTheMethodNone) {
    const struct {
        const char* method;
        const char* uri;
        // A method without a URI, or a URI without a method, writes no key line at all. NONE means
        // no encryption, so a URI set beside it is dropped.
        const char* keyLine;
    } cases[] = {
        {"AES-128", "", ""},
        {"", "key.bin", ""},
        {"NONE", "key.bin", "#EXT-X-KEY:METHOD=NONE\n"},
        {"NONE", "", "#EXT-X-KEY:METHOD=NONE\n"},
    };
    for (const auto& c : cases) {
        auto track = std::make_shared<HLSMediaTrack>("t");
        track->setEncryptionKeyMethod(c.method);
        track->setEncryptionKeyUri(c.uri);
        track->makeTags();
        EXPECT_EQ(track->makeM3u8(), std::string("#EXTM3U\n#EXT-X-TARGETDURATION:0\n") + c.keyLine + "#EXT-X-ENDLIST\n")
            << c.method << " " << c.uri;
    }
}

TEST(HLSMediaTrack, RebuildsWithTheVersionAndTheByteRangesRead) {
    auto track = trackOf(
        "#EXTM3U\n#EXT-X-VERSION:4\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:7\n"
        "#EXTINF:2,\n#EXT-X-BYTERANGE:100@0\nall.ts\n#EXT-X-ENDLIST\n");
    // The rebuild makes new tags, so the version, the sequence number and the segment's byte range
    // have to be carried over from what was read.
    track->makeTags();
    EXPECT_EQ(track->makeM3u8(),
              "#EXTM3U\n#EXT-X-VERSION:4\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:7\n#EXTINF:2,\n"
              "#EXT-X-BYTERANGE:100@0\nall.ts\n#EXT-X-ENDLIST\n");
}

TEST(HLSMediaTrack, TakesASequenceLineThatHoldsASegmentTagForTheSegmentAlone) {
    // The first sequence line also contains the segment tag's text and is read as a segment of 3
    // seconds with the path "seg.ts". It must not be counted as a sequence number too, so the
    // rebuilt text has none. The target duration, which the text lacks, becomes 4, the larger of
    // the two durations.
    auto track = trackOf("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:3 #EXTINF\nseg.ts\n#EXTINF:4,\nnext.ts\n");
    track->makeTags();
    const std::string written = track->makeM3u8();
    EXPECT_EQ(written, "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:3,\nseg.ts\n#EXTINF:4,\nnext.ts\n#EXT-X-ENDLIST\n");

    // Reading the rebuilt text and rebuilding it once more must change nothing.
    auto again = trackOf(written);
    again->makeTags();
    EXPECT_EQ(again->makeM3u8(), written);
}

// An application that serves the key itself sets its URI on the track: the rebuild then gives every
// segment that key, with the other attributes of the key read last.
TEST(HLSMediaTrack, ReportsAKeyAmongASegmentsTagsAndAKeySetInItsPlaceServesEverySegment) {
    // The first key stands between a duration line and its path, the second before the next
    // duration line; both places count, and the second is the last one read.
    auto track = trackOf(
        "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\n#EXT-X-KEY:METHOD=AES-128,URI=\"a.bin\",IV=0x01\na.ts\n"
        "#EXT-X-KEY:METHOD=AES-128,URI=\"b.bin\",IV=0x02\n#EXTINF:4,\nb.ts\n");
    EXPECT_EQ(track->getEncryptionKeyUri(), "b.bin");
    EXPECT_EQ(track->getEncryptionKeyMethod(), "AES-128");
    track->setEncryptionKeyUri("http://127.0.0.1:8080/key");
    track->makeTags();
    // The key line keeps IV=0x02 of the last key and gets the URI that was set. It is written
    // once, ahead of the first segment, and the segments' own keys are gone. The IV attribute
    // brings in version 2.
    EXPECT_EQ(
        track->makeM3u8(),
        "#EXTM3U\n#EXT-X-VERSION:2\n#EXT-X-TARGETDURATION:4\n"
        "#EXT-X-KEY:IV=0x02,URI=\"http://127.0.0.1:8080/key\",METHOD=AES-128\n#EXTINF:4,\na.ts\n#EXTINF:4,\nb.ts\n"
        "#EXT-X-ENDLIST\n");

    // An initialization section declared before any key stays in the clear.
    auto fragmented = trackOf(
        "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXT-X-KEY:METHOD=AES-128,URI=\"a.bin\"\n"
        "#EXTINF:4,\na.m4s\n");
    fragmented->setEncryptionKeyUri("local.bin");
    // The map line comes before the key in the text read and must stay there, since a key applies
    // to what follows it. The map raises the version to 6.
    fragmented->makeTags();
    EXPECT_EQ(fragmented->makeM3u8(),
              "#EXTM3U\n#EXT-X-VERSION:6\n#EXT-X-TARGETDURATION:4\n#EXT-X-MAP:URI=\"init.mp4\"\n"
              "#EXT-X-KEY:URI=\"local.bin\",METHOD=AES-128\n#EXTINF:4,\na.m4s\n#EXT-X-ENDLIST\n");
}

// Only an application can hand a chunk such tags: a missing one is left out, and a plain tag in place
// of a key is written as it is.
TEST(HLSMediaTrack, WritesAChunkWithTagsOfAnApplicationsMaking) {
    auto key = std::make_shared<Tag>();
    key->setTagName("EXT-X-KEY");
    // The attributes are given as one plain value, not as parsed attributes, and must come out
    // unchanged.
    key->setSingleValue("METHOD=NONE");
    auto tags = std::make_shared<SegmentTags>();
    // The null comes first, so the rebuild has to step over it to reach the real key; the other
    // three lists hold nothing but a null.
    tags->keys = {nullptr, key};
    tags->mapKeys = {nullptr};
    tags->before = {nullptr};
    tags->between = {nullptr};
    std::vector<MediaChunk::Ptr> chunks{std::make_shared<HLSMediaChunk>("a.ts", 4.0f, tags)};
    auto track = std::make_shared<HLSMediaTrack>("t");
    track->setChunks(chunks);
    track->makeTags();
    EXPECT_EQ(track->makeM3u8(),
              "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXT-X-KEY:METHOD=NONE\n#EXTINF:4,\na.ts\n#EXT-X-ENDLIST\n");
}

}  // namespace
