/*
 * Runs one download from end to end against an origin that compares request targets as raw text,
 * then plays the stored copy with the origin stopped. The manifest is built around media encoded
 * on the spot, and the origin's handler serves those files only under the exact escaped folder and
 * query. Downloader and local server share nothing but the database path, so playback depends on
 * what was stored. Frame checksums of the source are the reference for the served copy.
 */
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
// Must equal the directory of ManifestTarget plus the BaseURL in the manifest, escape included,
// because the origin compares it unescaped.
const char* const Folder = "/cdn/pres%3B1/";
const char* const InitQuery = "?hdnea=exp=1700000000~acl=%2F*~hmac=9f3a";
const char* const MediaQuery = "?sig=ab%2Bcd%2Fef%3D%3D&e=";

/// The manifest as a CDN that signs its URLs writes it: an escaped folder, and signatures with
/// escaped reserved characters and an empty value in the queries of the templates.
std::string signedManifest(const std::string& codecs) {
    // The &amp; is XML escaping: once parsed it is a plain &, which is the form MediaQuery holds.
    const std::string templates = std::string("initialization=\"init-$RepresentationID$.mp4") + InitQuery +
                                  "\" media=\"seg-$RepresentationID$-$Number$.m4s?sig=ab%2Bcd%2Fef%3D%3D&amp;e=\"";
    // 2000 / 1000 gives 2 s segments, so the 6 s period needs numbers 1 to 3, such as seg-0-1.m4s
    // to seg-0-3.m4s for video.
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
    const auto codecs = test::encodeSixSeconds(media.file(""));
    if (codecs.empty()) GTEST_SKIP() << "this ffmpeg cannot encode H.264 and AAC into DASH segments";
    ASSERT_TRUE(test::succeeds("command -v gst-launch-1.0")) << "GStreamer is not installed";
    const auto manifest = signedManifest(codecs);
    const std::string folder = Folder;
    // The handler captures by reference, so media, manifest and folder are declared before the
    // origin and outlive it.
    test::ContentOrigin origin([&](const std::string& target) {
        if (target == ManifestTarget) return OriginAnswer{200, manifest};
        const auto query = target.find('?');
        if (target.compare(0, folder.size(), folder) != 0 || query == std::string::npos) return OriginAnswer{403, ""};
        // For /cdn/pres%3B1/seg-0-2.m4s?sig=... this leaves seg-0-2.m4s, the name on disk.
        const auto file = target.substr(folder.size(), query - folder.size());
        const auto expected = file.rfind("init-", 0) == 0 ? InitQuery : MediaQuery;
        if (target.substr(query) != expected) return OriginAnswer{403, ""};
        const auto bytes = test::readWholeFile(media.file(file));
        return bytes ? OriginAnswer{200, *bytes} : OriginAnswer{404, ""};
    });
    test::TemporaryDirectory store;
    const auto path = store.file("download.db");
    {
        // The inner scope destroys the downloader before the server opens the same database.
        auto downloader = test::downloaderWithManifest(path, origin.url(ManifestTarget));
        ASSERT_NE(downloader->getPlaylist(), nullptr);
        test::DownloadEvents events(*downloader);
        test::downloadTracks(*downloader, {"0", "1"});
        EXPECT_TRUE(events.failures.empty());
        ASSERT_TRUE(downloader->isDownloadFinished());
    }
    // From here a segment missing from the store cannot be fetched from the origin instead.
    origin.stop();

    auto server = LocalContentServer::create(path);
    server->start();
    const auto source = test::frameChecksums(media.file("source.mpd"));
    // Without this, two empty results would compare equal and pass.
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(test::frameChecksums(server->getLocalUrl()), source);
    EXPECT_EQ(test::framesPlayedByGStreamer(server->getLocalUrl()), EncodedFrames);
    server->stop();
}

}  // namespace
}  // namespace yv::core::downloads
