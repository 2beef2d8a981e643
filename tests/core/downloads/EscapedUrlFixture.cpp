/*
 * Holds two DASH manifests with awkward URLs and, on request, turns each into a finished download
 * on disk. The tests are skipped unless an environment variable names an output folder. Then a
 * local origin serves the manifest and generated bodies, a downloader fetches the chosen tracks
 * into a database there, and the request targets that the origin saw are written beside it under
 * the same base name.
 */
#include "EscapedUrlFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "ContentOrigin.h"
#include "DownloadFixtures.h"
#include "core/downloads/MediaDownloader.h"
#include "support/MainQueuePump.h"

namespace yv::test {

// The query carries an escaped slash, so the manifest's own URL is a case for the escaping rules
// as well.
const char* const EscapedUrlManifestTarget = "/media/manifest.mpd?token=a%2Fb";

// By the DASH rules the nested BaseURLs add up. The first video segment resolves to
// /media/dash/v%3Bx/v1/a%2Fb-1.m4s?sig=ab%2Bcd%2Fef%3D%3D, and 4 seconds in segments of 2000/1000
// seconds give the numbers 1 and 2. The &amp; in the audio template is XML escaping and stands for
// a plain & in the URL. The text track has no template; its BaseURL names its single file.
const char* const EscapedUrlManifest = R"(<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:isoff-live:2011" minBufferTime="PT2S" type="static" mediaPresentationDuration="PT4S">
  <Period duration="PT4S">
    <BaseURL>dash/</BaseURL>
    <AdaptationSet contentType="video" mimeType="video/mp4">
      <BaseURL>v%3Bx/</BaseURL>
      <SegmentTemplate timescale="1000" duration="2000" startNumber="1" initialization="$RepresentationID$/init.mp4?hdnea=exp=1700000000~acl=%2F*~hmac=9f3a" media="$RepresentationID$/a%2Fb-$Number$.m4s?sig=ab%2Bcd%2Fef%3D%3D"/>
      <Representation id="v1" bandwidth="800000" width="640" height="360" codecs="avc1.64001e"/>
    </AdaptationSet>
    <AdaptationSet contentType="audio" mimeType="audio/mp4" lang="en">
      <BaseURL>au%3Bdio/</BaseURL>
      <SegmentTemplate timescale="1000" duration="2000" startNumber="1" initialization="$RepresentationID$-i.mp4?a=1;b=2" media="$RepresentationID$/a%2Bb-$Number$.m4s?a=x%3Dy&amp;e=&amp;b=1"/>
      <Representation id="a1" bandwidth="128000" codecs="mp4a.40.2"/>
    </AdaptationSet>
    <AdaptationSet contentType="text" mimeType="text/vtt" lang="en">
      <Representation id="s1" bandwidth="1000">
        <BaseURL>subs/en.vtt?</BaseURL>
      </Representation>
    </AdaptationSet>
  </Period>
</MPD>
)";

// Both Representations have the id v1, so the expanded names differ only in how the slash is
// written: "a%2Fb/v1-init.mp4" against "a/b/v1-init.mp4". Decoding %2F makes them equal, which is
// the collision wanted here. Giving the tracks different ids would remove it.
const char* const CollidingUrlManifest = R"(<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:isoff-live:2011" minBufferTime="PT2S" type="static" mediaPresentationDuration="PT4S">
  <Period duration="PT4S">
    <AdaptationSet contentType="video" mimeType="video/mp4">
      <SegmentTemplate timescale="1000" duration="2000" startNumber="1" initialization="a%2Fb/$RepresentationID$-init.mp4" media="a%2Fb/$RepresentationID$-$Number$.m4s"/>
      <Representation id="v1" bandwidth="800000" width="640" height="360" codecs="avc1.64001e"/>
    </AdaptationSet>
    <AdaptationSet contentType="audio" mimeType="audio/mp4" lang="en">
      <SegmentTemplate timescale="1000" duration="2000" startNumber="1" initialization="a/b/$RepresentationID$-init.mp4" media="a/b/$RepresentationID$-$Number$.m4s"/>
      <Representation id="v1" bandwidth="128000" codecs="mp4a.40.2"/>
    </AdaptationSet>
  </Period>
</MPD>
)";

namespace {

// Writes the fixture file and the list of the request targets that made it, when
// YV_ESCAPED_URL_FIXTURE_OUT names a folder; the file in data/ was made so by the library before
// items were keyed by the URL text that the manifest names, and must not be made again by a later one.
TEST(EscapedUrlFixture, WritesAFinishedDownloadWhenAskedTo) {
    const char* folder = std::getenv("YV_ESCAPED_URL_FIXTURE_OUT");
    if (!folder) GTEST_SKIP() << "writes the fixture only when asked to";
    // The origin's handler refers to this string, so it is declared before the origin and
    // destroyed after it.
    const std::string manifestPath = "/media/manifest.mpd";
    ContentOrigin origin([&](const std::string& target) {
        // Only the path is compared, as a prefix, so the manifest is served whatever form its
        // query arrives in. Any other target gets a body made from that target, which lets a
        // reader of the file work out the expected bytes from the URL alone.
        if (target.compare(0, manifestPath.size(), manifestPath) == 0) return OriginAnswer{200, EscapedUrlManifest};
        return OriginAnswer{200, generatedBody(target)};
    });
    const std::string path = std::string(folder) + "/escaped-urls-v1.db";
    auto downloader = downloaderWithManifest(path, origin.url(EscapedUrlManifestTarget));
    ASSERT_NE(downloader->getPlaylist(), nullptr);
    downloadTracks(*downloader, {"v1", "a1", "s1"});
    ASSERT_TRUE(downloader->isDownloadFinished());
    std::ofstream requests(std::string(folder) + "/escaped-urls-v1.requests");
    // One target per line, in the order the origin lists them and with the escapes as they were
    // requested.
    for (const auto& target : origin.requests()) requests << target << "\n";
}

// The same for the file whose manifest names "a%2Fb/v1-1.m4s" in one AdaptationSet and "a/b/v1-1.m4s"
// in the other, which that version fetched once and stored as one item.
TEST(EscapedUrlFixture, WritesAFileWhoseItemsCollidedWhenAskedTo) {
    const char* folder = std::getenv("YV_ESCAPED_URL_FIXTURE_OUT");
    if (!folder) GTEST_SKIP() << "writes the fixture only when asked to";
    ContentOrigin origin([&](const std::string& target) {
        // This manifest is requested without a query, so the whole target can be compared.
        if (target == "/media/manifest.mpd") return OriginAnswer{200, CollidingUrlManifest};
        return OriginAnswer{200, generatedBody(target)};
    });
    const std::string path = std::string(folder) + "/colliding-urls-v1.db";
    auto downloader = downloaderWithManifest(path, origin.url("/media/manifest.mpd"));
    ASSERT_NE(downloader->getPlaylist(), nullptr);
    // Here v1 is the id of the video track and of the audio track.
    downloadTracks(*downloader, {"v1"});
    ASSERT_TRUE(downloader->isDownloadFinished());
    std::ofstream requests(std::string(folder) + "/colliding-urls-v1.requests");
    for (const auto& target : origin.requests()) requests << target << "\n";
}

}  // namespace
}  // namespace yv::test
