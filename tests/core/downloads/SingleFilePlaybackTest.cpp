#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "NginxServer.h"
#include "PlayerCommands.h"
#include "core/downloads/LocalContentServer.h"
#include "core/downloads/MediaDownloader.h"
#include "support/Files.h"

namespace yv::core::downloads {
namespace {

/// Six seconds at 25 frames a second.
constexpr int EncodedFrames = 150;
constexpr int EncodedSeconds = 6;

struct Box {
    std::string type;
    uint64_t offset = 0;
    uint64_t size = 0;
};

uint64_t bigEndian(const std::string& bytes, size_t at, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

/// The boxes at the top of an MP4 file, in order, up to the first that does not fit.
std::vector<Box> topLevelBoxes(const std::string& file) {
    std::vector<Box> boxes;
    for (uint64_t at = 0; at + 8 <= file.size();) {
        Box box{file.substr(at + 4, 4), at, bigEndian(file, at, 4)};
        if (box.size == 1 && at + 16 <= file.size()) box.size = bigEndian(file, at + 8, 8);
        if (box.size == 0) box.size = file.size() - at;
        if (box.size < 8 || box.size > file.size() - at) break;
        boxes.push_back(box);
        at += box.size;
    }
    return boxes;
}

/// A Representation of one file as an on-demand service lists it: the file by its BaseURL and the
/// byte ranges of its initialization (ftyp and moov) and of its index (the sidx that follows them).
/// Empty when the file is not laid out so.
std::string singleFileRepresentation(const std::string& folder, const std::string& id, const std::string& attributes) {
    const auto bytes = test::readWholeFile(folder + "/" + id + ".mp4").value_or("");
    const auto boxes = topLevelBoxes(bytes);
    if (boxes.size() < 4 || boxes[0].type != "ftyp" || boxes[1].type != "moov" || boxes[2].type != "sidx" ||
        boxes[3].type != "moof") {
        return "";
    }
    const auto& index = boxes[2];
    std::ostringstream representation;
    representation << "      <Representation id=\"" << id << "\" bandwidth=\"" << bytes.size() * 8 / EncodedSeconds
                   << "\" " << attributes << ">\n"
                   << "        <BaseURL>" << id << ".mp4</BaseURL>\n"
                   << "        <SegmentBase indexRange=\"" << index.offset << "-" << index.offset + index.size - 1
                   << "\" indexRangeExact=\"true\">\n"
                   << "          <Initialization range=\"0-" << index.offset - 1 << "\"/>\n"
                   << "        </SegmentBase>\n"
                   << "      </Representation>\n";
    return representation.str();
}

/// The codecs text of the H.264 stream of the file, from its decoder configuration: "avc1." and the
/// profile, the constraint flags and the level in hexadecimal.
std::string avcCodecsOf(const std::string& file) {
    const auto bytes = test::readWholeFile(file).value_or("");
    const auto configuration = bytes.find("avcC");
    if (configuration == std::string::npos || configuration + 8 > bytes.size()) return "";
    char codecs[16];
    std::snprintf(codecs, sizeof codecs, "avc1.%02x%02x%02x", static_cast<unsigned char>(bytes[configuration + 5]),
                  static_cast<unsigned char>(bytes[configuration + 6]),
                  static_cast<unsigned char>(bytes[configuration + 7]));
    return codecs;
}

/// Encodes each track into the folder as one fragmented file, video.mp4 and audio.mp4, of
/// two-second fragments with its index at the front; false when this machine cannot.
bool encodeSingleFiles(const std::string& folder) {
    const std::string fragmented = " -movflags +dash+global_sidx -f mp4 ";
    return test::succeeds("cd '" + folder + "' && ffmpeg -hide_banner -loglevel error" +
                          " -f lavfi -i testsrc=size=320x180:rate=25:duration=6"
                          " -c:v libx264 -pix_fmt yuv420p -g 50 -keyint_min 50 -sc_threshold 0" +
                          fragmented + "video.mp4 && ffmpeg -hide_banner -loglevel error" +
                          " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=6"
                          " -c:a aac -b:a 96k -frag_duration 2000000" +
                          fragmented + "audio.mp4");
}

/// The on-demand manifest of the two files in the folder, written by hand; empty when a file is not
/// laid out as such a manifest needs.
std::string onDemandManifestOf(const std::string& folder) {
    const auto codecs = avcCodecsOf(folder + "/video.mp4");
    const auto video = singleFileRepresentation(
        folder, "video", "codecs=\"" + codecs + "\" width=\"320\" height=\"180\" frameRate=\"25\" sar=\"1:1\"");
    const auto audio = singleFileRepresentation(folder, "audio", "codecs=\"mp4a.40.2\" audioSamplingRate=\"48000\"");
    if (codecs.empty() || video.empty() || audio.empty()) return "";
    const std::string sets = " subsegmentAlignment=\"true\" subsegmentStartsWithSAP=\"1\">\n";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\""
           " type=\"static\" mediaPresentationDuration=\"PT6S\" minBufferTime=\"PT2S\">\n"
           "  <Period id=\"0\" start=\"PT0S\">\n"
           "    <AdaptationSet id=\"0\" contentType=\"video\" mimeType=\"video/mp4\"" +
           sets + video +
           "    </AdaptationSet>\n"
           "    <AdaptationSet id=\"1\" contentType=\"audio\" mimeType=\"audio/mp4\" lang=\"en\"" +
           sets + audio +
           "    </AdaptationSet>\n"
           "  </Period>\n"
           "</MPD>\n";
}

/// The number of video frames among ffmpeg's checksums.
int videoFramesAmong(const std::string& checksums) {
    int frames = 0;
    std::istringstream lines(checksums);
    for (std::string line; std::getline(lines, line);) frames += line.compare(0, 2, "0,") == 0;
    return frames;
}

// A presentation of one file per track, addressed by byte ranges within it, plays offline in both
// players as it plays from an ordinary web server: in ffmpeg frame for frame, in GStreamer to its end.
TEST(SingleFilePlayback, AnOnDemandPresentationPlaysOfflineAsItPlaysFromItsOrigin) {
    if (!test::succeeds("command -v ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    if (!test::NginxServer::installed()) GTEST_SKIP() << "nginx is not installed";
    ASSERT_TRUE(test::succeeds("command -v gst-launch-1.0"))
        << "GStreamer is not installed: scripts/install-deps installs it";
    test::TemporaryDirectory root;
    const auto folder = root.file("www/media");
    std::filesystem::create_directories(folder);
    if (!encodeSingleFiles(folder)) GTEST_SKIP() << "this ffmpeg cannot write fragmented H.264 and AAC";
    const auto manifest = onDemandManifestOf(folder);
    ASSERT_FALSE(manifest.empty()) << "the files do not begin with ftyp, moov, sidx and moof";
    std::ofstream(folder + "/manifest.mpd") << manifest;
    const auto source = test::frameChecksums(folder + "/manifest.mpd");
    ASSERT_EQ(videoFramesAmong(source), EncodedFrames);

    test::NginxServer origin(root);
    ASSERT_TRUE(origin.running()) << "nginx did not start";
    const auto manifestUrl = origin.url("/media/manifest.mpd");
    EXPECT_EQ(test::frameChecksums(manifestUrl), source);
    const int framesFromOrigin = test::framesPlayedByGStreamer(manifestUrl);
    EXPECT_EQ(framesFromOrigin, EncodedFrames);
    const auto path = root.file("download.db");
    {
        auto downloader = test::downloaderWithManifest(path, manifestUrl);
        ASSERT_NE(downloader->getPlaylist(), nullptr);
        test::downloadTracks(*downloader, {"video", "audio"});
        ASSERT_TRUE(downloader->isDownloadFinished());
    }
    origin.stop();

    auto server = LocalContentServer::create(path);
    server->start();
    EXPECT_EQ(test::frameChecksums(server->getLocalUrl()), source);
    EXPECT_EQ(test::framesPlayedByGStreamer(server->getLocalUrl()), framesFromOrigin)
        << "GStreamer reads the initialization and the index of each file by their byte ranges";
    server->stop();
}

}  // namespace
}  // namespace yv::core::downloads
