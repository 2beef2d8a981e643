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

namespace yv::core::downloads {
namespace {

// Two Periods of six seconds, each encoded on its own as a packager does it, with the templates on
// the AdaptationSets and every URL relative to the manifest, as a service writes it by hand.
const char* const TwoPeriodManifest = R"(<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:isoff-live:2011" type="static" mediaPresentationDuration="PT12S" minBufferTime="PT4S">
  <Period id="one" start="PT0S" duration="PT6S">
    <AdaptationSet id="0" contentType="video" mimeType="video/mp4" segmentAlignment="true" startWithSAP="1">
      <SegmentTemplate timescale="1000000" duration="2000000" initialization="p1/init-$RepresentationID$.mp4" media="p1/seg-$RepresentationID$-$Number$.m4s" startNumber="1"/>
      <Representation id="v1" codecs="avc1.42c01e" bandwidth="800000" width="640" height="360"/>
    </AdaptationSet>
    <AdaptationSet id="1" contentType="audio" mimeType="audio/mp4" segmentAlignment="true" startWithSAP="1">
      <SegmentTemplate timescale="1000000" duration="2000000" initialization="p1/init-$RepresentationID$.mp4" media="p1/seg-$RepresentationID$-$Number$.m4s" startNumber="1"/>
      <Representation id="a1" codecs="mp4a.40.2" bandwidth="96000" audioSamplingRate="48000"/>
    </AdaptationSet>
  </Period>
  <Period id="two" start="PT6S" duration="PT6S">
    <AdaptationSet id="0" contentType="video" mimeType="video/mp4" segmentAlignment="true" startWithSAP="1">
      <SegmentTemplate timescale="1000000" duration="2000000" initialization="p2/init-$RepresentationID$.mp4" media="p2/seg-$RepresentationID$-$Number$.m4s" startNumber="1"/>
      <Representation id="v2" codecs="avc1.42c01e" bandwidth="800000" width="640" height="360"/>
    </AdaptationSet>
    <AdaptationSet id="1" contentType="audio" mimeType="audio/mp4" segmentAlignment="true" startWithSAP="1">
      <SegmentTemplate timescale="1000000" duration="2000000" initialization="p2/init-$RepresentationID$.mp4" media="p2/seg-$RepresentationID$-$Number$.m4s" startNumber="1"/>
      <Representation id="a2" codecs="mp4a.40.2" bandwidth="96000" audioSamplingRate="48000"/>
    </AdaptationSet>
  </Period>
</MPD>
)";

constexpr int PlaybackRuns = 8;

// The player's own switch between Periods stalls now and then when segments arrive slowly, also from
// an ordinary web server held to a low rate; under a sanitizer the whole library serves that slowly.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool ServedAtFullSpeed = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool ServedAtFullSpeed = false;
#else
constexpr bool ServedAtFullSpeed = true;
#endif
#else
constexpr bool ServedAtFullSpeed = true;
#endif

// Encodes one Period's video and audio into folder p<period>, named as the manifest's templates name them.
bool encodePeriod(const test::TemporaryDirectory& media, int period) {
    const std::string p = std::to_string(period);
    const std::string folder = media.file("p" + p);
    return test::succeeds(
        "mkdir -p '" + folder + "' && cd '" + folder +
        "' && ffmpeg -hide_banner -f lavfi -i testsrc2=size=640x360:rate=25:duration=6"
        " -f lavfi -i sine=frequency=" +
        std::to_string(330 * period) +
        ":sample_rate=48000:duration=6"
        " -c:v libx264 -preset ultrafast -profile:v baseline -b:v 800k -g 50 -keyint_min 50"
        " -sc_threshold 0 -c:a aac -b:a 96k -f dash -seg_duration 2 -use_template 1 -use_timeline 0"
        " -init_seg_name 'init-$RepresentationID$.mp4' -media_seg_name 'seg-$RepresentationID$-$Number$.m4s'"
        " -adaptation_sets 'id=0,streams=v id=1,streams=a' packaged.mpd"
        " && for f in *-0.mp4 *-0-*.m4s; do mv \"$f\" \"$(echo \"$f\" | sed 's/-0/-v" +
        p + "/')\"; done && for f in *-1.mp4 *-1-*.m4s; do mv \"$f\" \"$(echo \"$f\" | sed 's/-1/-a" + p +
        "/')\"; done");
}

// Plays the download of the manifest of the encoded Periods offline as often as asked; the exit
// status of each run.
std::vector<int> offlineRunsOf(const test::TemporaryDirectory& media, const std::string& manifest, int runs);

// Where the player and the packager are, encodes both Periods into the folder; false when this
// machine cannot, and the test is to be skipped.
bool encodePeriods(const test::TemporaryDirectory& media) {
    EXPECT_TRUE(test::succeeds("command -v gst-launch-1.0"))
        << "GStreamer is not installed: scripts/install-deps installs it";
    return test::succeeds("command -v ffmpeg") && encodePeriod(media, 1) && encodePeriod(media, 2);
}

// A player that reads video and audio on connections of their own, across the Period boundary,
// from the download with the origin gone.
TEST(GStreamerPlayback, ATwoPeriodDownloadPlaysOfflineToItsEndInEveryRun) {
    if (!ServedAtFullSpeed) GTEST_SKIP() << "a sanitizer slows the server down to where the player itself stalls";
    test::TemporaryDirectory media;
    if (!encodePeriods(media)) GTEST_SKIP() << "ffmpeg is missing or cannot encode H.264 and AAC";
    // 0: the end of the stream was reached; 124: the player stalled until the time-out.
    EXPECT_EQ(offlineRunsOf(media, TwoPeriodManifest, PlaybackRuns), std::vector<int>(PlaybackRuns, 0));
}

// The same Periods stating only where they start: each lasts until the next one starts, the last
// until the presentation ends.
TEST(GStreamerPlayback, ATwoPeriodDownloadWhosePeriodsOnlyStartPlaysOfflineToItsEnd) {
    if (!ServedAtFullSpeed) GTEST_SKIP() << "a sanitizer slows the server down to where the player itself stalls";
    std::string manifest = TwoPeriodManifest;
    for (auto at = manifest.find(" duration=\"PT6S\""); at != std::string::npos;
         at = manifest.find(" duration=\"PT6S\"")) {
        manifest.erase(at, std::string(" duration=\"PT6S\"").size());
    }
    test::TemporaryDirectory media;
    if (!encodePeriods(media)) GTEST_SKIP() << "ffmpeg is missing or cannot encode H.264 and AAC";
    constexpr int Runs = 3;
    EXPECT_EQ(offlineRunsOf(media, manifest, Runs), std::vector<int>(Runs, 0));
}

std::vector<int> offlineRunsOf(const test::TemporaryDirectory& media, const std::string& manifest, int runs) {
    std::vector<int> results;
    test::ContentOrigin origin([&](const std::string& target) {
        const std::string prefix = "/media/";
        if (target == prefix + "manifest.mpd") return test::OriginAnswer{200, manifest};
        const auto bytes = test::readWholeFile(media.file(target.substr(prefix.size())));
        if (target.compare(0, prefix.size(), prefix) != 0 || !bytes) return test::OriginAnswer{404, ""};
        return test::OriginAnswer{200, *bytes};
    });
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
    server->stop();
    return results;
}

}  // namespace
}  // namespace yv::core::downloads
