/*
 * Checks that a downloaded DASH presentation decodes offline to the same frames as its source.
 * ffmpeg encodes a clip into a temporary folder, a local origin serves it, and the downloader
 * stores the tracks and a side-loaded subtitle file in a database. With the origin stopped,
 * LocalContentServer serves that database, and the frame checksums of both copies are compared.
 * The two tests share this path and differ in how segments are named and addressed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ContentOrigin.h"
#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "PlayerCommands.h"
#include "core/downloads/LocalContentServer.h"
#include "core/downloads/MediaDownloader.h"
#include "core/media/playlist/SideloadTrack.h"
#include "core/utils/Url.h"
#include "support/Files.h"
#include "support/MainQueuePump.h"

namespace yv::core::downloads {
namespace {

using media::playlist::MediaTrackType;
using media::playlist::SideloadTrack;

const char* const Subtitles =
    "WEBVTT\n\n00:00:00.000 --> 00:00:02.000\nHello\n\n00:00:02.000 --> 00:00:04.000\nWorld\n";

std::string readFile(const std::string& path) {
    return test::readWholeFile(path).value_or("");
}

/// Encodes six seconds of video and audio as DASH segments and returns the manifest that ffmpeg wrote.
std::string encode(const std::string& directory, const std::string& segmentName, bool timeline) {
    const std::string command = "cd " + directory +
                                " && ffmpeg -hide_banner -f lavfi -i testsrc=size=320x180:rate=25:duration=6"
                                " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=6"
                                " -c:v libx264 -g 50 -keyint_min 50 -sc_threshold 0 -c:a flac -strict -2"
                                " -f dash -seg_duration 2 -use_template 1 -use_timeline " +
                                (timeline ? "1" : "0") + " -init_seg_name 'init-$RepresentationID$.mp4'" +
                                " -media_seg_name '" + segmentName +
                                "' -adaptation_sets 'id=0,streams=v id=1,streams=a' source.mpd";
    if (!test::succeeds(command)) return "";
    return readFile(directory + "/source.mpd");
}

// Fatal assertions and GTEST_SKIP return from this function only, so a caller must put nothing
// after the call that relies on its success.
void expectOfflinePlaybackEqualsSource(const std::string& segmentName, bool timeline) {
    if (!test::succeeds("command -v ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    test::TemporaryDirectory media;
    const auto root = media.file("");
    const auto source = encode(root, segmentName, timeline);
    if (source.empty()) GTEST_SKIP() << "this ffmpeg cannot encode H.264 and FLAC into DASH segments";
    // The origin serves this rewritten manifest, while the source checksums below read ffmpeg's
    // own source.mpd from the folder.
    const auto manifest = test::withTemplatesOnTheSets(source);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // origin can serve it.
    std::ofstream(media.file("subtitles.vtt")) << Subtitles;

    // The handler holds media and manifest by reference, so both are declared before the origin
    // and outlive it.
    test::ContentOrigin origin(
        [&](const std::string& target) { return test::answerFromFolder(media.file(""), manifest, target); });
    test::TemporaryDirectory store;
    const auto path = store.file("download.db");
    {
        auto downloader = test::downloaderWithManifest(path, origin.url("/media/manifest.mpd"));
        ASSERT_NE(downloader->getPlaylist(), nullptr);
        auto subtitles = std::make_shared<SideloadTrack>("subtitles-en");
        subtitles->setUrl(origin.url("/media/subtitles.vtt"));
        subtitles->setType(MediaTrackType::Subtitle);
        subtitles->setName("English");
        subtitles->setLanguage("en");
        downloader->downloadTrack(subtitles);
        std::vector<std::string> ids;
        for (const auto& track : downloader->getPlaylist()->getTracks()) ids.push_back(track->getId());
        test::downloadTracks(*downloader, ids);
        ASSERT_TRUE(downloader->isDownloadFinished());
    }
    // A finished download could still have fetched an item twice, which this count shows.
    for (const auto& target : origin.requests()) EXPECT_EQ(origin.requestsFor(target), 1) << target;
    // Stopping the origin before playback leaves the database as the only source for the offline
    // copy.
    origin.stop();

    auto server = LocalContentServer::create(path);
    server->start();
    const auto offline = test::frameChecksums(server->getLocalUrl());
    const auto original = test::frameChecksums(media.file("source.mpd"));
    const auto port = std::stoi(utils::Url(server->getLocalUrl()).port());
    const auto servedSubtitles = test::httpGet(port, "/media/subtitles.vtt");
    server->stop();
    // frameChecksums returns an empty text on failure, so two failed runs would compare equal
    // without this check.
    EXPECT_FALSE(original.empty());
    EXPECT_EQ(offline, original);
    EXPECT_EQ(servedSubtitles.body, Subtitles);
}

TEST(Presentation, AnEncodedPresentationWithATimelinePlaysOfflineFrameForFrame) {
    expectOfflinePlaybackEqualsSource("seg-$RepresentationID$-$Time$.m4s", true);
}

// Without a timeline the segments are found by counting: six seconds of video in two-second
// segments gives three numbers.
TEST(Presentation, AnEncodedPresentationWithADurationTemplatePlaysOfflineFrameForFrame) {
    expectOfflinePlaybackEqualsSource("seg-$RepresentationID$-$Number$.m4s", false);
}

}  // namespace
}  // namespace yv::core::downloads
