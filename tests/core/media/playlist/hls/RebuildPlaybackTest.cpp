#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "NginxServer.h"
#include "PlayerCommands.h"
#include "core/media/playlist/hls/HLSMediaPlaylist.h"
#include "core/media/playlist/hls/HLSMediaTrack.h"
#include "core/utils/StringUtils.h"
#include "support/Files.h"

// Playlists rebuilt from their chunks or tracks must still play as they did. Segments are packaged
// by ffmpeg and encrypted in the test as a service does it, with OpenSSL's command-line tool by the
// rules of RFC 8216 (section 5.2), and each rebuilt playlist's segments are decrypted by those rules
// from its own text: the players alone cannot tell a wrong IV, since only the first 16 bytes of a
// segment then go wrong. ffmpeg's frames from each rebuilt playlist must equal its frames from the
// original, and GStreamer must play it as far as it plays the original.

namespace {

using yv::core::media::playlist::hls::HLSMediaPlaylist;
using yv::core::media::playlist::hls::HLSMediaTrack;
using yv::core::utils::splitString;
using yv::test::readWholeFile;
using yv::test::succeeds;

constexpr size_t BlockBytes = 16;
constexpr unsigned char TransportStreamSync = 0x47;
using Keys = std::map<std::string, std::string>;  // URI, key bytes

std::string readFile(const std::string& path) {
    const auto bytes = readWholeFile(path);
    EXPECT_TRUE(bytes) << path;
    return bytes.value_or("");
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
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

std::string hexOf(const std::string& bytes) {
    static const char* const digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) hex += std::string{digits[c >> 4], digits[c & 15]};
    return hex;
}

// The value of an attribute of an attribute list, quotes removed; "" when it has none.
std::string attribute(const std::string& line, const std::string& key) {
    const size_t at = line.find(key + "=");
    if (at == std::string::npos) return "";
    size_t start = at + key.size() + 1;
    if (line[start] == '"') return line.substr(start + 1, line.find('"', start + 1) - start - 1);
    return line.substr(start, line.find(',', start) - start);
}

// AES-128-CBC with PKCS#7 padding by OpenSSL's command-line tool, in a scratch folder.
std::string openssl(const std::string& folder, const std::string& data, const std::string& key, const std::string& iv,
                    bool decrypt) {
    const std::string in = folder + "/aes-in";
    const std::string out = folder + "/aes-out";
    writeFile(in, data);
    std::filesystem::remove(out);
    if (!succeeds("openssl enc -aes-128-cbc " + std::string(decrypt ? "-d " : "") + "-K " + hexOf(key) + " -iv " +
                  hexOf(iv) + " -in '" + in + "' -out '" + out + "'")) {
        return "";
    }
    return readWholeFile(out).value_or("");
}

struct Segment {
    std::string path;
    std::string keyUri;  // empty when in the clear
    std::string iv;
};

// RFC 8216, sections 4.3.2.4 and 5.2: a key applies to the segments after it until the next key (the
// method NONE leaves them in the clear); without an IV attribute a segment's IV is its media sequence
// number, counted from EXT-X-MEDIA-SEQUENCE (0 without one).
std::vector<Segment> segmentsOf(const std::string& playlist) {
    std::vector<Segment> segments;
    unsigned long long number = 0;
    std::string uri;
    std::string iv;
    for (const auto& line : splitString(playlist, '\n')) {
        if (line.rfind("#EXT-X-MEDIA-SEQUENCE:", 0) == 0) number = std::stoull(line.substr(22));
        if (line.rfind("#EXT-X-KEY:", 0) == 0) {
            const bool clear = attribute(line, "METHOD") == "NONE";
            uri = clear ? "" : attribute(line, "URI");
            iv = clear ? "" : attribute(line, "IV");
        }
        if (!line.empty() && line[0] != '#') {
            segments.push_back({line, uri, iv.empty() ? ivOfNumber(number) : ivOfHex(iv)});
            ++number;
        }
    }
    return segments;
}

// What each segment of the playlist in the folder decrypts to under the keys.
std::vector<std::string> decrypted(const std::string& folder, const std::string& playlist, const Keys& keys) {
    std::vector<std::string> plain;
    for (const auto& segment : segmentsOf(playlist)) {
        const std::string stored = readFile(folder + "/" + segment.path);
        const auto key = keys.find(segment.keyUri);
        plain.push_back(segment.keyUri.empty() ? stored
                        : key == keys.end()    ? ""
                                               : openssl(folder, stored, key->second, segment.iv, true));
    }
    return plain;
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

// Keys that change as a service changes them: the first key, two segments in the clear, a second key
// with an IV of its own that stands among the fifth segment's tags, then the first key again. The
// segments are named from the given files; those without a key are left as they are.
std::string rotatingKeys(const std::string& head, const std::vector<std::pair<std::string, std::string>>& segments) {
    const std::vector<std::string> before{
        "#EXT-X-KEY:METHOD=AES-128,URI=\"keys/one.key\"\n", "", "#EXT-X-KEY:METHOD=NONE\n", "", "",
        "#EXT-X-KEY:METHOD=AES-128,URI=\"keys/one.key\"\n"};
    std::string text = head;
    for (size_t i = 0; i < segments.size(); ++i) {
        text += (i < before.size() ? before[i] : "") + "#EXTINF:" + segments[i].first + ",\n";
        if (i == 4) text += "#EXT-X-KEY:METHOD=AES-128,URI=\"keys/two.key\",IV=0x000102030405060708090a0b0c0d0e0f\n";
        text += "protected-" + segments[i].second + "\n";
    }
    return text + "#EXT-X-ENDLIST\n";
}

const Keys RotatingKeys{{"keys/one.key", "0123456789abcdef"}, {"keys/two.key", "fedcba9876543210"}};

// Writes the keys and each segment of the playlist encrypted as its text says, from the plain file
// whose name follows "protected-".
void protect(const std::string& folder, const std::string& playlist) {
    for (const auto& key : RotatingKeys) writeFile(folder + "/" + key.first, key.second);
    for (const auto& segment : segmentsOf(playlist)) {
        const std::string plain = readFile(folder + "/" + segment.path.substr(std::string("protected-").size()));
        writeFile(folder + "/" + segment.path,
                  segment.keyUri.empty() ? plain
                                         : openssl(folder, plain, RotatingKeys.at(segment.keyUri), segment.iv, false));
    }
}

// The duration and file of each segment of a playlist.
std::vector<std::pair<std::string, std::string>> segmentFilesOf(const std::string& playlist) {
    std::vector<std::pair<std::string, std::string>> segments;
    std::string duration;
    for (const auto& line : splitString(playlist, '\n')) {
        if (line.rfind("#EXTINF:", 0) == 0) duration = line.substr(8, line.find(',') - 8);
        if (!line.empty() && line[0] != '#') segments.emplace_back(duration, line);
    }
    return segments;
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

    std::string dir;
};

TEST_F(RebuildPlayback, EncryptedSegmentsDecryptAsBeforeWhenRebuiltFromTheChunks) {
    const std::string key = "0123456789abcdef";
    writeFile(dir + "/key.bin", key);
    writeFile(dir + "/keyinfo", "key.bin\n" + dir + "/key.bin\n");
    const std::string packaged = dir + "/packaged";
    ASSERT_TRUE(packageMedia(packaged, "-hls_key_info_file '" + dir + "/keyinfo'"));
    writeFile(packaged + "/key.bin", key);
    const std::string packagedText = readFile(packaged + "/media.m3u8");
    ASSERT_NE(packagedText.find("#EXT-X-MEDIA-SEQUENCE:5"), std::string::npos) << packagedText;
    ASSERT_NE(packagedText.find(",IV=0x"), std::string::npos) << packagedText;

    // The same media under keys that change, with the media sequence from 5 as the IV of the segments
    // whose key has none.
    const std::string byHand = dir + "/plain";
    ASSERT_TRUE(packageMedia(byHand, ""));
    const std::string byHandText =
        rotatingKeys("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:5\n",
                     segmentFilesOf(readFile(byHand + "/media.m3u8")));
    protect(byHand, byHandText);
    writeFile(byHand + "/protected.m3u8", byHandText);

    for (const auto& [folder, name, text, keys] :
         {std::make_tuple(packaged, std::string("media.m3u8"), packagedText, Keys{{"key.bin", key}}),
          std::make_tuple(byHand, std::string("protected.m3u8"), byHandText, RotatingKeys)}) {
        const auto before = decrypted(folder, text, keys);
        ASSERT_EQ(before.size(), 4u) << text;
        for (const auto& segment : before) {
            ASSERT_FALSE(segment.empty()) << folder;
            EXPECT_EQ(static_cast<unsigned char>(segment[0]), TransportStreamSync) << folder;
        }
        const std::string rebuilt = rebuiltFromChunks(text);
        EXPECT_EQ(rebuiltFromChunks(rebuilt), rebuilt);
        EXPECT_EQ(decrypted(folder, rebuilt, keys), before) << rebuilt;

        writeFile(folder + "/rebuilt.m3u8", rebuilt);
        const std::string frames = framesOf(folder + "/" + name);
        EXPECT_FALSE(frames.empty()) << folder;
        EXPECT_EQ(framesOf(folder + "/rebuilt.m3u8"), frames) << folder;
        const int played = yv::test::framesPlayedByGStreamer("file://" + folder + "/" + name);
        EXPECT_EQ(played, 40) << folder;
        EXPECT_EQ(yv::test::framesPlayedByGStreamer("file://" + folder + "/rebuilt.m3u8"), played) << rebuilt;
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

// Six seconds of video and audio in fragmented MP4 as ffmpeg packages it, a segment a second. From its
// files the test writes by hand, as a service does, a playlist of byte ranges into one file (its
// initialization section a range too) and one of segments under keys that change (the section,
// declared before any key, in the clear). nginx serves them on the loopback address beside their
// rebuilds.
TEST_F(RebuildPlayback, ServicePlaylistsOfFragmentedMp4PlayAsBeforeWhenRebuiltFromTheChunks) {
    if (!yv::test::NginxServer::installed()) GTEST_SKIP() << "nginx is not installed";
    yv::test::TemporaryDirectory root;
    yv::test::NginxServer nginx(root);
    const std::string www = root.file("www");
    ASSERT_TRUE(
        succeeds("cd '" + www +
                 "' && ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i "
                 "sine=frequency=440:sample_rate=8000 -t 6 -map 0:v -map 1:a -c:v libx264 -g 10 -c:a aac "
                 "-f hls -hls_time 1 -hls_list_size 0 -hls_playlist_type vod -hls_segment_type fmp4 "
                 "-hls_fmp4_init_filename init.mp4 -hls_segment_filename 'seg%d.m4s' packaged.m3u8"));
    const auto segments = segmentFilesOf(readFile(www + "/packaged.m3u8"));
    ASSERT_EQ(segments.size(), 6u);
    const std::string init = readFile(www + "/init.mp4");

    // Every other range leaves out its offset, which then continues the range before it.
    std::string all = init;
    std::string ranges =
        "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:1\n#EXT-X-PLAYLIST-TYPE:VOD\n"
        "#EXT-X-MAP:URI=\"all.mp4\",BYTERANGE=\"" +
        std::to_string(init.size()) + "@0\"\n";
    for (size_t i = 0; i < segments.size(); ++i) {
        const std::string bytes = readFile(www + "/" + segments[i].second);
        ranges += "#EXTINF:" + segments[i].first + ",\n#EXT-X-BYTERANGE:" + std::to_string(bytes.size()) +
                  (i % 2 == 0 ? "@" + std::to_string(all.size()) : "") + "\nall.mp4\n";
        all += bytes;
    }
    ranges += "#EXT-X-ENDLIST\n";
    writeFile(www + "/all.mp4", all);

    const std::string rotation = rotatingKeys(
        "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:7\n#EXT-X-MAP:URI=\"init.mp4\"\n",
        segments);
    protect(www, rotation);
    std::vector<std::string> plain;
    for (const auto& segment : segments) plain.push_back(readFile(www + "/" + segment.second));
    ASSERT_EQ(decrypted(www, rotation, RotatingKeys), plain);

    const std::string reference = framesOf(nginx.url("/packaged.m3u8"));
    ASSERT_FALSE(reference.empty());
    for (const auto& [name, text] :
         {std::make_pair(std::string("ranges"), ranges), std::make_pair(std::string("rotation"), rotation)}) {
        writeFile(www + "/" + name + ".m3u8", text);
        const std::string rebuilt = rebuiltFromChunks(text);
        EXPECT_EQ(rebuiltFromChunks(rebuilt), rebuilt) << name;
        writeFile(www + "/rebuilt-" + name + ".m3u8", rebuilt);
        EXPECT_EQ(framesOf(nginx.url("/" + name + ".m3u8")), reference) << name;
        EXPECT_EQ(framesOf(nginx.url("/rebuilt-" + name + ".m3u8")), reference) << rebuilt;
        EXPECT_EQ(decrypted(www, rebuilt, RotatingKeys), decrypted(www, text, RotatingKeys)) << rebuilt;
        // GStreamer 1.22 plays the ranges, but no encrypted fragmented MP4, from its original either
        // ("Could not determine type of stream"); the rotation is played by it in the transport
        // stream test above.
        EXPECT_EQ(yv::test::framesPlayedByGStreamer(nginx.url("/rebuilt-" + name + ".m3u8")),
                  yv::test::framesPlayedByGStreamer(nginx.url("/" + name + ".m3u8")))
            << rebuilt;
    }
    EXPECT_EQ(yv::test::framesPlayedByGStreamer(nginx.url("/rebuilt-ranges.m3u8")), 60);
}

}  // namespace
