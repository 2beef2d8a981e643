/*
 * Checks the path of a master playlist from text to tags to tracks and back to text. The
 * constructor parses the text and makes a track for each variant and rendition; makeM3u8 writes
 * the tags held at that moment. Adding a track rebuilds those tags from the track list, which
 * changes their order and drops tags that belong to no track. Most tests share one master text and
 * compare the written playlist in full.
 */
#include "core/media/playlist/hls/HLSMediaPlaylist.h"

#include <gtest/gtest.h>

#include "core/YVException.h"
#include "core/media/playlist/SideloadTrack.h"
#include "core/media/playlist/hls/ExtMediaTag.h"
#include "core/media/playlist/hls/ExtStreamInfTag.h"
#include "support/LogCapture.h"

namespace {

using namespace yv::core::media::playlist;
using namespace yv::core::media::playlist::hls;

// Gives seven tracks: four renditions and three variants. It holds the awkward cases on purpose:
// two variants with the same bandwidth, a rendition without a type, a variant without a bandwidth,
// and a rendition placed between variants.
const char* const Master =
    "#EXTM3U\n"
    "#EXT-X-VERSION:3\n"
    "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aac\",LANGUAGE=\"en\",NAME=\"English\",DEFAULT=YES,URI=\"en.m3u8\"\n"
    "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"subs\",LANGUAGE=\"de\",NAME=\"Deutsch\",URI=\"de.m3u8\"\n"
    "#EXT-X-MEDIA:TYPE=VIDEO,GROUP-ID=\"cam\",NAME=\"Side\",URI=\"side.m3u8\"\n"
    "#EXT-X-STREAM-INF:BANDWIDTH=1280000,RESOLUTION=1280x720,CODECS=\"avc1.4d401f,mp4a.40.2\",AUDIO=\"aac\"\n"
    "hi.m3u8\n"
    "#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=1280000\n"
    "same.m3u8\n"
    "#EXT-X-MEDIA:GROUP-ID=\"g\"\n"
    "#EXT-X-STREAM-INF:RESOLUTION=2x2\n"
    "none.m3u8\n";

// Gives null for a track of another class; the tests use the result unchecked where all tracks
// came from a parsed playlist.
std::shared_ptr<HLSMediaTrack> hlsTrack(const MediaTrack::Ptr& track) {
    return std::dynamic_pointer_cast<HLSMediaTrack>(track);
}

TEST(HLSMediaPlaylist, MakesATrackOfEveryVariantAndRenditionInTagOrder) {
    auto playlist = std::make_shared<HLSMediaPlaylist>(Master);
    auto& tracks = playlist->getTracks();
    const struct {
        // A rendition's id joins a number for its type, the group, the language and the name.
        // Empty parts keep their dashes: "2-cam--Side" has no language, "0-g--" neither language
        // nor name. A variant's id ends in its bandwidth, so two variants can share one and an id
        // does not identify a track.
        const char* id;
        // Variants are the Video tracks; a rendition of TYPE=VIDEO gets None.
        MediaTrackType type;
        const char* url;
        int bitrate;
    } expected[] = {
        {"1-aac-en-English", MediaTrackType::Audio, "en.m3u8", -1},
        {"3-subs-de-Deutsch", MediaTrackType::Subtitle, "de.m3u8", -1},
        {"2-cam--Side", MediaTrackType::None, "side.m3u8", -1},
        {"1-1280000", MediaTrackType::Video, "hi.m3u8", 1280000},
        {"1-1280000", MediaTrackType::Video, "same.m3u8", 1280000},
        {"0-g--", MediaTrackType::None, "", -1},
        {"1--1", MediaTrackType::Video, "none.m3u8", -1},
    };
    // The loop reads both lists with the same index, so a different length has to stop the test
    // here.
    ASSERT_EQ(tracks.size(), std::size(expected));
    for (size_t i = 0; i < tracks.size(); ++i) {
        EXPECT_EQ(tracks[i]->getId(), expected[i].id) << i;
        EXPECT_EQ(tracks[i]->getType(), expected[i].type) << i;
        EXPECT_EQ(tracks[i]->getUrl(), expected[i].url) << i;
        EXPECT_EQ(tracks[i]->getBitrate(), expected[i].bitrate) << i;
    }
    auto audio = hlsTrack(tracks[0]);
    EXPECT_EQ(audio->getGroupId(), "aac");
    EXPECT_EQ(audio->getLanguage(), "en");
    EXPECT_TRUE(audio->getIsDefault());
    // The line has DEFAULT=YES but no AUTOSELECT, and the one does not switch on the other.
    EXPECT_FALSE(audio->getIsAutoSelect());
    EXPECT_TRUE(std::dynamic_pointer_cast<ExtMediaTag>(audio->getTrackTag()));
    auto video = hlsTrack(tracks[3]);
    EXPECT_EQ(video->getResolution(), std::make_pair(1280, 720));
    EXPECT_EQ(hlsTrack(tracks[4])->getProgramId(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ExtStreamInfTag>(video->getTrackTag()));
}

TEST(HLSMediaPlaylist, WritesTheTagsItReadBack) {
    auto playlist = std::make_shared<HLSMediaPlaylist>("#EXTM3U\n#EXT-X-VERSION:3\n");
    // A text with tags but no variant or rendition is valid and simply has no tracks.
    EXPECT_TRUE(playlist->getTracks().empty());
    EXPECT_EQ(playlist->makeM3u8(), "#EXTM3U\n#EXT-X-VERSION:3\n");

    playlist = std::make_shared<HLSMediaPlaylist>(
        "#EXTM3U\n#EXT-X-INDEPENDENT-SEGMENTS\n#EXT-X-STREAM-INF:BANDWIDTH=5,CODECS=\"a,b\"\n\nv.m3u8\n");
    // No rebuild has happened, so tags without a track, such as the version, are still written.
    // The blank line before the URL is gone.
    EXPECT_EQ(playlist->makeM3u8(),
              "#EXTM3U\n#EXT-X-INDEPENDENT-SEGMENTS\n#EXT-X-STREAM-INF:BANDWIDTH=5,CODECS=\"a,b\"\n"
              "v.m3u8\n");
}

TEST(HLSMediaPlaylist, RefusesATextWithoutTags) {
    yv::test::LogCapture log;
    // The second text has lines but no tag among them, and fails just like the empty one.
    for (const char* text : {"", "a.m3u8\n\n"}) {
        try {
            HLSMediaPlaylist playlist(text);
            FAIL() << "no exception for " << text;
        } catch (const yv::core::YVException& e) {
            EXPECT_STREQ(e.what(), "Failed to parse playlist!");
        }
    }
    EXPECT_EQ(log.count("Failed to parse playlist!"), 2u);
}

TEST(HLSMediaPlaylist, RebuildsTheTagsFromTheTracksWhenATrackIsAdded) {
    auto playlist = std::make_shared<HLSMediaPlaylist>(Master);
    auto added = std::make_shared<HLSMediaTrack>("added");
    added->setType(MediaTrackType::Video);
    added->setSubtitles("subs");
    added->setProgramId(1);
    added->setBitrate(640000);
    added->setResolution({640, 360});
    added->setUrl("lo.m3u8");
    // addTrack rebuilds the tags itself, so makeM3u8 below needs no call to makeTags before it.
    playlist->addTrack(added);

    // The tracks that were read keep the attributes that they have no field for (CODECS, AUDIO).
    EXPECT_EQ(playlist->getTracks().size(), 8u);
    // The rebuild writes all renditions first and then all variants, each group in track order.
    // The untyped rendition "g" therefore moves ahead of the variants, and the version line, which
    // belongs to no track, is gone.
    EXPECT_EQ(playlist->makeM3u8(),
              "#EXTM3U\n"
              "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aac\",LANGUAGE=\"en\",NAME=\"English\",DEFAULT=YES,"
              "URI=\"en.m3u8\"\n"
              "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"subs\",LANGUAGE=\"de\",NAME=\"Deutsch\",URI=\"de.m3u8\"\n"
              "#EXT-X-MEDIA:TYPE=VIDEO,GROUP-ID=\"cam\",NAME=\"Side\",URI=\"side.m3u8\"\n"
              "#EXT-X-MEDIA:GROUP-ID=\"g\"\n"
              "#EXT-X-STREAM-INF:BANDWIDTH=1280000,RESOLUTION=1280x720,CODECS=\"avc1.4d401f,mp4a.40.2\",AUDIO=\"aac\"\n"
              "hi.m3u8\n"
              "#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=1280000\nsame.m3u8\n"
              "#EXT-X-STREAM-INF:RESOLUTION=2x2\nnone.m3u8\n"
              "#EXT-X-STREAM-INF:SUBTITLES=\"subs\",PROGRAM-ID=1,BANDWIDTH=640000,RESOLUTION=640x360\nlo.m3u8\n");
    // The added track had no tag of its own; the rebuild gives it one.
    for (auto& track : playlist->getTracks()) EXPECT_TRUE(hlsTrack(track)->getTrackTag()) << track->getId();
}

TEST(HLSMediaPlaylist, RefusesATrackOfAnotherKindAndChangesNothing) {
    auto playlist = std::make_shared<HLSMediaPlaylist>(Master);
    // Taken before the refused calls, to prove that neither the track list nor the tags changed
    // when addTrack threw.
    const std::string before = playlist->makeM3u8();
    EXPECT_THROW(playlist->addTrack(std::make_shared<SideloadTrack>("sub")), yv::core::YVException);
    EXPECT_THROW(playlist->addTrack(nullptr), yv::core::YVException);
    EXPECT_EQ(playlist->getTracks().size(), 7u);
    EXPECT_EQ(playlist->makeM3u8(), before);

    auto byHand = std::make_shared<SideloadTrack>("by hand");
    byHand->setUrl("byhand.vtt");
    byHand->setType(MediaTrackType::Subtitle);
    // getTracks gives access to the playlist's own list, so a foreign track can get in without the
    // check in addTrack. The rebuild then has to pass over it and not fail.
    playlist->getTracks().push_back(byHand);
    playlist->makeTags();
    EXPECT_EQ(playlist->makeM3u8().find("byhand.vtt"), std::string::npos);
}

}  // namespace
