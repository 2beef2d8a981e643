/*
 * Builds small DASH manifests as strings, parses them and compares the resulting chunk addresses,
 * durations and failure texts with fixed expectations. Template helpers produce a SegmentTemplate,
 * a manifest helper wraps it in a Period, and the parsed tracks are then flattened into plain
 * values that compare easily. Failure has two forms that the tests keep apart: a refused track
 * leaves the manifest readable but has no chunks and carries a reason, while an unusable template
 * or an oversized expansion throws for the whole manifest. DashDuration, DashBaseUrl and
 * DashMediaTrack are also called directly, without a manifest around them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "DashTestSupport.h"
#include "core/YVException.h"
#include "core/media/playlist/MediaPlaylistAdapter.h"
#include "core/media/playlist/dash/DashBaseUrl.h"
#include "core/media/playlist/dash/DashDuration.h"
#include "core/media/playlist/dash/DashMediaPlaylist.h"
#include "core/media/playlist/dash/DashMediaTrack.h"
#include "core/media/playlist/dash/DashRepresentationElement.h"
#include "core/media/playlist/dash/DashSegmentTemplateElement.h"

namespace {

using yv::test::dash::Chunk;

using namespace yv::core::media::playlist;
using namespace yv::core::media::playlist::dash;
using yv::core::YVException;
using yv::test::dash::thrownMessage;

// A manifest of one Period with one AdaptationSet that holds the given template and one
// Representation "v1"; the presentation lasts two seconds unless the attributes say otherwise.
std::string manifest(const std::string& segmentTemplate, const std::string& periodAttributes = "",
                     const std::string& mpdAttributes = "mediaPresentationDuration='PT2S'",
                     const std::string& periodBase = "") {
    // The arguments are pasted in unescaped, so attribute values must be in single quotes and all
    // text must already be valid XML. With empty periodAttributes the Period takes its length from
    // the presentation, which gives two seconds by default; a test passing duration on the Period
    // overrides that.
    return "<MPD profiles='p' minBufferTime='PT2S' " + mpdAttributes + "><Period " + periodAttributes + ">" +
           periodBase + "<AdaptationSet contentType='video'>" + segmentTemplate +
           "<Representation id='v1' bandwidth='1000'/></AdaptationSet></Period></MPD>";
}

// The default timescale of 100 makes d='200' two seconds long. Passing an empty attributes string
// drops the timescale altogether, and entries may be empty to get a SegmentTimeline without any S.
std::string timeline(const std::string& entries, const std::string& attributes = "timescale='100'",
                     const std::string& media = "$RepresentationID$/seg-$Time$.m4s") {
    return "<SegmentTemplate " + attributes + " initialization='init-$RepresentationID$.mp4' media='" + media +
           "'><SegmentTimeline>" + entries + "</SegmentTimeline></SegmentTemplate>";
}

// There is no SegmentTimeline here, so segments are counted from the duration that the caller puts
// into attributes. Leaving out timescale makes one tick one second, and leaving out startNumber
// makes numbering begin at 1.
std::string numbered(const std::string& attributes, const std::string& media = "$RepresentationID$-$Number$.m4s") {
    return "<SegmentTemplate initialization='$RepresentationID$/init.mp4' media='" + media + "' " + attributes + "/>";
}

// Address and duration are copied out because the playlist dies with this function. A refused
// track and an empty timeline both come back as an empty vector, so a test that must tell them
// apart has to read the refusal too. An index past the last track throws std::out_of_range from
// at().
std::vector<Chunk> chunksOf(const std::string& text, size_t track = 0) {
    DashMediaPlaylist playlist(text);
    std::vector<Chunk> chunks;
    for (const auto& chunk : playlist.getTracks().at(track)->getChunks()) {
        chunks.push_back({chunk->getUrl(), chunk->getDuration()});
    }
    return chunks;
}

// Looks at the first track only, which is enough for manifests with a single Representation.
std::vector<std::string> urlsOf(const std::string& text) {
    std::vector<std::string> urls;
    for (const auto& chunk : chunksOf(text)) urls.push_back(chunk.url);
    return urls;
}

using Urls = std::vector<std::string>;

TEST(DashTimelineExpansion, GivesOneChunkPerSegmentAtItsStartTime) {
    // r counts the repeats after the first segment, so r='2' gives three: 0, 200 and 400. The S
    // after it has no t and starts where those end, at 600, and its 100 ticks at timescale 100
    // last one second.
    const std::vector<Chunk> expected = {
        {"v1/seg-0.m4s", 2.0f}, {"v1/seg-200.m4s", 2.0f}, {"v1/seg-400.m4s", 2.0f}, {"v1/seg-600.m4s", 1.0f}};
    EXPECT_EQ(chunksOf(manifest(timeline("<S t='0' d='200' r='2'/><S d='100'/>"))), expected);
    // Without a t the first S starts at 0, so the result equals that of the line before.
    EXPECT_EQ(chunksOf(manifest(timeline("<S d='200' r='2'/><S d='100'/>"))), expected);
    EXPECT_TRUE(chunksOf(manifest(timeline(""))).empty());
}

TEST(DashTimelineExpansion, HonoursTheStartTimeOfEveryS) {
    // The second S follows on at 500 + 100 = 600. The third states its own t, so the gap from 700
    // to 1000 stays empty and is not filled or closed up.
    EXPECT_EQ(urlsOf(manifest(timeline("<S t='500' d='100'/><S d='100'/><S t='1000' d='100'/>"))),
              (Urls{"v1/seg-500.m4s", "v1/seg-600.m4s", "v1/seg-1000.m4s"}));
}

TEST(DashTimelineExpansion, RepeatsANegativeCountUpToTheNextStartOrTheEndOfThePeriod) {
    // A repeated segment is kept when it starts before the limit, even if it runs past it: with a
    // next start of 350 the one at 300 stays. A start equal to the limit is left out: seven
    // seconds are 700 ticks, so 100 and 400 are given but 700 is not. A d of 0 would never advance
    // and yields nothing, and so does an S whose successor starts earlier, as with 900 followed by
    // 500.
    const struct {
        std::string text;
        Urls urls;
    } cases[] = {
        {manifest(timeline("<S t='0' d='100' r='-1'/><S t='350' d='100'/>")),
         {"v1/seg-0.m4s", "v1/seg-100.m4s", "v1/seg-200.m4s", "v1/seg-300.m4s", "v1/seg-350.m4s"}},
        {manifest(timeline("<S t='0' d='300' r='-1'/>"), "duration='PT10S'"),
         {"v1/seg-0.m4s", "v1/seg-300.m4s", "v1/seg-600.m4s", "v1/seg-900.m4s"}},
        {manifest(timeline("<S t='100' d='300' r='-1'/>"), "", "mediaPresentationDuration='PT7S'"),
         {"v1/seg-100.m4s", "v1/seg-400.m4s"}},
        {manifest(timeline("<S t='0' d='100' r='-1'/>")), {"v1/seg-0.m4s", "v1/seg-100.m4s"}},
        {manifest(timeline("<S t='0' d='0' r='-1'/>"), "duration='PT10S'"), {}},
        {manifest(timeline("<S t='900' d='100' r='-1'/><S t='500' d='100'/>")), {"v1/seg-500.m4s"}},
    };
    for (const auto& c : cases) EXPECT_EQ(urlsOf(c.text), c.urls) << c.text;
}

TEST(DashTimelineExpansion, KeepsSixtyFourBitTimes) {
    // Five minutes of two-second segments at a timescale of 10,000,000 pass 2^31 ticks after 215 seconds.
    auto chunks = chunksOf(manifest(timeline("<S t='0' d='20000000' r='149'/>", "timescale='10000000'")));
    ASSERT_EQ(chunks.size(), 150u);
    // Index 108 is the first start beyond 2^31 = 2147483648: 108 * 20000000 = 2160000000, while
    // index 107 gives 2140000000. A 32-bit signed time would show up here as a wrong or negative
    // address.
    EXPECT_EQ(chunks[108].url, "v1/seg-2160000000.m4s");
    EXPECT_EQ(chunks.back().url, "v1/seg-2980000000.m4s");
    EXPECT_FLOAT_EQ(chunks.back().duration, 2.0f);
    // This start also exceeds 2^32, so an unsigned 32-bit time would fail as well.
    EXPECT_EQ(urlsOf(manifest(timeline("<S t='86400000000000' d='1'/>"))), (Urls{"v1/seg-86400000000000.m4s"}));
}

TEST(DashDurationExpansion, YieldsEverySegmentOfThePeriodFromStartNumber) {
    // The count is the Period's length divided by the segment's, rounded up: 30 s at 100 ticks are
    // 3000 ticks, 3000 / 400 = 7.5, so there are 8 segments. Numbering from startNumber 5 then
    // ends at 5 + 8 - 1 = 12. The rounding must use exact values, since 1.1 s at ten ticks has to
    // give 11 while 1.10000001 s has to give 12.
    const struct {
        std::string text;
        size_t count;
        std::string first;
        std::string last;
    } cases[] = {
        {manifest(numbered("timescale='100' duration='400' startNumber='5'"), "duration='PT30S'"), 8, "v1-5.m4s",
         "v1-12.m4s"},
        {manifest(numbered("timescale='100' duration='600' startNumber='5'"), "duration='PT6S'"), 1, "v1-5.m4s",
         "v1-5.m4s"},
        {manifest(numbered("duration='4'"), "duration='PT30S'"), 8, "v1-1.m4s", "v1-8.m4s"},
        // Durations are read exactly: in floating point 1.1 s at ten ticks a second is a little over 11 ticks.
        {manifest(numbered("timescale='10' duration='1'"), "duration='PT1.1S'"), 11, "v1-1.m4s", "v1-11.m4s"},
        {manifest(numbered("timescale='10' duration='1'"), "duration='PT0.3S'"), 3, "v1-1.m4s", "v1-3.m4s"},
        {manifest(numbered("timescale='10' duration='1'"), "duration='PT1.10000001S'"), 12, "v1-1.m4s", "v1-12.m4s"},
        {manifest(numbered("duration='3600'"), "duration='P1DT0H'"), 24, "v1-1.m4s", "v1-24.m4s"},
        {manifest(numbered("duration='60'"), "", "mediaPresentationDuration='PT1H1M'"), 61, "v1-1.m4s", "v1-61.m4s"},
        // A Period shorter than one segment, or no usable segment duration or timescale: one chunk.
        {manifest(numbered("timescale='100' duration='600' startNumber='5'")), 1, "v1-5.m4s", "v1-5.m4s"},
        {manifest(numbered("duration='0'"), "duration='PT30S'"), 1, "v1-1.m4s", "v1-1.m4s"},
        {manifest(numbered("duration='-4'"), "duration='PT30S'"), 1, "v1-1.m4s", "v1-1.m4s"},
        {manifest(numbered("duration='4' timescale='0'"), "duration='PT30S'"), 1, "v1-1.m4s", "v1-1.m4s"},
    };
    for (const auto& c : cases) {
        auto chunks = chunksOf(c.text);
        // The assertion stops the test before front() and back() would be called on an empty
        // vector.
        ASSERT_EQ(chunks.size(), c.count) << c.text;
        EXPECT_EQ(chunks.front().url, c.first) << c.text;
        EXPECT_EQ(chunks.back().url, c.last) << c.text;
    }
    // Checks a full segment from the middle of the run: 400 ticks at timescale 100 are four
    // seconds. The last segment, which the Period cuts short, is not looked at.
    EXPECT_FLOAT_EQ(chunksOf(manifest(numbered("timescale='100' duration='400'"), "duration='PT30S'"))[3].duration,
                    4.0f);
}

TEST(DashDurationExpansion, TakesAPeriodsLengthFromWhatThePresentationLeaves) {
    // The first Period takes 10 of the 25 seconds, which gives 10 / 4 = 2.5 and so three segments.
    // The second has no duration and gets the remaining 15 seconds: 15 / 4 = 3.75, so four
    // segments.
    const std::string periods =
        "<MPD profiles='p' minBufferTime='PT2S' mediaPresentationDuration='PT25S'>"
        "<Period duration='PT10S'><AdaptationSet>" +
        numbered("duration='4'") +
        "<Representation id='a' bandwidth='1'/></AdaptationSet></Period>"
        "<Period><AdaptationSet>" +
        numbered("duration='4'") + "<Representation id='b' bandwidth='1'/></AdaptationSet></Period></MPD>";
    DashMediaPlaylist playlist(periods);
    EXPECT_EQ(playlist.getTracks().at(0)->getChunks().size(), 3u);
    EXPECT_EQ(playlist.getTracks().at(1)->getChunks().size(), 4u);

    // Without a duration or a start, a following Period leaves the first one's length unknown, and a
    // Period whose duration cannot be read has no length and leaves no start to the next one: such
    // tracks are refused rather than given a guessed number of segments.
    const std::string unknown =
        "<MPD profiles='p' minBufferTime='PT2S' mediaPresentationDuration='PT25S'><Period><AdaptationSet>" +
        numbered("duration='4'") + "<Representation id='a' bandwidth='1'/></AdaptationSet></Period><Period/></MPD>";
    std::string unreadable = periods;
    // Only the first Period's duration contains this text, so the presentation's own PT25S stays
    // readable. That shows that a known total does not help once one Period's share of it is
    // unknown.
    unreadable.replace(unreadable.find("PT10S"), 5, "10 seconds");
    const std::string refusal =
        "cannot be downloaded: the length of its Period is not known, so neither is the number of its segments";
    DashMediaPlaylist first(unknown);
    DashMediaPlaylist neither(unreadable);
    // Both Periods of the unreadable manifest are checked, because the second one's start depends
    // on the first one's length. From the other manifest only the first track is needed, as its
    // second Period holds no Representation.
    for (const auto& track : {first.getTracks().at(0), neither.getTracks().at(0), neither.getTracks().at(1)}) {
        EXPECT_TRUE(track->getChunks().empty());
        EXPECT_EQ(std::static_pointer_cast<DashMediaTrack>(track)->getRefusal(),
                  "Track " + track->getId() + " " + refusal);
    }
}

// The Representations of a presentation of the given Periods, each holding one set with the template.
std::vector<MediaTrack::Ptr> tracksOf(const std::string& mpdAttributes, const std::vector<std::string>& periods,
                                      const std::string& segmentTemplate) {
    // Each Period holds exactly one Representation, named after its index, so track i belongs to
    // Period i and its addresses start with "v0", "v1" and so on. The returned vector holds shared
    // pointers, so the tracks outlive the playlist that made them.
    std::string text = "<MPD profiles='p' minBufferTime='PT2S' " + mpdAttributes + ">";
    for (size_t i = 0; i < periods.size(); ++i) {
        text += "<Period " + periods[i] + "><AdaptationSet contentType='video'>" + segmentTemplate +
                "<Representation id='v" + std::to_string(i) + "' bandwidth='1'/></AdaptationSet></Period>";
    }
    DashMediaPlaylist playlist(text + "</MPD>");
    return playlist.getTracks();
}

// This overload takes a track that is already parsed, for tests that compare several tracks of one
// manifest or need the refusal of the same track.
std::vector<std::string> urlsOf(const MediaTrack::Ptr& track) {
    std::vector<std::string> urls;
    for (const auto& chunk : track->getChunks()) urls.push_back(chunk->getUrl());
    return urls;
}

// The cast is unchecked, so the track must come from a DASH playlist. An empty string means that
// the track was not refused.
std::string refusalOf(const MediaTrack::Ptr& track) {
    return std::static_pointer_cast<DashMediaTrack>(track)->getRefusal();
}

TEST(DashPeriodTiming, APeriodLastsItsDurationOrUntilTheNextStartOrTheEndOfThePresentation) {
    // With no timescale a tick is a second, so each segment lasts two seconds, the same as the 200
    // ticks at timescale 100 in the timeline below. Both ways of expanding can therefore be held
    // against the same Period lengths.
    const std::string twoSeconds = numbered("duration='2'", "$RepresentationID$-$Number$");
    const std::string timelineToEnd =
        timeline("<S t='0' d='200' r='-1'/>", "timescale='100'", "$RepresentationID$-$Time$");
    // The mixed case shows all the rules at once in nine seconds. The first Period lasts its
    // stated 3 s, giving two segments; the second runs from 3 s to the next start at 5 s, giving
    // one; the third runs from 5 s to 9 s, giving two. Numbers and times begin afresh in each
    // Period, so its start never appears in an address.
    const struct {
        const char* mpd;
        std::vector<std::string> periods;
        std::string segmentTemplate;
        std::vector<Urls> urls;
    } cases[] = {
        // One Period that starts at 4 s of a ten-second presentation lasts six seconds.
        {"mediaPresentationDuration='PT10S'", {"start='PT4S'"}, twoSeconds, {{"v0-1", "v0-2", "v0-3"}}},
        {"mediaPresentationDuration='PT10S'", {"start='PT4S'"}, timelineToEnd, {{"v0-0", "v0-200", "v0-400"}}},
        // Periods that only start last until the next one starts, the last until the presentation ends.
        {"mediaPresentationDuration='PT10S'",
         {"start='PT0S'", "start='PT6S'"},
         twoSeconds,
         {{"v0-1", "v0-2", "v0-3"}, {"v1-1", "v1-2"}}},
        {"mediaPresentationDuration='PT10S'",
         {"", "start='PT5S'"},
         timelineToEnd,
         {{"v0-0", "v0-200", "v0-400"}, {"v1-0", "v1-200", "v1-400"}}},
        // A Period without a start begins where the one before it ends; its duration wins over the next start.
        {"mediaPresentationDuration='PT9S'",
         {"duration='PT3S'", "", "start='PT5S'"},
         twoSeconds,
         {{"v0-1", "v0-2"}, {"v1-1"}, {"v2-1", "v2-2"}}},
        {"", {"duration='PT4S'", "duration='PT3S'"}, twoSeconds, {{"v0-1", "v0-2"}, {"v1-1", "v1-2"}}},
    };
    for (const auto& c : cases) {
        const auto tracks = tracksOf(c.mpd, c.periods, c.segmentTemplate);
        // The sizes must match before the loop, because c.urls is indexed by the track's position.
        ASSERT_EQ(tracks.size(), c.urls.size()) << c.mpd;
        for (size_t i = 0; i < tracks.size(); ++i) EXPECT_EQ(urlsOf(tracks[i]), c.urls[i]) << c.mpd << " Period " << i;
    }
}

TEST(DashPeriodTiming, ATimelineRunsToTheOffsetPlusThePeriodsLength) {
    // The timeline's clock reads 90000 when the Period begins, so six seconds at timescale 100 end
    // at 90000 + 600 = 90600. Comparing the starts with 600 alone would leave no segment at all.
    const auto tracks =
        tracksOf("mediaPresentationDuration='PT6S'", {"start='PT0S'"},
                 timeline("<S t='90000' d='200' r='-1'/>", "timescale='100' presentationTimeOffset='90000'",
                          "$RepresentationID$-$Time$"));
    EXPECT_EQ(urlsOf(tracks.at(0)), (Urls{"v0-90000", "v0-90200", "v0-90400"}));
    // A timeline that starts before the offset runs on to the same end.
    const auto early =
        tracksOf("mediaPresentationDuration='PT6S'", {""},
                 timeline("<S t='89900' d='200' r='-1'/>", "timescale='100' presentationTimeOffset='90000'",
                          "$RepresentationID$-$Time$"));
    // Starting 100 ticks early adds a segment but does not move the end: 90500 is still below
    // 90600, and the next start, 90700, is not.
    EXPECT_EQ(urlsOf(early.at(0)), (Urls{"v0-89900", "v0-90100", "v0-90300", "v0-90500"}));
}

TEST(DashPeriodTiming, RefusesATrackWhoseSegmentsTheManifestDoesNotCount) {
    const std::string unknown = "the length of its Period is not known, so neither is ";
    // A length can be unknown in several ways: no duration anywhere, a following Period without a
    // start, or a start of one minute in a ten-second presentation, which leaves less than
    // nothing. The last case is different: the Period's length is known, but a negative r followed
    // by an S without t has no start to run up to.
    const struct {
        std::string mpd;
        std::vector<std::string> periods;
        std::string segmentTemplate;
        std::string refusal;
    } cases[] = {
        {"", {""}, numbered("duration='2'"), unknown + "the number of its segments"},
        {"", {""}, timeline("<S t='0' d='1' r='-1'/>"), unknown + "the end of its SegmentTimeline"},
        {"mediaPresentationDuration='PT10S'",
         {"", ""},
         numbered("duration='2'"),
         unknown + "the number of its segments"},
        {"mediaPresentationDuration='PT10S'",
         {"start='PT1M'"},
         numbered("duration='2'"),
         unknown + "the number of its segments"},
        {"mediaPresentationDuration='PT10S'",
         {""},
         timeline("<S t='0' d='1' r='-1'/><S d='1'/>"),
         "its SegmentTimeline repeats an S up to the next one, which has no t"},
    };
    for (const auto& c : cases) {
        const auto tracks = tracksOf(c.mpd, c.periods, c.segmentTemplate);
        EXPECT_EQ(refusalOf(tracks.at(0)), "Track v0 cannot be downloaded: " + c.refusal) << c.segmentTemplate;
        EXPECT_TRUE(tracks.at(0)->getChunks().empty());
    }
    // A timeline that repeats nothing needs no length.
    EXPECT_EQ(urlsOf(tracksOf("", {""}, timeline("<S t='0' d='1' r='1'/>")).at(0)),
              (Urls{"v0/seg-0.m4s", "v0/seg-1.m4s"}));
}

TEST(DashTemplateNumbers, HoldsSixtyFourBitsAndRefusesTheTrackBeyond) {
    // Three-second segments at a nanosecond timescale, numbered from beyond 2^32.
    auto chunks = chunksOf(
        manifest(numbered("timescale='1000000000' duration='3000000000' startNumber='5000000000'"), "duration='PT9S'"));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks.back().url, "v1-5000000002.m4s");
    EXPECT_FLOAT_EQ(chunks.back().duration, 3.0f);
    // A timescale of 3000000000 is above the signed 32-bit range but below 2^32, and must still be
    // accepted: 6000000000 / 3000000000 is two seconds.
    chunks = chunksOf(manifest(numbered("timescale='3000000000' duration='6000000000'"), "duration='PT4S'"));
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_FLOAT_EQ(chunks.back().duration, 2.0f);

    // The values are powers of two just past a limit: 2^63 for startNumber and t, 2^64 for
    // duration, and 2^32 for timescale and r. They must lead to a refusal that quotes the
    // attribute as written, not to a wrapped or clamped number. Only the track is refused, so the
    // playlist itself is still constructed.
    const struct {
        std::string segmentTemplate;
        std::string reason;
    } cases[] = {
        {numbered("duration='2' startNumber='9223372036854775808'"),
         "its SegmentTemplate has startNumber=\"9223372036854775808\""},
        {numbered("duration='18446744073709551616'"), "its SegmentTemplate has duration=\"18446744073709551616\""},
        {numbered("duration='2' timescale='4294967296'"), "its SegmentTemplate has timescale=\"4294967296\""},
        {timeline("<S t='0' d='1'/><S t='9223372036854775808' d='1'/>"),
         "its SegmentTimeline has an S with t=\"9223372036854775808\""},
        {timeline("<S d='1' r='4294967296'/>"), "its SegmentTimeline has an S with r=\"4294967296\""},
    };
    for (const auto& c : cases) {
        DashMediaPlaylist playlist(manifest(c.segmentTemplate));
        EXPECT_EQ(refusalOf(playlist.getTracks().at(0)),
                  "Track v1 cannot be downloaded: " + c.reason + ", which the reader cannot hold")
            << c.segmentTemplate;
    }
}

TEST(DashInheritedTemplates, AreRefusedOnlyWhereTheyChangeWhatTheSetsTemplateGives) {
    // This differs from setTemplate only in startNumber='1', which is what numbering starts from
    // anyway. A Representation that carries it changes nothing and is therefore accepted.
    const std::string own =
        "<SegmentTemplate timescale='10' duration='20' startNumber='1' "
        "initialization='$RepresentationID$/i.mp4' media='$RepresentationID$/$Number$.m4s'/>";
    const std::string setTemplate =
        "<SegmentTemplate timescale='10' duration='20' "
        "initialization='$RepresentationID$/i.mp4' media='$RepresentationID$/$Number$.m4s'/>";
    const std::string representation = "its Representation has a SegmentTemplate of its own, which is not read";
    const std::string period = "its Period has a SegmentTemplate of its own, which is not read";
    // What decides is whether the other template would alter the outcome. A Period's timescale is
    // harmless when the set states its own, but matters when the set leaves it out; a Period's
    // startNumber is harmless to a template that is filled by $Time$. A Representation's
    // startNumber='2' or a different timescale would alter the chunks and is refused. An empty
    // refusal stands for an accepted track.
    const struct {
        std::string periodInside;
        std::string setTemplate;
        std::string representationInside;
        std::string refusal;
    } cases[] = {
        {"<SegmentTemplate timescale='90000'/>", setTemplate, "", ""},
        {"<SegmentTemplate startNumber='7'/>", timeline("<S d='1'/>"), "", ""},
        {"", setTemplate, own, ""},
        {"<SegmentTemplate timescale='10'/>", numbered("duration='20' timescale='10'"),
         "<SegmentTemplate startNumber='1'/>", ""},
        {"<SegmentTemplate timescale='90000'/>", numbered("duration='2'"), "", period},
        {"<SegmentTemplate presentationTimeOffset='5'/>", setTemplate, "", period},
        {"<SegmentTemplate media='other-$Number$'/>", numbered("duration='2'"), "", ""},
        {own, "", "", period},
        {"<SegmentTemplate timescale='90000'/>", "", "<BaseURL>v1.vtt</BaseURL>", ""},
        {"", setTemplate, "<SegmentTemplate startNumber='2'/>", representation},
        {"", "", own, representation},
        {"<SegmentTemplate duration='20'/>", setTemplate, "<SegmentTemplate timescale='20'/>", representation},
        {"", timeline("<S d='1'/>"), "<SegmentTemplate><SegmentTimeline><S d='2'/></SegmentTimeline></SegmentTemplate>",
         representation},
    };
    for (const auto& c : cases) {
        const std::string text = "<MPD profiles='p' minBufferTime='PT2S' mediaPresentationDuration='PT4S'><Period>" +
                                 c.periodInside + "<AdaptationSet contentType='video'>" + c.setTemplate +
                                 "<Representation id='v1' bandwidth='1'>" + c.representationInside +
                                 "</Representation></AdaptationSet></Period></MPD>";
        DashMediaPlaylist playlist(text);
        const auto track = playlist.getTracks().at(0);
        EXPECT_EQ(refusalOf(track), c.refusal.empty() ? "" : "Track v1 cannot be downloaded: " + c.refusal) << text;
        if (c.refusal.empty()) {
            // An accepted track must have something to download: either chunks or, for the
            // Representation with only a BaseURL, an address of its own.
            EXPECT_FALSE(track->getChunks().empty() && track->getUrl().empty()) << text;
        }
    }
}

TEST(DashMediaTrack, RefusesToMakeChunksWithoutWhatTheyComeFrom) {
    auto track = std::make_shared<DashMediaTrack>("v");
    auto representation = std::make_shared<DashRepresentationElement>("v", 1);
    auto withoutTimeline = std::make_shared<DashSegmentTemplateElement>();
    // The calls are stored as functions and run later in the loop. They capture the track and both
    // elements by reference, so those must stay alive and in scope until then.
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { track->createChunks(nullptr, withoutTimeline, ""); },
         "A Representation and a SegmentTemplate are needed to make chunks"},
        {[&] { track->createChunks(representation, nullptr, ""); },
         "A Representation and a SegmentTemplate are needed to make chunks"},
        {[&] { track->createChunksUsingSegmentTimeline("u", withoutTimeline); },
         "A SegmentTemplate with a SegmentTimeline is needed to make chunks"},
        {[&] { track->createChunksUsingSegmentTimeline("u", nullptr); },
         "A SegmentTemplate with a SegmentTimeline is needed to make chunks"},
        {[&] { track->createChunksUsingDuration("u", nullptr); }, "A SegmentTemplate is needed to make chunks"},
    };
    for (const auto& c : cases) EXPECT_EQ(thrownMessage<YVException>(c.call), c.message);
    // None of the failed calls may leave chunks behind, so the arguments have to be checked before
    // the first chunk is added.
    EXPECT_TRUE(track->getChunks().empty());
}

TEST(DashDuration, ReadsIsoDurationsExactly) {
    // An M before the T is a month of 30 days, 2592000 s, and after it a minute; a year counts as
    // 365 days. Asking for one-second segments rounds up, so PT1M0.5S gives 61 rather than 60.5.
    // Units out of order, a sign, a missing unit, a fraction on minutes and a number too large to
    // hold all yield no value instead of a partial one.
    const struct {
        const char* text;
        bool valid;
        unsigned long long secondsAtOneTick;
    } cases[] = {
        {"PT30S", true, 30},
        {"PT1M0.5S", true, 61},
        {"P1DT1H", true, 90000},
        {"P1W", true, 604800},
        {"P1Y", true, 31536000},
        {"P1M", true, 2592000},
        {"PT1M", true, 60},
        {" PT2S ", true, 2},
        {"PT0S", true, 0},
        {"P", false, 0},
        {"PT", false, 0},
        {"PT1.5M", false, 0},
        {"-PT1S", false, 0},
        {"PT1H1D", false, 0},
        {"T1S", false, 0},
        {"PT1S2", false, 0},
        {"PT99999999999999999999S", false, 0},
    };
    for (const auto& c : cases) {
        auto duration = DashDuration::parse(c.text);
        ASSERT_EQ(duration.has_value(), c.valid) << c.text;
        if (duration) {
            EXPECT_EQ(duration->segmentsFrom(0, 1, 1), c.secondsAtOneTick) << c.text;
        }
    }
    auto length = DashDuration::parse("PT10.5S");
    // The arguments are the first tick, the segment's length in ticks and the timescale. The
    // length ends at tick 105, so from -5 there are 110 ticks, or 11 segments of 10. Starting at
    // 105, exactly the end, leaves none.
    EXPECT_EQ(length->segmentsFrom(-5, 10, 10), 11u);
    EXPECT_EQ(length->segmentsFrom(105, 10, 10), 0u);
    // Taking away more than there is gives no value, whereas taking away the same amount gives a
    // valid length of zero. Callers can thus tell an impossible Period from an empty one.
    EXPECT_FALSE(length->minus(*DashDuration::parse("PT11S")));
    EXPECT_EQ(length->minus(*DashDuration::parse("PT10.5S"))->segmentsFrom(0, 1, 1), 0u);
    // Ten million years at this timescale are about 1.26 * 10^24 ticks, more than 64 bits hold.
    // The count must stop at the largest value instead of wrapping to a small, plausible one.
    EXPECT_EQ(DashDuration::parse("P10000000Y")->segmentsFrom(0, 1, 4000000000u), ~0ull);
}

TEST(DashPlaceholders, FillsEveryOccurrenceOfARecognisedPlaceholder) {
    // Each placeholder appears more than once, so filling only the first occurrence would leave a
    // "$...$" in the address.
    DashMediaPlaylist playlist(
        manifest("<SegmentTemplate initialization='$RepresentationID$/$RepresentationID$-init.mp4' "
                 "media='$RepresentationID$/$RepresentationID$_$Number$_$Number$.m4s' duration='2'/>",
                 "duration='PT4S'"));
    auto track = playlist.getTracks().at(0);
    EXPECT_EQ(track->getUrl(), "v1/v1-init.mp4");
    ASSERT_EQ(track->getChunks().size(), 2u);
    EXPECT_EQ(track->getChunks()[1]->getUrl(), "v1/v1_2_2.m4s");
    EXPECT_EQ(urlsOf(manifest(timeline("<S t='7' d='1'/>", "", "$RepresentationID$/$Time$/$Time$"))), (Urls{"v1/7/7"}));
}

TEST(DashPlaceholders, RefusesAPlaceholderThatStaysUnfilled) {
    // Every template here does contain the placeholders its expansion needs, which is why $Number$
    // stands beside $Number%05d$ in one case. Without it the manifest would fail earlier and with
    // a different exception type. The "$$" cases show that it is reported like an unknown
    // placeholder and not turned into a single dollar sign.
    const struct {
        std::string segmentTemplate;
        std::string unfilled;
    } cases[] = {
        {numbered("duration='2'", "$RepresentationID$/$Bandwidth$/$Number$.m4s"), "$Bandwidth$"},
        {numbered("duration='2'", "$RepresentationID$/$Number$/$Number%05d$.m4s"), "$Number%05d$"},
        {numbered("duration='2'", "$RepresentationID$/$Number$-$Time$.m4s"), "$Time$"},
        {timeline("<S d='1'/>", "", "$RepresentationID$-$Time$-$Number$"), "$Number$"},
        {timeline("<S d='1'/>", "", "$RepresentationID$/$$$Time$.m4s"), "$$"},
        {numbered("duration='2'", "$RepresentationID$/price$$/$Number$.m4s"), "$$"},
        {"<SegmentTemplate initialization='$RepresentationID$-$Bandwidth$.mp4' media='$RepresentationID$-$Number$' "
         "duration='2'/>",
         "$Bandwidth$"},
    };
    for (const auto& c : cases) {
        std::string text = manifest(c.segmentTemplate);
        const std::string message = thrownMessage<YVException>([&] { MediaPlaylistAdapter().adapt(text); });
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix and leaves the rest of the message free.
        EXPECT_EQ(message.rfind("Dash playlist parser error:Unsupported placeholder " + c.unfilled, 0), 0u) << message;
    }
}

TEST(DashPlaceholders, AMissingPlaceholderStillRefusesTheManifestWithOutOfRange) {
    // Each template lacks one it must have: $RepresentationID$, or $Number$ when counting by
    // duration, or $Time$ with a timeline. $Number%05d$ does not count as $Number$. Code that
    // catches by type relies on this being std::out_of_range and not a YVException.
    const std::string cases[] = {
        numbered("duration='2'", "$RepresentationID$/$Number%05d$.m4s"),
        numbered("duration='2'", "$RepresentationID$/$Time$.m4s"),
        numbered("duration='2'", "segment-$Number$.m4s"),
        timeline("<S d='1'/>", "", "$RepresentationID$-$Number$"),
        "<SegmentTemplate initialization='init.mp4' media='$RepresentationID$-$Number$' duration='2'/>",
    };
    for (const auto& segmentTemplate : cases) {
        std::string text = manifest(segmentTemplate);
        EXPECT_THROW(MediaPlaylistAdapter().adapt(text), std::out_of_range) << segmentTemplate;
    }
}

TEST(DashPlaceholders, ATemplateWithoutInitializationGivesATrackWithoutAFileOfItsOwn) {
    // Leaving out initialization is allowed, unlike giving one without $RepresentationID$. The
    // track's own address is then empty while its chunks are still made.
    DashMediaPlaylist playlist(manifest("<SegmentTemplate media='$RepresentationID$-$Number$' duration='2'/>"));
    EXPECT_EQ(playlist.getTracks().at(0)->getUrl(), "");
    EXPECT_EQ(playlist.getTracks().at(0)->getChunks().at(0)->getUrl(), "v1-1");
}

TEST(DashBaseUrl, ResolvesAReferenceAsAPlayerDoes) {
    // The base loses its query and fragment and is cut after the last slash of its path, so
    // "video/hd" acts as "video/" and "video" as nothing. A host without a path gains a slash. Dot
    // segments are kept as written, not collapsed, and "..hd" is an ordinary file name. A
    // reference with only a query or fragment keeps the whole path, and an empty one also keeps
    // the base's query but never its fragment.
    const struct {
        const char* base;
        const char* reference;
        const char* resolved;
    } cases[] = {
        {"video/", "a_v1_0.m4s", "video/a_v1_0.m4s"},
        {"", "a.m4s", "a.m4s"},
        {"video/hd", "a.m4s", "video/a.m4s"},
        {"video", "a.m4s", "a.m4s"},
        {"video/", "/root/a.m4s", "/root/a.m4s"},
        {"video/", "https://cdn.example/a.m4s", "https://cdn.example/a.m4s"},
        {"https://cdn.example/x/y/", "a.m4s", "https://cdn.example/x/y/a.m4s"},
        {"https://cdn.example/x/y", "a.m4s", "https://cdn.example/x/a.m4s"},
        {"https://cdn.example", "a.m4s", "https://cdn.example/a.m4s"},
        {"https://cdn.example/x/?token=1", "a.m4s", "https://cdn.example/x/a.m4s"},
        {"https://cdn.example/x/", "/a.m4s", "https://cdn.example/a.m4s"},
        {"https://cdn.example/x/", "//other.example/a.m4s", "https://other.example/a.m4s"},
        // A last segment of "." or ".." is a folder: the reference goes beneath it, not beside it.
        {"video/..", "a.m4s", "video/../a.m4s"},
        {"video/.", "a.m4s", "video/./a.m4s"},
        {"..", "a.m4s", "../a.m4s"},
        {"https://cdn.example/x/y/..", "a.m4s", "https://cdn.example/x/y/../a.m4s"},
        {"https://cdn.example/x/..?token=1", "a.m4s", "https://cdn.example/x/../a.m4s"},
        {"video/..hd", "a.m4s", "video/a.m4s"},
        // The references of RFC 3986, section 5.4.1, that name no path of their own.
        {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
        {"http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q#s"},
        {"http://a/b/c/d;p?q", "", "http://a/b/c/d;p?q"},
        {"http://a/b/c/d;p?q#f", "#s", "http://a/b/c/d;p?q#s"},
        {"subs/en.vtt?v=1", "?y", "subs/en.vtt?y"},
        {"subs/en.vtt#f", "", "subs/en.vtt"},
        {"", "?y", "?y"},
        {"", "#s", "#s"},
    };
    for (const auto& c : cases) EXPECT_EQ(DashBaseUrl::resolve(c.base, c.reference), c.resolved) << c.base;
}

TEST(DashBaseUrl, ThePeriodBaseAppliesToTemplatesAndSingleFiles) {
    // Bases chain from Period to AdaptationSet to Representation, each resolved against the one
    // above. When a Representation has two BaseURLs, as s5 does, the last one counts. The third
    // set uses a base that names a file with a query, so that "?v=2", "#cues" and an empty BaseURL
    // give three different results.
    const std::string text =
        "<MPD profiles='p' minBufferTime='PT2S' mediaPresentationDuration='PT1S'><Period>"
        "<BaseURL>https://cdn.example/show/</BaseURL>"
        "<AdaptationSet contentType='video'><SegmentTemplate initialization='$RepresentationID$/i.mp4' "
        "media='$RepresentationID$/$Number$.m4s' duration='1'/>"
        "<Representation id='v1' bandwidth='1'/>"
        "<Representation id='v2' bandwidth='1'><BaseURL>hd/</BaseURL></Representation></AdaptationSet>"
        "<AdaptationSet><Representation id='s1' bandwidth='1'><BaseURL>subs/en.vtt</BaseURL></Representation>"
        "<Representation id='s2' bandwidth='1'><BaseURL>/subs/de.vtt</BaseURL></Representation>"
        "<Representation id='s3' bandwidth='1'><BaseURL>http://other.example/fr.vtt</BaseURL></Representation>"
        "<Representation id='s4' bandwidth='1'/>"
        "<Representation id='s5' bandwidth='1'><BaseURL>subs/en.vtt</BaseURL><BaseURL/></Representation>"
        "<Representation id='s6' bandwidth='1'><BaseURL>subs/en.vtt?v=2</BaseURL></Representation>"
        "</AdaptationSet>"
        "<AdaptationSet><BaseURL>subs/de.vtt?v=1</BaseURL>"
        "<Representation id='s7' bandwidth='1'><BaseURL>?v=2</BaseURL></Representation>"
        "<Representation id='s8' bandwidth='1'><BaseURL>#cues</BaseURL></Representation>"
        "<Representation id='s9' bandwidth='1'><BaseURL/></Representation></AdaptationSet></Period></MPD>";
    DashMediaPlaylist playlist(text);
    auto& tracks = playlist.getTracks();
    // Tracks follow document order across the sets: v1 and v2 are 0 and 1, and s1 to s9 are 2 to
    // 10.
    ASSERT_EQ(tracks.size(), 11u);
    EXPECT_EQ(tracks[0]->getUrl(), "https://cdn.example/show/v1/i.mp4");
    EXPECT_EQ(tracks[0]->getChunks().at(0)->getUrl(), "https://cdn.example/show/v1/1.m4s");
    EXPECT_EQ(tracks[1]->getUrl(), "https://cdn.example/show/hd/v2/i.mp4");
    EXPECT_EQ(tracks[1]->getChunks().at(0)->getUrl(), "https://cdn.example/show/hd/v2/1.m4s");
    EXPECT_EQ(tracks[2]->getUrl(), "https://cdn.example/show/subs/en.vtt");
    EXPECT_EQ(tracks[3]->getUrl(), "https://cdn.example/subs/de.vtt");
    EXPECT_EQ(tracks[4]->getUrl(), "http://other.example/fr.vtt");
    // s4 has neither a template nor a BaseURL, so it names no file, even though the Period has a
    // base. An empty BaseURL element is not the same as a missing one.
    EXPECT_EQ(tracks[5]->getUrl(), "");
    // An empty BaseURL names its base; one of "?y" or "#s" keeps the base's path.
    EXPECT_EQ(tracks[6]->getUrl(), "https://cdn.example/show/");
    EXPECT_EQ(tracks[7]->getUrl(), "https://cdn.example/show/subs/en.vtt?v=2");
    EXPECT_EQ(tracks[8]->getUrl(), "https://cdn.example/show/subs/de.vtt?v=2");
    EXPECT_EQ(tracks[9]->getUrl(), "https://cdn.example/show/subs/de.vtt?v=1#cues");
    EXPECT_EQ(tracks[10]->getUrl(), "https://cdn.example/show/subs/de.vtt?v=1");
}

TEST(DashChunkBudget, RefusesHostileExpansionsBeforeSpendingTheMemory) {
    // The second case has 600001 chunks per S, each below the limit but 1200002 together, so the
    // count must run across entries. The last one stays at 300000 chunks, yet each address is over
    // 1000 bytes long, which makes more than 300 MB of text. Limits on count and on bytes are
    // therefore both needed.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {manifest(timeline("<S t='0' d='1' r='2147483647'/>")), "more than 1000000 chunks"},
        {manifest(timeline("<S t='0' d='1' r='600000'/><S d='1' r='600000'/>")), "more than 1000000 chunks"},
        {manifest(timeline("<S t='0' d='1' r='-1'/>", "timescale='1000000'"), "duration='P1Y'"),
         "more than 1000000 chunks"},
        {manifest(numbered("duration='1' timescale='1000'"), "duration='P10000Y'"), "more than 1000000 chunks"},
        {manifest(timeline("<S t='0' d='1' r='299999'/>", "", std::string(1000, 'x') + "$RepresentationID$$Time$")),
         "bytes of track and chunk text"},
    };
    for (const auto& c : cases) {
        const std::string message = thrownMessage<YVException>([&] { DashMediaPlaylist playlist(c.text); });
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    // Each Representation expands to 600000 chunks, which is allowed alone. Both draw on one
    // budget for the whole manifest, so the second takes it past the limit.
    std::string twoTracks =
        "<MPD profiles='p' minBufferTime='PT2S'><Period><AdaptationSet>" + timeline("<S t='0' d='1' r='599999'/>") +
        "<Representation id='a' bandwidth='1'/><Representation id='b' bandwidth='1'/></AdaptationSet></Period></MPD>";
    EXPECT_NE(thrownMessage<YVException>([&] { MediaPlaylistAdapter().adapt(twoTracks); }).find("1000000 chunks"),
              std::string::npos);

    // Texts that every track copies count as well: a long language shared by many Representations,
    // and a template that repeats the placeholder of a long Representation id.
    std::string representations;
    // The timeline is empty, so no chunk text is involved: 3000 tracks each copying a language of
    // 100000 bytes make 300 MB by themselves.
    for (int i = 0; i < 3000; ++i) representations += "<Representation id='r" + std::to_string(i) + "' bandwidth='1'/>";
    std::string copies = "<MPD profiles='p' minBufferTime='PT2S'><Period><AdaptationSet lang='" +
                         std::string(100000, 'l') + "'>" + timeline("") + representations +
                         "</AdaptationSet></Period></MPD>";
    std::string ids;
    // The template holds 20000 placeholders and the id has 15000 characters, so filling it once
    // would give 300 MB from a manifest of under 400 KB. The size has to be worked out before the
    // text is built.
    for (int i = 0; i < 20000; ++i) ids += "$RepresentationID$";
    std::string longIds = "<MPD profiles='p' minBufferTime='PT2S'><Period><AdaptationSet>" +
                          timeline("", "", ids + "$Time$") + "<Representation id='" + std::string(15000, 'i') +
                          "' bandwidth='1'/></AdaptationSet></Period></MPD>";
    for (auto* text : {&copies, &longIds}) {
        EXPECT_NE(
            thrownMessage<YVException>([&] {
                MediaPlaylistAdapter().adapt(*text);
            }).find("more than " + std::to_string(DashChunkBudget::MaxTextBytes) + " bytes of track and chunk text"),
            std::string::npos);
    }

    // Entries that yield nothing still cost a walk for every Representation.
    std::string entries;
    // In a presentation of zero seconds every such S has nowhere to run, as the next start and the
    // end are both 0. No chunks arise, so neither the chunk limit nor the text limit can stop this
    // manifest.
    for (int i = 0; i < 20000; ++i) entries += "<S t='0' d='1' r='-1'/>";
    // The string still holds the 3000 Representations from above, which must go so that the walk
    // count below comes from 600 alone.
    representations.clear();
    for (int i = 0; i < 600; ++i) representations += "<Representation id='r" + std::to_string(i) + "' bandwidth='1'/>";
    const std::string walks =
        "<MPD profiles='p' minBufferTime='PT2S' mediaPresentationDuration='PT0S'><Period>"
        "<AdaptationSet>" +
        timeline(entries) + representations + "</AdaptationSet></Period></MPD>";
    // 600 Representations each walking 20000 entries make 12000000 steps, above the limit of
    // 10000000, although one Representation alone would be far below it.
    EXPECT_NE(thrownMessage<YVException>([&] { DashMediaPlaylist playlist(walks); }).find("10000000 timeline entries"),
              std::string::npos);
}

}  // namespace
