#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "NginxServer.h"
#include "PlayerCommands.h"
#include "core/downloads/LocalContentServer.h"
#include "core/downloads/MediaDownloader.h"
#include "core/utils/Url.h"
#include "support/Files.h"
#include "support/Sanitizers.h"

namespace yv::core::downloads {
namespace {

/// What the video of a presentation is made of: a test picture of the size, at the rate, for the
/// seconds, through the encoder's options and any filter.
struct Encoding {
    int width;
    int height;
    int rate;
    int seconds;
    std::string options;
    int frames() const { return rate * seconds; }
};

/// Six seconds at 25 frames a second.
const Encoding kSmall{320, 180, 25, 6, "testsrc=size=320x180:rate=25:duration=6 -c:v libx264"};
/// 500 frames, lossless, of a picture with noise, so that the one video file is over 100 MB; at
/// 100 frames a second, so that a player that plays in real time is done in five seconds.
const Encoding kLarge{640, 360, 100, 5,
                      "testsrc2=size=640x360:rate=100:duration=5 -vf noise=alls=10:allf=t -c:v libx264 -preset "
                      "ultrafast -qp 0"};
constexpr int EncodedFrames = 150;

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
std::string singleFileRepresentation(const std::string& folder, const std::string& id, const std::string& attributes,
                                     int seconds) {
    const auto bytes = test::readWholeFile(folder + "/" + id + ".mp4").value_or("");
    const auto boxes = topLevelBoxes(bytes);
    if (boxes.size() < 4 || boxes[0].type != "ftyp" || boxes[1].type != "moov" || boxes[2].type != "sidx" ||
        boxes[3].type != "moof") {
        return "";
    }
    const auto& index = boxes[2];
    std::ostringstream representation;
    representation << "      <Representation id=\"" << id << "\" bandwidth=\"" << bytes.size() * 8 / seconds << "\" "
                   << attributes << ">\n"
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
bool encodeSingleFiles(const std::string& folder, const Encoding& encoding = kSmall) {
    const std::string fragmented = " -movflags +dash+global_sidx -f mp4 ";
    const std::string group = std::to_string(encoding.rate * 2);
    return test::succeeds(
        "cd '" + folder + "' && ffmpeg -hide_banner -loglevel error -f lavfi -i " + encoding.options +
        " -pix_fmt yuv420p -g " + group + " -keyint_min " + group + " -sc_threshold 0" + fragmented +
        "video.mp4 && ffmpeg -hide_banner -loglevel error" +
        " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + std::to_string(encoding.seconds) +
        " -c:a aac -b:a 96k -frag_duration 2000000" + fragmented + "audio.mp4");
}

/// The on-demand manifest of the two files in the folder, written by hand; empty when a file is not
/// laid out as such a manifest needs.
std::string onDemandManifestOf(const std::string& folder, const Encoding& encoding = kSmall) {
    const auto codecs = avcCodecsOf(folder + "/video.mp4");
    const auto video = singleFileRepresentation(
        folder, "video",
        "codecs=\"" + codecs + "\" width=\"" + std::to_string(encoding.width) + "\" height=\"" +
            std::to_string(encoding.height) + "\" frameRate=\"" + std::to_string(encoding.rate) + "\" sar=\"1:1\"",
        encoding.seconds);
    const auto audio =
        singleFileRepresentation(folder, "audio", "codecs=\"mp4a.40.2\" audioSamplingRate=\"48000\"", encoding.seconds);
    if (codecs.empty() || video.empty() || audio.empty()) return "";
    const std::string sets = " subsegmentAlignment=\"true\" subsegmentStartsWithSAP=\"1\">\n";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\""
           " type=\"static\" mediaPresentationDuration=\"PT" +
           std::to_string(encoding.seconds) +
           "S\" minBufferTime=\"PT2S\">\n"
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

/// A download of the large on-demand presentation, made once for the tests of this suite: the
/// players' results from its origin, and the file of the download, whose origin is gone.
class LargeFilePlayback : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!test::succeeds("command -v ffmpeg") || !test::succeeds("command -v gst-launch-1.0") ||
            !test::NginxServer::installed()) {
            skipped = "ffmpeg, GStreamer or nginx is not installed";
            return;
        }
        root = std::make_unique<test::TemporaryDirectory>();
        const auto folder = root->file("www/media");
        std::filesystem::create_directories(folder);
        if (!encodeSingleFiles(folder, kLarge)) {
            skipped = "this ffmpeg cannot write fragmented H.264 and AAC";
            return;
        }
        videoSize = std::filesystem::file_size(folder + "/video.mp4");
        const auto manifest = onDemandManifestOf(folder, kLarge);
        if (manifest.empty()) return;
        std::ofstream(folder + "/manifest.mpd") << manifest;
        source = test::frameChecksums(folder + "/manifest.mpd");
        test::NginxServer origin(*root);
        if (!origin.running()) return;
        const auto manifestUrl = origin.url("/media/manifest.mpd");
        checksumsFromOrigin = test::frameChecksums(manifestUrl);
        framesFromOrigin = test::framesPlayedByGStreamer(manifestUrl);
        path = root->file("download.db");
        auto downloader = test::downloaderWithManifest(path, manifestUrl);
        if (!downloader->getPlaylist()) return;
        test::downloadTracks(*downloader, {"video", "audio"});
        finished = downloader->isDownloadFinished();
    }
    static void TearDownTestSuite() { root.reset(); }

    void SetUp() override {
        if (!skipped.empty()) GTEST_SKIP() << skipped;
        ASSERT_FALSE(source.empty()) << "the presentation could not be made";
        ASSERT_TRUE(finished) << "the presentation was not downloaded";
    }

    static inline std::string skipped;
    static inline std::unique_ptr<test::TemporaryDirectory> root;
    static inline uintmax_t videoSize = 0;
    static inline std::string source;
    static inline std::string checksumsFromOrigin;
    static inline int framesFromOrigin = 0;
    static inline std::string path;
    static inline bool finished = false;
};

// ffmpeg reads the video file whole, and after a few megabytes opens the audio file beside it; the
// reply under way must neither hold up the audio nor be cut while ffmpeg reads the audio.
TEST_F(LargeFilePlayback, APresentationWhoseVideoFileIsOver100MBPlaysOfflineFrameForFrame) {
    EXPECT_GE(videoSize, 100u * 1000 * 1000);
    EXPECT_EQ(videoFramesAmong(source), kLarge.frames());
    // Compared whole, but reported as counts: 500 frames of checksums make an unreadable failure.
    EXPECT_TRUE(checksumsFromOrigin == source);
    EXPECT_EQ(framesFromOrigin, kLarge.frames());
    auto server = LocalContentServer::create(path);
    server->start();
    const auto offline = test::frameChecksums(server->getLocalUrl());
    EXPECT_EQ(videoFramesAmong(offline), kLarge.frames());
    EXPECT_TRUE(offline == source) << "the frames differ from the source's";
    EXPECT_EQ(test::framesPlayedByGStreamer(server->getLocalUrl()), framesFromOrigin);
    server->stop();
}

/// A client of the local server for the attacks below: a blocking socket with a receive time-out,
/// so that no attack waits for ever.
class AttackClient {
public:
    explicit AttackClient(int port, int receiveBuffer = 0) : descriptor(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (receiveBuffer > 0) ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        timeval timeout{2, 0};
        ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = inet_addr("127.0.0.1");
        connected = ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~AttackClient() { ::close(descriptor); }
    AttackClient(const AttackClient&) = delete;
    AttackClient& operator=(const AttackClient&) = delete;

    void send(const std::string& bytes) { ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    /// Reads up to count bytes; false when the connection ended.
    bool read(size_t count) {
        char buffer[65536];
        while (count > 0) {
            const ssize_t got = ::recv(descriptor, buffer, std::min(count, sizeof buffer), 0);
            if (got <= 0) return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            count -= static_cast<size_t>(got);
        }
        return true;
    }

    int descriptor;
    bool connected = false;
};

/// The request for a range of the target, as an attacker sends it.
std::string rangeRequest(int port, const std::string& method, const std::string& target, uint64_t first,
                         uint64_t last) {
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nRange: bytes=" + std::to_string(first) + "-" + std::to_string(last) + "\r\n\r\n";
}

/// The local path under which the served manifest names the video file: the one of the paths that
/// a reference in the manifest may resolve to that the server answers.
std::string servedVideoPath(int port, const std::string& manifest) {
    const auto end = manifest.find("video.mp4</BaseURL>");
    if (end == std::string::npos) return "";
    const auto start = manifest.rfind('>', end) + 1;
    std::string reference = manifest.substr(start, end + 9 - start);
    const auto scheme = reference.find("://");
    if (scheme != std::string::npos) reference = reference.substr(reference.find('/', scheme + 3));
    for (const auto& candidate : {reference, "/" + reference, "/media/" + reference}) {
        if (candidate.empty() || candidate[0] != '/') continue;
        if (test::httpGet(port, candidate, "Range: bytes=0-0\r\n").status == 206) return candidate;
    }
    return "";
}

constexpr uint64_t kTwelveMB = 12u << 20;

// A sanitizer slows the server's thread many times over and the players not at all, so that what
// a run under it measures is the instrumentation; there the players must only play.
constexpr bool kTimesCount = !test::kUnderSanitizer;

// Each row of attacks runs beside the players, over loopback, until told to stop.
using Attack = std::function<void(int port, const std::string& video, const std::atomic<bool>& stop)>;

void slowReaders(int port, const std::string& video, const std::atomic<bool>& stop) {
    std::vector<std::unique_ptr<AttackClient>> clients;
    for (uint64_t i = 0; i < 5; ++i) {
        clients.push_back(std::make_unique<AttackClient>(port));
        clients.back()->send(rangeRequest(port, "GET", video, i * kTwelveMB, (i + 1) * kTwelveMB - 1));
    }
    for (auto next = std::chrono::steady_clock::now(); !stop;) {
        if (std::chrono::steady_clock::now() >= next) {
            for (auto& client : clients) client->read(256u << 10);
            next += std::chrono::seconds(4);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void newNeverReadersEveryHalfSecond(int port, const std::string& video, const std::atomic<bool>& stop) {
    std::vector<std::unique_ptr<AttackClient>> clients;
    for (uint64_t round = 0; !stop && round < 200; ++round) {
        for (uint64_t i = 0; i < 5; ++i) {
            clients.push_back(std::make_unique<AttackClient>(port, 4096));
            const uint64_t first = (round * 5 + i) % 8 * kTwelveMB;
            clients.back()->send(rangeRequest(port, "GET", video, first, first + kTwelveMB - 1));
        }
        for (int wait = 0; !stop && wait < 50; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void twoHundredNeverReaders(int port, const std::string& video, const std::atomic<bool>& stop) {
    std::vector<std::unique_ptr<AttackClient>> clients;
    for (uint64_t i = 0; i < 200; ++i) {
        clients.push_back(std::make_unique<AttackClient>(port, 4096));
        clients.back()->send(rangeRequest(port, "GET", video, i % 6 * kTwelveMB, (i % 6 + 1) * kTwelveMB - 1));
    }
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void pipelinedHeadsAndOneByteRanges(int port, const std::string& video, const std::atomic<bool>& stop) {
    std::string heads;
    std::string ranges;
    for (int i = 0; i < 500; ++i) {
        heads += rangeRequest(port, "HEAD", video, 0, kTwelveMB - 1);
        ranges += rangeRequest(port, "GET", video, 0, 0);
    }
    while (!stop) {
        std::vector<std::unique_ptr<AttackClient>> clients;
        for (int i = 0; i < 4; ++i) {
            clients.push_back(std::make_unique<AttackClient>(port));
            clients.back()->send(i % 2 == 0 ? heads : ranges);
        }
        for (auto& client : clients) client->read(500u * 200);
        for (int wait = 0; !stop && wait < 25; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

struct Timed {
    double seconds;
    bool played;
};

template <typename Play>
Timed timed(Play play) {
    const auto start = std::chrono::steady_clock::now();
    const bool played = play();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), played};
}

// Beside each kind of client that an outside check of the server used against it, both players
// play the download to its end, frame for frame, in at most twice their time alone in this run.
TEST_F(LargeFilePlayback, EveryPlayerPlaysBesideAnyClientInAtMostTwiceItsTimeAlone) {
    auto server = LocalContentServer::create(path);
    server->start();
    const auto url = server->getLocalUrl();
    const int port = std::stoi(utils::Url(url).port());
    const auto video = servedVideoPath(port, test::httpGet(port, "/master.mpd").body);
    ASSERT_FALSE(video.empty()) << "the served manifest names no video file that the server answers";
    const std::function<bool()> players[] = {
        [&] { return test::frameChecksums(url) == source; },
        [&] { return test::framesPlayedByGStreamer(url) == framesFromOrigin; },
    };
    const char* const playerNames[] = {"ffmpeg", "GStreamer"};
    const struct {
        const char* name;
        Attack attack;
    } rows[] = {
        {"5 clients each reading 256 KiB of its own 12 MB every 4 s", slowReaders},
        {"5 new clients every 0.5 s that ask for 12 MB and never read", newNeverReadersEveryHalfSecond},
        {"200 never-reading clients over 6 ranges of 12 MB", twoHundredNeverReaders},
        {"4 clients pipelining 500 HEADs or one-byte ranges, again every 0.25 s", pipelinedHeadsAndOneByteRanges},
    };
    for (size_t p = 0; p < 2; ++p) {
        const auto alone = timed(players[p]);
        ASSERT_TRUE(alone.played) << playerNames[p] << " alone";
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(playerNames[p]) + " beside " + row.name);
            std::atomic<bool> stop{false};
            std::thread attacker(row.attack, port, video, std::cref(stop));
            // The attack is under way before the player starts.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const auto beside = timed(players[p]);
            stop = true;
            attacker.join();
            EXPECT_TRUE(beside.played);
            if (kTimesCount) {
                EXPECT_LE(beside.seconds, 2 * alone.seconds) << "alone " << alone.seconds << " s";
            }
            std::fprintf(stderr, "%s beside %s: %.2f s, alone %.2f s\n", playerNames[p], row.name, beside.seconds,
                         alone.seconds);
        }
    }
    server->stop();
}

}  // namespace
}  // namespace yv::core::downloads
