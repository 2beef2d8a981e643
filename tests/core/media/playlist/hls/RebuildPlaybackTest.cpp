#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "PlayerCommands.h"
#include "core/media/playlist/hls/HLSMediaPlaylist.h"
#include "core/media/playlist/hls/HLSMediaTrack.h"
#include "core/utils/StringUtils.h"
#include "support/Files.h"

// Playlists that ffmpeg's HLS muxer writes, rebuilt from their chunks or tracks, must still play as
// they did: AES-128 segments, in the playlist that ffmpeg writes (one key with an IV) and in one
// written by hand as a service writes it (no IV, so that each segment's media sequence number is its
// IV), whose decryption is computed here by RFC 8216's rules (section 5.2) from the playlist's text;
// and a master playlist whose variant takes its audio from a rendition. ffmpeg and GStreamer play
// the rebuilt playlists.

namespace {

using yv::core::media::playlist::hls::HLSMediaPlaylist;
using yv::core::media::playlist::hls::HLSMediaTrack;
using yv::core::utils::splitString;
using yv::test::readWholeFile;
using yv::test::succeeds;

constexpr size_t BlockBytes = 16;
const std::string Key = "0123456789abcdef";
constexpr unsigned char TransportStreamSync = 0x47;

std::string cipher(const std::string& data, const std::string& iv, bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const auto* key = reinterpret_cast<const unsigned char*>(Key.data());
    const auto* vector = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key, vector, encrypt ? 1 : 0) != 1) return "";
    std::string out(data.size() + BlockBytes, '\0');
    int written = 0;
    int last = 0;
    auto* buffer = reinterpret_cast<unsigned char*>(&out[0]);
    if (EVP_CipherUpdate(context.get(), buffer, &written, reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), buffer + written, &last) != 1) {
        return "";
    }
    out.resize(static_cast<size_t>(written + last));
    return out;
}

// The IV as a 128-bit big-endian number.
std::string ivOfNumber(unsigned long long number) {
    std::string iv(BlockBytes, '\0');
    for (size_t i = 0; i < 8; ++i) iv[BlockBytes - 1 - i] = static_cast<char>((number >> (8 * i)) & 0xff);
    return iv;
}

std::string ivOfHex(const std::string& text) {
    std::string iv;
    for (size_t i = 2; i + 1 < text.size(); i += 2) iv += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return iv;
}

// The value of an attribute of an attribute list, quotes removed; "" when it has none.
std::string attribute(const std::string& line, const std::string& key) {
    const size_t at = line.find(key + "=");
    if (at == std::string::npos) return "";
    size_t start = at + key.size() + 1;
    if (line[start] == '"') return line.substr(start + 1, line.find('"', start + 1) - start - 1);
    return line.substr(start, line.find(',', start) - start);
}

struct Segment {
    std::string path;
    std::string iv;
};

// RFC 8216: the first segment's number is EXT-X-MEDIA-SEQUENCE (0 without one), each next one the
// number after; an AES-128 segment's IV is the key's IV attribute, or else the segment's number.
std::vector<Segment> segmentsOf(const std::string& playlist) {
    std::vector<Segment> segments;
    unsigned long long number = 0;
    std::string iv;
    bool segmentFollows = false;
    for (const auto& line : splitString(playlist, '\n')) {
        if (line.rfind("#EXT-X-MEDIA-SEQUENCE:", 0) == 0) number = std::stoull(line.substr(22));
        if (line.rfind("#EXT-X-KEY:", 0) == 0) iv = attribute(line, "IV");
        if (line.rfind("#EXTINF:", 0) == 0) segmentFollows = true;
        if (!line.empty() && line[0] != '#' && segmentFollows) {
            segments.push_back({line, iv.empty() ? ivOfNumber(number) : ivOfHex(iv)});
            ++number;
            segmentFollows = false;
        }
    }
    return segments;
}

std::string readFile(const std::string& path) {
    const auto bytes = readWholeFile(path);
    EXPECT_TRUE(bytes) << path;
    return bytes.value_or("");
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The checksums of the frames that ffmpeg decodes from the playlist; empty when it fails. Its HLS
// reader opens a key file only with this option.
std::string framesOf(const std::string& playlist) {
    return yv::test::outputOf("ffmpeg -hide_banner -loglevel error -allowed_extensions ALL -i '" + playlist +
                              "' -map 0:v -map 0:a -f framemd5 - 2>/dev/null | grep -v '^#'");
}

std::string rebuiltFromChunks(const std::string& text) {
    auto track = std::make_shared<HLSMediaTrack>("t");
    track->parseChunks(text);
    track->makeTags();
    return track->makeM3u8();
}

class RebuildPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/yv-hls-XXXXXX";
        ASSERT_TRUE(::mkdtemp(folder));
        dir = folder;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Four seconds of video and audio in one-second segments, as ffmpeg's HLS muxer writes them into
    // the folder.
    bool package(const std::string& folder, const std::string& options, const std::string& outputs) {
        std::filesystem::create_directories(folder);
        return succeeds("cd '" + folder +
                        "' && ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=160x120:rate=10 "
                        "-f lavfi -i sine=frequency=440:sample_rate=8000 -t 4 -map 0:v -map 1:a -c:v libx264 "
                        "-g 10 -c:a aac -f hls -hls_time 1 -hls_list_size 0 -hls_playlist_type vod " +
                        options + " " + outputs);
    }

    // The segments numbered from 5.
    bool packageMedia(const std::string& folder, const std::string& options) {
        return package(folder, "-start_number 5 " + options, "-hls_segment_filename 'seg%d.ts' media.m3u8");
    }

    static bool plays(const std::string& playlist) {
        return succeeds("timeout 120 gst-launch-1.0 -q playbin uri=file://" + playlist +
                        " video-sink='fakesink sync=false' audio-sink='fakesink sync=false'");
    }

    // What each segment of the playlist in the folder decrypts to.
    std::vector<std::string> decrypted(const std::string& folder, const std::string& playlist) {
        std::vector<std::string> plain;
        for (const auto& segment : segmentsOf(playlist)) {
            plain.push_back(cipher(readFile(folder + "/" + segment.path), segment.iv, false));
        }
        return plain;
    }

    std::string dir;
};

TEST_F(RebuildPlayback, EncryptedSegmentsDecryptAsBeforeWhenRebuiltFromTheChunks) {
    writeFile(dir + "/key.bin", Key);
    writeFile(dir + "/keyinfo", "key.bin\n" + dir + "/key.bin\n");
    const std::string packaged = dir + "/packaged";
    ASSERT_TRUE(packageMedia(packaged, "-hls_key_info_file '" + dir + "/keyinfo'"));
    writeFile(packaged + "/key.bin", Key);
    const std::string packagedText = readFile(packaged + "/media.m3u8");
    ASSERT_NE(packagedText.find("#EXT-X-MEDIA-SEQUENCE:5"), std::string::npos) << packagedText;
    ASSERT_NE(packagedText.find(",IV=0x"), std::string::npos) << packagedText;

    // The same media encrypted as a service does it: each segment under its own number as its IV.
    const std::string plain = dir + "/plain";
    ASSERT_TRUE(packageMedia(plain, ""));
    const std::string byHand = dir + "/byhand";
    std::filesystem::create_directories(byHand);
    std::string byHandText =
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:5\n"
        "#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\"\n";
    for (const auto& segment : segmentsOf(readFile(plain + "/media.m3u8"))) {
        writeFile(byHand + "/" + segment.path, cipher(readFile(plain + "/" + segment.path), segment.iv, true));
        byHandText += "#EXTINF:1,\n" + segment.path + "\n";
    }
    byHandText += "#EXT-X-ENDLIST\n";
    writeFile(byHand + "/key.bin", Key);
    writeFile(byHand + "/media.m3u8", byHandText);

    for (const auto& [folder, text] : {std::make_pair(packaged, packagedText), std::make_pair(byHand, byHandText)}) {
        const auto before = decrypted(folder, text);
        ASSERT_EQ(before.size(), 4u) << text;
        for (const auto& segment : before) {
            ASSERT_FALSE(segment.empty()) << folder;
            EXPECT_EQ(static_cast<unsigned char>(segment[0]), TransportStreamSync) << folder;
        }
        const std::string rebuilt = rebuiltFromChunks(text);
        EXPECT_EQ(rebuiltFromChunks(rebuilt), rebuilt);
        EXPECT_EQ(decrypted(folder, rebuilt), before) << rebuilt;

        writeFile(folder + "/rebuilt.m3u8", rebuilt);
        const std::string frames = framesOf(folder + "/media.m3u8");
        EXPECT_FALSE(frames.empty()) << folder;
        EXPECT_EQ(framesOf(folder + "/rebuilt.m3u8"), frames) << folder;
        EXPECT_TRUE(plays(folder + "/rebuilt.m3u8")) << folder;
    }
}

TEST_F(RebuildPlayback, AMasterPlaylistRebuiltFromItsTracksKeepsTheAudioOfItsVariant) {
    ASSERT_TRUE(package(dir, "-master_pl_name master.m3u8 -var_stream_map 'v:0,agroup:aud a:0,agroup:aud,default:yes'",
                        "-hls_segment_filename 'stream_%v_%d.ts' 'stream_%v.m3u8'"));
    const std::string text = readFile(dir + "/master.m3u8");
    ASSERT_NE(text.find("AUDIO=\"group_aud\""), std::string::npos) << text;
    auto playlist = std::make_shared<HLSMediaPlaylist>(text);
    playlist->makeTags();
    const std::string rebuilt = playlist->makeM3u8();
    writeFile(dir + "/rebuilt.m3u8", rebuilt);

    const std::string frames = framesOf(dir + "/master.m3u8");
    EXPECT_FALSE(frames.empty());
    EXPECT_EQ(framesOf(dir + "/rebuilt.m3u8"), frames) << rebuilt;
    EXPECT_TRUE(plays(dir + "/rebuilt.m3u8")) << rebuilt;
}

}  // namespace
