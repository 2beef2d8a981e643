#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ContentOrigin.h"
#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "PlayerCommands.h"
#include "core/downloads/LocalContentServer.h"
#include "core/downloads/MediaDownloader.h"
#include "support/Files.h"
#include "support/Sanitizers.h"

namespace yv::core::downloads {
namespace {

/// A presentation of two Periods, each encoded on its own as a packager does it.
struct Presentation {
    const char* name;
    int firstPeriodSeconds;
    int secondPeriodSeconds;
    int segmentSeconds;
    const char* size;
    int videoKbps;
};

// Period lengths that fill their last segment and ones that leave it short, two segment lengths
// and two bitrates.
const Presentation Presentations[] = {
    {"6 s and 6 s Periods in 2 s segments at 800 kb/s", 6, 6, 2, "640x360", 800},
    {"4 s and 9 s Periods in 2 s segments at 3 Mb/s", 4, 9, 2, "1280x720", 3000},
    {"5 s and 3 s Periods in 1 s segments at 3 Mb/s", 5, 3, 1, "1280x720", 3000},
    {"7 s and 4 s Periods in 1 s segments at 800 kb/s", 7, 4, 1, "640x360", 800},
};

constexpr int PlaybackRuns = 8;
constexpr int FramesPerSecond = 25;

// The player's own switch between Periods stalls now and then when segments arrive slowly, also from
// an ordinary web server held to a low rate; under a sanitizer the whole library serves that slowly.
constexpr bool ServedAtFullSpeed = !test::kUnderSanitizer;

std::string seconds(int value) {
    return "PT" + std::to_string(value) + "S";
}

std::string adaptationSet(int id, const char* type, int period, int segmentSeconds, const std::string& representation) {
    const std::string p = std::to_string(period);
    return "    <AdaptationSet id=\"" + std::to_string(id) + "\" contentType=\"" + type + "\" mimeType=\"" + type +
           "/mp4\" segmentAlignment=\"true\" startWithSAP=\"1\">\n"
           "      <SegmentTemplate timescale=\"1000\" duration=\"" +
           std::to_string(segmentSeconds * 1000) + "\" initialization=\"p" + p +
           "/init-$RepresentationID$.mp4\" media=\"p" + p +
           "/seg-$RepresentationID$-$Number$.m4s\" startNumber=\"1\"/>\n      " + representation +
           "\n    </AdaptationSet>\n";
}

// Written by hand as a service writes it: the templates on the AdaptationSets, every URL relative.
std::string manifestOf(const Presentation& presentation) {
    const int lengths[] = {presentation.firstPeriodSeconds, presentation.secondPeriodSeconds};
    const std::string total = seconds(lengths[0] + lengths[1]);
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" profiles=\"urn:mpeg:dash:profile:isoff-live:2011\" "
        "type=\"static\" mediaPresentationDuration=\"" +
        total + "\" minBufferTime=\"PT2S\">\n";
    int start = 0;
    for (int period = 1; period <= 2; ++period) {
        const std::string p = std::to_string(period);
        const int length = lengths[period - 1];
        const std::string size = presentation.size;
        const auto x = size.find('x');
        text += "  <Period id=\"" + p + "\" start=\"" + seconds(start) + "\" duration=\"" + seconds(length) + "\">\n";
        text += adaptationSet(0, "video", period, presentation.segmentSeconds,
                              "<Representation id=\"v" + p + "\" codecs=\"avc1.42c01f\" bandwidth=\"" +
                                  std::to_string(presentation.videoKbps * 1000) + "\" width=\"" + size.substr(0, x) +
                                  "\" height=\"" + size.substr(x + 1) + "\"/>");
        text += adaptationSet(
            1, "audio", period, presentation.segmentSeconds,
            "<Representation id=\"a" + p + "\" codecs=\"mp4a.40.2\" bandwidth=\"96000\" audioSamplingRate=\"48000\"/>");
        text += "  </Period>\n";
        start += length;
    }
    return text + "</MPD>\n";
}

// Encodes one Period's video and audio into folder p<period>, named as the manifest's templates name them.
bool encodePeriod(const test::TemporaryDirectory& media, const Presentation& presentation, int period) {
    const std::string p = std::to_string(period);
    const std::string folder = media.file("p" + p);
    const std::string duration =
        std::to_string(period == 1 ? presentation.firstPeriodSeconds : presentation.secondPeriodSeconds);
    const std::string gop = std::to_string(FramesPerSecond * presentation.segmentSeconds);
    return test::succeeds(
        "mkdir -p '" + folder + "' && cd '" + folder + "' && ffmpeg -hide_banner -f lavfi -i testsrc2=size=" +
        presentation.size + ":rate=" + std::to_string(FramesPerSecond) + ":duration=" + duration +
        " -f lavfi -i sine=frequency=" + std::to_string(330 * period) + ":sample_rate=48000:duration=" + duration +
        " -c:v libx264 -preset ultrafast -profile:v baseline -b:v " + std::to_string(presentation.videoKbps) + "k -g " +
        gop + " -keyint_min " + gop + " -sc_threshold 0 -c:a aac -b:a 96k -f dash -seg_duration " +
        std::to_string(presentation.segmentSeconds) +
        " -use_template 1 -use_timeline 0"
        " -init_seg_name 'init-$RepresentationID$.mp4' -media_seg_name 'seg-$RepresentationID$-$Number$.m4s'"
        " -adaptation_sets 'id=0,streams=v id=1,streams=a' packaged.mpd"
        " && for f in *-0.mp4 *-0-*.m4s; do mv \"$f\" \"$(echo \"$f\" | sed 's/-0/-v" +
        p + "/')\"; done && for f in *-1.mp4 *-1-*.m4s; do mv \"$f\" \"$(echo \"$f\" | sed 's/-1/-a" + p +
        "/')\"; done");
}

// Downloads the manifest of the encoded Periods from an origin of the test's own, stops the origin
// and plays the download offline as often as asked: the exit status of each run.
std::vector<int> offlineRunsOf(const test::TemporaryDirectory& media, const std::string& manifest, int runs,
                               int* frames = nullptr) {
    std::vector<int> results;
    test::ContentOrigin origin(
        [&](const std::string& target) { return test::answerFromFolder(media.file(""), manifest, target); });
    test::TemporaryDirectory store;
    const auto path = store.file("download.db");
    {
        auto downloader = test::downloaderWithManifest(path, origin.url("/media/manifest.mpd"));
        EXPECT_NE(downloader->getPlaylist(), nullptr);
        if (!downloader->getPlaylist()) return results;
        test::downloadTracks(*downloader, {"v1", "a1", "v2", "a2"});
        EXPECT_TRUE(downloader->isDownloadFinished());
        if (!downloader->isDownloadFinished()) return results;
    }
    for (const auto& target : origin.requests()) EXPECT_NE(origin.requestsFor(target), 0) << target;
    origin.stop();

    auto server = LocalContentServer::create(path);
    server->start();
    const std::string play = "timeout 30 gst-launch-1.0 -q playbin uri=" + server->getLocalUrl() +
                             " video-sink=fakesink audio-sink=fakesink";
    for (int i = 0; i < runs; ++i) results.push_back(test::exitStatusOf(play));
    if (frames) *frames = test::framesPlayedByGStreamer(server->getLocalUrl());
    server->stop();
    return results;
}

// Where the player and the packager are, encodes both Periods of the presentation into the folder;
// false when this machine cannot, and the test is to be skipped.
bool encodePeriods(const test::TemporaryDirectory& media, const Presentation& presentation) {
    EXPECT_TRUE(test::succeeds("command -v gst-launch-1.0"))
        << "GStreamer is not installed: scripts/install-deps installs it";
    return test::succeeds("command -v ffmpeg") && encodePeriod(media, presentation, 1) &&
           encodePeriod(media, presentation, 2);
}

// A player that reads video and audio on connections of their own, across the Period boundary,
// from the download with the origin gone; as fast as it can, since its sinks do not wait for the clock.
TEST(GStreamerPlayback, TwoPeriodDownloadsPlayOfflineToTheirEndInEveryRun) {
    if (!ServedAtFullSpeed) GTEST_SKIP() << "a sanitizer slows the server down to where the player itself stalls";
    for (const auto& presentation : Presentations) {
        SCOPED_TRACE(presentation.name);
        test::TemporaryDirectory media;
        if (!encodePeriods(media, presentation)) GTEST_SKIP() << "ffmpeg is missing or cannot encode H.264 and AAC";
        // 0: the end of the stream was reached; 124: the player stalled until the time-out.
        EXPECT_EQ(offlineRunsOf(media, manifestOf(presentation), PlaybackRuns), std::vector<int>(PlaybackRuns, 0));
    }
}

// Periods that state only where they start: each lasts until the next one starts, the last until
// the presentation ends.
TEST(GStreamerPlayback, ATwoPeriodDownloadWhosePeriodsOnlyStartPlaysOfflineToItsEnd) {
    if (!ServedAtFullSpeed) GTEST_SKIP() << "a sanitizer slows the server down to where the player itself stalls";
    const Presentation& presentation = Presentations[1];
    std::string manifest = manifestOf(presentation);
    for (const int length : {presentation.firstPeriodSeconds, presentation.secondPeriodSeconds}) {
        const std::string duration = " duration=\"" + seconds(length) + "\"";
        manifest.erase(manifest.find(duration), duration.size());
    }
    ASSERT_EQ(manifest.find(" duration=\"PT"), std::string::npos) << manifest;
    test::TemporaryDirectory media;
    if (!encodePeriods(media, presentation)) GTEST_SKIP() << "ffmpeg is missing or cannot encode H.264 and AAC";
    constexpr int Runs = 3;
    EXPECT_EQ(offlineRunsOf(media, manifest, Runs), std::vector<int>(Runs, 0));
}

// An advertisement between the two Periods, of ids that are not chosen: the copy leaves it out and
// the Periods downloaded follow one another, so the player plays both, and only them, to the end.
TEST(GStreamerPlayback, ADownloadThatLeavesOutAPeriodBetweenTwoPlaysOfflineAcrossTheOnesItHolds) {
    if (!ServedAtFullSpeed) GTEST_SKIP() << "a sanitizer slows the server down to where the player itself stalls";
    const Presentation& presentation = Presentations[1];
    std::string manifest = manifestOf(presentation);
    const int first = presentation.firstPeriodSeconds;
    const int second = presentation.secondPeriodSeconds;
    constexpr int AdSeconds = 30;
    const std::string later = "<Period id=\"2\" start=\"" + seconds(first) + "\"";
    const auto at = manifest.find(later);
    ASSERT_NE(at, std::string::npos) << manifest;
    manifest.replace(at, later.size(), "<Period id=\"2\" start=\"" + seconds(first + AdSeconds) + "\"");
    manifest.insert(at, "<Period id=\"ad\" start=\"" + seconds(first) + "\" duration=\"" + seconds(AdSeconds) +
                            "\">\n" +
                            adaptationSet(0, "video", 9, presentation.segmentSeconds,
                                          "<Representation id=\"ad-video\" bandwidth=\"800000\"/>") +
                            "  </Period>\n");
    const std::string total = "mediaPresentationDuration=\"" + seconds(first + second) + "\"";
    manifest.replace(manifest.find(total), total.size(),
                     "mediaPresentationDuration=\"" + seconds(first + AdSeconds + second) + "\"");
    test::TemporaryDirectory media;
    if (!encodePeriods(media, presentation)) GTEST_SKIP() << "ffmpeg is missing or cannot encode H.264 and AAC";
    constexpr int Runs = 3;
    int frames = 0;
    EXPECT_EQ(offlineRunsOf(media, manifest, Runs, &frames), std::vector<int>(Runs, 0));
    EXPECT_EQ(frames, FramesPerSecond * (first + second));
}

}  // namespace
}  // namespace yv::core::downloads
