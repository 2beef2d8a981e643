/*
 * Follows a manifest through to what a player uses: the tracks and chunks of a DashMediaPlaylist,
 * made directly or through MediaPlaylistAdapter. A helper turns a playlist into plain text, so
 * that a whole playlist can be compared with a data file or with the playlist read from its own
 * written copy. The other tests cover refusals, which appear either as an exception for the whole
 * manifest or as a message kept on a single track. They also check that adding a track changes
 * both the track list and the model that createXml writes.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "DashTestSupport.h"
#include "core/YVException.h"
#include "core/media/playlist/MediaPlaylistAdapter.h"
#include "core/media/playlist/SideloadTrack.h"
#include "core/media/playlist/dash/DashMediaPlaylist.h"
#include "core/media/playlist/dash/DashMediaTrack.h"
#include "core/media/playlist/dash/DashParser.h"
#include "support/LogCapture.h"

namespace {

using namespace yv::core::media::playlist;
using namespace yv::core::media::playlist::dash;
using yv::core::YVException;
using yv::test::dash::readDataFile;
using yv::test::dash::thrownMessage;

// What the rest of the system sees of a playlist, on one line per track and chunk.
std::string describe(MediaPlaylist& playlist) {
    std::string text;
    for (const auto& track : playlist.getTracks()) {
        // The type is printed as the number behind the enum, so reordering MediaTrackType would
        // change the expected texts. A size that was not given shows as -1x-1.
        text += track->getId() + " type=" + std::to_string(static_cast<int>(track->getType())) +
                " bitrate=" + std::to_string(track->getBitrate()) +
                " size=" + std::to_string(track->getResolution().first) + "x" +
                std::to_string(track->getResolution().second) + " lang=" + track->getLanguage() +
                " url=" + track->getUrl() + "\n";
        for (const auto& chunk : track->getChunks()) {
            // std::to_string prints six decimals, so two seconds appear as 2.000000 in the
            // expected text.
            text += "  " + chunk->getUrl() + " " + std::to_string(chunk->getDuration()) + "\n";
        }
    }
    return text;
}

TEST(DashMediaPlaylist, BuildsTheTracksAndChunksOfAManifest) {
    std::string text = readDataFile("vod.mpd");
    auto playlist = MediaPlaylistAdapter().adapt(text);
    // The adapter returns a general playlist. The cast gives null if it chose another kind, and
    // the test then stops before it compares the tracks.
    ASSERT_TRUE(std::dynamic_pointer_cast<DashMediaPlaylist>(playlist));
    EXPECT_EQ(describe(*playlist), readDataFile("vod.tracks.txt"));
}

TEST(DashMediaPlaylist, ReadingWhatWasWrittenGivesTheSameTracksAndChunks) {
    // The comparison is between two playlists and not between two texts, so the copy may be laid
    // out differently as long as the same tracks and chunks come out.
    DashMediaPlaylist original(readDataFile("vod.mpd"));
    DashMediaPlaylist copy(DashParser().createXml(original.getModel()));
    EXPECT_EQ(describe(copy), describe(original));
}

TEST(DashMediaPlaylist, TypesTracksByTheSetsContentTypeAndSetsWithoutTemplateAsSubtitles) {
    // Three sets show how the type is chosen. The first says "video" but has no SegmentTemplate,
    // so its track becomes a Subtitle with the BaseURL as its address and no chunks. The second
    // says "Audio" with a capital letter, which matches no type and gives None. The third has a
    // template and becomes a Subtitle through its "text".
    DashMediaPlaylist playlist(
        "<MPD profiles='p' minBufferTime='PT2S'><Period>"
        "<AdaptationSet contentType='video'><Representation id='file' bandwidth='7'><BaseURL>f.mp4</BaseURL>"
        "<SegmentBase indexRange='0-99'/></Representation></AdaptationSet>"
        "<AdaptationSet contentType='Audio'><SegmentTemplate initialization='$RepresentationID$' media='"
        "$RepresentationID$$Number$' duration='1'/><Representation id='a' bandwidth='1'/></AdaptationSet>"
        "<AdaptationSet contentType='text'><SegmentTemplate initialization='$RepresentationID$' media='"
        "$RepresentationID$$Number$' duration='1'/><Representation id='t' bandwidth='1'/></AdaptationSet>"
        "</Period></MPD>");
    auto& tracks = playlist.getTracks();
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0]->getType(), MediaTrackType::Subtitle);
    EXPECT_EQ(tracks[0]->getUrl(), "f.mp4");
    EXPECT_EQ(tracks[0]->getBitrate(), 7);
    EXPECT_TRUE(tracks[0]->getChunks().empty());
    // A track without chunks is not a refused track: its single file is still usable, so the
    // refusal stays empty.
    EXPECT_EQ(std::static_pointer_cast<DashMediaTrack>(tracks[0])->getRefusal(), "");
    EXPECT_EQ(tracks[1]->getType(), MediaTrackType::None);
    EXPECT_EQ(tracks[1]->getResolution(), std::make_pair(-1, -1));
    EXPECT_EQ(tracks[2]->getType(), MediaTrackType::Subtitle);
}

TEST(MediaPlaylistAdapter, PrefixesTheReadersRefusalAndPassesOutOfRangeThrough) {
    yv::test::LogCapture log;
    std::string empty;
    // The adapter puts its own prefix before the parser's message and throws a YVException again.
    // The full text, prefix included, must reach the log exactly once.
    const std::string message = thrownMessage<YVException>([&] { MediaPlaylistAdapter().adapt(empty); });
    EXPECT_EQ(message, "Dash playlist parser error:Dash Manifest parsing failed : Error document empty.");
    EXPECT_EQ(log.count(message), 1u);

    // The template names no initialization segment. The std::out_of_range that results leaves the
    // adapter with its own type and without the prefix, so a caller that catches only YVException
    // will not catch it.
    std::string missing =
        "<MPD profiles='p' minBufferTime='PT2S' mediaPresentationDuration='PT1S'><Period><AdaptationSet>"
        "<SegmentTemplate media='$Number$' duration='1'/><Representation id='v' bandwidth='1'/></AdaptationSet>"
        "</Period></MPD>";
    EXPECT_THROW(MediaPlaylistAdapter().adapt(missing), std::out_of_range);
}

TEST(MediaPlaylistAdapter, RefusesAManifestWhoseModelCouldNotBeWrittenAgain) {
    // These texts are well-formed and have their required attributes, but hold values that the
    // writer would not accept. The first two reasons are the same messages that createXml gives
    // for such a tree. In the timeline case only the second S is bad, so the check has to go past
    // the first. A duration of -1 counts as not given, because -1 is the model's mark for that. A
    // negative timescale is refused both with a duration and with a timeline.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"<MPD profiles='' minBufferTime='PT2S'/>", "Missing required attribute 'profiles' for DashMpdElement"},
        {"<MPD profiles='p' minBufferTime=''/>", "Missing required attribute 'minBufferTime' for DashMpdElement"},
        {"<MPD profiles='p' minBufferTime='PT2S'><Period><AdaptationSet><Representation id='' bandwidth='1'/>"
         "</AdaptationSet></Period></MPD>",
         "Missing required attribute 'id'  in DashRepresentationElement"},
        {"<MPD profiles='p' minBufferTime='PT2S'><Period><AdaptationSet><Representation id='v' bandwidth='-1'/>"
         "</AdaptationSet></Period></MPD>",
         "Missing required attribute 'bandwidth'  in DashRepresentationElement"},
        {"<MPD profiles='p' minBufferTime='PT2S'><Period><AdaptationSet><SegmentTemplate media='$Time$'>"
         "<SegmentTimeline><S d='1'/><S d='-1'/></SegmentTimeline></SegmentTemplate></AdaptationSet></Period></MPD>",
         "Missing required attribute d (duration) for DashSegemnt"},
        {"<MPD profiles='p' minBufferTime='PT2S'><Period><AdaptationSet><SegmentTemplate media='$Number$' "
         "duration='-1'/></AdaptationSet></Period></MPD>",
         "Both SegmentTimeline and Duration are NOT present, either one is required"},
        {"<MPD profiles='p' minBufferTime='PT2S'><Period><AdaptationSet><SegmentTemplate media='$Number$' "
         "duration='4' timescale='-1'/></AdaptationSet></Period></MPD>",
         "A SegmentTemplate has the negative timescale -1"},
        {"<MPD profiles='p' minBufferTime='PT2S'><Period><AdaptationSet><SegmentTemplate media='$Time$' "
         "timescale='-2'><SegmentTimeline><S d='1'/></SegmentTimeline></SegmentTemplate></AdaptationSet></Period>"
         "</MPD>",
         "A SegmentTemplate has the negative timescale -2"},
    };
    // Each case is copied because the table is const, and the copy gives the adapter a text it may
    // take as a non-const string.
    for (auto c : cases) {
        EXPECT_EQ(thrownMessage<YVException>([&] { MediaPlaylistAdapter().adapt(c.text); }),
                  std::string("Dash playlist parser error:") + c.reason)
            << c.text;
    }
}

// Each call makes a new object with the same id, "side-en". Two results therefore share their id
// but are different tracks, which the removal test depends on.
std::shared_ptr<SideloadTrack> sideloaded(MediaTrackType type) {
    auto track = std::make_shared<SideloadTrack>("side-en");
    track->setType(type);
    track->setLanguage("en");
    track->setBitrate(1000);
    track->setUrl("https://subs.example/en.vtt");
    return track;
}

TEST(DashMediaPlaylist, AddsASubtitleTrackToTheFirstPeriod) {
    DashMediaPlaylist playlist(readDataFile("vod.mpd"));
    // Taken before the call so that the test does not depend on how many tracks the data file
    // holds.
    const size_t before = playlist.getTracks().size();
    playlist.addTrack(sideloaded(MediaTrackType::Subtitle));
    EXPECT_EQ(playlist.getTracks().size(), before + 1);
    // The list alone is not enough: the added track must also appear in the model, or it would be
    // missing from the manifest written for the player.
    EXPECT_EQ(DashParser().createXml(playlist.getModel()), readDataFile("vod.with-subtitle.expected.mpd"));
}

TEST(DashMediaPlaylist, RefusesToAddOtherTracksOrToAddWithoutAPeriodButKeepsTheTrackListed) {
    DashMediaPlaylist playlist(readDataFile("vod.mpd"));
    // Kept to show afterwards that the refused track left no trace in the model.
    const std::string written = DashParser().createXml(playlist.getModel());
    auto video = sideloaded(MediaTrackType::Video);
    EXPECT_EQ(thrownMessage<YVException>([&] { playlist.addTrack(video); }),
              "addTrack() only supports Subtitle tracks");
    // The exception comes after the track has joined the list, so a caller that catches it still
    // finds the track there and has to remove it. List and model differ until then.
    EXPECT_EQ(playlist.getTracks().back(), video);
    EXPECT_EQ(DashParser().createXml(playlist.getModel()), written);

    // A manifest without a track is refused, so no playlist lacks a Period to add to.
    EXPECT_EQ(thrownMessage<YVException>([] { DashMediaPlaylist("<MPD profiles='p' minBufferTime='PT2S'/>"); }),
              "The manifest holds no track: no AdaptationSet has a Representation");

    const auto before = playlist.getTracks().size();
    // This new track has the same id as the listed video but is not in the list. Nothing is
    // removed and nothing is thrown, so an equal id is not enough to select a track. Passing the
    // listed object itself then removes it.
    playlist.removeTrack(sideloaded(MediaTrackType::Subtitle));
    EXPECT_EQ(playlist.getTracks().size(), before);
    playlist.removeTrack(video);
    EXPECT_EQ(playlist.getTracks().size(), before - 1);
}

// The refusals of forms that change what must be fetched, at each level where they may stand.
TEST(DashMediaPlaylist, RefusesTheTracksBeneathFormsThatChangeWhatMustBeFetched) {
    const std::string urlParameters = "<EssentialProperty schemeIdUri='urn:mpeg:dash:urlparam:2016'/>";
    // Builds one video set with a single Representation "v" and leaves four places open: in the
    // MPD, in the AdaptationSet, in the SegmentTemplate and in the Representation. An empty
    // argument leaves its place unused, so each case differs from a plain manifest in one form
    // only.
    const auto manifest = [](const std::string& mpd, const std::string& set, const std::string& templateInside,
                             const std::string& representation) {
        return "<MPD profiles='p' minBufferTime='PT2S' mediaPresentationDuration='PT4S'>" + mpd +
               "<Period><AdaptationSet contentType='video'>" + set +
               "<SegmentTemplate duration='2' initialization='i-$RepresentationID$' "
               "media='$RepresentationID$-$Number$.m4s'>" +
               templateInside + "</SegmentTemplate><Representation id='v' bandwidth='1'>" + representation +
               "</Representation></AdaptationSet></Period></MPD>";
    };
    // Where the attribute is given, it names the initialization segment and the child is not looked at.
    const auto withoutInitializationAttribute = [](std::string text) {
        // The leading space is erased with the attribute, which keeps the tag well-formed. If the
        // attribute were not found, erase would throw std::out_of_range, so a change to the
        // template text above cannot pass unnoticed.
        const std::string attribute = " initialization='i-$RepresentationID$'";
        return text.erase(text.find(attribute), attribute.size());
    };
    const struct {
        std::string text;
        std::string refusal;
    } cases[] = {
        {manifest(urlParameters, "", "", ""),
         "its MPD has an EssentialProperty of urn:mpeg:dash:urlparam:2016, whose URL parameters are not applied"},
        {manifest("", "", "", urlParameters),
         "its Representation has an EssentialProperty of urn:mpeg:dash:urlparam:2016, whose URL parameters are not "
         "applied"},
        // Only an essential one must be applied; a supplemental one may be ignored.
        {manifest("", "<SupplementalProperty schemeIdUri='urn:mpeg:dash:urlparam:2014'/>", "", ""), ""},
        {withoutInitializationAttribute(manifest("", "", "<Initialization sourceURL='init.mp4' range='0-99'/>", "")),
         "its SegmentTemplate has an Initialization with a range, which is not read"},
    };
    for (const auto& c : cases) {
        // The constructor must not throw here: the manifest stays usable and the track stays
        // listed, carrying the reason why it cannot be downloaded. The expected text adds the
        // track's id before the reason, and stays empty where nothing is refused.
        DashMediaPlaylist playlist(c.text);
        const auto track = std::static_pointer_cast<DashMediaTrack>(playlist.getTracks().at(0));
        EXPECT_EQ(track->getRefusal(), c.refusal.empty() ? "" : "Track v cannot be downloaded: " + c.refusal) << c.text;
    }
}

// The copy that is written keeps the descriptors where they stood, endNumber and the Initialization
// child, so that reading it again gives the same.
TEST(DashMediaPlaylist, WritesTheDescriptorsEndNumberAndInitializationChildBackWhereTheyStood) {
    // The Period lasts 10 seconds and a segment 2, which makes five segments, but numbers 4 to 5
    // leave only 5 - 4 + 1 = 2. Descriptors stand at four levels, each with its own scheme, so
    // that one written back in the wrong place or lost can be told from the others. The single $
    // in "in$it.mp4" opens no template variable and must be kept.
    const std::string text =
        "<MPD profiles='p' minBufferTime='PT2S' mediaPresentationDuration='PT10S'>"
        "<SupplementalProperty schemeIdUri='urn:a' value='1'/><Period>"
        "<AdaptationSet contentType='video'><EssentialProperty schemeIdUri='http://dashif.org/guidelines/trickmode' "
        "value='1' id='t'/><SegmentTemplate duration='2' startNumber='4' endNumber='5' "
        "media='$RepresentationID$-$Number$.m4s'>"
        "<Initialization sourceURL='in$it.mp4'/></SegmentTemplate><Representation id='v' bandwidth='1'>"
        "<SupplementalProperty schemeIdUri='urn:b'/></Representation></AdaptationSet>"
        "<SupplementalProperty schemeIdUri='urn:c'/></Period></MPD>";
    DashMediaPlaylist original(text);
    const std::string written = DashParser().createXml(original.getModel());
    // These fragments follow the writer's style, with double quotes and a space before "/>", and
    // not that of the source text. They show that each piece is present; the comparison of the two
    // playlists below covers what it means.
    for (const char* expected :
         {"<SupplementalProperty schemeIdUri=\"urn:a\" value=\"1\" />",
          "<EssentialProperty schemeIdUri=\"http://dashif.org/guidelines/trickmode\" value=\"1\" id=\"t\" />",
          "<SupplementalProperty schemeIdUri=\"urn:b\" />", "<SupplementalProperty schemeIdUri=\"urn:c\" />",
          "endNumber=\"5\"", "<Initialization sourceURL=\"in$it.mp4\" />"}) {
        EXPECT_NE(written.find(expected), std::string::npos) << expected << " in " << written;
    }
    // The initialization segment came as a child element and must go back as one. Written as an
    // attribute it would take precedence over the child when the copy is read.
    EXPECT_EQ(written.find("initialization="), std::string::npos) << written;
    DashMediaPlaylist copy(written);
    EXPECT_EQ(describe(copy), describe(original));
    // Two segments, 4 and 5, of the five that the Period holds; the initialization URL as it stands.
    EXPECT_EQ(describe(copy),
              "v type=1 bitrate=1 size=-1x-1 lang= url=in$it.mp4\n  v-4.m4s 2.000000\n  v-5.m4s 2.000000\n");
}

}  // namespace
