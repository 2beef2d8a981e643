#include <gtest/gtest.h>

#include "ContentOrigin.h"
#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "PlayerCommands.h"
#include "core/downloads/LocalContentServer.h"
#include "core/downloads/MediaDownloader.h"
#include "support/Files.h"

namespace yv::core::downloads {
namespace {

using test::OriginAnswer;

constexpr int EncodedFrames = 150;
const char* const ManifestTarget = "/cdn/manifest.mpd?token=a%2Fb%3D%3D";
const char* const Folder = "/cdn/pres%3B1/";
const char* const InitQuery = "?hdnea=exp=1700000000~acl=%2F*~hmac=9f3a";
const char* const MediaQuery = "?sig=ab%2Bcd%2Fef%3D%3D&e=";

/// Six seconds of H.264 and AAC in two-second segments; the video's codecs text, or "" when this
/// machine cannot encode them.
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

/// The manifest as a CDN that signs its URLs writes it: an escaped folder, and signatures with
/// escaped reserved characters and an empty value in the queries of the templates.
std::string signedManifest(const std::string& codecs) {
    const std::string templates = std::string("initialization=\"init-$RepresentationID$.mp4") + InitQuery +
                                  "\" media=\"seg-$RepresentationID$-$Number$.m4s?sig=ab%2Bcd%2Fef%3D%3D&amp;e=\"";
    return R"(<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:isoff-live:2011" minBufferTime="PT2S" type="static" mediaPresentationDuration="PT6S">
  <Period duration="PT6S">
    <BaseURL>pres%3B1/</BaseURL>
    <AdaptationSet contentType="video" mimeType="video/mp4" segmentAlignment="true">
      <SegmentTemplate timescale="1000" duration="2000" startNumber="1" )" +
           templates + R"(/>
      <Representation id="0" bandwidth="800000" width="320" height="180" codecs=")" +
           codecs + R"("/>
    </AdaptationSet>
    <AdaptationSet contentType="audio" mimeType="audio/mp4" lang="en">
      <SegmentTemplate timescale="1000" duration="2000" startNumber="1" )" +
           templates + R"(/>
      <Representation id="1" bandwidth="96000" codecs="mp4a.40.2" audioSamplingRate="48000"/>
    </AdaptationSet>
  </Period>
</MPD>
)";
}

// An origin that checks its signatures answers 403 to any other text of the same URL; the download
// finishes, and both players play it offline by the served copy's URLs as they play the files.
TEST(SignedUrlPlayback, ADownloadWhoseUrlsCarryEscapesAndQueriesPlaysOfflineInBothPlayers) {
    if (!test::succeeds("command -v ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    test::TemporaryDirectory media;
    const auto codecs = encode(media.file(""));
    if (codecs.empty()) GTEST_SKIP() << "this ffmpeg cannot encode H.264 and AAC into DASH segments";
    ASSERT_TRUE(test::succeeds("command -v gst-launch-1.0")) << "GStreamer is not installed";
    const auto manifest = signedManifest(codecs);
    const std::string folder = Folder;
    test::ContentOrigin origin([&](const std::string& target) {
        if (target == ManifestTarget) return OriginAnswer{200, manifest};
        const auto query = target.find('?');
        if (target.compare(0, folder.size(), folder) != 0 || query == std::string::npos) return OriginAnswer{403, ""};
        const auto file = target.substr(folder.size(), query - folder.size());
        const auto expected = file.rfind("init-", 0) == 0 ? InitQuery : MediaQuery;
        if (target.substr(query) != expected) return OriginAnswer{403, ""};
        const auto bytes = test::readWholeFile(media.file(file));
        return bytes ? OriginAnswer{200, *bytes} : OriginAnswer{404, ""};
    });
    test::TemporaryDirectory store;
    const auto path = store.file("download.db");
    {
        auto downloader = test::downloaderWithManifest(path, origin.url(ManifestTarget));
        ASSERT_NE(downloader->getPlaylist(), nullptr);
        test::DownloadEvents events(*downloader);
        test::downloadTracks(*downloader, {"0", "1"});
        EXPECT_TRUE(events.failures.empty());
        ASSERT_TRUE(downloader->isDownloadFinished());
    }
    origin.stop();

    auto server = LocalContentServer::create(path);
    server->start();
    const auto source = test::frameChecksums(media.file("source.mpd"));
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(test::frameChecksums(server->getLocalUrl()), source);
    EXPECT_EQ(test::framesPlayedByGStreamer(server->getLocalUrl()), EncodedFrames);
    server->stop();
}

}  // namespace
}  // namespace yv::core::downloads
