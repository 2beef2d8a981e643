#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "ContentOrigin.h"
#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "PlayerCommands.h"
#include "core/YVException.h"
#include "core/downloads/DownloadRepository.h"
#include "core/downloads/LocalContentServer.h"
#include "core/downloads/MediaDownloader.h"
#include "core/media/playlist/dash/DashParser.h"
#include "core/utils/Url.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/MainQueuePump.h"

// Manifests shaped as services and packagers write them: what the downloader fetches for each (the
// URLs a player requests), or how it refuses a track it cannot fetch as a player would.

namespace yv::core::downloads {
namespace {

using media::playlist::MediaTrackType;

const char* const ManifestTarget = "/show/manifest.mpd";

const char* const NumberedSegments =
    "<SegmentTemplate timescale=\"1000\" duration=\"2000\" startNumber=\"1\" "
    "initialization=\"init-$RepresentationID$.mp4\" media=\"seg-$RepresentationID$-$Number$.m4s\"/>\n";

// A timeline template whose segments are named by their time.
std::string timed(const std::string& attributes, const std::string& entries) {
    return "<SegmentTemplate " + attributes +
           " initialization=\"init-$RepresentationID$.mp4\" media=\"seg-$RepresentationID$-$Time$.m4s\">"
           "<SegmentTimeline>" +
           entries + "</SegmentTimeline></SegmentTemplate>\n";
}

// The two sets of a presentation of six seconds in two-second segments, with what goes inside each
// set before its template.
std::string sets(const std::string& video, const std::string& audio, const std::string& representationInside = "",
                 const std::string& segments = NumberedSegments) {
    return "    <AdaptationSet contentType=\"video\" segmentAlignment=\"true\" maxWidth=\"320\" maxHeight=\"180\">\n" +
           video + segments +
           "      <Representation id=\"video\" mimeType=\"video/mp4\" codecs=\"{VCODECS}\" bandwidth=\"300000\" "
           "width=\"320\" height=\"180\">" +
           representationInside +
           "</Representation>\n"
           "    </AdaptationSet>\n"
           "    <AdaptationSet contentType=\"audio\" lang=\"en\" segmentAlignment=\"true\">\n" +
           audio + segments +
           "      <Representation id=\"audio\" mimeType=\"audio/mp4\" codecs=\"mp4a.40.2\" bandwidth=\"69000\" "
           "audioSamplingRate=\"48000\"/>\n"
           "    </AdaptationSet>\n";
}

std::string baseUrl(const std::string& text) {
    return "      <BaseURL>" + text + "</BaseURL>\n";
}

std::string presentation(const std::string& periodInside, const std::string& mpdInside = "",
                         const std::string& declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
                         const std::string& mpdAttributes = "mediaPresentationDuration=\"PT6S\" ",
                         const std::string& periodAttributes = "start=\"PT0S\"") {
    return declaration + "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" " + mpdAttributes +
           "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\" type=\"static\" minBufferTime=\"PT2S\">\n" + mpdInside +
           "  <Period id=\"1\" " + periodAttributes + ">\n" + periodInside + "  </Period>\n</MPD>\n";
}

struct Shape {
    const char* name;
    std::string manifest;
    /// Where the video and the audio files lie at the origin; empty for a shape that is refused.
    std::string videoFolder = "";
    std::string audioFolder = "";
    /// A track that is listed but refused when it is chosen, with its type and the message.
    std::string refusedId = "";
    MediaTrackType refusedType = MediaTrackType::None;
    std::string refusal = "";
    /// The names that the video and audio segments bear in place of their numbers.
    std::vector<std::string> segmentNames = {"1", "2", "3"};
    /// The target of the single file of the track "subtitles", fetched alone in place of video and audio.
    std::string singleFile = "";
    /// Whether the encoded presentation fits the manifest's timing, so that it can be played.
    bool played = true;
};

// A shape whose one track is the single file of a text set beneath the BaseURL subtitles/en.vtt,
// with the given BaseURL of its own.
Shape singleFileNamedBy(const char* name, const std::string& own, const std::string& target) {
    Shape shape{name,
                presentation("    <AdaptationSet contentType=\"text\" mimeType=\"text/vtt\" lang=\"en\">\n" +
                             baseUrl("subtitles/en.vtt") + "      <Representation id=\"subtitles\" bandwidth=\"256\">" +
                             own + "</Representation>\n    </AdaptationSet>\n")};
    shape.singleFile = target;
    return shape;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

/// The manifest with every element on the prefix d, bound to the DASH namespace in place of the default one.
std::string onDashPrefix(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size(); ++at) {
        out += text[at];
        if (text[at] != '<') continue;
        if (at + 1 < text.size() && text[at + 1] == '/') out += text[++at];
        if (at + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[at + 1]))) out += "d:";
    }
    return replaced(out, "<d:MPD xmlns=", "<d:MPD xmlns:d=");
}

std::vector<Shape> shapes() {
    const std::string notRead = "its Representation has a SegmentTemplate of its own, which is not read";
    const std::string templateInside =
        "<SegmentTemplate timescale=\"1000\" duration=\"2000\" initialization=\"init-$RepresentationID$.mp4\" "
        "media=\"seg-$RepresentationID$-$Number$.m4s\"/>";
    const std::string fromPeriodStart = "<S t=\"0\" d=\"2000\" r=\"-1\"/>";
    Shape periodStart{"a Period with only a start, in a ten-second presentation",
                      presentation(sets(baseUrl("video/"), baseUrl("audio/")), "", "",
                                   "mediaPresentationDuration=\"PT10S\" ", "start=\"PT4S\""),
                      "/show/video/", "/show/audio/"};
    Shape timelineToPeriodEnd{
        "a timeline that repeats to the end of a Period that only starts",
        presentation(sets(baseUrl("video/"), baseUrl("audio/"), "", timed("timescale=\"1000\"", fromPeriodStart)), "",
                     "", "mediaPresentationDuration=\"PT10S\" ", "start=\"PT4S\""),
        "/show/video/", "/show/audio/"};
    timelineToPeriodEnd.segmentNames = {"0", "2000", "4000"};
    Shape offset{"a timeline of media times after a presentationTimeOffset",
                 presentation(sets(baseUrl("video/"), baseUrl("audio/"), "",
                                   timed("timescale=\"1000\" presentationTimeOffset=\"60000\"",
                                         "<S t=\"60000\" d=\"2000\" r=\"-1\"/>"))),
                 "/show/video/", "/show/audio/"};
    offset.segmentNames = {"60000", "62000", "64000"};
    // Its segments hold media times from 0, not from the offset: a presentation encoded at the offset
    // is played in a test of its own.
    offset.played = false;
    // Neither player plays a startNumber beyond 2^31 from any manifest, so only the unit tests hold one.
    Shape wideNumbers{"a timescale and a duration beyond 2^31",
                      presentation(sets(baseUrl("video/"), baseUrl("audio/"), "",
                                        "<SegmentTemplate timescale=\"1500000000\" duration=\"3000000000\" "
                                        "initialization=\"init-$RepresentationID$.mp4\" "
                                        "media=\"seg-$RepresentationID$-$Number$.m4s\"/>\n")),
                      "/show/video/", "/show/audio/"};
    const std::string unheld = "Track video cannot be downloaded: its ";
    std::string packagerOutput = presentation(
        "    <AdaptationSet contentType=\"video\">\n"
        "      <Representation id=\"video\" mimeType=\"video/mp4\" codecs=\"{VCODECS}\" bandwidth=\"300000\">" +
        templateInside + "</Representation>\n    </AdaptationSet>\n");
    return {
        {"BaseURLs on the sets", presentation(sets(baseUrl("video/"), baseUrl("audio/"))), "/show/video/",
         "/show/audio/"},
        {"a rooted BaseURL on the MPD, relative ones beneath it",
         presentation(baseUrl("show-1/") + sets(baseUrl("video/"), baseUrl("audio/")), baseUrl("/library/")),
         "/library/show-1/video/", "/library/show-1/audio/"},
        {"an absolute BaseURL on the MPD", presentation(sets(baseUrl("v/"), baseUrl("a/")), baseUrl("{ORIGIN}/cdn/")),
         "/cdn/v/", "/cdn/a/"},
        {"an absolute and a rooted BaseURL on the sets",
         presentation(sets(baseUrl("{ORIGIN}/cdn/video/"), baseUrl("/shared/audio/"))), "/cdn/video/",
         "/shared/audio/"},
        {"BaseURLs ending in '..' and '.'",
         presentation(sets(baseUrl("video/."), baseUrl("audio/")), baseUrl("assets/extra/..")), "/show/assets/video/",
         "/show/assets/audio/"},
        {"elements on a prefix of the DASH namespace",
         onDashPrefix(presentation(sets(baseUrl("video/"), baseUrl("audio/")))), "/show/video/", "/show/audio/"},
        {"BaseURLs that begin with a comment",
         presentation(sets("      <BaseURL><!-- the video -->video/</BaseURL>\n",
                           "      <BaseURL>\n        <!-- the sound -->\n        audio/</BaseURL>\n")),
         "/show/video/", "/show/audio/"},
        // The copy keeps them, for the player to weigh.
        {"descriptors on a set and a Representation",
         presentation(
             sets(baseUrl("video/") + "      <SupplementalProperty "
                                      "schemeIdUri=\"urn:mpeg:dash:adaptation-set-switching:2016\" value=\"1\"/>\n",
                  baseUrl("audio/"), "<SupplementalProperty schemeIdUri=\"tag:dashif.org:example\" value=\"x\"/>")),
         "/show/video/", "/show/audio/"},
        {"a Representation's BaseURL beneath its set's",
         presentation(sets(baseUrl("video/"), "", "<BaseURL>hd/</BaseURL>")), "/show/video/hd/", "/show/"},
        // A text that the copy keeps holds characters outside ASCII, written as the declaration says.
        {"an ISO-8859-1 manifest with character references",
         presentation(sets(baseUrl("video/"), baseUrl("audio/")), "",
                      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
                      "mediaPresentationDuration=\"PT6S\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xsi:schemaLocation=\"urn:mpeg:dash:"
                      "schema:mpd:2011 sch\xe9mas/DASH-MPD-&#233;dition&#8482;.xsd\" "),
         "/show/video/", "/show/audio/"},
        // Some players type a manifest by its MPD start tag, which they look for whole in its first 512 bytes.
        {"an MPD that names several profiles",
         replaced(presentation(sets(baseUrl("video/"), baseUrl("audio/"))), "isoff-live:2011\"",
                  "isoff-live:2011,urn:com:dashif:dash264,urn:hbbtv:dash:profile:isoff-live:2012\""),
         "/show/video/", "/show/audio/"},
        {"a UTF-8 manifest with a byte order mark",
         "\xef\xbb\xbf" + presentation("<!-- \xc3\xa9 &#233; -->\n" + sets(baseUrl("video/"), baseUrl("audio/"))),
         "/show/video/", "/show/audio/"},
        {"a thumbnail set beside video",
         presentation(sets(baseUrl("video/"), baseUrl("audio/")) +
                      "    <AdaptationSet contentType=\"image\" mimeType=\"image/jpeg\">\n"
                      "      <SegmentTemplate media=\"$RepresentationID$/tile_$Number$.jpg\" duration=\"2\" "
                      "startNumber=\"1\"/>\n"
                      "      <Representation id=\"thumbnails\" bandwidth=\"10000\" width=\"320\" height=\"180\">\n"
                      "        <EssentialProperty schemeIdUri=\"http://dashif.org/thumbnail_tile\" value=\"1x1\"/>\n"
                      "      </Representation>\n    </AdaptationSet>\n"),
         "/show/video/", "/show/audio/", "thumbnails", MediaTrackType::None,
         "Track missing required attribute, 'type' "},
        {"templates inside the Representations, as a packager writes them", packagerOutput, "", "", "video",
         MediaTrackType::Video, "Track video cannot be downloaded: " + notRead},
        // Templates above or below the set's that change nothing of what it gives are read as before.
        {"a Representation's template the same as its set's",
         presentation(sets(baseUrl("video/"), baseUrl("audio/"), templateInside)), "/show/video/", "/show/audio/"},
        {"a template on the Period that the sets' own complete",
         presentation("    <SegmentTemplate timescale=\"90000\"/>\n" + sets("", "")), "/show/", "/show/"},
        {"a Representation's template that changes its set's",
         presentation(sets(baseUrl("video/"), baseUrl("audio/"), replaced(templateInside, "2000", "4000"))), "", "",
         "video", MediaTrackType::Video, "Track video cannot be downloaded: " + notRead},
        {"a template on the Period that lends a set what it lacks",
         presentation("    <SegmentTemplate presentationTimeOffset=\"2000\"/>\n" + sets("", "")), "", "", "video",
         MediaTrackType::Video,
         "Track video cannot be downloaded: its Period has a SegmentTemplate of its own, which is not read"},
        {"a SegmentList in a Representation",
         presentation(
             "    <AdaptationSet contentType=\"video\"><Representation id=\"video\" bandwidth=\"300000\">"
             "<SegmentList duration=\"2\"><Initialization sourceURL=\"init.mp4\"/><SegmentURL media=\"1.m4s\"/>"
             "</SegmentList></Representation></AdaptationSet>\n"),
         "", "", "video", MediaTrackType::Video,
         "Track video cannot be downloaded: its Representation has a SegmentList of its own, which is not read"},
        {"a SegmentList in a set",
         presentation(
             "    <AdaptationSet contentType=\"video\"><SegmentList duration=\"2\"><SegmentURL media=\"1.m4s\"/>"
             "</SegmentList><Representation id=\"video\" bandwidth=\"300000\"/></AdaptationSet>\n"),
         "", "", "video", MediaTrackType::Video,
         "Track video cannot be downloaded: its AdaptationSet has a SegmentList of its own, which is not read"},
        periodStart,
        timelineToPeriodEnd,
        offset,
        wideNumbers,
        {"an S at 2^63", presentation(sets("", "", "", timed("", "<S t=\"9223372036854775808\" d=\"2\"/>"))), "", "",
         "video", MediaTrackType::Video,
         unheld + "SegmentTimeline has an S with t=\"9223372036854775808\", which the reader cannot hold"},
        {"a timescale beyond 32 bits",
         presentation(sets("", "", "", replaced(NumberedSegments, "\"1000\"", "\"4294967296\""))), "", "", "video",
         MediaTrackType::Video, unheld + "SegmentTemplate has timescale=\"4294967296\", which the reader cannot hold"},
        {"a startNumber beyond 64 bits",
         presentation(
             sets("", "", "", replaced(NumberedSegments, "startNumber=\"1\"", "startNumber=\"99999999999999999999\""))),
         "", "", "video", MediaTrackType::Video,
         unheld + "SegmentTemplate has startNumber=\"99999999999999999999\", which the reader cannot hold"},
        {"a Period whose length the manifest does not give", presentation(sets("", ""), "", "", "", ""), "", "",
         "video", MediaTrackType::Video,
         "Track video cannot be downloaded: the length of its Period is not known, so neither is the number of its "
         "segments"},
        singleFileNamedBy("a single file named by '?lang=en'", "<BaseURL>?lang=en</BaseURL>",
                          "/show/subtitles/en.vtt?lang=en"),
        singleFileNamedBy("a single file named by '#cues'", "<BaseURL>#cues</BaseURL>", "/show/subtitles/en.vtt"),
        singleFileNamedBy("a single file named by an empty BaseURL", "<BaseURL/>", "/show/subtitles/en.vtt"),
        {"a single file without a BaseURL of its own",
         presentation("    <AdaptationSet contentType=\"text\" mimeType=\"text/vtt\" lang=\"en\">\n" +
                      baseUrl("subtitles/") + "      <Representation id=\"subtitles\" bandwidth=\"256\"/>\n" +
                      "    </AdaptationSet>\n"),
         "", "", "subtitles", MediaTrackType::Subtitle,
         "Track subtitles cannot be downloaded: its Representation has no BaseURL of its own to name its file"},
    };
}

/// The target at which the origin keeps each file of a shape, by the name the packager gave it.
std::map<std::string, std::string> filesOf(const Shape& shape) {
    std::map<std::string, std::string> files;
    if (!shape.singleFile.empty()) files[shape.singleFile] = "subtitles.vtt";
    if (shape.videoFolder.empty()) return files;
    files[shape.videoFolder + "init-video.mp4"] = "init-0.mp4";
    files[shape.audioFolder + "init-audio.mp4"] = "init-1.mp4";
    for (size_t number = 1; number <= shape.segmentNames.size(); ++number) {
        const auto n = std::to_string(number);
        const auto& name = shape.segmentNames[number - 1];
        files[shape.videoFolder + "seg-video-" + name + ".m4s"] = "seg-0-" + n + ".m4s";
        files[shape.audioFolder + "seg-audio-" + name + ".m4s"] = "seg-1-" + n + ".m4s";
    }
    return files;
}

/// Chooses the shape's tracks: video and audio when it is accepted, then the refused one, whose
/// choice must throw its message and store nothing.
void chooseTracksOf(const Shape& shape, MediaDownloader& downloader, const test::ContentOrigin& origin) {
    if (!shape.videoFolder.empty() || !shape.singleFile.empty()) {
        test::downloadTracks(downloader, shape.singleFile.empty() ? std::vector<std::string>{"video", "audio"}
                                                                  : std::vector<std::string>{"subtitles"});
        EXPECT_TRUE(downloader.isDownloadFinished());
    }
    if (shape.refusedId.empty()) return;
    const auto refused = test::trackWithId(downloader, shape.refusedId);
    ASSERT_NE(refused, nullptr) << shape.refusedId << " is not listed";
    EXPECT_EQ(refused->getType(), shape.refusedType);
    const auto before = origin.requests().size();
    try {
        downloader.downloadTrack(refused);
        ADD_FAILURE() << "the choice was accepted";
    } catch (const YVException& e) {
        EXPECT_EQ(std::string(e.what()), shape.refusal);
    }
    EXPECT_EQ(origin.requests().size(), before);
    if (shape.videoFolder.empty() && shape.singleFile.empty()) {
        EXPECT_FALSE(downloader.hasCachedData());
    }
}

TEST(ManifestShape, EachShapeFetchesWhatAPlayerRequestsOrRefusesTheTrack) {
    for (const auto& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        const auto files = filesOf(shape);
        std::string manifest;
        test::ContentOrigin origin([&](const std::string& target) {
            if (target == ManifestTarget) return test::OriginAnswer{200, manifest};
            if (!files.count(target)) return test::OriginAnswer{404, ""};
            return test::OriginAnswer{200, test::generatedBody(target)};
        });
        manifest = replaced(replaced(shape.manifest, "{ORIGIN}", origin.url("")), "{VCODECS}", "avc1.64000c");
        test::TemporaryDirectory store;
        auto downloader = test::downloaderWithManifest(store.file("download.db"), origin.url(ManifestTarget));
        if (!downloader->getPlaylist()) continue;
        chooseTracksOf(shape, *downloader, origin);
        std::set<std::string> fetched;
        for (const auto& target : origin.requests()) {
            if (target != ManifestTarget) fetched.insert(target);
        }
        std::set<std::string> expected;
        for (const auto& file : files) expected.insert(file.first);
        EXPECT_EQ(fetched, expected);
    }
}

// The copy that the player reads gives it the timing and the index of the origin's manifest: the
// Periods' starts, the template's offset, and a single file's SegmentBase with its ranges.
TEST(ManifestShape, TheServedCopyKeepsThePeriodStartsTheOffsetAndTheIndexOfASingleFile) {
    const std::string manifest =
        "<MPD xmlns='urn:mpeg:dash:schema:mpd:2011' profiles='urn:mpeg:dash:profile:full:2011' type='static' "
        "mediaPresentationDuration='PT10S' minBufferTime='PT2S'>"
        "<Period id='1' start='PT0S'><AdaptationSet contentType='video' mimeType='video/mp4'>" +
        timed("timescale=\"1000\" presentationTimeOffset=\"60000\"", "<S t=\"60000\" d=\"2000\" r=\"-1\"/>") +
        "<Representation id='v1' bandwidth='300000'/></AdaptationSet>"
        "<AdaptationSet contentType='audio' mimeType='audio/mp4'><BaseURL>single/</BaseURL>"
        "<Representation id='a1' bandwidth='69000'><BaseURL>a1.mp4</BaseURL>"
        "<SegmentBase indexRange='862-1149' indexRangeExact='true' timescale='48000'>"
        "<Initialization range='0-861'/></SegmentBase></Representation></AdaptationSet></Period>"
        "<Period id='2' start='PT6S'><AdaptationSet contentType='video' mimeType='video/mp4'>" +
        NumberedSegments + "<Representation id='v2' bandwidth='300000'/></AdaptationSet></Period></MPD>";
    test::ContentOrigin origin([&](const std::string& target) {
        if (target == ManifestTarget) return test::OriginAnswer{200, manifest};
        return test::OriginAnswer{200, test::generatedBody(target)};
    });
    test::TemporaryDirectory store;
    const auto path = store.file("download.db");
    {
        auto downloader = test::downloaderWithManifest(path, origin.url(ManifestTarget));
        ASSERT_NE(downloader->getPlaylist(), nullptr);
        test::downloadTracks(*downloader, {"v1", "a1", "v2"});
        ASSERT_TRUE(downloader->isDownloadFinished());
    }
    const auto requests = origin.requests();
    const std::set<std::string> fetched(requests.begin(), requests.end());
    EXPECT_EQ(fetched, (std::set<std::string>{ManifestTarget, "/show/init-v1.mp4", "/show/seg-v1-60000.m4s",
                                              "/show/seg-v1-62000.m4s", "/show/seg-v1-64000.m4s", "/show/single/a1.mp4",
                                              "/show/init-v2.mp4", "/show/seg-v2-1.m4s", "/show/seg-v2-2.m4s"}));
    origin.stop();

    auto server = LocalContentServer::create(path);
    server->start();
    const auto served = test::httpGet(std::stoi(utils::Url(server->getLocalUrl()).port()), "/master.mpd");
    server->stop();
    ASSERT_EQ(served.status, 200);
    const auto copy = media::playlist::dash::DashParser().createMpd(served.body);
    const auto& periods = copy->getPeriods();
    ASSERT_EQ(periods.size(), 2u) << served.body;
    EXPECT_EQ(periods[0]->getStart(), "PT0S");
    EXPECT_EQ(periods[1]->getStart(), "PT6S");
    // The lengths derived from the starts are written out, so that every player times them alike.
    EXPECT_EQ(periods[0]->getDuration(), "PT6S");
    EXPECT_EQ(periods[1]->getDuration(), "PT4S");
    const auto& sets = periods[0]->getAdaptationSets();
    ASSERT_EQ(sets.size(), 2u) << served.body;
    EXPECT_EQ(sets[0]->getSegmentTemplate()->getPresentationTimeOffset(), 60000);
    // So are the counts of a timeline that repeats to the Period's end.
    EXPECT_EQ(sets[0]->getSegmentTemplate()->getTimeline()->getSegments().at(0)->getRepetitions(), 2);
    const auto single = sets[1]->getRepresentations().at(0);
    EXPECT_EQ(single->getBaseUrl(), "/show/single/a1.mp4");
    const auto segmentBase = single->getSegmentBase();
    ASSERT_NE(segmentBase, nullptr) << served.body;
    EXPECT_EQ(segmentBase->getIndexRange(), "862-1149");
    EXPECT_EQ(segmentBase->getIndexRangeExact(), "true");
    EXPECT_EQ(segmentBase->getTimescale(), "48000");
    EXPECT_EQ(segmentBase->getInitializationRange(), "0-861");
}

/// The request targets that the local server answered with 404 while the log was captured.
std::vector<std::string> targetsNotFound(const test::LogCapture& log) {
    const std::string marker = "Nothing to serve for ";
    std::vector<std::string> targets;
    for (const auto& line : log.lines()) {
        const auto at = line.text.find(marker);
        if (at == std::string::npos) continue;
        const auto target = line.text.substr(at + marker.size());
        targets.push_back(target.substr(0, target.find_last_not_of("\r\n") + 1));
    }
    return targets;
}

/// Six seconds at 25 frames a second.
constexpr int EncodedFrames = 150;

TEST(ManifestShape, EachAcceptedShapePlaysOfflineFrameForFrameAndEachRefusedOneStoresNothing) {
    if (!test::succeeds("command -v ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    test::TemporaryDirectory media;
    const auto codecs = test::encodeSixSeconds(media.file(""));
    if (codecs.empty()) GTEST_SKIP() << "this ffmpeg cannot encode H.264 and AAC into DASH segments";
    const auto source = test::frameChecksums(media.file("source.mpd"));
    ASSERT_FALSE(source.empty());
    ASSERT_TRUE(test::succeeds("command -v gst-launch-1.0"))
        << "GStreamer is not installed: scripts/install-deps installs it";

    auto all = shapes();
    // The packager's own manifest, exactly as it wrote it, is refused as well.
    Shape packager{"the packager's own manifest", test::readWholeFile(media.file("source.mpd")).value_or("")};
    packager.refusedId = "0";
    packager.refusedType = MediaTrackType::Video;
    packager.refusal =
        "Track 0 cannot be downloaded: its Representation has a SegmentTemplate of its own, which is "
        "not read";
    all.push_back(packager);
    for (const auto& shape : all) {
        SCOPED_TRACE(shape.name);
        const auto files = filesOf(shape);
        std::string manifest;
        test::ContentOrigin origin([&](const std::string& target) {
            if (target == ManifestTarget) return test::OriginAnswer{200, manifest};
            const auto file = files.find(target);
            if (file == files.end()) return test::OriginAnswer{404, ""};
            return test::OriginAnswer{200, test::readWholeFile(media.file(file->second)).value_or("")};
        });
        manifest = replaced(replaced(shape.manifest, "{ORIGIN}", origin.url("")), "{VCODECS}", codecs);
        if (!shape.singleFile.empty() || !shape.played) continue;
        test::TemporaryDirectory store;
        const auto path = store.file("download.db");
        {
            auto downloader = test::downloaderWithManifest(path, origin.url(ManifestTarget));
            if (!downloader->getPlaylist()) continue;
            chooseTracksOf(shape, *downloader, origin);
        }
        origin.stop();
        if (shape.videoFolder.empty()) {
            EXPECT_FALSE(MediaDownloader::create(path)->hasCachedData());
            continue;
        }
        auto server = LocalContentServer::create(path);
        server->start();
        test::LogCapture log;
        const auto offline = test::frameChecksums(server->getLocalUrl());
        EXPECT_TRUE(offline == source) << "frames differ: " << offline.size() << " bytes of checksums against "
                                       << source.size();
        EXPECT_EQ(test::framesPlayedByGStreamer(server->getLocalUrl()), EncodedFrames);
        // A player may ask for a segment outside the presentation (the one after the last, or with a
        // template that names no start number, the one numbered 0); nothing it needs may be missing.
        for (const auto& target : targetsNotFound(log)) {
            const auto endsWith = [&](const std::string& end) {
                return target.size() > end.size() && target.compare(target.size() - end.size(), end.size(), end) == 0;
            };
            EXPECT_TRUE(endsWith("-4.m4s") ||
                        (endsWith("-0.m4s") && shape.manifest.find("startNumber") == std::string::npos))
                << target;
        }
        server->stop();
    }
}

}  // namespace
}  // namespace yv::core::downloads

namespace yv::core::downloads {
namespace {

/// The manifest with a presentationTimeOffset of the given seconds on every template, in its timescale.
std::string withOffset(std::string manifest, long long seconds) {
    const std::string attribute = "<SegmentTemplate timescale=\"";
    for (auto at = manifest.find(attribute); at != std::string::npos; at = manifest.find(attribute, at + 1)) {
        const auto begin = at + attribute.size();
        const auto timescale = std::stoll(manifest.substr(begin, manifest.find('"', begin) - begin));
        manifest.insert(at + std::string("<SegmentTemplate").size(),
                        " presentationTimeOffset=\"" + std::to_string(seconds * timescale) + "\"");
    }
    return manifest;
}

// A presentation whose media times start a minute in, as a service cuts it from a longer one, with
// the offset that maps them to the Period and the video's timeline repeating to the Period's end.
TEST(ManifestShape, ATimelineAfterAPresentationTimeOffsetPlaysOfflineAsFromItsFiles) {
    if (!test::succeeds("command -v ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(test::succeeds("command -v gst-launch-1.0"))
        << "GStreamer is not installed: scripts/install-deps installs it";
    test::TemporaryDirectory media;
    const std::string encode = "cd " + media.file("") +
                               " && ffmpeg -hide_banner -f lavfi -i testsrc=size=320x180:rate=25:duration=6"
                               " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=5.9"
                               " -c:v libx264 -pix_fmt yuv420p -g 50 -keyint_min 50 -sc_threshold 0 -c:a aac"
                               " -output_ts_offset 60 -f dash -seg_duration 2 -use_template 1 -use_timeline 1"
                               " -init_seg_name 'init-$RepresentationID$.mp4'"
                               " -media_seg_name 'seg-$RepresentationID$-$Time$.m4s'"
                               " -adaptation_sets 'id=0,streams=v id=1,streams=a' packaged.mpd";
    if (!test::succeeds(encode)) GTEST_SKIP() << "this ffmpeg cannot encode H.264 and AAC into DASH segments";
    // The presentation as its files describe it, every segment listed.
    const auto listed =
        withOffset(test::withTemplatesOnTheSets(test::readWholeFile(media.file("packaged.mpd")).value()), 60);
    std::ofstream(media.file("listed.mpd")) << listed;
    const auto source = test::frameChecksums(media.file("listed.mpd"));
    ASSERT_FALSE(source.empty());
    // The origin's manifest lets the video's timeline repeat to the end of the Period instead.
    std::string manifest = listed;
    const auto repeated = manifest.find(" r=\"2\"");
    ASSERT_NE(repeated, std::string::npos) << manifest;
    manifest.replace(repeated, 7, " r=\"-1\"");

    test::ContentOrigin origin(
        [&](const std::string& target) { return test::answerFromFolder(media.file(""), manifest, target); });
    test::TemporaryDirectory store;
    const auto path = store.file("download.db");
    {
        auto downloader = test::downloaderWithManifest(path, origin.url("/media/manifest.mpd"));
        ASSERT_NE(downloader->getPlaylist(), nullptr);
        test::downloadTracks(*downloader, {"0", "1"});
        ASSERT_TRUE(downloader->isDownloadFinished());
    }
    // Three video segments and as many audio ones: nothing past the Period's end.
    for (const auto& target : origin.requests()) EXPECT_EQ(origin.requestsFor(target), 1) << target;
    EXPECT_EQ(origin.requests().size(), 1u + 2 * 4);
    origin.stop();

    auto server = LocalContentServer::create(path);
    server->start();
    EXPECT_EQ(test::frameChecksums(server->getLocalUrl()), source);
    // GStreamer 1.22 reaches the end of such a presentation at once, from its files as well, without
    // a frame; offline it must do no worse than from the files.
    EXPECT_GE(test::framesPlayedByGStreamer(server->getLocalUrl()),
              test::framesPlayedByGStreamer("file://" + media.file("listed.mpd")));
    server->stop();
}

}  // namespace
}  // namespace yv::core::downloads

namespace yv::core::downloads {
namespace {

// Forms of the standard that decide a track's segments, each in a small manifest of its own: the
// download fetches exactly the URLs that the standard derives from it (the origin has no other),
// or the track or the manifest is refused with its cause.

std::string mpdOf(const std::string& periods, const std::string& attributes = "mediaPresentationDuration=\"PT6S\"") {
    return "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" profiles=\"urn:mpeg:dash:profile:isoff-live:2011\" "
           "type=\"static\" minBufferTime=\"PT2S\" " +
           attributes + ">\n" + periods + "</MPD>\n";
}

std::string periodOf(const std::string& attributes, const std::string& inside) {
    return "  <Period " + attributes + ">\n" + inside + "  </Period>\n";
}

// A set of one Representation, its template (and anything else) inside it before the Representation.
std::string setOf(const std::string& type, const std::string& id, const std::string& inside,
                  const std::string& representationInside = "") {
    return "    <AdaptationSet contentType=\"" + type + "\" mimeType=\"" + type + "/mp4\">\n" + inside +
           "      <Representation id=\"" + id + "\" bandwidth=\"100000\">" + representationInside +
           "</Representation>\n    </AdaptationSet>\n";
}

// Two-second segments named by number, from startNumber on.
std::string numbered(const std::string& attributes = "") {
    return "      <SegmentTemplate timescale=\"1000\" duration=\"2000\" " + attributes +
           " initialization=\"init-$RepresentationID$.mp4\" media=\"seg-$RepresentationID$-$Number$.m4s\"/>\n";
}

// The request targets of the initialization segment and of the numbered segments of a track.
std::set<std::string> numberedTargets(const std::string& folder, const std::string& id, long long first,
                                      long long last) {
    std::set<std::string> targets{folder + "init-" + id + ".mp4"};
    for (long long n = first; n <= last; ++n) targets.insert(folder + "seg-" + id + "-" + std::to_string(n) + ".m4s");
    return targets;
}

std::set<std::string> joined(std::set<std::string> a, const std::set<std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

struct Form {
    const char* name;
    std::string manifest;
    /// The tracks chosen and every URL that the standard derives for them.
    std::vector<std::string> chosen;
    std::set<std::string> derived;
    /// A track refused when it is chosen, with the message.
    std::string refusedId = "";
    std::string refusal = "";
    /// The reason for which the whole manifest is refused.
    std::string manifestRefusal = "";
};

std::vector<Form> forms() {
    const std::string video = setOf("video", "video", numbered("startNumber=\"1\""));
    const std::string audio = setOf("audio", "audio", numbered("startNumber=\"1\""));
    const auto audioTargets =
        joined(numberedTargets("/show/", "audio", 1, 2), numberedTargets("/show/", "audio", 1, 1));
    const std::string refusedVideo = "Track video cannot be downloaded: ";
    // Two Periods, of four and two seconds; the later one's video is given as the inside says.
    const auto secondRefused = [&](const std::string& secondVideo) {
        return mpdOf(periodOf("id=\"1\" duration=\"PT4S\"", video + audio) +
                     periodOf("id=\"2\" duration=\"PT2S\"", secondVideo + audio));
    };
    const std::string timeline =
        "      <SegmentTemplate timescale=\"1000\" initialization=\"init-$RepresentationID$.mp4\" "
        "media=\"seg-$RepresentationID$-$Time$.m4s\"><SegmentTimeline>";
    return {
        {"an id whose later Period has a SegmentList",
         secondRefused(
             setOf("video", "video", "", "<SegmentList duration=\"2\"><SegmentURL media=\"x.m4s\"/></SegmentList>")),
         {"audio"},
         audioTargets,
         "video",
         refusedVideo + "its Representation has a SegmentList of its own, which is not read"},
        {"an id whose later Period has a presentationTimeOffset of 2^63",
         secondRefused(setOf("video", "video", numbered("presentationTimeOffset=\"9223372036854775808\""))),
         {"audio"},
         audioTargets,
         "video",
         refusedVideo + "its SegmentTemplate has presentationTimeOffset=\"9223372036854775808\", which the reader "
                        "cannot hold"},
        {"an id whose later Period repeats an S up to one without t",
         secondRefused(setOf("video", "video",
                             timeline + "<S t=\"0\" d=\"1000\" r=\"-1\"/><S d=\"1000\"/>"
                                        "</SegmentTimeline></SegmentTemplate>\n")),
         {"audio"},
         audioTargets,
         "video",
         refusedVideo + "its SegmentTimeline repeats an S up to the next one, which has no t"},
        {"a remote Period",
         mpdOf(periodOf("id=\"1\"", video) + periodOf("id=\"ad\" xlink:href=\"ad.xml\"", "")),
         {},
         {},
         "",
         "",
         "Dash Manifest parsing failed : the element <Period> has xlink:href=\"ad.xml\", content of another "
         "document, which the reader does not fetch"},
        {"a remote AdaptationSet",
         mpdOf(
             periodOf("id=\"1\"", video + "    <AdaptationSet xlink:href=\"audio.xml\" xlink:actuate=\"onLoad\"/>\n")),
         {},
         {},
         "",
         "",
         "Dash Manifest parsing failed : the element <AdaptationSet> has xlink:href=\"audio.xml\", content of "
         "another document, which the reader does not fetch"},
        // The Period that resolves to nothing takes no time: the next one starts where the first ends.
        {"a Period that resolves to nothing, with a placeholder inside",
         mpdOf(periodOf("id=\"1\" duration=\"PT2S\"", video) +
                   periodOf("id=\"ad\" duration=\"PT30S\" xlink:href=\"urn:mpeg:dash:resolve-to-zero:2013\"",
                            setOf("video", "video", numbered("startNumber=\"100\""))) +
                   periodOf("id=\"2\"", setOf("video", "video", numbered("startNumber=\"10\""))),
               "mediaPresentationDuration=\"PT6S\""),
         {"video"},
         joined(numberedTargets("/show/", "video", 1, 1), numberedTargets("/show/", "video", 10, 11))},
        {"elements on a prefix of the DASH namespace, and a BaseURL of another namespace",
         "<mpd:MPD xmlns:mpd=\"urn:mpeg:dash:schema:mpd:2011\" profiles=\"urn:mpeg:dash:profile:isoff-live:2011\" "
         "type=\"static\" minBufferTime=\"PT2S\" mediaPresentationDuration=\"PT6S\"><mpd:Period>"
         "<mpd:BaseURL>media/</mpd:BaseURL><BaseURL xmlns=\"urn:example:cdn\">elsewhere/</BaseURL>"
         "<mpd:AdaptationSet contentType=\"video\"><mpd:SegmentTemplate timescale=\"1000\" duration=\"2000\" "
         "initialization=\"init-$RepresentationID$.mp4\" media=\"seg-$RepresentationID$-$Number$.m4s\"/>"
         "<mpd:Representation id=\"video\" bandwidth=\"100000\"/></mpd:AdaptationSet></mpd:Period></mpd:MPD>",
         {"video"},
         numberedTargets("/show/media/", "video", 1, 3)},
        {"a BaseURL that begins with a comment",
         mpdOf(periodOf("id=\"1\"", "    <BaseURL><!-- origin -->{ORIGIN}/cm/</BaseURL>\n" + video)),
         {"video"},
         numberedTargets("/cm/", "video", 1, 3)},
        {"an endNumber before the end of the Period",
         mpdOf(periodOf("id=\"1\"", setOf("video", "video", numbered("startNumber=\"1\" endNumber=\"3\""))),
               "mediaPresentationDuration=\"PT10S\""),
         {"video"},
         numberedTargets("/show/", "video", 1, 3)},
        // An S that repeats to the end of a ten-second Period, cut at its third segment.
        {"an endNumber within a timeline",
         mpdOf(
             periodOf("id=\"1\"", setOf("video", "video",
                                        replaced(timeline, "timescale=\"1000\"",
                                                 "timescale=\"1000\" startNumber=\"1\" endNumber=\"3\"") +
                                            "<S t=\"0\" d=\"2000\" r=\"-1\"/></SegmentTimeline></SegmentTemplate>\n")),
             "mediaPresentationDuration=\"PT10S\""),
         {"video"},
         {"/show/init-video.mp4", "/show/seg-video-0.m4s", "/show/seg-video-2000.m4s", "/show/seg-video-4000.m4s"}},
        {"an Initialization child of the template",
         mpdOf(periodOf("id=\"1\"", setOf("video", "video",
                                          "      <SegmentTemplate timescale=\"1000\" duration=\"2000\" "
                                          "media=\"seg-$RepresentationID$-$Number$.m4s\"><Initialization "
                                          "sourceURL=\"init-video.mp4\"/></SegmentTemplate>\n"))),
         {"video"},
         numberedTargets("/show/", "video", 1, 3)},
        {"a set whose URL parameters are essential",
         mpdOf(periodOf("id=\"1\"", setOf("video", "video",
                                          "      <EssentialProperty schemeIdUri=\"urn:mpeg:dash:urlparam:2014\"/>\n" +
                                              numbered()))),
         {},
         {},
         "video",
         refusedVideo + "its AdaptationSet has an EssentialProperty of urn:mpeg:dash:urlparam:2014, whose URL "
                        "parameters are not applied"},
        {"a startNumber whose third segment passes 2^63-1",
         mpdOf(periodOf("id=\"1\"", setOf("video", "video", numbered("startNumber=\"9223372036854775806\"")))),
         {},
         {},
         "video",
         refusedVideo + "its SegmentTemplate numbers segments past 9223372036854775807, which the reader cannot hold"},
        {"a timeline whose third segment passes 2^63-1",
         mpdOf(periodOf("id=\"1\"", setOf("video", "video",
                                          timeline + "<S t=\"9223372036854775000\" d=\"500\" r=\"2\"/>"
                                                     "</SegmentTimeline></SegmentTemplate>\n"))),
         {},
         {},
         "video",
         refusedVideo + "its SegmentTimeline times segments past 9223372036854775807, which the reader cannot hold"},
    };
}

/// The message with which choosing the track is refused; "" when it is accepted.
std::string thrownMessage(MediaDownloader& downloader, const media::playlist::MediaTrack::Ptr& track) {
    try {
        downloader.downloadTrack(track);
    } catch (const YVException& e) {
        return e.what();
    }
    return "";
}

/// Why the track with the id would be refused, asked before anything is chosen; "" when it would not.
std::string refusalOfChoice(MediaDownloader& downloader, const std::string& id) {
    const auto track = test::trackWithId(downloader, id);
    if (!track) return "no track has the id";
    if (track->getType() == media::playlist::MediaTrackType::None) return "it has no type";
    if (track->getUrl().empty()) return "it has no URL";
    return "";
}

TEST(ManifestShape, EachFormFetchesExactlyTheUrlsThatTheStandardDerivesOrIsRefusedWithItsCause) {
    for (const auto& form : forms()) {
        SCOPED_TRACE(form.name);
        std::string manifest;
        test::ContentOrigin origin([&](const std::string& target) {
            if (target == ManifestTarget) return test::OriginAnswer{200, manifest};
            if (!form.derived.count(target)) return test::OriginAnswer{404, ""};
            return test::OriginAnswer{200, test::generatedBody(target)};
        });
        manifest = replaced(form.manifest, "{ORIGIN}", origin.url(""));
        test::TemporaryDirectory store;
        auto downloader = MediaDownloader::create(store.file("download.db"));
        test::DownloadEvents events(*downloader);
        downloader->downloadPlaylist(std::make_shared<utils::Url>(origin.url(ManifestTarget)));
        ASSERT_TRUE(test::pumpUntil([&] { return events.retrieved + events.retrievalFailures.size() > 0; },
                                    std::chrono::seconds(10)));
        // Each form is judged on its own, so that one that fails does not hide the others.
        const std::string failure =
            events.retrievalFailures.empty() ? std::string() : events.retrievalFailures[0]->getErrorDescription();
        if (!form.manifestRefusal.empty() || !failure.empty()) {
            EXPECT_EQ(failure,
                      form.manifestRefusal.empty() ? "" : "Dash playlist parser error:" + form.manifestRefusal);
            continue;
        }
        if (!form.refusedId.empty()) {
            // Every track of the id is refused, the first Period's too.
            for (const auto& track : downloader->getPlaylist()->getTracks()) {
                if (track->getId() != form.refusedId) continue;
                EXPECT_EQ(thrownMessage(*downloader, track), form.refusal);
            }
        }
        const auto refused = std::find_if(form.chosen.begin(), form.chosen.end(), [&](const std::string& id) {
            return !refusalOfChoice(*downloader, id).empty();
        });
        if (refused != form.chosen.end()) {
            ADD_FAILURE() << *refused << " is refused: " << refusalOfChoice(*downloader, *refused);
            continue;
        }
        if (!form.chosen.empty()) {
            test::downloadTracks(*downloader, form.chosen);
            EXPECT_TRUE(downloader->isDownloadFinished());
        }
        std::set<std::string> fetched;
        for (const auto& target : origin.requests()) {
            if (target != ManifestTarget) fetched.insert(target);
        }
        EXPECT_EQ(fetched, form.derived);
    }
}

}  // namespace
}  // namespace yv::core::downloads

namespace yv::core::downloads {
namespace {

/// The manifest that the local server hands the player for the download in the file, read back.
media::playlist::dash::DashMpdElement::Ptr servedCopy(const std::string& path) {
    auto server = LocalContentServer::create(path);
    server->start();
    const auto served = test::httpGet(std::stoi(utils::Url(server->getLocalUrl()).port()), "/master.mpd");
    server->stop();
    EXPECT_EQ(served.status, 200);
    return media::playlist::dash::DashParser().createMpd(served.body);
}

// Three Periods: the main content, an advertisement of other ids, and the main content again with
// a text set besides; the descriptors of the video stand on its set and its Representation.
std::string interruptedPresentation() {
    const std::string video = setOf(
        "video", "video",
        "      <SupplementalProperty schemeIdUri=\"urn:mpeg:dash:adaptation-set-switching:2016\" value=\"2\"/>\n" +
            numbered("startNumber=\"1\""),
        "<EssentialProperty schemeIdUri=\"urn:example:colour\" value=\"hdr\" id=\"7\"/>");
    return mpdOf(
        periodOf("id=\"main\" start=\"PT0S\"", video + setOf("audio", "audio", numbered("startNumber=\"1\""))) +
            periodOf("id=\"ad\" start=\"PT4S\"", setOf("video", "ad", numbered("startNumber=\"1\""))) +
            periodOf("id=\"main-2\" start=\"PT6S\"",
                     video + "    <AdaptationSet contentType=\"text\" mimeType=\"text/vtt\">"
                             "<Representation id=\"sub\" bandwidth=\"256\"><BaseURL>sub.vtt</BaseURL>"
                             "</Representation></AdaptationSet>\n"),
        "mediaPresentationDuration=\"PT10S\"");
}

void expectOnlyTheVideoOfTwoPeriods(media::playlist::dash::DashMpdElement& copy) {
    const auto& periods = copy.getPeriods();
    ASSERT_EQ(periods.size(), 2u);
    // The Periods that stay follow one another, as the player plays them.
    EXPECT_EQ(periods[0]->getStart(), "PT0S");
    EXPECT_EQ(periods[0]->getDuration(), "PT4S");
    EXPECT_EQ(periods[1]->getStart(), "PT4S");
    EXPECT_EQ(periods[1]->getDuration(), "PT4S");
    EXPECT_EQ(copy.getMediaPresentationDuration(), "PT8S");
    for (const auto& period : periods) {
        const auto& sets = period->getAdaptationSets();
        ASSERT_EQ(sets.size(), 1u);
        ASSERT_EQ(sets[0]->getRepresentations().size(), 1u);
        EXPECT_EQ(sets[0]->getRepresentations()[0]->getIdentifier(), "video");
    }
}

TEST(ManifestShape, TheServedCopyHoldsNoPeriodOrSetThatTheDownloadDoesNotHoldAndKeepsTheDescriptors) {
    const auto manifest = interruptedPresentation();
    test::ContentOrigin origin([&](const std::string& target) {
        if (target == ManifestTarget) return test::OriginAnswer{200, manifest};
        return test::OriginAnswer{200, test::generatedBody(target)};
    });
    test::TemporaryDirectory store;
    const auto path = store.file("download.db");
    {
        auto downloader = test::downloaderWithManifest(path, origin.url(ManifestTarget));
        ASSERT_NE(downloader->getPlaylist(), nullptr);
        test::downloadTracks(*downloader, {"video"});
        ASSERT_TRUE(downloader->isDownloadFinished());
    }
    origin.stop();
    const auto copy = servedCopy(path);
    expectOnlyTheVideoOfTwoPeriods(*copy);
    for (const auto& period : copy->getPeriods()) {
        const auto& set = period->getAdaptationSets().at(0);
        ASSERT_EQ(set->getDescriptors().size(), 1u);
        EXPECT_FALSE(set->getDescriptors()[0]->isEssential());
        EXPECT_EQ(set->getDescriptors()[0]->getSchemeIdUri(), "urn:mpeg:dash:adaptation-set-switching:2016");
        EXPECT_EQ(set->getDescriptors()[0]->getValue(), "2");
        const auto& own = set->getRepresentations().at(0)->getDescriptors();
        ASSERT_EQ(own.size(), 1u);
        EXPECT_TRUE(own[0]->isEssential());
        EXPECT_EQ(own[0]->getSchemeIdUri(), "urn:example:colour");
        EXPECT_EQ(own[0]->getValue(), "hdr");
        EXPECT_EQ(own[0]->getId(), "7");
    }
}

/// A download as an earlier version left it: the manifest, its URL, the choice of the track "video"
/// and the files of the given targets.
void storeAnEarlierDownload(const std::string& path, const std::string& manifest,
                            const std::set<std::string>& targets) {
    DownloadRepository repository(path);
    repository.saveUserValue("playlist", manifest);
    repository.saveUserValue("playlistUrl", "http://127.0.0.1:9/show/manifest.mpd");
    repository.saveUserValue("video", "1");
    for (const auto& target : targets) {
        repository.storeItem("http://127.0.0.1:9" + target, std::make_shared<std::vector<char>>(3, 'x'));
    }
}

// A download made while a refused namesake in a later Period was left out holds the id's first
// Period only; its copy holds that Period alone, not the later one without its segments.
TEST(ManifestShape, TheServedCopyOfAnIdDownloadedInPartBeforeItWasRefusedWholeHoldsOnlyWhatWasFetched) {
    const std::string manifest =
        mpdOf(periodOf("id=\"1\" duration=\"PT4S\"", setOf("video", "video", numbered("startNumber=\"1\""))) +
              periodOf("id=\"2\" duration=\"PT2S\"",
                       setOf("video", "video", "",
                             "<SegmentList duration=\"2\"><SegmentURL media=\"x.m4s\"/></SegmentList>")));
    test::TemporaryDirectory store;
    const auto path = store.file("download.db");
    storeAnEarlierDownload(path, manifest, numberedTargets("/show/", "video", 1, 2));
    ASSERT_TRUE(MediaDownloader::create(path)->isDownloadFinished());
    const auto copy = servedCopy(path);
    ASSERT_EQ(copy->getPeriods().size(), 1u);
    ASSERT_EQ(copy->getPeriods()[0]->getAdaptationSets().size(), 1u);
    EXPECT_EQ(copy->getPeriods()[0]->getAdaptationSets()[0]->getRepresentations().size(), 1u);
}

}  // namespace
}  // namespace yv::core::downloads
