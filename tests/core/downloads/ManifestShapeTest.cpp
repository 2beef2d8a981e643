#include <gtest/gtest.h>

#include <algorithm>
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
#include "core/downloads/LocalContentServer.h"
#include "core/downloads/MediaDownloader.h"
#include "support/Files.h"
#include "support/LogCapture.h"

// Manifests shaped as services and packagers write them: what the downloader fetches for each (the
// URLs a player requests), or how it refuses a track it cannot fetch as a player would.

namespace yv::core::downloads {
namespace {

using media::playlist::MediaTrackType;

const char* const ManifestTarget = "/show/manifest.mpd";

// The two sets of a presentation of six seconds in two-second segments, with what goes inside each
// set before its template.
std::string sets(const std::string& video, const std::string& audio, const std::string& representationInside = "") {
    const std::string segments =
        "<SegmentTemplate timescale=\"1000\" duration=\"2000\" startNumber=\"1\" "
        "initialization=\"init-$RepresentationID$.mp4\" "
        "media=\"seg-$RepresentationID$-$Number$.m4s\"/>\n";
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
                         const std::string& mpdAttributes = "") {
    return declaration + "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" " + mpdAttributes +
           "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\" type=\"static\" mediaPresentationDuration=\"PT6S\" "
           "minBufferTime=\"PT2S\">\n" +
           mpdInside + "  <Period id=\"1\" start=\"PT0S\">\n" + periodInside + "  </Period>\n</MPD>\n";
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
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::vector<Shape> shapes() {
    const std::string notRead = "its Representation has a SegmentTemplate of its own, which is not read";
    const std::string templateInside =
        "<SegmentTemplate timescale=\"1000\" duration=\"2000\" initialization=\"init-$RepresentationID$.mp4\" "
        "media=\"seg-$RepresentationID$-$Number$.m4s\"/>";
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
        {"a Representation's BaseURL beneath its set's",
         presentation(sets(baseUrl("video/"), "", "<BaseURL>hd/</BaseURL>")), "/show/video/hd/", "/show/"},
        // A text that the copy keeps holds characters outside ASCII, written as the declaration says.
        {"an ISO-8859-1 manifest with character references",
         presentation(sets(baseUrl("video/"), baseUrl("audio/")), "",
                      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"urn:mpeg:dash:"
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
        {"a Representation's template beside its set's",
         presentation(sets(baseUrl("video/"), baseUrl("audio/"), templateInside)), "", "", "video",
         MediaTrackType::Video, "Track video cannot be downloaded: " + notRead},
        {"a template on the Period", presentation(templateInside + "\n" + sets("", "")), "", "", "video",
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
    if (shape.videoFolder.empty()) return files;
    files[shape.videoFolder + "init-video.mp4"] = "init-0.mp4";
    files[shape.audioFolder + "init-audio.mp4"] = "init-1.mp4";
    for (int number = 1; number <= 3; ++number) {
        const auto n = std::to_string(number);
        files[shape.videoFolder + "seg-video-" + n + ".m4s"] = "seg-0-" + n + ".m4s";
        files[shape.audioFolder + "seg-audio-" + n + ".m4s"] = "seg-1-" + n + ".m4s";
    }
    return files;
}

/// Chooses the shape's tracks: video and audio when it is accepted, then the refused one, whose
/// choice must throw its message and store nothing.
void chooseTracksOf(const Shape& shape, MediaDownloader& downloader, const test::ContentOrigin& origin) {
    if (!shape.videoFolder.empty()) {
        test::downloadTracks(downloader, {"video", "audio"});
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
    if (shape.videoFolder.empty()) {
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

/// The video frames that GStreamer's player hands its sink when it plays the URL to its end; 0 when
/// it fails.
int framesPlayedByGStreamer(const std::string& url) {
    const auto played =
        test::outputOf("timeout 120 gst-launch-1.0 -v playbin uri='" + url +
                       "' video-sink='fakesink name=video silent=false' audio-sink=fakesink 2>&1; echo exit=$?");
    if (played.find("exit=0") == std::string::npos) return 0;
    int frames = 0;
    for (auto at = played.find("chain   ******* (video:sink)"); at != std::string::npos;
         at = played.find("chain   ******* (video:sink)", at + 1)) {
        ++frames;
    }
    return frames;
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

/// Six seconds of H.264 and AAC in two-second segments, as the packager writes them (the sound a little
/// shorter, so that the encoder's delay does not make a fourth segment); the manifest's
/// codecs text of the video, or "" when this machine cannot encode them.
std::string encode(const std::string& directory) {
    const std::string command = "cd " + directory +
                                " && ffmpeg -hide_banner -f lavfi -i testsrc=size=320x180:rate=25:duration=6"
                                " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=5.9"
                                " -c:v libx264 -pix_fmt yuv420p -g 50 -keyint_min 50 -sc_threshold 0 -c:a aac"
                                " -f dash -seg_duration 2 -use_template 1 -use_timeline 0"
                                " -init_seg_name 'init-$RepresentationID$.mp4'"
                                " -media_seg_name 'seg-$RepresentationID$-$Number$.m4s'"
                                " -adaptation_sets 'id=0,streams=v id=1,streams=a' source.mpd";
    if (!test::succeeds(command)) return "";
    const auto manifest = test::readWholeFile(directory + "/source.mpd").value_or("");
    const auto codecs = manifest.find("codecs=\"avc1");
    if (codecs == std::string::npos) return "";
    return manifest.substr(codecs + 8, manifest.find('"', codecs + 8) - codecs - 8);
}

TEST(ManifestShape, EachAcceptedShapePlaysOfflineFrameForFrameAndEachRefusedOneStoresNothing) {
    if (!test::succeeds("command -v ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    test::TemporaryDirectory media;
    const auto codecs = encode(media.file(""));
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
        EXPECT_EQ(framesPlayedByGStreamer(server->getLocalUrl()), EncodedFrames);
        // A player may ask for the segment after the last; nothing it needs may be missing.
        for (const auto& target : targetsNotFound(log)) {
            const std::string afterTheLast = "-4.m4s";
            EXPECT_TRUE(target.size() > afterTheLast.size() &&
                        target.compare(target.size() - afterTheLast.size(), afterTheLast.size(), afterTheLast) == 0)
                << target;
        }
        server->stop();
    }
}

}  // namespace
}  // namespace yv::core::downloads
